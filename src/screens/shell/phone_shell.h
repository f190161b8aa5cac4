#pragma once

#include <QWidget>

namespace models {
class AlbumSession;
class AppSettings;
}  // namespace models

namespace screens {

class AlbumNavigator;

// The one-pane layout: the whole album, game included, in one page stack. The path
// follows the open game from the start and after each change of game.
class PhoneShell : public QWidget {
  Q_OBJECT

 public:
  PhoneShell(models::AlbumSession &session, models::AppSettings &settings,
             QWidget *parent = nullptr);

  AlbumNavigator *navigator() const { return navigator_; }

 private:
  void followGame();

  models::AlbumSession &session_;
  int aligned_;
  AlbumNavigator *navigator_;
};

}  // namespace screens
