#include "widgets/common/app_icons.h"
#include "widgets/shell/app_bar.h"

#include <QEvent>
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
    if (w->parentWidget() == stack) return const_cast<QWidget *>(w);
  }
  return nullptr;
}

}  // namespace

AppBar::AppBar(QWidget *parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(kBarIconSide, kBarIconSide));
  // Every bar is as high, whatever its actions.
  setFixedHeight(kBarHeight);
  back_ = new QToolButton(this);
  setBarIcon(back_, AppIcon::back);
  connect(back_, &QToolButton::clicked, this, &AppBar::goBack);
  addWidget(back_);
  title_ = new QLabel(this);
  QFont font = title_->font();
  font.setPointSizeF(font.pointSizeF() * 1.25);
  title_->setFont(font);
  title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  title_->setContentsMargins(12, 0, 0, 0);
  addWidget(title_);
  auto *trailingHost = new QWidget(this);
  trailing_ = new QHBoxLayout(trailingHost);
  trailing_->setContentsMargins(0, 0, 0, 0);
  trailing_->setSpacing(2);
  addWidget(trailingHost);
  retranslate();
}

void AppBar::setTitle(const QString &title) { title_->setText(title); }

QString AppBar::title() const { return title_->text(); }

void AppBar::setTitleWidget(QWidget *widget) {
  title_->hide();
  if (titleWidget_ != nullptr) titleWidget_->deleteLater();
  titleWidget_ = widget;
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  insertWidget(actions().at(2), widget);
}

void AppBar::addTrailing(QWidget *widget) { trailing_->addWidget(widget); }

void AppBar::setBackShown(std::optional<bool> shown) {
  backShown_ = shown;
  updateBack();
}

void AppBar::showEvent(QShowEvent *event) {
  QToolBar::showEvent(event);
  retranslate();
  updateBack();
}

void AppBar::changeEvent(QEvent *event) {
  QToolBar::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void AppBar::goBack() {
  if (PageStack *stack = PageStack::of(this)) stack->pop();
}

void AppBar::updateBack() {
  bool shown = false;
  if (backShown_) {
    shown = *backShown_;
  } else if (PageStack *stack = PageStack::of(this)) {
    QWidget *page = pageHolding(stack, this);
    shown = stack->positionOf(page) > 0;
  }
  actions().at(0)->setVisible(shown);
}

void AppBar::retranslate() {
  if (const AppLocalizations *l10n = AppLocalizations::of(this)) {
    back_->setToolTip(l10n->tooltipBack());
    back_->setAccessibleName(l10n->tooltipBack());
  }
}

}  // namespace widgets
