/*
 * Keeps the album's games and the exemplar chosen for each kind in memory, in step with one folder
 * of files. A load lists and parses the folder off the store's thread, then merges in what was
 * saved, deleted or chosen meanwhile. Saves and deletions go to disk first and change the list of
 * games once that has succeeded. When a save and a deletion of one uuid meet, the save waits for
 * the deletion's outcome and takes effect only if the deletion fails.
 */
#include "models/saved_game_store.h"

#include "util/async_error.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "util/off_thread.h"

namespace models {

using namespace puzzle;

// What the first stage of a load passes to the second. After a failure the list of files may be
// partial and is not used.
struct SavedGameStore::FolderListing {
  FileResult result;
  QStringList gameFiles;
  std::optional<Json> exemplarFile;
};

// One file's outcome: a null game means it was skipped, with the reason filled in and both times
// left at 0.
struct SavedGameStore::FileRead {
  QString path;
  SavedGamePtr game;
  QString reason;  // why the file was skipped
  // The sort key, worked out here: a local time's offset is slow to find.
  int64_t createdMicros = 0;
  // When the file was last written: of two files of one uuid the later is kept.
  int64_t modifiedMillis = 0;
};

namespace {

QString keyFor(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty) {
  return QString::fromStdString(puzzleKindKey(map, adj, difficulty));
}

// A missing file is normal and passes silently, while an unreadable one is logged. Neither fails
// the load.
std::optional<Json> readExemplarFile(const QString &path) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  ReadResult<Json> json = readJsonFile(path, file_limits::smallRecord);
  if (!json.ok())
    qDebug().noquote() << QStringLiteral("SavedGameStore: exemplars not read: %1")
                              .arg(json.error.text());
  return std::move(json.value);
}

}  // namespace

// Only settles the folder and the writer; the disk is first touched by a load, a save or a
// deletion.
SavedGameStore::SavedGameStore(QString folder, FolderWriter *writer, QObject *parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? defaultStorageFolder() : std::move(folder)),
      writer_(writer ? writer : &FolderWriter::shared()) {}

SavedGameStore::~SavedGameStore() = default;

QString SavedGameStore::gameFileName(const QString &uuid) {
  return uuid + QStringLiteral(".gvljson");
}

bool SavedGameStore::ownsFileName(const QString &name) {
  if (name == QLatin1String(kExemplarsFile)) return true;
  const QString suffix = gameFileName({});
  // The suffix is tested first, so chopping it cannot exceed the name's length.
  return name.endsWith(suffix) && isCanonicalUuid(QStringView(name).chopped(suffix.size()));
}

QString SavedGameStore::gamePath(const QString &uuid) const {
  return folder_ + QLatin1Char('/') + gameFileName(uuid);
}

QString SavedGameStore::exemplarsPath() const {
  return folder_ + QLatin1Char('/') + QLatin1String(kExemplarsFile);
}

QFuture<FileResult> SavedGameStore::refused(const QString &uuid) {
  return QtFuture::makeReadyFuture(
      FileResult{QStringLiteral("the uuid \"%1\" cannot name a game file").arg(uuid)});
}

// --- load

SavedGameStore::FolderListing SavedGameStore::listFolder(const QString &folder,
                                                         FolderWriter *writer) {
  FolderListing listing;
  listing.result = ensureFolder(folder);
  if (!listing.result.ok()) return listing;
  // The error_code forms report a failure instead of throwing. An error in stepping through the
  // folder ends the listing as failed.
  std::error_code error;
  std::filesystem::directory_iterator it(QFile::encodeName(folder).toStdString(), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Kept apart from error so that one entry whose type cannot be read is skipped without ending
    // the loop.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const QString path =
        folder + QLatin1Char('/') + QFile::decodeName(it->path().filename().c_str());
    if (path.endsWith(QLatin1String(".png"))) {
      // Images in the game folder are removed in passing; the listing does not wait for it.
      writer->remove(path);
    } else if (path.endsWith(QLatin1String(".gvljson"))) {
      listing.gameFiles.append(path);
    }
  }
  if (error) {
    listing.result = FileResult::failure(folder, QString::fromStdString(error.message()));
    return listing;
  }
  // The file system gives no fixed order. Sorting makes the choice between equally old duplicates
  // the same at every load.
  listing.gameFiles.sort();
  listing.exemplarFile = readExemplarFile(folder + QLatin1Char('/') + QLatin1String(kExemplarsFile));
  return listing;
}

