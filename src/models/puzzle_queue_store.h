#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "models/asset_prefill.h"
#include "models/folder_writer.h"
#include "models/puzzle_queue_entry.h"
#include "models/queue_worker.h"

template <typename T>
class QPromise;

namespace models {

class SavedGameStore;

struct PuzzleKind {
  SudokuMapType mapType;
  SudokuAdjType adjType;
  SudokuDifficulty difficulty;

  QString key() const;
  // map code x 20 + adjacency code x 10 + difficulty code.
  int position() const;
};

namespace detail {

// The games of the packaged archive at the path, empty on any failure (a debug line says
// why); the inflated bytes go to the engine, and its archive is freed on every path.
std::vector<PuzzleQueueEntry> loadQueueAsset(const QString &path);

}  // namespace detail

// Time and one-shot timers for the workers' bookkeeping, on the UI thread.
class WorkerClock {
 public:
  virtual ~WorkerClock() = default;
  virtual qint64 nowMs() = 0;
  // Calls fire once after ms unless cancelled; ids are never 0.
  virtual int startTimer(int ms, std::function<void()> fire) = 0;
  virtual void cancelTimer(int id) = 0;
};

// Kind key to its bin, in the order the bins came into being.
using QueueBins = std::vector<std::pair<QString, std::vector<PuzzleQueueEntry>>>;

// The bins of ready puzzles, one per kind, each kept in a file of its own in the queue
// folder. Lives on the UI thread; file work runs off it.
class PuzzleQueueStore : public QObject {
  Q_OBJECT

 public:
  // An empty folder means the storage folder's "queues"; an empty archive path means the
  // packaged archive beside the executable.
  explicit PuzzleQueueStore(QString queuesFolder = {}, QString archivePath = {},
                            FolderWriter *writer = nullptr, QObject *parent = nullptr);
  // Finishes the pending writes.
  ~PuzzleQueueStore() override;

  // The 40 kinds: map type outermost, then adjacency, then difficulty.
  static const std::array<PuzzleKind, 40> &allCombos();
  static QString defaultQueuesFolder();
  // The queue folder inside a storage folder.
  static QString queuesFolderIn(const QString &storageFolder);
  // The files it writes in its folder: one bin per kind and the pre-fill record.
  static QString binFileName(const QString &key);
  static constexpr const char *kPrefillFile = "asset_prefill.json";
  static bool ownsFileName(const QString &name);
  static QString defaultArchivePath();

  // Reads the bin files and pre-fills from the archive, once: later calls give the same
  // future, failure included.
  QFuture<FileResult> load();
  bool loaded() const { return loaded_; }
  int prefilledFromAsset() const { return prefilledFromAsset_; }

  int depth(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty) const;
  // The front entry re-skinned, or none. The bin's write has started when this returns.
  // Entries that cannot load (not a whole state, or not nine colours) are dropped.
  std::optional<PuzzleQueueEntry> dequeue(SudokuMapType map, SudokuAdjType adj,
                                          SudokuDifficulty difficulty);
  void prioritize(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty);
  QueueBins bins() const;
  // Replaces existing bins and writes them; a key without a bin fails.
  QFuture<FileResult> replaceBins(const QueueBins &replacements);
  // Gives each kind up to two album games, counted across runs in the pre-fill record.
  QFuture<FileResult> seedAlbum(SavedGameStore &store);
  // Stops the workers and finishes the pending writes.
  void dispose();

  // One worker per kind, told to generate while the kind's bin is below the engine's
  // desired depth, at most four generating at once.
  void startWorkers();
  // Stops and joins every worker.
  void stopWorkers();
  int activeWorkers() const { return activeWorkers_; }
  // The workers of a kind, oldest first: id, handshake received, busy.
  struct WorkerState {
    int workerId;
    bool ready;
    bool busy;
  };
  std::vector<WorkerState> workersOf(const QString &key) const;

  // What workers are made of and the clock they are timed by (tests and the bench).
  struct WorkerSetup {
    QueueWorkerFactory factory;
    WorkerClock *clock = nullptr;  // not owned; none for the real one
    uint32_t seedSalt = 0;
    bool randomSalt = true;
    int startDelayMs = 100;
  };
  void setWorkerSetup(WorkerSetup setup);

