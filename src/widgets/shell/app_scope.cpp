/*
 * Creates the shared objects on demand and tears them down in reverse. Each accessor passes its
 * slot, a factory and sometimes a finisher to make, which records a disposer beside each new
 * object. Screens reach the scope through of, by climbing their parents. After dispose, asking for
 * an object that is gone throws.
 */
#include "widgets/shell/app_scope.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

#include "services/album_steps.h"

namespace widgets {

AppScope::AppScope(QWidget *host, Options options) : QObject(host), options_(std::move(options)) {
  setObjectName(QStringLiteral("grivelleAppScope"));
}

AppScope::~AppScope() { dispose(); }

void AppScope::openExternalLink(const QUrl &url) const {
  if (openLink_) {
    openLink_(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}

AppScope *AppScope::of(const QObject *place) {
  for (const QObject *o = place; o != nullptr; o = o->parent()) {
    // The scope is a child of its host, not an ancestor of the screens, so each object on the way
    // up is searched for a direct AppScope child.
    if (auto *scope = o->findChild<AppScope *>(QString(), Qt::FindDirectChildrenOnly)) {
      return scope;
    }
  }
  return nullptr;
}

template <typename T>
T &AppScope::make(std::unique_ptr<T> &slot, const std::function<std::unique_ptr<T>()> &create,
                  std::function<void(T &)> finish) {
  if (slot) return *slot;
  if (disposed_) throw std::logic_error("app scope used after disposal");
  slot = create();
  T *made = slot.get();
  // Registered only after create returns, so objects requested inside create are listed first and
  // outlive this one. A first session() call lists the engine, store and thumbnails before the
  // session; dispose then ends the session first. Capturing slot by reference works because the
  // slots are members of the scope.
  disposers_.push_back([&slot, finish = std::move(finish), made] {
    if (finish) finish(*made);
    slot.reset();
  });
  return *slot;
}

puzzle::PuzzleEngine &AppScope::engine() {
  return make<puzzle::PuzzleEngine>(engine_,
                                    [] { return std::make_unique<puzzle::PuzzleEngine>(); });
}

models::SavedGameStore &AppScope::store() {
  return make<models::SavedGameStore>(
      store_, [this] { return std::make_unique<models::SavedGameStore>(options_.storageFolder); });
}

models::AppSettings &AppScope::settings() {
  // Read before make fills the slot, so that load runs once, on the first request.
  const bool fresh = !settings_;
  models::AppSettings &made = make<models::AppSettings>(
      settings_, [this] { return std::make_unique<models::AppSettings>(options_.storageFolder); });
  if (fresh) made.load();
  return made;
}

models::DesktopMemory &AppScope::desktop() {
  return make<models::DesktopMemory>(
      desktop_, [this] { return std::make_unique<models::DesktopMemory>(options_.storageFolder); });
}

models::PuzzleQueueStore &AppScope::queue() {
  return make<models::PuzzleQueueStore>(
      queue_,
      [this] {
        QString queues = options_.queuesFolder;
        // A given queues folder wins; otherwise it is derived from the storage folder, and with
        // both empty the store receives an empty path.
        if (queues.isEmpty() && !options_.storageFolder.isEmpty()) {
          queues = models::PuzzleQueueStore::queuesFolderIn(options_.storageFolder);
        }
        return std::make_unique<models::PuzzleQueueStore>(queues, options_.archivePath);
      },
      [](models::PuzzleQueueStore &queue) { queue.dispose(); });
}

models::ThumbnailCache &AppScope::thumbnails() {
  return make<models::ThumbnailCache>(thumbnails_,
                                      [] { return std::make_unique<models::ThumbnailCache>(); });
}

models::AlbumSession &AppScope::session() {
  return make<models::AlbumSession>(
      session_, [this] { return services::appAlbumSession(engine(), store(), thumbnails()); },
      [](models::AlbumSession &session) { session.dispose(); });
}

AlbumHandle &AppScope::handle() {
  return make<AlbumHandle>(handle_, [] { return std::make_unique<AlbumHandle>(); });
}

void AppScope::dispose() {
  // Set first, so a finisher that asks for an object not yet made gets an exception instead of a
  // new object.
  disposed_ = true;
  while (!disposers_.empty()) {
    std::function<void()> disposer = std::move(disposers_.back());
    // Taken off the list before it runs, so a nested or later dispose, such as the destructor's,
    // cannot run it twice.
    disposers_.pop_back();
    disposer();
  }
}

}  // namespace widgets
