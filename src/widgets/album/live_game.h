#pragma once

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <functional>

#include "models/album_session.h"
#include "models/saved_game.h"
#include "puzzle/game/puzzle_engine.h"

namespace widgets {

// Holds a child view of a game. While the game is the session's open one, every change of
// the engine hands the child the game as it is now (the stored game while the engine has
// no record for it); otherwise the child has the stored game. The child is kept; only its
// record changes. Session notifications matter only when the open game's uuid changes.
class LiveGame : public QWidget {
  Q_OBJECT

 public:
  using SetGame = std::function<void(const models::SavedGamePtr &)>;

  LiveGame(models::AlbumSession &session, puzzle::PuzzleEngine &engine, models::SavedGamePtr game,
           QWidget *child, SetGame setGame, QWidget *parent = nullptr);

  // A newer stored record of the game.
  void setStoredGame(models::SavedGamePtr game);
  QWidget *child() const { return child_; }
  // Records handed to the child since construction.
  int rebuilds() const { return rebuilds_; }

 private:
  void followSession();
  void rebuild();

  models::AlbumSession &session_;
  puzzle::PuzzleEngine &engine_;
  models::SavedGamePtr game_;
  QWidget *child_;
  SetGame setGame_;
  bool open_ = false;
  QMetaObject::Connection engineChanges_;
  int rebuilds_ = 0;
};

}  // namespace widgets
