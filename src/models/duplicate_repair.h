#pragma once

#include <QFuture>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "models/folder_writer.h"
#include "models/json_reader.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game.h"

namespace models {

class SavedGameStore;

// What the repair removes: album copies with the copies that outlive them, new exemplars
// and the new contents of the bins that lose entries.
struct DuplicateRepairPlan {
  std::vector<QString> albumRemovals;
  std::vector<std::pair<QString, std::vector<QString>>> survivorsOf;
  std::vector<SavedGamePtr> newExemplars;
  QueueBins binReplacements;
  int queueRemoved = 0;

  bool isEmpty() const { return albumRemovals.empty() && binReplacements.empty(); }
};

// Pure. Album copies are planned only while the ledger lacks its entry; queue entries
// that repeat within a variant, or that the album holds, always.
DuplicateRepairPlan planDuplicateRepair(const QueueBins &bins, const QSet<QString> &exemplarUuids,
                                        const std::vector<SavedGamePtr> &games,
                                        bool ledgerHasEntry);

// "repairs.json" in the storage folder: repair key to the record of its first run.
class RepairLedger {
 public:
  static constexpr const char *kKey = "dedupe-2026-09";
  // The one file it writes in its folder.
  static constexpr const char *kFileName = "repairs.json";
  static bool ownsFileName(const QString &name) { return name == QLatin1String(kFileName); }

  // An empty folder means the storage folder.
  explicit RepairLedger(QString folder = {});

  // Empty when the file is missing, not an object or unreadable.
  Json read() const;
  // Stores the entry under the key, other keys kept, writing the ledger whole through
  // FolderWriter: its new bytes are on the disk before they replace the old file.
  FileResult record(const Json &entry) const;

  QString path() const;

 private:
  QString folder_;
};

// Where a failed repair is logged: the error, its trace (none here) and the source.
using RepairErrorSink =
    std::function<void(const QString &error, const QString &trace, const QString &source)>;

// Plans and applies the repair. Finishes with the plan, or none when a store had not
// loaded or there was nothing to do; a failed step ends it with its error.
struct RepairOutcome {
  std::optional<DuplicateRepairPlan> plan;
  FileResult result;
};
QFuture<RepairOutcome> runDuplicateRepair(PuzzleQueueStore &queue, SavedGameStore &album,
                                          const RepairLedger &ledger = RepairLedger());

// Once per pair of stores in a process: a call with the stores of the last call gets its
// future. Failures go to the sink (by default the app's asynchronous error hook).
QFuture<void> runDuplicateRepairOnce(PuzzleQueueStore &queue, SavedGameStore &album,
                                     const RepairLedger &ledger = RepairLedger(),
                                     RepairErrorSink sink = {});

namespace detail {

// runDuplicateRepair with its failure printed and handed to the sink.
QFuture<void> runLogged(SavedGameStore &album, PuzzleQueueStore &queue, const RepairLedger &ledger,
                        RepairErrorSink sink);

}  // namespace detail

// The storage note: nothing to record and never shown on this platform.
struct StorageNote {
  static QFuture<void> recordVisit() { return QtFuture::makeReadyFuture(); }
  static QFuture<bool> shouldShow() { return QtFuture::makeReadyFuture(false); }
};

}  // namespace models
