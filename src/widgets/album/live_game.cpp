/*
 * Picks which record of a game a child view gets and hands it over through the setGame callback.
 * Session changes go to followSession, which connects or cuts the engine's signal. Both paths end
 * in rebuild, and open_ must always match whether that connection exists.
 */
#include "widgets/album/live_game.h"

#include <QVBoxLayout>

#include <utility>

#include "services/game_snapshot.h"

namespace widgets {

LiveGame::LiveGame(models::AlbumSession &session, puzzle::PuzzleEngine &engine,
                   models::SavedGamePtr game, QWidget *child, SetGame setGame, QWidget *parent)
    : QWidget(parent),
      session_(session),
      engine_(engine),
      game_(std::move(game)),
      child_(child),
      setGame_(std::move(setGame)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  connect(&session_, &models::AlbumSession::changed, this, &LiveGame::followSession);
  open_ = !session_.openGame() || !game_ ? false : session_.openGame()->uuid == game_->uuid;
  // A game that is not open triggers no callback here, so the child must come already built with
  // the stored record.
  if (open_) {
    engineChanges_ = connect(&engine_, &puzzle::PuzzleEngine::changed, this, &LiveGame::rebuild);
    rebuild();
  }
}

void LiveGame::setStoredGame(models::SavedGamePtr game) {
  game_ = std::move(game);
  rebuild();
}

void LiveGame::followSession() {
  const bool open = session_.openGame() && game_ && session_.openGame()->uuid == game_->uuid;
  if (open == open_) return;
  open_ = open;
  // On opening there is no live connection to cut, and this does nothing.
  disconnect(engineChanges_);
  if (open_)
    engineChanges_ = connect(&engine_, &puzzle::PuzzleEngine::changed, this, &LiveGame::rebuild);
  rebuild();
}

void LiveGame::rebuild() {
  models::SavedGamePtr shown = game_;
  if (open_ && game_) {
    if (models::SavedGamePtr live = services::liveEntry(engine_, *game_)) shown = std::move(live);
  }
  ++rebuilds_;
  setGame_(shown);
}

}  // namespace widgets
