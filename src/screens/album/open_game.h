#pragma once

#include <QWidget>

#include <functional>

#include "models/album_session.h"
#include "models/saved_game.h"

namespace screens {

// Opens the game through the session from an album page, then calls opened; tells the
// player on that page when it could not be opened or the open game could not be written
// back first.
void openFromAlbum(QWidget *page, models::AlbumSession &session, const models::SavedGamePtr &game,
                   std::function<void()> opened = {});

}  // namespace screens
