#include "screens/shell/phone_shell.h"

#include <QVBoxLayout>

#include "models/album_session.h"
#include "models/app_settings.h"
#include "screens/shell/album_navigator.h"

namespace screens {

PhoneShell::PhoneShell(models::AlbumSession &session, models::AppSettings &settings,
                       QWidget *parent)
    : QWidget(parent), session_(session) {
  if (!session_.openGame()) {
    if (!settings.values().albumSlideshow) session_.dropSlide();
  } else {
    session_.alignToGame();
  }
  aligned_ = session_.generation();
  // Connected before the navigator's own listener, so the path is aligned before the
  // pages are rebuilt for the same notification.
  connect(&session_, &models::AlbumSession::changed, this, &PhoneShell::followGame);
  navigator_ = new AlbumNavigator(session_, settings, false, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
}

void PhoneShell::followGame() {
  if (session_.generation() == aligned_) return;
  aligned_ = session_.generation();
  session_.alignToGame();
}

}  // namespace screens