SavedGameStore::FileRead SavedGameStore::readGameFile(const QString &path) {
  FileBytes file = readWholeFile(path, file_limits::gameFile);
  if (!file.result.ok()) return {path, nullptr, file.result.error};
  ReadResult<SavedGamePtr> read = SavedGame::fromFileText(
      std::string_view(file.bytes.constData(), static_cast<size_t>(file.bytes.size())));
  if (!read.ok()) return {path, nullptr, read.error.text()};
  const SavedGamePtr &game = *read.value;
  // The uuid inside the file counts, not the file's name, because later saves build their path
  // from it.
  if (!isCanonicalUuid(game->uuid)) {
    return {path, nullptr,
            QStringLiteral("the uuid \"%1\" cannot name a game file").arg(game->uuid)};
  }
  return {path, game, {}, game->created.microsSinceEpoch(),
          QFileInfo(path).lastModified().toMSecsSinceEpoch()};
}

QFuture<FileResult> SavedGameStore::load() {
  // Later calls share the first one's future, even after a failure, so a store reads its folder at
  // most once.
  if (loadResult_) return *loadResult_;
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  loadResult_ = promise->future();
  loading_ = true;
  // The folder and the writer are captured by value, so the work off the thread reads no member of
  // the store.
  util::runOffThread(
      this, [folder = folder_, writer = writer_] { return listFolder(folder, writer); },
      [this, promise](FolderListing listing) { parseListed(promise, std::move(listing)); });
  return *loadResult_;
}

void SavedGameStore::parseListed(const std::shared_ptr<QPromise<FileResult>> &promise,
                                 FolderListing listing) {
  if (!listing.result.ok()) {
    // Has to be cleared before the deferred write, which would otherwise be put off again. Games
    // saved meanwhile are already in games_, so only the notes kept for the merge are dropped.
    loading_ = false;
    changedDuringLoad_.clear();
    exemplarChangesDuringLoad_.clear();
    writeDeferredExemplars();
    promise->addResult(listing.result);
    promise->finish();
    return;
  }
  util::runOffThread(
      this,
      [files = std::move(listing.gameFiles)] {
        std::vector<FileRead> reads =
            util::mapOnPool(std::vector<QString>(files.begin(), files.end()), &readGameFile);
        return QList<FileRead>(std::make_move_iterator(reads.begin()),
                               std::make_move_iterator(reads.end()));
      },
      [this, promise, exemplarFile = std::move(listing.exemplarFile)](QList<FileRead> reads) {
        finishLoad(promise, reads, exemplarFile);
      });
}

