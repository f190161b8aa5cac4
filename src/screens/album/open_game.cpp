/*
 * Opens a game through a session and handles the answer later: success runs the caller's callback,
 * failure is logged and then told on the page.
 */
#include "screens/album/open_game.h"

#include <QPointer>

#include "l10n/app_localizations.h"
#include "services/error_log.h"
#include "util/failure_message.h"
#include "widgets/shell/floating_message.h"

namespace screens {

void openFromAlbum(QWidget *page, models::AlbumSession &session, const models::SavedGamePtr &game,
                   std::function<void()> opened) {
  QPointer<QWidget> place(page);
  session.open(game).then(page, [place, opened](const models::FileResult &result) {
    if (result.ok()) {
      if (opened) opened();
      return;
    }
    services::ErrorLog::instance().add(result.error, std::nullopt, QStringLiteral("open game"));
    // The error is already logged; only the message needs a page that still exists.
    if (!place) return;
    if (const AppLocalizations *catalog = AppLocalizations::of(place))
      widgets::showFloatingMessage(place, util::gameOpenFailureMessage(*catalog, result.kind));
  });
}

}  // namespace screens
