/*
 * Builds a page's title row and keeps its back arrow and title in step with where the bar sits.
 * The arrow's visibility comes from the page's position in the nearest PageStack unless
 * setBackShown has fixed it, and it is worked out when the bar is shown or setBackShown is called,
 * not when the stack changes. The title keeps its whole text apart from the shortened text on the
 * label.
 */
#include "widgets/common/app_icons.h"
#include "widgets/shell/app_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "l10n/app_localizations.h"
#include "widgets/shell/page_stack.h"

namespace widgets {

namespace {

// The page of the bar's stack that holds the widget.
QWidget *pageHolding(const PageStack *stack, const QWidget *place) {
  for (const QWidget *w = place; w != nullptr; w = w->parentWidget()) {
    // The stack knows only its direct children as pages, so the climb has to end on one of those
    // for positionOf to recognise it.
    if (w->parentWidget() == stack) return const_cast<QWidget *>(w);
  }
  return nullptr;
}

// The title: as wide as its text when there is room, shortened with "…" when there is not.
class BarTitle : public QLabel {
 public:
  explicit BarTitle(QWidget *parent) : QLabel(parent) {}

  void setFullText(const QString &text) {
    full_ = text;
    updateGeometry();
    elide();
  }
  const QString &fullText() const { return full_; }

  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    // Measured from full_, not from the text on the label. Otherwise a title once shortened would
    // ask only for its shortened width and never grow back when room returns.
    return {QFontMetrics(font()).horizontalAdvance(full_) + m.left() + m.right() + 2,
            QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override {
    const QMargins m = contentsMargins();
    return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
            QLabel::minimumSizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent *event) override {
    QLabel::resizeEvent(event);
    elide();
  }
  void changeEvent(QEvent *event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
      updateGeometry();
      elide();
    }
  }

 private:
  void elide() {
    const QString shown =
        QFontMetrics(font()).elidedText(full_, Qt::ElideRight, contentsRect().width());
    // QLabel::setText asks for a new layout, which can resize the label and lead back here, so an
    // unchanged text is not set again.
    if (shown != text()) QLabel::setText(shown);
    setToolTip(shown != full_ ? full_ : QString());
  }

  QString full_;
};

}  // namespace

AppBar::AppBar(QWidget *parent) : QWidget(parent) {
  // Painted by the style sheet's rule for the bars.
  setAttribute(Qt::WA_StyledBackground, true);
  // Every bar is as high, whatever its actions.
  setFixedHeight(kBarHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(4, 0, 4, 0);
  row_->setSpacing(0);
  back_ = new QToolButton(this);
  setBarIcon(back_, AppIcon::back);
  connect(back_, &QToolButton::clicked, this, &AppBar::goBack);
  row_->addWidget(back_);
  title_ = new BarTitle(this);
  title_->setObjectName(QStringLiteral("appBarTitle"));
  QFont font = title_->font();
  font.setPointSizeF(font.pointSizeF() * 1.25);
  title_->setFont(font);
  title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  title_->setContentsMargins(kTitleInset, 0, 0, 0);
  row_->addWidget(title_, 1);
  auto *trailingHost = new QWidget(this);
  trailing_ = new QHBoxLayout(trailingHost);
  trailing_->setContentsMargins(0, 0, 0, 0);
  trailing_->setSpacing(2);
  row_->addWidget(trailingHost);
  retranslate();
}

// The cast holds because the constructor alone assigns title_, and assigns a BarTitle; the header
// sees only a QLabel, as that class is local to this file.
void AppBar::setTitle(const QString &title) { static_cast<BarTitle *>(title_)->setFullText(title); }

QString AppBar::title() const { return static_cast<const BarTitle *>(title_)->fullText(); }

void AppBar::setTitleWidget(QWidget *widget) {
  // The text title is hidden, not removed: title() still answers from it, and its index in the row
  // marks where the widget goes in.
  title_->hide();
  if (titleWidget_ != nullptr) titleWidget_->deleteLater();
  titleWidget_ = widget;
  widget->setParent(this);
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Where a text title would start.
  const QMargins m = widget->contentsMargins();
  widget->setContentsMargins(kTitleInset, m.top(), m.right(), m.bottom());
  row_->insertWidget(row_->indexOf(title_) + 1, widget, 1);
}

void AppBar::addTrailing(QWidget *widget) { trailing_->addWidget(widget); }

void AppBar::setBackShown(std::optional<bool> shown) {
  backShown_ = shown;
  updateBack();
}

void AppBar::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // At construction the bar may have no parent yet from which to find its texts or its stack, so
  // both are looked up again here.
  retranslate();
  updateBack();
}

void AppBar::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void AppBar::goBack() {
  // This closes the stack's top page, and pop may refuse when the page's guard says no.
  if (PageStack *stack = PageStack::of(this)) stack->pop();
}

void AppBar::updateBack() {
  bool shown = false;
  if (backShown_) {
    shown = *backShown_;
  } else if (PageStack *stack = PageStack::of(this)) {
    QWidget *page = pageHolding(stack, this);
    // Position 0, the first page, hides the arrow; 1 and above show it. An unknown page gives -1
    // and hides it too.
    shown = stack->positionOf(page) > 0;
  }
  back_->setVisible(shown);
}

void AppBar::retranslate() {
  if (const AppLocalizations *l10n = AppLocalizations::of(this)) {
    back_->setToolTip(l10n->tooltipBack());
    back_->setAccessibleName(l10n->tooltipBack());
  }
}

}  // namespace widgets
