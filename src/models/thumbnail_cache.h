#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "models/saved_game.h"
#include "theme/app_scheme.h"
#include "util/work_pool.h"

template <typename T>
class QPromise;

namespace models {

// The board pictures of the album, 512 by 512, rendered from the stored state of each
// game on a small pool of threads, each render with its own engine instance. The 60
// most recently requested are kept; each game state renders once at a time, and a
// failed state is not rendered again in the run. Maps and notifications stay on the
// thread the cache lives on. QImage's implicit sharing makes each handed-out image a
// handle of its own.
class ThumbnailCache : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCapacity = 60;
  static constexpr int kSize = 512;

  // Draws a game with the colours and font family taken when its render started; runs
  // on the pool; throws when the game cannot be drawn.
  using Renderer = std::function<QImage(const SavedGame &game, const theme::AppScheme &scheme,
                                        const QString &fontFamily)>;

  // A render's stack: the engine's read of the board and the text drawing take far less.
  static constexpr std::size_t kStackBytes = 1024 * 1024;

  explicit ThumbnailCache(QObject *parent = nullptr);
  // With another renderer and stack size (tests).
  explicit ThumbnailCache(Renderer renderer, QObject *parent = nullptr,
                          std::size_t stackBytes = kStackBytes);
  // Disposes, drops the renders that have not started and waits for those running.
  ~ThumbnailCache() override;

  // The game's picture for its current state; a null image when its render failed.
  QFuture<QImage> get(const SavedGamePtr &game);
  // The cached picture when fresh; the recency order stays.
  std::optional<QImage> imageFor(const SavedGame &game) const;
  bool hasFresh(const SavedGame &game) const;
  // Renders in the background what is missing or stale.
  void warm(const std::vector<SavedGamePtr> &games);
  // Drops the game's picture; notifies only when there was one.
  void evict(const QString &uuid);
  // Drops every picture and forgets the renders in progress: their callers are answered,
  // their pictures not stored. Always notifies.
  void clearAll();
  // Releases every picture; renders ending later are dropped and nothing notifies.
  void dispose();

  int size() const { return static_cast<int>(order_.size()); }
  // Renders started since construction (tests and the benchmark).
  int rendersStarted() const { return rendersStarted_; }

 signals:
  void changed();
  // With every changed(): the game whose picture was stored or evicted; an empty uuid
  // when every picture went. A picture pushed out by the limit tells no one.
  void changedFor(const QString &uuid);

 private:
  struct Entry {
    QString uuid;
    QImage image;
    int64_t signature;
  };
  struct Render;

  void finishRender(const QString &key, const std::shared_ptr<Render> &render,
                    const SavedGamePtr &game, QImage image, const QString &error);
  std::list<Entry>::iterator find(const QString &uuid);
  std::list<Entry>::const_iterator find(const QString &uuid) const;

  Renderer renderer_;
  util::WorkPool pool_;
  std::list<Entry> order_;  // least recently requested first
  QHash<QString, std::shared_ptr<Render>> rendering_;
  QHash<QString, bool> failed_;
  QHash<QString, int64_t> latest_;  // each game's most recently requested state
  bool disposed_ = false;
  int rendersStarted_ = 0;
};

namespace detail {

// Draws the game's board from its puzzle bytes through a new engine instance; throws
// when the engine cannot take them.
QImage renderGame(const SavedGame &game, const theme::AppScheme &scheme, const QString &fontFamily);

}  // namespace detail

}  // namespace models
