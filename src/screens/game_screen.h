/*
 * Carries a game and the things it was opened with, and turns each request to close into a request
 * to the album session. The title comes from the saved game through the text callback handed to
 * the base page, and the body line stays empty. The tag, game and session are kept as given and
 * can only be read from outside. The session is a plain pointer that this class does not delete.
 */
#pragma once

#include <functional>
#include <optional>

#include "models/album_session.h"
#include "models/saved_game.h"
#include "screens/placeholder_page.h"
#include "util/puzzle_labels.h"
#include "widgets/layout_markers.h"
#include "widgets/page_stack.h"

namespace screens {

// Plays one game. It never closes by itself: the back action leaves the game through the
// album session, which then drops the page.
class GameScreen : public PlaceholderPage, public widgets::PageCloseGuard {
 public:
  using AdoptHandler = std::function<void(models::SavedGamePtr)>;

  // The callback copies savedGame while the base is built, which happens before the members are
  // initialised, so the later move into savedGame_ cannot empty the callback's copy.
  GameScreen(std::optional<QString> boardTag, models::SavedGamePtr savedGame, AdoptHandler onAdopt,
             models::AlbumSession *albumSession, QWidget *parent = nullptr)
      : PlaceholderPage(
            [savedGame](const AppLocalizations &catalog) {
              // Without a game there is nothing to name, so both texts are empty and the null
              // pointer is not followed.
              if (!savedGame) return std::pair(QString(), QString());
              return std::pair(util::gameTitle(catalog, savedGame->difficulty, savedGame->mapType,
                                               savedGame->adjType),
                               QString());
            },
            true, parent),
        boardTag_(std::move(boardTag)),
        savedGame_(std::move(savedGame)),
        onAdopt_(std::move(onAdopt)),
        albumSession_(albumSession) {}

  const std::optional<QString> &boardTag() const { return boardTag_; }
  const models::SavedGamePtr &savedGame() const { return savedGame_; }
  models::AlbumSession *albumSession() const { return albumSession_; }

  bool mayClose() override {
    // The session found around the widget now wins over the one given at construction, which
    // serves only as the fallback.
    models::AlbumSession *session = widgets::SplitViewScope::of(this);
    if (session == nullptr) session = albumSession_;
    if (session != nullptr) session->leave();
    return false;
  }

 private:
  std::optional<QString> boardTag_;
  models::SavedGamePtr savedGame_;
  AdoptHandler onAdopt_;
  models::AlbumSession *albumSession_;
};

}  // namespace screens