void SavedGameStore::finishLoad(const std::shared_ptr<QPromise<FileResult>> &promise,
                                const QList<FileRead> &reads,
                                const std::optional<Json> &exemplarFile) {
  // One record per uuid: of the files holding it (a copy, a sync client's conflict
  // copy), the one written last; the others stay on disk, and a deletion takes them all.
  QHash<QString, const FileRead *> kept;
  // Uuids in order of first appearance, since the hash has no order of its own. The pointers lead
  // into reads, which outlives them.
  std::vector<const FileRead *> order;
  for (const FileRead &read : reads) {
    if (!read.game) {
      qDebug().noquote()
          << QStringLiteral("SavedGameStore: skipped %1: %2").arg(read.path, read.reason);
      continue;
    }
    const QString &uuid = read.game->uuid;
    filesOf_[uuid].append(read.path);
    // A new uuid gets a null entry here, which marks its first file. The reference stays good
    // because the hash is not touched again in this pass.
    const FileRead *&best = kept[uuid];
    if (!best) {
      order.push_back(&read);
      best = &read;
    } else if (read.modifiedMillis > best->modifiedMillis ||
               (read.modifiedMillis == best->modifiedMillis && read.path == gamePath(uuid))) {
      // With equal times the file named after the uuid wins; without such a file the earlier path
      // stays.
      best = &read;
    }
  }
  std::vector<std::pair<int64_t, SavedGamePtr>> list;
  list.reserve(order.size());
  for (const FileRead *first : order) {
    const QString &uuid = first->game->uuid;
    const FileRead *best = kept.value(uuid);
    const QStringList files = filesOf_.value(uuid);
    // Only what differs from the one file named after the uuid is remembered.
    if (files == QStringList{gamePath(uuid)}) filesOf_.remove(uuid);
    if (files.size() > 1) {
      QStringList others = files;
      others.removeOne(best->path);
      util::reportAsyncError(
          QStringLiteral("SavedGameStore: the game %1 is in more than one file; kept %2, left %3")
              .arg(uuid, best->path, others.join(QStringLiteral(", "))));
    }
    auto changed = changedDuringLoad_.constFind(uuid);
    if (changed == changedDuringLoad_.cend()) {
      // No change was noted, so the file's version stands. A game saved meanwhile is passed over
      // here and added by the next loop.
      list.emplace_back(best->createdMicros, best->game);
    } else if (!changed.value()) {
      // Deleted while the folder was read: its other files go too.
      for (const QString &path : files) writer_->remove(path);
      filesOf_.remove(uuid);
    }
  }
  // What was saved while the folder was read is newer than what the folder held.
  for (const SavedGamePtr &game : games_) {
    auto it = changedDuringLoad_.constFind(game->uuid);
    // Comparing pointers admits just the version noted last. A game saved before the load began
    // has no note and comes from its file instead.
    if (it != changedDuringLoad_.cend() && it.value() == game) {
      list.emplace_back(game->created.microsSinceEpoch(), game);
    }
  }
  // Newest first. The stable sort keeps games of equal time in the order they were added, those
  // from the folder ahead of those saved meanwhile.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto &a, const auto &b) { return a.first > b.first; });
  games_.clear();
  for (auto &entry : list) games_.push_back(std::move(entry.second));
  // The length of the sorted front part; games appended later lie behind it and are not in date
  // order.
  inLoadOrder_ = games_.size();

  if (exemplarFile && exemplarFile->is_object()) {
    Exemplars fromFile;
    for (auto it = exemplarFile->begin(); it != exemplarFile->end(); ++it) {
      if (!it->is_string()) break;
      fromFile.emplace_back(QString::fromStdString(it.key()),
                            QString::fromStdString(it->get<std::string>()));
    }
    // Replays the choices made during the load, in their order, over the file's entries, so the
    // newer choice wins. Without a usable file exemplars_ already holds them.
    for (const ExemplarChange &change : exemplarChangesDuringLoad_) change(fromFile);
    exemplars_ = std::move(fromFile);
  }

  // The flags change before the deferred write and the signal: the write would be put off again
  // while loading_ is set, and listeners should find the load complete.
  loading_ = false;
  loaded_ = true;
  changedDuringLoad_.clear();
  exemplarChangesDuringLoad_.clear();
  writeDeferredExemplars();
  emit changed();
  promise->addResult(FileResult{});
  promise->finish();
}

// --- games

void SavedGameStore::placeGame(const SavedGamePtr &game, bool byLoadOrder) {
  // A known uuid is replaced where it stands, so saving a game again does not move it.
  auto same = std::find_if(games_.begin(), games_.end(),
                           [&game](const SavedGamePtr &g) { return g->uuid == game->uuid; });
  if (same != games_.end()) {
    *same = game;
  } else if (byLoadOrder) {
    // Where the load would have put it had the write landed while it ran: after the games
    // that are as new or newer.
    const auto ordered = games_.begin() + static_cast<std::ptrdiff_t>(inLoadOrder_);
    const int64_t created = game->created.microsSinceEpoch();
    // With creation times 9, 5 and 3 in the sorted part, a game of time 5 goes to index 2, before
    // the first older one.
    games_.insert(std::find_if(games_.begin(), ordered,
                               [created](const SavedGamePtr &g) {
                                 return g->created.microsSinceEpoch() < created;
                               }),
                  game);
    // The sorted part grew by one; a stale count would leave its last game out of later searches.
    ++inLoadOrder_;
  } else {
    games_.push_back(game);
  }
}

QFuture<FileResult> SavedGameStore::save(SavedGamePtr game) {
  // Asked before the folder was read: its place is the load's, however late it lands.
  return saveInOrder(std::move(game), !loaded_);
}