  // The games of the packaged archive; runs off the UI thread during load. The default
  // reads the archive path.
  using ArchiveSource = std::function<std::vector<PuzzleQueueEntry>()>;
  void setArchiveSource(ArchiveSource source) { archiveSource_ = std::move(source); }

  // Appends entries to their bins and writes them (worker results and tests).
  void file(const std::vector<PuzzleQueueEntry> &entries);

 signals:
  void changed();

 private:
  struct LoadRead;
  struct SeedRun;

  static LoadRead readFolder(const QString &folder, const ArchiveSource &archive);
  void finishLoad(const std::shared_ptr<QPromise<FileResult>> &promise, LoadRead read);
  std::vector<PuzzleQueueEntry> &binFor(const QString &key);
  const std::vector<PuzzleQueueEntry> *findBin(const QString &key) const;
  QString binPath(const QString &key) const;
  QString prefillPath() const;
  QFuture<FileResult> persistQueueOrThrow(const QString &key);
  void persistQueue(const QString &key);
  QFuture<FileResult> saveAssetPrefill(const AssetPrefill &record);
  std::optional<AssetPrefill> loadAssetPrefill() const;
  void seedStep(const std::shared_ptr<SeedRun> &run);
  bool inAlbum(const SeedRun &run, const PuzzleQueueEntry &entry) const;
  // The front entry that can load, taken from the bin in memory only; changedBin tells
  // whether anything left the bin.
  std::optional<PuzzleQueueEntry> takeFront(const QString &key, bool &changedBin);
  void finishSeed(const std::shared_ptr<SeedRun> &run, FileResult result);
  // wanted: a player waits for the kind, which goes on even while bin writes fail.
  void maybeKickWorker(const PuzzleKind &kind, bool wanted = false);
  struct WorkerEntry {
    std::unique_ptr<QueueWorker> worker;
    int workerId = 0;
    bool ready = false;  // its handshake arrived
    bool busy = false;
    int siblingTimer = 0;
  };
  struct ReplyGate;
  std::vector<WorkerEntry> *workerList(const QString &key);
  void spawnWorker(const PuzzleKind &kind);
  void kickPendingWorkers();
  void onHandshake(int workerId, const PuzzleKind &kind);
  void onResult(int workerId, const PuzzleKind &kind, std::vector<HarvestedPuzzle> puzzles);
  void onEnded(int workerId, const PuzzleKind &kind);
  void pruneIdleWorkers(const QString &key);
  void backOff(const PuzzleKind &kind);
  // A bin's write that failed holds the workers back, for longer while writes keep failing;
  // the first failure of a run of them is printed, the rest counted.
  void notePersisted(const QString &key, const FileResult &result);
  WorkerClock &clock();

  QString folder_;
  QString archivePath_;
  FolderWriter *writer_;
  ArchiveSource archiveSource_;
  QueueBins bins_;
  std::vector<std::pair<QString, QFuture<FileResult>>> writes_;
  std::optional<QFuture<FileResult>> loading_;
  // The kind and entry of the album game being seeded, until its file is written.
  std::optional<std::pair<QString, PuzzleQueueEntry>> seeding_;
  bool loaded_ = false;
  bool disposed_ = false;
  int prefilledFromAsset_ = 0;
  int kickStart_ = 0;
  std::vector<std::pair<QString, std::vector<WorkerEntry>>> workers_;
  std::shared_ptr<ReplyGate> gate_;
  int activeWorkers_ = 0;
  int nextWorkerId_ = 0;
  WorkerSetup workerSetup_;
  uint32_t salt_ = 0;
  std::unique_ptr<WorkerClock> ownClock_;
  // Per kind position: the wait after an empty run, and until when it lasts.
  std::array<int, 40> backoffMs_{};
  std::array<qint64, 40> notBefore_{};
  std::array<int, 40> backoffTimer_{};
  // The bins whose last write failed and the writes failed since any did; the workers'
  // wait while any does, until when it lasts and its timer.
  std::set<QString> failingBins_;
  int failedWrites_ = 0;
  // A result's kick waits for its writes.
  bool kickHeld_ = false;
  int persistBackoffMs_ = 0;
  qint64 persistNotBefore_ = 0;
  int persistTimer_ = 0;
};

}  // namespace models
