#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "models/album_session.h"
#include "models/app_settings.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "puzzle/game/puzzle_engine.h"
#include "widgets/album_handle.h"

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
  };

  explicit AppScope(QWidget *host, Options options = {});
  ~AppScope() override;

  // The scope at or above the place (through its parents), or null.
  static AppScope *of(const QObject *place);

  puzzle::PuzzleEngine &engine();
  models::SavedGameStore &store();
  // Its load starts when it is made.
  models::AppSettings &settings();
  models::PuzzleQueueStore &queue();
  models::ThumbnailCache &thumbnails();
  models::AlbumSession &session();
  AlbumHandle &handle();

  // Disposes the objects made so far, last made first; later requests make none.
  void dispose();

 private:
  template <typename T>
  T &make(std::unique_ptr<T> &slot, const std::function<std::unique_ptr<T>()> &create,
          std::function<void(T &)> finish = {});

  Options options_;
  std::unique_ptr<puzzle::PuzzleEngine> engine_;
  std::unique_ptr<models::SavedGameStore> store_;
  std::unique_ptr<models::AppSettings> settings_;
  std::unique_ptr<models::PuzzleQueueStore> queue_;
  std::unique_ptr<models::ThumbnailCache> thumbnails_;
  std::unique_ptr<models::AlbumSession> session_;
  std::unique_ptr<AlbumHandle> handle_;
  // One per object made, in the order of making.
  std::vector<std::function<void()>> disposers_;
  bool disposed_ = false;
};

}  // namespace widgets
