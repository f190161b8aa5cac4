/*
 * Shows the phone shell or the split view shell, or a bare background until the settings have
 * loaded. Construction, resizing and settings changes all lead to choose(), which compares the
 * answer of wanted() with the present choice and swaps the child widget only when they differ. A
 * palette change repaints the background.
 */
#include "screens/shell/layout_host.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "screens/shell/phone_shell.h"
#include "screens/shell/split_view_shell.h"
#include "theme/app_theme.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/layout_markers.h"

namespace screens {

LayoutHost::LayoutHost(widgets::AppScope &scope, QWidget *parent) : QWidget(parent), scope_(scope) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          qOverload<>(&QWidget::update));
  connect(&scope_.settings(), &models::AppSettings::changed, this, &LayoutHost::choose);
  choose();
}

void LayoutHost::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  choose();
}

LayoutHost::Choice LayoutHost::wanted() const {
  const models::AppSettings &settings = scope_.settings();
  if (!settings.loaded()) return Choice::background;
  if (settings.values().splitView && widgets::isTabletDevice(this)) return Choice::split;
  return Choice::phone;
}

void LayoutHost::choose() {
  const Choice next = wanted();
  // A missing shell forces a build even when the choice is unchanged, as can happen on the first
  // call; for the background, having no shell is the finished state.
  if (next == choice_ && (shown_ != nullptr || next == Choice::background)) return;
  choice_ = next;
  if (shown_ != nullptr) {
    // Gone at once, so the new layout's start sees the session as the old one left it.
    delete shown_;
    shown_ = nullptr;
  }
  switch (next) {
    // Nothing is created here, so shown_ stays null and paintEvent() alone fills the area.
    case Choice::background: return;
    case Choice::phone: shown_ = new PhoneShell(scope_.session(), scope_.settings(), this); break;
    case Choice::split:
      shown_ = new SplitViewShell(scope_.session(), scope_.settings(), scope_.handle(), this);
      break;
  }
  QLayout *own = QWidget::layout();
  own->addWidget(shown_);
  shown_->show();
}

void LayoutHost::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), theme::AppTheme::bg());
}

}  // namespace screens
