/*
 * Runs one add from the button press to the new card. A press takes a game from the queue or the
 * dialog, saves it, marks it as exemplar, and then has the page show it or tells the user where it
 * went. The steps are future continuations, so the page, the store or the flow may be gone when
 * one runs, and guarded pointers are tested along the way. adding_ blocks further presses until
 * finish() clears it, and fail() ends there too.
 */
#include "screens/album/album_add_flow.h"

#include <QGuiApplication>
#include <QStackedWidget>
#include <QStyleHints>
#include <QUuid>

#include <chrono>
#include <exception>
#include <stdexcept>

#include "l10n/app_localizations.h"
#include "models/app_settings.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "services/error_log.h"
#include "util/failure_message.h"
#include "util/puzzle_labels.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"

namespace screens {

using models::SavedGamePtr;

namespace {

constexpr std::chrono::seconds kMessageShown(6);

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString errorText(std::exception_ptr error) {
  try {
    // Rethrowing is how the stored exception's type is reached; the pointer must not be null.
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

bool pageStillShown(const QWidget *page) {
  // A guarded pointer to a destroyed page arrives here as null.
  if (page == nullptr) return false;
  if (auto *stack = qobject_cast<const QStackedWidget *>(page->parentWidget())) {
    // A page removed from a QStackedWidget keeps the stack as its parent, so the parent alone does
    // not prove that it is still a member.
    return stack->indexOf(const_cast<QWidget *>(page)) >= 0;
  }
  // Outside a stack, being alive is enough, even if the widget is hidden.
  return true;
}

AlbumAddFlow::AlbumAddFlow(QWidget *page, Kind kind, ShowNew showNew)
    : QObject(page),
      page_(page),
      kind_(kind),
      showNew_(std::move(showNew)),
      generate_(savedGameFromDialog) {}

void AlbumAddFlow::addToAlbum() {
  // Presses during an add leave here before the timer is touched.
  if (adding_) return;
  // The second press of a double click is no second add, however quick the first one was.
  const bool doubled =
      lastPress_.isValid() &&
      lastPress_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
  // The timer restarts even for a press about to be dropped. With a 400 ms interval and no add
  // running, presses at 0, 300 and 600 ms count only once, as each is measured from the one
  // before.
  lastPress_.start();
  if (doubled) return;
  widgets::AppScope *scope = widgets::AppScope::of(page_);
  if (scope == nullptr) return;
  adding_ = true;
  emit changed();
  const Kind noted = kind_;
  QPointer<models::SavedGameStore> store(&scope->store());
  QFuture<SavedGamePtr> made;
  try {
    // The catch covers only what is thrown while the future is being made; later failures reach
    // the onFailed handlers.
    made = scope->settings().values().manualGeneration ? fromDialog() : fromQueue();
  } catch (...) {
    fail(std::current_exception());
    return;
  }
  QPointer<AlbumAddFlow> self(this);
  // With this object as context the continuation does not run once the object is destroyed, so
  // self is used without a test.
  made.then(
          this,
          [self, store, noted](SavedGamePtr game) {
            // A null game means there is nothing to add, and the add ends without a message.
            if (!game || !store) {
              self->finish();
              return;
            }
            store->save(game).then(self, [self, store, noted, game](models::FileResult saved) {
              if (!saved.ok()) {
                self->fail(std::make_exception_ptr(util::StorageFailure(saved.kind, saved.error)));
                return;
              }
              // The exemplar is set only after a successful save, under the game's own kind, which
              // may differ from the page's.
              if (store)
                store->setExemplar(game->mapType, game->adjType, game->difficulty, game->uuid);
              const Kind got{game->mapType, game->adjType, game->difficulty};
              // A game of another kind does not belong on this page, so the user is told its
              // section instead.
              if (!(got == noted)) {
                self->tell([got](const AppLocalizations &l10n) {
                  return l10n.gameListAddedElsewhere(l10n.albumSectionTitle(
                      util::localizedVariant(l10n, got.mapType, got.adjType).value_or(QString()),
                      util::localized(l10n, got.difficulty)));
                });
              } else if (self->shown() && self->showNew_) {
                // The page holds this callback and may call it after the flow is gone, hence the
                // test of self.
                self->showNew_(game, [self] {
                  if (self) self->finish();
                });
                // Skips finish() below, as the add lasts until the page reports the card shown.
                return;
              }
              self->finish();
            });
          })
      .onFailed(this,
                [self](const std::exception &error) {
                  // Takes exceptions derived from std::exception and carries on only their text;
                  // anything else falls to the next handler.
                  self->fail(std::make_exception_ptr(std::runtime_error(error.what())));
                })
      .onFailed(this, [self] {
        self->fail(std::make_exception_ptr(std::runtime_error("unknown error")));
      });
}

void AlbumAddFlow::fail(std::exception_ptr error) {
  // Logged even if the page has gone, when tell() stays silent.
  services::ErrorLog::instance().add(errorText(error), std::nullopt, QStringLiteral("add game"));
  tell([error](const AppLocalizations &l10n) {
    return l10n.gameListAddFailed(util::failureMessage(l10n, error));
  });
  finish();
}

void AlbumAddFlow::finish() {
  // Once the page is gone, the flags stay as they are and no signal is sent.
  if (!shown()) return;
  adding_ = false;
  emit changed();
}

QFuture<SavedGamePtr> AlbumAddFlow::fromQueue() {
  // Not tested for null here, because addToAlbum() has just found the scope in the same call.
  widgets::AppScope *scope = widgets::AppScope::of(page_);
  QPointer<AlbumAddFlow> self(this);
  return dequeueWithWait(
             scope->queue(), kind_.mapType, kind_.adjType, kind_.difficulty,
             [self] { return self && self->shown(); },
             [self](bool waiting) {
               if (!self || !self->shown()) return;
               self->generating_ = waiting;
               emit self->changed();
             })
      .then(this, [](const std::optional<models::PuzzleQueueEntry> &entry) -> SavedGamePtr {
        if (!entry) return nullptr;
        return savedGameFromEntry(*entry, newUuid());
      });
}

QFuture<SavedGamePtr> AlbumAddFlow::fromDialog() {
  return generate_(newGameDialogRunner(page_), kind_.mapType, kind_.adjType,
                              kind_.difficulty, newUuid());
}

void AlbumAddFlow::tell(const std::function<QString(const AppLocalizations &)> &build) {
  // The text is built only when there is a page to show it on.
  if (!shown()) return;
  const AppLocalizations *l10n = AppLocalizations::of(page_);
  if (l10n == nullptr) return;
  widgets::showFloatingMessage(page_, build(*l10n), kMessageShown);
}

}  // namespace screens