QFuture<FileResult> SavedGameStore::saveInOrder(SavedGamePtr game, bool byLoadOrder) {
  // A null game is refused like a bad uuid, with an empty one in the message.
  if (!game || !isCanonicalUuid(game->uuid)) return refused(game ? game->uuid : QString());
  // An entry exists just while a deletion of this uuid runs, even when its list is empty.
  if (auto deleting = afterDeletion_.find(game->uuid); deleting != afterDeletion_.end()) {
    // Written only when the deletion running now fails.
    auto promise = std::make_shared<QPromise<FileResult>>();
    promise->start();
    deleting->push_back([this, game, promise, byLoadOrder](bool deleted) {
      const auto answer = [promise](FileResult result) {
        promise->addResult(result);
        promise->finish();
      };
      // The deletion went through, so the save is answered as a success with nothing written.
      if (deleted) return answer({});
      saveInOrder(game, byLoadOrder).then(this, answer);
    });
    return promise->future();
  }
  // A late write-back or autosave must not bring a deleted game back.
  if (deleted_.contains(game->uuid)) return QtFuture::makeReadyFuture(FileResult{});
  // The record is immutable and held by the lambda, so the text can be made whenever the writer
  // asks for it.
  return writer_->write(gamePath(game->uuid), [game] { return game->toFileText(); })
      .then(this, [this, game, byLoadOrder](FileResult result) {
        if (!result.ok()) return result;
        if (auto deleting = afterDeletion_.find(game->uuid); deleting != afterDeletion_.end()) {
          // A deletion began while the write ran. The caller gets the write's result now, but the
          // game is listed only if that deletion fails.
          deleting->push_back([this, game, byLoadOrder](bool deleted) {
            if (!deleted) placeSaved(game, byLoadOrder);
          });
          return result;
        }
        if (!deleted_.contains(game->uuid)) placeSaved(game, byLoadOrder);
        return result;
      });
}

void SavedGameStore::placeSaved(const SavedGamePtr &game, bool byLoadOrder) {
  // While the load runs it sorts what was saved in with what it read.
  placeGame(game, byLoadOrder && loaded_);
  // Tells finishLoad() that this version replaces what the folder held.
  if (loading_) changedDuringLoad_.insert(game->uuid, game);
  emit changed();
}

QFuture<FileResult> SavedGameStore::deleteGame(const QString &uuid) {
  if (!isCanonicalUuid(uuid)) return refused(uuid);
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  QFuture<FileResult> future = promise->future();
  if (auto deleting = afterDeletion_.find(uuid); deleting != afterDeletion_.end()) {
    // Another deletion of it runs: this one tries again only if that one fails.
    deleting->push_back([this, uuid, promise](bool deleted) {
      const auto answer = [promise](FileResult result) {
        promise->addResult(result);
        promise->finish();
      };
      if (deleted) return answer({});
      deleteGame(uuid).then(this, answer);
    });
    return future;
  }
  // Set before the first removal so that a save arriving from now on is held back. After a success
  // it stays set, and this store ignores later saves of the uuid.
  deleted_.insert(uuid);
  // The empty list marks the deletion as running and collects whatever has to wait for it.
  afterDeletion_.insert(uuid, {});
  // The file named after the uuid goes last: a copy that cannot be removed leaves the game
  // whole on disk as well.
  QStringList paths = filesOf_.value(uuid);
  // Removing and appending moves the path to the end, or adds it when filesOf_ has no entry
  // because the game has just its usual file.
  paths.removeAll(gamePath(uuid));
  paths.append(gamePath(uuid));
  removeFiles(paths, [this, uuid, promise](FileResult result) {
    if (!result.ok()) {
      // The game stays as it was: listed, and saved again from now on.
      deleted_.remove(uuid);
      promise->addResult(result);
      promise->finish();
      endDeletion(uuid, false);
      return;
    }
    filesOf_.remove(uuid);
    endDeletion(uuid, true);
    // Runs backwards so that an erase does not shift the indexes still to come.
    for (size_t i = games_.size(); i-- > 0;) {
      if (games_[i]->uuid != uuid) continue;
      games_.erase(games_.begin() + static_cast<std::ptrdiff_t>(i));
      // Keeps the sorted part's length right: at 5, erasing index 2 makes it 4, while erasing
      // index 6 leaves it.
      if (i < inLoadOrder_) --inLoadOrder_;
    }
    // The null game tells finishLoad() to leave this uuid out and remove the files it finds for
    // it.
    if (loading_) changedDuringLoad_.insert(uuid, nullptr);
    changeExemplars([uuid](Exemplars &entries) {
      std::erase_if(entries, [&uuid](const auto &entry) { return entry.second == uuid; });
    });
    QFuture<FileResult> written = saveExemplars();
    emit changed();
    // The answer waits for the exemplar write, during a load until that has ended, but reports the
    // removal's result alone.
    written.then([promise, result](FileResult) {
      promise->addResult(result);
      promise->finish();
    });
  });
  return future;
}

// Removes one path at a time, each after the last has succeeded. The first failure ends the chain
// and leaves the remaining files in place.
void SavedGameStore::removeFiles(QStringList paths, std::function<void(FileResult)> done) {
  if (paths.isEmpty()) return done({});
  const QString path = paths.takeFirst();
  writer_->remove(path).then(this, [this, paths = std::move(paths),
                                    done = std::move(done)](FileResult result) mutable {
    if (!result.ok()) return done(result);
    removeFiles(std::move(paths), std::move(done));
  });
}

