#pragma once

#include <QPointer>

#include "models/album_session.h"
#include "models/saved_game.h"
#include "widgets/shell/page_stack.h"

namespace widgets {

// How the import pages show a game they added, whichever layout is active: the two-pane
// layout attaches itself here for its life.
class AlbumHandle {
 public:
  void attach(models::AlbumSession *session, PageStack *navigator);
  // Clears the handle only when `navigator` is the one attached.
  void detach(PageStack *navigator);

  models::AlbumSession *session() const { return session_; }
  PageStack *navigator() const { return navigator_; }

  // Closes the stack's pages above its first; without a two-pane layout the open game is
  // written back and closed (not waited for); then the album goes to the game's list,
  // scrolled to it.
  void showInAlbum(PageStack &stack, models::AlbumSession &session, const models::SavedGame &game);
  // Before an import stores its game: writes the open game back when the import will open
  // another game in its place (opening) or close it (showInAlbum without a two-pane
  // layout). A failure means the import should store nothing, as it could not go on.
  QFuture<models::FileResult> writeBackFirst(models::AlbumSession &session, bool opening) const;

 private:
  QPointer<models::AlbumSession> session_;
  QPointer<PageStack> navigator_;
};

}  // namespace widgets
