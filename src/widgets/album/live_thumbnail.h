/*
 * Joins a cached picture to LiveGame's updates, so that an owner only constructs the view and need
 * not forward moves.
 */
#pragma once

#include <QWidget>

#include "models/album_session.h"
#include "models/saved_game.h"
#include "models/thumbnail_cache.h"
#include "puzzle/game/puzzle_engine.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/album/live_game.h"

namespace widgets {

// A game's picture that follows the moves while the game is open.
class LiveThumbnail : public LiveGame {
  Q_OBJECT

 public:
  LiveThumbnail(models::AlbumSession &session, puzzle::PuzzleEngine &engine,
                models::ThumbnailCache &cache, models::SavedGamePtr game,
                QWidget *parent = nullptr);

  CachedThumbnail *thumbnail() const { return thumbnail_; }

 private:
  // Takes the picture ready made, for the public constructor to delegate to.
  LiveThumbnail(models::AlbumSession &session, puzzle::PuzzleEngine &engine,
                CachedThumbnail *thumbnail, models::SavedGamePtr game, QWidget *parent);

  // The same widget as child(), kept under its own type; the base's layout makes it a child of
  // this view.
  CachedThumbnail *thumbnail_;
};

}  // namespace widgets
