#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "puzzle/game/puzzle_engine.h"

namespace services {

// The session's steps over the app's engine and store: the write-back snapshots the
// engine into the store and hands the uuid written to evict (the thumbnail cache); the
// load takes the stored record of the uuid, refusing a state the engine cannot take; the
// stop cancels a running generation and finishes on the engine's first notification
// after it stopped.
models::AlbumSteps albumSteps(puzzle::PuzzleEngine &engine, models::SavedGameStore &store,
                              std::function<void(const QString &uuid)> evict);

// The app-wide session over those steps.
std::unique_ptr<models::AlbumSession> appAlbumSession(
    puzzle::PuzzleEngine &engine, models::SavedGameStore &store,
    std::function<void(const QString &uuid)> evict);

// The same evicting from the thumbnail cache, which must outlive the session.
std::unique_ptr<models::AlbumSession> appAlbumSession(puzzle::PuzzleEngine &engine,
                                                      models::SavedGameStore &store,
                                                      models::ThumbnailCache &thumbnails);

}  // namespace services
