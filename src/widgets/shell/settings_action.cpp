/*
 * Provides the gear button that opens the settings page, and the function behind it. The button
 * hides itself and takes no room inside the album pane, which it checks again each time it is
 * shown.
 */
#include "widgets/common/app_icons.h"
#include "widgets/shell/settings_action.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "l10n/app_localizations.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/page_stack.h"

namespace widgets {

void openSettingsPage(QWidget *from, bool fromHelp) {
  PageStack *root = PageStack::rootOf(from);
  AppScope *scope = AppScope::of(from);
  // Checked before the builder runs, so no page is built without a stack to own it. The outermost
  // stack is used so that settings cover any nested stacks.
  if (root == nullptr || scope == nullptr || !scope->settingsPage()) return;
  root->push(scope->settingsPage()(fromHelp), QStringLiteral("settings"));
}

SettingsAction::SettingsAction(bool fromHelp, QWidget *parent)
    : QWidget(parent), fromHelp_(fromHelp), button_(new QToolButton(this)) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
  setBarIcon(button_, AppIcon::settings);
  connect(button_, &QToolButton::clicked, this, &SettingsAction::open);
  place();
}

bool SettingsAction::gearShown() const { return !AlbumPane::of(this); }

void SettingsAction::open() { openSettingsPage(this, fromHelp_); }

QSize SettingsAction::sizeHint() const { return gearShown() ? QWidget::sizeHint() : QSize(0, 0); }

void SettingsAction::showEvent(QShowEvent *event) {
  // The widget may have been moved into or out of an album pane since its construction, so the
  // check is repeated before it appears.
  place();
  QWidget::showEvent(event);
}

void SettingsAction::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) place();
  QWidget::changeEvent(event);
}

void SettingsAction::place() {
  const bool shown = gearShown();
  button_->setVisible(shown);
  if (shown) {
    // setFixedSize in the other branch sets both minimum and maximum, so both must be released for
    // the gear to regain its room.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(0, 0);
  }
  if (const AppLocalizations *catalog = AppLocalizations::of(this)) {
    button_->setToolTip(catalog->tooltipSettings());
  }
  updateGeometry();
}

}  // namespace widgets
