#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/album_session.h"
#include "models/app_settings.h"
#include "models/desktop_memory.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "puzzle/game/puzzle_engine.h"
#include "widgets/shell/album_handle.h"

class QUrl;
class QWidget;

namespace widgets {

// The app-wide objects handed to every screen below the host widget. Each is made on its
// first request; they go in the reverse order of their making when the scope goes.
class AppScope : public QObject {
  Q_OBJECT

 public:
  // Empty folders mean the defaults.
  struct Options {
    QString storageFolder;
    QString queuesFolder;
    QString archivePath;
    // Fails the named start-up step with the given text instead of running it.
    std::function<std::optional<QString>(const QString &step)> failStartupStep;
  };

  explicit AppScope(QWidget *host, Options options = {});
  const Options &options() const { return options_; }
  ~AppScope() override;

  // The scope at or above the place (through its parents), or null.
  static AppScope *of(const QObject *place);

  puzzle::PuzzleEngine &engine();
  models::SavedGameStore &store();
  // Its load starts when it is made.
  models::AppSettings &settings();
  // The window's place and the last picture folder, read when it is made.
  models::DesktopMemory &desktop();
  models::PuzzleQueueStore &queue();
  models::ThumbnailCache &thumbnails();
  models::AlbumSession &session();
  AlbumHandle &handle();

  // The settings page, built by the shell: lower pages (the settings button, help) open it
  // through this without knowing the page. Null until set.
  using SettingsPageBuilder = std::function<QWidget *(bool fromHelp)>;
  void setSettingsPage(SettingsPageBuilder builder) { settingsPage_ = std::move(builder); }
  const SettingsPageBuilder &settingsPage() const { return settingsPage_; }

  // Hands a link to the system's handler (browser, mail program); nobody waits for it.
  using LinkOpener = std::function<void(const QUrl &)>;
  void setLinkOpener(LinkOpener opener) { openLink_ = std::move(opener); }
  void openExternalLink(const QUrl &url) const;

  // Disposes the objects made so far, last made first; later requests make none.
  void dispose();

 private:
  template <typename T>
  T &make(std::unique_ptr<T> &slot, const std::function<std::unique_ptr<T>()> &create,
          std::function<void(T &)> finish = {});

  Options options_;
  SettingsPageBuilder settingsPage_;
  LinkOpener openLink_;
  std::unique_ptr<puzzle::PuzzleEngine> engine_;
  std::unique_ptr<models::SavedGameStore> store_;
  std::unique_ptr<models::AppSettings> settings_;
  std::unique_ptr<models::DesktopMemory> desktop_;
  std::unique_ptr<models::PuzzleQueueStore> queue_;
  std::unique_ptr<models::ThumbnailCache> thumbnails_;
  std::unique_ptr<models::AlbumSession> session_;
  std::unique_ptr<AlbumHandle> handle_;
  // One per object made, in the order of making.
  std::vector<std::function<void()>> disposers_;
  bool disposed_ = false;
};

}  // namespace widgets
