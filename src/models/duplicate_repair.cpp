/*
 * Removes repeated puzzles from the album and from the queue bins. A run reads the ledger off the
 * UI thread, makes a plan from both stores without changing them, then applies it in steps, each
 * started when the one before has finished: bins, exemplars, deletions, ledger entry. The steps
 * share one RepairRun, whose promise is finished by the step that ends the run, with the plan or
 * with the failure. As the ledger entry comes last, a run that stops before it leaves none, and
 * the next run plans the album again.
 */
#include "models/duplicate_repair.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPromise>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "models/puzzle_identity.h"
#include "models/saved_game_store.h"
#include "util/async_error.h"
#include "util/off_thread.h"

namespace models {

namespace {

void debugLine(const QString &line) { qDebug().noquote() << line; }

// Leaves the difficulty out, unlike kindOf: queue entries are matched across difficulties, while
// album games are copies of each other only within one kind.
QString variantId(SudokuMapType map, SudokuAdjType adj, const QString &identity) {
  return QString::number(code(map)) + QLatin1Char('_') + QString::number(code(adj)) +
         QLatin1Char('|') + identity;
}

QString kindOf(const SavedGame &game) {
  return QString::fromStdString(puzzleKindKey(game.mapType, game.adjType, game.difficulty));
}

// flush() only hands Qt's buffer to the system; the second call asks the system to put it on the
// disk. Both must succeed before the temporary file may replace the ledger, or a power cut could
// leave the new name on a file with missing bytes.
bool flushToDisk(QFile &file) {
  if (!file.flush() || file.error() != QFileDevice::NoError) return false;
#ifdef Q_OS_WIN
  return _commit(file.handle()) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace

// Changes nothing itself. With a ledger entry the album part is skipped and only the bins are
// planned.
DuplicateRepairPlan planDuplicateRepair(const QueueBins &bins, const QSet<QString> &exemplarUuids,
                                        const std::vector<SavedGamePtr> &games,
                                        bool ledgerHasEntry) {
  DuplicateRepairPlan plan;
  std::vector<std::vector<SavedGamePtr>> groups;
  QHash<QString, size_t> groupOf;
  QSet<QString> albumIdentities;
  for (const SavedGamePtr &game : games) {
    std::optional<QString> identity = puzzleIdentity(game->puzzleBytes);
    // A game whose puzzle gives no identity cannot be compared, so it is never counted as a copy.
    if (!identity) continue;
    const QString key = kindOf(*game) + QLatin1Char('|') + *identity;
    auto it = groupOf.find(key);
    if (it == groupOf.end()) {
      // Holds an index, as the groups vector moves its elements when it grows. The vector also
      // keeps the groups in the order of the games, which the hash would not.
      it = groupOf.insert(key, groups.size());
      groups.emplace_back();
    }
    groups[*it].push_back(game);
    // Collected even when the ledger has its entry, since the bins are still checked against the
    // album.
    albumIdentities.insert(variantId(game->mapType, game->adjType, *identity));
  }

  if (!ledgerHasEntry) {
    auto isExemplar = [&exemplarUuids](const SavedGamePtr &g) {
      return exemplarUuids.contains(g->uuid);
    };
    // The order of preference among copies: an exemplar, then the longer played, then the older,
    // then the smaller uuid, so that equal candidates still give the same choice each time.
    auto keepFirst = [&isExemplar](const SavedGamePtr &a, const SavedGamePtr &b) {
      if (isExemplar(a) != isExemplar(b)) return isExemplar(a);
      if (a->elapsedSeconds != b->elapsedSeconds) return a->elapsedSeconds > b->elapsedSeconds;
      if (a->created != b->created) return a->created < b->created;
      return a->uuid < b->uuid;
    };
    for (const std::vector<SavedGamePtr> &group : groups) {
      if (group.size() < 2) continue;
      std::vector<SavedGamePtr> fresh;
      bool anyHistory = false;
      for (const SavedGamePtr &g : group) {
        if (hasPlayerHistory(*g))
          anyHistory = true;
        else
          fresh.push_back(g);
      }
      std::stable_sort(fresh.begin(), fresh.end(), keepFirst);
      // Games with player history never go. If the group has one, all the others go; if not, the
      // preferred one stays. Three copies without history lose two, while two of them beside a
      // played one lose both.
      std::vector<SavedGamePtr> goes(fresh.begin() + (anyHistory || fresh.empty() ? 0 : 1),
                                     fresh.end());
      if (goes.empty()) continue;
      std::vector<SavedGamePtr> survivors;
      for (const SavedGamePtr &g : group)
        if (std::find(goes.begin(), goes.end(), g) == goes.end()) survivors.push_back(g);
      std::stable_sort(survivors.begin(), survivors.end(), keepFirst);
      std::vector<QString> survivorIds;
      for (const SavedGamePtr &g : survivors) survivorIds.push_back(g->uuid);
      for (const SavedGamePtr &g : goes) {
        plan.albumRemovals.push_back(g->uuid);
        // Pushed together with the removal, so both lists share their indexes; deleteNext relies
        // on that.
        plan.survivorsOf.emplace_back(g->uuid, survivorIds);
      }
      // When the exemplar itself goes, the best survivor takes its place.
      if (std::any_of(goes.begin(), goes.end(), isExemplar) && !survivors.empty())
        plan.newExemplars.push_back(survivors.front());
    }
  }

  // Bins by the difficulty of their first entry, then by key.
  std::vector<const std::pair<QString, std::vector<PuzzleQueueEntry>> *> order;
  for (const auto &bin : bins) order.push_back(&bin);
  // An empty bin has no entry to ask and sorts first with -1.
  auto firstDifficulty = [](const auto *bin) {
    return bin->second.empty() ? -1 : code(bin->second.front().difficulty);
  };
  std::stable_sort(order.begin(), order.end(), [&](const auto *a, const auto *b) {
    if (firstDifficulty(a) != firstDifficulty(b)) return firstDifficulty(a) < firstDifficulty(b);
    return a->first < b->first;
  });
  // Shared by all bins, so the first bin in the order keeps a puzzle and later ones lose it. A
  // puzzle queued three times loses two entries, or all three if the album has it.
  QSet<QString> seen;
  for (const auto *bin : order) {
    std::vector<PuzzleQueueEntry> kept;
    int dropped = 0;
    for (const PuzzleQueueEntry &entry : bin->second) {
      std::optional<QString> identity = puzzleIdentity(entry.puzzleBytes);
      if (!identity) {
        // Without an identity the entry cannot be shown to be a copy, so it stays.
        kept.push_back(entry);
        continue;
      }
      const QString id = variantId(entry.mapType, entry.adjType, *identity);
      if (seen.contains(id)) {
        ++dropped;
        continue;
      }
      seen.insert(id);
      if (albumIdentities.contains(id))
        ++dropped;
      else
        kept.push_back(entry);
    }
    // Only bins that lose something are replaced.
    if (dropped > 0) {
      plan.binReplacements.emplace_back(bin->first, std::move(kept));
      plan.queueRemoved += dropped;
    }
  }
  return plan;
}

// --- the ledger

RepairLedger::RepairLedger(QString folder)
    : folder_(folder.isEmpty() ? defaultStorageFolder() : std::move(folder)) {}

QString RepairLedger::path() const { return folder_ + QStringLiteral("/repairs.json"); }

// A missing, unreadable or non-object ledger reads as an empty object, so the repair then counts
// as not yet done.
Json RepairLedger::read() const {
  if (!QFileInfo::exists(path())) return Json::object();
  ReadResult<Json> json = readJsonFile(path(), file_limits::smallRecord);
  if (!json.ok()) {
    debugLine(QStringLiteral("duplicate repair: ledger not read: %1").arg(json.error.text()));
    return Json::object();
  }
  if (!json.value->is_object()) return Json::object();
  return std::move(*json.value);
}

// Writes a temporary file beside the ledger and renames it over the old one, so a failure while
// writing leaves the old ledger whole. The inner block closes the file before the rename.
FileResult RepairLedger::record(const Json &entry) const {
  Json ledger = read();
  ledger[kKey] = entry;
  if (std::optional<FileResult> refused = writesRefused(path())) return *refused;
  if (FileResult made = ensureFolder(folder_); !made.ok()) return made;
  const QString temporary = path() + QStringLiteral(".tmp");
  const QByteArray text = compactJson(ledger);
  {
    QFile file(temporary);
    // Successful calls need not clear errno, so an old value could otherwise be taken for the
    // cause of this failure.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return FileResult::failure(temporary, file.errorString(),
                                 writeFailureKind(temporary, errno, text.size()));
    errno = 0;
    if (file.write(text) != text.size() || !flushToDisk(file)) {
      // Saved at once, because closing and removing the file may change errno.
      const int error = errno;
      const QString reason = file.errorString();
      file.close();
      // A cut temporary file is no use to anyone.
      QFile::remove(temporary);
      return FileResult::failure(temporary, reason,
                                 writeFailureKind(temporary, error, text.size()));
    }
  }
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                          QFile::encodeName(path()).toStdString(), error);
  if (error) {
    QFile::remove(temporary);
    return FileResult::failure(path(), QString::fromStdString(error.message()),
                               writeFailureKind(path(), error.value(), text.size()));
  }
  // A failure here is reported although the new ledger is already in place.
  return syncFolder(folder_);
}

// --- applying

namespace {

// The state of one run. The continuations hold it by shared pointer, which keeps it alive between
// steps; the stores are plain pointers it does not own.
struct RepairRun {
  QPromise<RepairOutcome> promise;
  PuzzleQueueStore *queue = nullptr;
  SavedGameStore *album = nullptr;
  RepairLedger ledger;
  bool ledgerHad = false;
  DuplicateRepairPlan plan;
  size_t next = 0;
  int removed = 0;