void SavedGameStore::endDeletion(const QString &uuid, bool deleted) {
  // Takes the entry out before calling anyone, so a retried save or deletion finds none running
  // and does not queue behind the one just ended.
  std::vector<std::function<void(bool)>> waiting = afterDeletion_.take(uuid);
  for (const auto &then : waiting) then(deleted);
}

// --- exemplars

void SavedGameStore::changeExemplars(const ExemplarChange &change) {
  // Applied at once for readers and kept for replay while a load runs. A change therefore has to
  // own the values it captures.
  change(exemplars_);
  if (loading_) exemplarChangesDuringLoad_.push_back(change);
}

QFuture<void> SavedGameStore::setExemplar(SudokuMapType map, SudokuAdjType adj,
                                          SudokuDifficulty difficulty, const QString &uuid) {
  const QString key = keyFor(map, adj, difficulty);
  auto current = std::find_if(exemplars_.begin(), exemplars_.end(),
                              [&key](const auto &entry) { return entry.first == key; });
  // Choosing the same game again causes neither a write nor a signal.
  if (current != exemplars_.end() && current->second == uuid) return QtFuture::makeReadyFuture();
  changeExemplars([key, uuid](Exemplars &entries) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&key](const auto &entry) { return entry.first == key; });
    if (it != entries.end()) {
      it->second = uuid;
    } else {
      entries.emplace_back(key, uuid);
    }
  });
  emit changed();
  return saveExemplars().then([](FileResult) {});
}

QFuture<FileResult> SavedGameStore::saveExemplars() {
  // Written over the file's entries only once they have been read.
  if (loading_) {
    // Every request during the load shares this promise, and a single write afterwards answers
    // them all.
    if (!deferredExemplarWrite_) {
      deferredExemplarWrite_ = std::make_shared<QPromise<FileResult>>();
      deferredExemplarWrite_->start();
    }
    return deferredExemplarWrite_->future();
  }
  // The entries are copied now, so changes made before the writer gets to them do not slip into
  // this write.
  Json json = Json::object();
  for (const auto &[key, uuid] : exemplars_) json[key.toStdString()] = uuid.toStdString();
  return writer_->write(exemplarsPath(), [json] { return compactJson(json); })
      .then([](FileResult result) {
        if (!result.ok())
          qDebug().noquote()
              << QStringLiteral("SavedGameStore: exemplars not written: %1").arg(result.error);
        return result;
      });
}

void SavedGameStore::writeDeferredExemplars() {
  if (!deferredExemplarWrite_) return;
  // The member is emptied before saving, so the promise is answered once and a later load phase
  // would start with a fresh one.
  std::shared_ptr<QPromise<FileResult>> promise = std::move(deferredExemplarWrite_);
  deferredExemplarWrite_.reset();
  saveExemplars().then([promise](FileResult result) {
    promise->addResult(result);
    promise->finish();
  });
}

// Returns the chosen game if it is in the list, otherwise the first listed game of exactly this
// kind, or null when there is none.
SavedGamePtr SavedGameStore::exemplarFor(SudokuMapType map, SudokuAdjType adj,
                                         SudokuDifficulty difficulty) const {
  const QString key = keyFor(map, adj, difficulty);
  for (const auto &[kind, uuid] : exemplars_) {
    if (kind != key) continue;
    for (const SavedGamePtr &game : games_) {
      if (game->uuid == uuid) return game;
    }
    // Only the first entry for the key counts; if its game is not listed, the search by kind below
    // takes over.
    break;
  }
  for (const SavedGamePtr &game : games_) {
    if (game->mapType == map && game->adjType == adj && game->difficulty == difficulty) return game;
  }
  return nullptr;
}

// Tries the chosen games from difficulty 0 upwards and takes the first one listed. Failing that,
// any difficulty will do: the first game with this map and adjacency, or null.
SavedGamePtr SavedGameStore::typeExemplarFor(SudokuMapType map, SudokuAdjType adj) const {
  for (int level = 0; level < kDifficultyCount; ++level) {
    const QString key = keyFor(map, adj, static_cast<SudokuDifficulty>(level));
    for (const auto &[kind, uuid] : exemplars_) {
      if (kind != key) continue;
      for (const SavedGamePtr &game : games_) {
        if (game->uuid == uuid) return game;
      }
    }
  }
  for (const SavedGamePtr &game : games_) {
    if (game->mapType == map && game->adjType == adj) return game;
  }
  return nullptr;
}

}  // namespace models
