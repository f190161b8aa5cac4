/*
 * Lets one widget seem to travel from the old page to the new when a page stack changes. A tag is
 * kept as a dynamic property on the widget itself, so both pages can be searched for it without a
 * registry. On each change the controller compares the page it remembered with the new top, and
 * the first shared tag starts a flight: a snapshot label over the stack, animated once the event
 * loop has run.
 */
#include "widgets/shell/shared_element.h"

#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "widgets/shell/page_stack.h"

namespace widgets {

namespace {

constexpr char kTagProperty[] = "grivelleSharedElement";

}  // namespace

void setSharedElementTag(QWidget *widget, const QString &tag) {
  // An invalid QVariant removes the dynamic property, so a cleared widget reads back as an empty
  // tag, like one never tagged.
  widget->setProperty(kTagProperty, tag.isEmpty() ? QVariant() : QVariant(tag));
}

QString sharedElementTag(const QWidget *widget) {
  return widget->property(kTagProperty).toString();
}

QWidget *findSharedElement(QWidget *page, const QString &tag) {
  // Untagged widgets read as an empty tag, so searching for one would match the first of them.
  if (page == nullptr || tag.isEmpty()) return nullptr;
  if (sharedElementTag(page) == tag) return page;
  for (QWidget *child : page->findChildren<QWidget *>()) {
    if (sharedElementTag(child) == tag) return child;
  }
  return nullptr;
}

SharedElementController::SharedElementController(PageStack *stack,
                                                 std::chrono::milliseconds duration)
    : QObject(stack), stack_(stack), duration_(duration), top_(stack->topPage()) {
  connect(stack, &PageStack::changed, this, &SharedElementController::topChanged);
}

void SharedElementController::topChanged() {
  QWidget *now = stack_->topPage();
  QPointer<QWidget> before = top_;
  // Updated before the early returns, so the next change compares with the right page even when
  // nothing flies now.
  top_ = now;
  if (before.isNull() || now == nullptr || before == now) return;
  QList<QWidget *> candidates = now->findChildren<QWidget *>();
  // findChildren leaves out the page itself, which may carry the tag too.
  candidates.prepend(now);
  for (QWidget *target : candidates) {
    const QString tag = sharedElementTag(target);
    if (tag.isEmpty()) continue;
    if (QWidget *source = findSharedElement(before, tag)) {
      fly(source, target, tag);
      return;
    }
  }
}

void SharedElementController::fly(QWidget *from, const QPointer<QWidget> &to, const QString &tag) {
  // A new flight replaces a running one. The old animation is a child of its picture and is
  // destroyed with it.
  if (picture_) picture_->deleteLater();
  const QRect start(from->mapTo(stack_, QPoint(0, 0)), from->size());
  auto *picture = new QLabel(stack_);
  picture->setObjectName(QStringLiteral("sharedElementFlight"));
  picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  picture->setScaledContents(true);
  picture->setPixmap(from->grab());
  picture->setGeometry(start);
  picture->show();
  picture->raise();
  picture_ = picture;
  lastFlight_ = Flight{tag, start, start};
  // The new page is laid out once the event loop runs; then the target's place is known.
  QTimer::singleShot(0, picture, [this, picture, to, start] {
    // The new page may be deleted before this runs; the picture then goes without landed being
    // emitted.
    if (to.isNull()) {
      picture->deleteLater();
      return;
    }
    const QRect end(to->mapTo(stack_, QPoint(0, 0)), to->size());
    lastFlight_->to = end;
    auto *motion = new QVariantAnimation(picture);
    motion->setStartValue(start);
    motion->setEndValue(end);
    motion->setDuration(static_cast<int>(duration_.count()));
    motion->setEasingCurve(QEasingCurve::InOutCubic);
    // The label stretches its pixmap to each rectangle: from width 100 to 200 at one left edge, it
    // is 150 wide at half time.
    connect(motion, &QVariantAnimation::valueChanged, picture,
            [picture](const QVariant &value) { picture->setGeometry(value.toRect()); });
    connect(motion, &QVariantAnimation::finished, this, [this, picture] {
      // deleteLater waits for the event loop, so flying() is still true in a slot called directly
      // by landed.
      picture->deleteLater();
      emit landed();
    });
    motion->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

}  // namespace widgets
