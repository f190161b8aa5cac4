/*
 * Takes a game an import has added into the album. session_ decides both halves: writeBackFirst
 * runs before the game is stored, showInAlbum after.
 */
#include "widgets/shell/album_handle.h"

namespace widgets {

void AlbumHandle::attach(models::AlbumSession *session, PageStack *navigator) {
  session_ = session;
  navigator_ = navigator;
}

void AlbumHandle::detach(PageStack *navigator) {
  if (navigator_ != navigator) return;
  session_ = nullptr;
  navigator_ = nullptr;
}

void AlbumHandle::showInAlbum(PageStack &stack, models::AlbumSession &session,
                              const models::SavedGame &game) {
  stack.popToFirst();
  if (session_ == nullptr) session.leave();
  session.goTo(models::AlbumPath(game.mapType, game.adjType, game.difficulty), game.uuid);
}

QFuture<models::FileResult> AlbumHandle::writeBackFirst(models::AlbumSession &session,
                                                        bool opening) const {
  // A ready default result stands for "nothing to write". With opening false and a layout
  // attached, the open game stays open, so no write is needed.
  if (!session.openGame() || (!opening && session_ != nullptr))
    return QtFuture::makeReadyFuture(models::FileResult{});
  return session.writeBack();
}

}  // namespace widgets
