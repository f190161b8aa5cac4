#pragma once

#include <QWidget>

#include "models/album_session.h"
#include "models/saved_game.h"

namespace screens {

// Opens the game through the session from an album page, and tells the player on that
// page when it could not be opened or the open game could not be written back first.
void openFromAlbum(QWidget *page, models::AlbumSession &session, const models::SavedGamePtr &game);

}  // namespace screens