  void finish(RepairOutcome outcome) {
    promise.addResult(std::move(outcome));
    promise.finish();
  }
  void fail(const FileResult &result) { finish({std::nullopt, result}); }
};

void deleteNext(const std::shared_ptr<RepairRun> &run);
void planAndApply(const std::shared_ptr<RepairRun> &run);

void reportRemoved(const std::shared_ptr<RepairRun> &run) {
  if (!run->plan.isEmpty())
    debugLine(QStringLiteral("duplicate repair: removed %1 album copies and %2 queued entries")
                  .arg(run->removed)
                  .arg(run->plan.queueRemoved));
  run->finish({run->plan, {}});
}

void finishRun(const std::shared_ptr<RepairRun> &run) {
  // An entry that is already there is not written again.
  if (run->ledgerHad) return reportRemoved(run);
  Json entry;
  entry["at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  // Counts the deletions really made, which may be fewer than planned, as deleteNext passes over
  // some.
  entry["albumRemoved"] = run->removed;
  entry["queueRemoved"] = run->plan.queueRemoved;
  // The ledger is read and written off the UI thread: it may be large or slow.
  util::runOffThread(
      run->queue, [ledger = run->ledger, entry] { return ledger.record(entry); },
      [run](FileResult written) {
        if (!written.ok()) return run->fail(written);
        reportRemoved(run);
      });
}

// Starts at most one deletion and returns; its continuation calls this again for the next. The
// loop only passes over games that must stay, and the first failure ends the run.
void deleteNext(const std::shared_ptr<RepairRun> &run) {
  while (run->next < run->plan.albumRemovals.size()) {
    const size_t index = run->next++;
    const QString uuid = run->plan.albumRemovals[index];
    const auto &games = run->album->games();
    auto find = [&games](const QString &id) {
      return std::find_if(games.begin(), games.end(),
                          [&id](const SavedGamePtr &g) { return g->uuid == id; });
    };
    auto game = find(uuid);
    // Checked again because the album may have changed since the plan: the game may be gone or
    // have been played meanwhile.
    if (game == games.end() || hasPlayerHistory(**game)) continue;
    const std::vector<QString> &survivors = run->plan.survivorsOf[index].second;
    // At least one planned survivor must still be in the album, or this deletion could take the
    // last copy.
    if (std::none_of(survivors.begin(), survivors.end(),
                     [&](const QString &id) { return find(id) != games.end(); }))
      continue;
    run->album->deleteGame(uuid).then(run->queue, [run](FileResult result) {
      if (!result.ok()) return run->fail(result);
      ++run->removed;
      deleteNext(run);
    });
    return;
  }
  finishRun(run);
}

// Runs before the deletions, so a kind already has its new exemplar when the old one is deleted.
void setExemplarNext(const std::shared_ptr<RepairRun> &run) {
  if (run->next >= run->plan.newExemplars.size()) {
    // The deletions use the same cursor; without the reset they would skip their first items.
    run->next = 0;
    return deleteNext(run);
  }
  const SavedGamePtr game = run->plan.newExemplars[run->next++];
  run->album->setExemplar(game->mapType, game->adjType, game->difficulty, game->uuid)
      .then(run->queue, [run] { setExemplarNext(run); });
}

}  // namespace

QFuture<RepairOutcome> runDuplicateRepair(PuzzleQueueStore &queue, SavedGameStore &album,
                                          const RepairLedger &ledger) {
  auto run = std::make_shared<RepairRun>();
  run->promise.start();
  run->queue = &queue;
  run->album = &album;
  run->ledger = ledger;
  QFuture<RepairOutcome> future = run->promise.future();
  // Planning on a store that did not load would compare against incomplete data. The outcome is
  // empty and no ledger entry is written.
  if (!album.loaded() || !queue.loaded()) {
    debugLine(album.loaded() ? QStringLiteral("duplicate repair: skipped, the queues did not load")
                             : QStringLiteral("duplicate repair: skipped, the album did not load"));
    run->finish({});
    return future;
  }
  // The ledger is captured by copy, as the caller's may be gone when the worker reads it. The
  // answer comes back in the queue's thread.
  util::runOffThread(
      &queue, [ledger] { return ledger.read().contains(RepairLedger::kKey); },
      [run](bool ledgerHad) {
        run->ledgerHad = ledgerHad;
        planAndApply(run);
      });
  return future;
}

namespace {

void planAndApply(const std::shared_ptr<RepairRun> &run) {
  PuzzleQueueStore &queue = *run->queue;
  SavedGameStore &album = *run->album;
  // After a recorded repair there is work only if the queue took entries from the asset.
  if (run->ledgerHad && queue.prefilledFromAsset() == 0) return run->finish({});
  QSet<QString> exemplarUuids;
  for (const SavedGamePtr &game : album.games()) {
    const QString key = kindOf(*game);
    // Both the kind and the uuid must match: a uuid listed under another kind does not make the
    // game an exemplar.
    for (const auto &[k, uuid] : album.exemplars())
      if (k == key && uuid == game->uuid) exemplarUuids.insert(uuid);
  }
  run->plan = planDuplicateRepair(queue.bins(), exemplarUuids, album.games(), run->ledgerHad);
  // With no bin to change, the queue is not written and the next step starts directly.
  if (run->plan.binReplacements.empty()) return setExemplarNext(run);
  queue.replaceBins(run->plan.binReplacements).then(&queue, [run](FileResult result) {
    if (!result.ok()) return run->fail(result);
    setExemplarNext(run);
  });
}

}  // namespace

namespace detail {

// Turns a failed outcome into a log line and a call of the sink; the returned future then finishes
// as after a success, so callers cannot tell the two apart by it.
QFuture<void> runLogged(SavedGameStore &album, PuzzleQueueStore &queue, const RepairLedger &ledger,
                        RepairErrorSink sink) {
  if (!sink) {
    sink = [](const QString &error, const QString &, const QString &source) {
      util::reportAsyncError(source + QStringLiteral(": ") + error);
    };
  }
  return runDuplicateRepair(queue, album, ledger)
      .then(&queue, [sink](const RepairOutcome &outcome) {
        if (outcome.result.ok()) return;
        // Failures here are values: there is no stack to show.
        debugLine(QStringLiteral("duplicate repair failed: %1\n").arg(outcome.result.error));
        sink(outcome.result.error, QString(), QStringLiteral("duplicate repair"));
      });
}

}  // namespace detail

// Repeated calls with the same two stores share one run and its future, also after it has
// finished. Only the last pair is remembered, so a call with another pair starts a new run and
// replaces it.
QFuture<void> runDuplicateRepairOnce(PuzzleQueueStore &queue, SavedGameStore &album,
                                     const RepairLedger &ledger, RepairErrorSink sink) {
  struct Last {
    PuzzleQueueStore *queue = nullptr;
    SavedGameStore *album = nullptr;
    QFuture<void> step;
  };
  static Last last;
  if (last.queue == &queue && last.album == &album) return last.step;
  last = {&queue, &album, detail::runLogged(album, queue, ledger, std::move(sink))};
  return last.step;
}

}  // namespace models
