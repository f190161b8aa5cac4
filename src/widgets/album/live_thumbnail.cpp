/*
 * Builds a live picture by giving LiveGame a cached thumbnail and a callback that passes it each
 * record.
 */
#include "widgets/album/live_thumbnail.h"

#include <utility>

namespace widgets {

// Makes the picture first and delegates, because the base's callback and thumbnail_ both need the
// same pointer.
LiveThumbnail::LiveThumbnail(models::AlbumSession &session, puzzle::PuzzleEngine &engine,
                             models::ThumbnailCache &cache, models::SavedGamePtr game,
                             QWidget *parent)
    : LiveThumbnail(session, engine, new CachedThumbnail(cache, game), game, parent) {}

LiveThumbnail::LiveThumbnail(models::AlbumSession &session, puzzle::PuzzleEngine &engine,
                             CachedThumbnail *thumbnail, models::SavedGamePtr game, QWidget *parent)
    : LiveGame(
          session, engine, std::move(game), thumbnail,
          [thumbnail](const models::SavedGamePtr &record) { thumbnail->setGame(record); }, parent),
      thumbnail_(thumbnail) {}

}  // namespace widgets
