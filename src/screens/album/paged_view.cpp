/*
 * Lays the pages out as one strip and moves it with a single number, offset_: page i stands at i
 * times the width minus offset_. Drags, jumps and the animation change that number, and place()
 * puts the widgets where it says. current_ follows only in settle() and setPages(), so during a
 * drag or a turn it still names the page being left. pageChanged goes out from settle() alone,
 * when the index differs.
 */
#include "screens/album/paged_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace screens::detail {

namespace {

constexpr int kTurnMs = 300;
// A drag of this share of the width turns the page.
constexpr double kTurnShare = 0.2;

}  // namespace

PagedView::PagedView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }

void PagedView::setPages(std::vector<QWidget *> pages) {
  // Pages found in both lists are kept; the others are deleted once control is back in the event
  // loop.
  for (QWidget *old : pages_) {
    if (std::find(pages.begin(), pages.end(), old) == pages.end()) old->deleteLater();
  }
  pages_ = std::move(pages);
  for (QWidget *p : pages_) {
    p->setParent(this);
    // The mouse passes through a page to this view, which tells taps from drags itself.
    p->setAttribute(Qt::WA_TransparentForMouseEvents);
    p->show();
  }
  current_ = std::clamp(current_, 0, std::max(0, count() - 1));
  offset_ = current_ * width();
  place();
}

void PagedView::setOffset(double offset) {
  offset_ = offset;
  place();
}

void PagedView::place() {
  for (int i = 0; i < count(); ++i) {
    pages_[static_cast<size_t>(i)]->setGeometry(
        static_cast<int>(std::lround(i * width() - offset_)), 0, width(), height());
  }
}

void PagedView::resizeEvent(QResizeEvent *) {
  offset_ = current_ * width();
  place();
}

void PagedView::settle(int index) {
  const bool changed = index != current_;
  current_ = index;
  if (changed) emit pageChanged(index);
}

void PagedView::animateTo(int index) {
  if (count() == 0) return;
  index = std::clamp(index, 0, count() - 1);
  // stop() emits no finished, so a turn cut short is never settled or reported.
  if (animation_) animation_->stop();
  auto *animation = new QPropertyAnimation(this, "offset", this);
  animation->setDuration(kTurnMs);
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  animation->setStartValue(offset_);
  animation->setEndValue(static_cast<double>(index * width()));
  connect(animation, &QPropertyAnimation::finished, this, [this, index] { settle(index); });
  animation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PagedView::jumpTo(int index) {
  if (count() == 0) return;
  index = std::clamp(index, 0, count() - 1);
  if (animation_) animation_->stop();
  setOffset(index * width());
  settle(index);
}

void PagedView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (animation_) animation_->stop();
  pressed_ = true;
  dragging_ = false;
  pressX_ = event->position().x();
  pressOffset_ = offset_;
}

void PagedView::mouseMoveEvent(QMouseEvent *event) {
  if (!pressed_) return;
  const double dx = event->position().x() - pressX_;
  if (!dragging_ && std::abs(dx) >= QGuiApplication::styleHints()->startDragDistance()) {
    dragging_ = true;
  }
  if (dragging_) {
    // With three pages of width 400 this is 800, so a drag shows no blank space past either end.
    const double last = std::max(0, count() - 1) * width();
    setOffset(std::clamp(pressOffset_ - dx, 0.0, last));
  }
}

void PagedView::mouseReleaseEvent(QMouseEvent *event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  if (!dragging_) {
    if (count() > 0) emit tapped(current_);
    return;
  }
  dragging_ = false;
  // At width 400 page 2 stands at 800: released at 900 the share is 0.25 and page 3 comes; at 860
  // it is 0.15 and page 2 slides back.
  const double moved = (offset_ - current_ * width()) / std::max(1, width());
  int target = current_;
  if (moved > kTurnShare) target = current_ + 1;
  if (moved < -kTurnShare) target = current_ - 1;
  animateTo(target);
}

}  // namespace screens::detail
