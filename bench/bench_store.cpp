// Writes 1,000 games from real engine states through the saved-game store, then measures
// the memory a loaded store holds (resident size after its load minus before, freed heap
// handed back first on both sides), times a new store's load (median of 5), the save of a
// 120-step game (median of 50) and the longest gap between 5 ms timer ticks on the UI
// thread during a load.
// Usage: bench_store <queue archive, e.g. assets/queues/queues.z> [empty folder to write into]
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <zlib.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "models/saved_game_store.h"
#include "puzzle/binding/engine_library.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "puzzle/game/puzzle_engine.h"

using namespace puzzle;
using namespace models;

namespace {

// Both the number of games written and the number each timed load must give back.
constexpr int kGames = 1000;
constexpr int kMaxSteps = 120;

// Unpacks a whole zlib stream, or gives an empty vector when it is damaged or cut short. It shares
// its name with the zlib call, hence the :: in the loop.
std::vector<uint8_t> inflate(const QByteArray &packed) {
  std::vector<uint8_t> out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return out;
  // The cast is there because zlib's input pointer is not const by default; inflate only reads
  // from it.
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::vector<uint8_t> chunk(1 << 20);
  int status = Z_OK;
  // Goes on while zlib reports progress. The end of the stream leaves the loop, and so does an
  // error, including input that runs out early.
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = ::inflate(&stream, Z_NO_FLUSH);
    // avail_out is the room left over, so the difference is what this call produced: 48,576 bytes
    // left of 1,048,576 means 1,000,000 are appended.
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
  }
  inflateEnd(&stream);
  // Output from a stream that did not reach its end is thrown away, so callers never see half an
  // archive.
  if (status != Z_STREAM_END) out.clear();
  return out;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Waits in a nested event loop, so timers on this thread keep firing. The stall measurement
// depends on that.
template <typename T>
void waitFor(const QFuture<T> &future) {
  QFutureWatcher<T> watcher;
  QEventLoop loop;
  // Connected before the future is set, so the finish cannot be missed. A future that finishes
  // just after the check below still ends the loop, because the watcher signals through it.
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
}

// Plays random moves until the engine holds `steps` undo steps.
void play(PuzzleEngine &engine, int steps, std::mt19937 &random) {
  // A move need not add an undo step, so the tries are capped: for 120 steps it gives up after
  // 2,400. A game may therefore end with fewer steps than asked for.
  for (int tries = 0; static_cast<int>(engine.undoStack().size()) < steps && tries < steps * 20;
       ++tries) {
    const int cell = static_cast<int>(random() % 81);
    const int digit = static_cast<int>(random() % 9) + 1;
    // Three of the five outcomes set an answer, so answers make up most of the moves.
    switch (random() % 5) {
      case 0: engine.selectCell(cell); break;
      case 1: engine.toggleElimBit(cell, digit); break;
      case 2: engine.toggleSmallMode(cell); break;
      default: engine.setUserAnswer(cell, digit); break;
    }
  }
}

// Builds a record from the engine's present state, under a new uuid. The age in seconds moves the
// creation time back, which spreads the games over time. The engine must still be live here.
models::SavedGamePtr recordOf(PuzzleEngine &engine, const QueueGame &source, int age) {
  models::SavedGameFields f;
  f.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  f.created = models::Timestamp::now();
  f.created.time = f.created.time.addSecs(-age);
  f.difficulty = difficultyFromCode(source.difficultyCode);
  f.mapType = mapTypeFromCode(source.mapCode);
  f.adjType = adjTypeFromCode(source.adjCode);
  f.distance = engine.distance();
  f.puzzleBytes = *engine.snapshotBytes();
  f.colorMap = source.colorMap;
  f.undoStack = engine.undoStack();
  f.redoStack = engine.redoStack();
  return models::SavedGame::make(std::move(f));
}

// Games of every kind, in turn, from the packaged archive.
std::vector<QueueGame> archiveGames(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const std::vector<uint8_t> raw = inflate(file.readAll());
  std::optional<SudokuQueueArchive *> archive = sudokuQueueLoad(raw);
  if (!archive) return {};
  std::map<int, std::vector<QueueGame>> byKind;
  for (int i = 0; i < sudokuQueueGameCount(*archive); ++i) {
    // A game that cannot be read is skipped, and the rest still count.
    if (std::optional<QueueGame> game = sudokuQueueGetGame(*archive, i)) {
      // The key is distinct for each kind while adjCode is 0 or 1 and difficultyCode is below 10:
      // codes 1, 1 and 3 give 20 + 10 + 3 = 33.
      byKind[game->mapCode * 20 + game->adjCode * 10 + game->difficultyCode].push_back(
          std::move(*game));
    }
  }
  // Freed only after the last game has been fetched. The lists hold their own QueueGame objects.
  sudokuQueueFree(*archive);
  std::vector<QueueGame> games;
  // Each round takes one game of each kind, and a short list starts again: round 7 of a list of 5
  // takes index 2. So the result has exactly kGames entries, or none when no game could be read.
  for (size_t round = 0; games.size() < static_cast<size_t>(kGames) && !byKind.empty(); ++round) {
    for (auto &[kind, list] : byKind) {
      if (games.size() < static_cast<size_t>(kGames)) games.push_back(list[round % list.size()]);
    }
  }
  return games;
}

// Counts the files directly in the folder, not those in subfolders, in units of a million bytes.
double folderMegabytes(const QString &folder) {
  qint64 bytes = 0;
  for (QDirIterator it(folder, QDir::Files); it.hasNext();) bytes += QFileInfo(it.next()).size();
  return static_cast<double>(bytes) / 1e6;
}

// The resident size now, after the heap has handed back what is free.
double residentMegabytes() {
  // Without this, memory freed earlier but still kept by the heap would blur the before and after
  // figures.
  malloc_trim(0);
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  // The second field of statm is the resident size in pages: 25,600 pages of 4,096 bytes are about
  // 104.9 MB.
  return static_cast<double>(fields[1].toLongLong()) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         1e6;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <queue archive> [empty folder]\n", argv[0]);
    return 2;
  }
  // Done up front, so looking up the engine's functions does not fall into a timed part.
  engine_library::resolveAll();
  // Removed at exit, along with the games. A folder given on the command line stays.
  QTemporaryDir scratch;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : scratch.filePath(QStringLiteral("GrivelleGames"));

  const std::vector<QueueGame> sources = archiveGames(QString::fromLocal8Bit(argv[1]));
  if (sources.size() < static_cast<size_t>(kGames)) {
    std::fprintf(stderr, "the archive gave %zu games\n", sources.size());
    return 1;
  }
  // The fixed seed makes the random moves repeat from run to run.
  std::mt19937 random(1000);
  // Declared outside the block because the save timing at the end uses it again.
  models::SavedGamePtr longest;
  {
    models::SavedGameStore writer(folder);
    std::vector<QFuture<models::FileResult>> saves;
    // Counts only the games that get moves, 750 of the 1,000. It runs from 0 to 749, so the step
    // formula goes from 1 to 1 + 749 * 119 / 749 = 120.
    int played = 0;
    for (int i = 0; i < kGames; ++i) {
      const QueueGame &source = sources[static_cast<size_t>(i)];
      PuzzleEngine engine;
      models::SavedGameFields fresh;
      fresh.puzzleBytes = source.stateBytes;
      fresh.mapType = mapTypeFromCode(source.mapCode);
      fresh.adjType = adjTypeFromCode(source.adjCode);
      fresh.difficulty = difficultyFromCode(source.difficultyCode);
      fresh.colorMap = source.colorMap;
      if (!loadSavedGame(engine, fresh)) return 1;
      // A quarter fresh, the rest with 1 to 120 steps, evenly spread.
      if (i % 4 != 0) play(engine, 1 + played++ * (kMaxSteps - 1) / (kGames * 3 / 4 - 1), random);
      const models::SavedGamePtr game = recordOf(engine, source, i);
      if (!longest || game->undoCount() > longest->undoCount()) longest = game;
      // Saves are started without waiting, so many can be pending at once. Their results are
      // checked after the loop.
      saves.push_back(writer.save(game));
      engine.dispose();
    }
    // Each save must be finished and good before the block ends and the store goes away, since the
    // later loads count on all the files.
    for (const auto &save : saves) {
      waitFor(save);
      if (!save.result().ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(save.result().error));
        return 1;
      }
    }
    std::printf("wrote %zu games, the longest with %zu steps\n", writer.games().size(),
                longest->undoCount());
  }

  double storeMegabytes = 0;
  {
    // Read before the store exists. The second reading is taken while the store is still alive, so
    // the difference is what it holds.
    const double before = residentMegabytes();
    models::SavedGameStore store(folder);
    waitFor(store.load());
    storeMegabytes = residentMegabytes() - before;
    std::printf("a loaded store holds %.1f MB\n", storeMegabytes);
  }

  std::vector<double> loads;
  // The worst gap over the five loads, where the load time itself is a median.
  double stall = 0;
  for (int run = 0; run < 5; ++run) {
    // A new store each time, so no games are in memory yet. The system may still have the files
    // cached.
    models::SavedGameStore store(folder);
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer ticker;
    // Qt's default coarse timer may shift its ticks, which would add to the gaps measured here.
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    ticker.start(5);
    sinceTick.start();
    QElapsedTimer clock;
    clock.start();
    QFuture<models::FileResult> loaded = store.load();
    // The loop inside waitFor delivers the ticks, so a long gap means that this thread was held
    // up.
    waitFor(loaded);
    loads.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    // Adds the stretch after the last tick. If that tick came at 40 ms and the load ended at 95
    // ms, the 55 ms would otherwise go unseen.
    longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    stall = std::max(stall, longestGap);
    // A load that fails or gives a different number of games ends the program, so its time is
    // never reported as a result.
    if (!loaded.result().ok() || store.games().size() != static_cast<size_t>(kGames)) {
      std::fprintf(stderr, "load gave %zu games\n", store.games().size());
      return 1;
    }
    std::printf("load %d: %.1f ms, longest tick gap %.1f ms\n", run + 1, loads.back(), longestGap);
  }

  std::vector<double> saves;
  {
    models::SavedGameStore store(folder);
    // The saves are timed against a store that already holds all the games.
    waitFor(store.load());
    for (int i = 0; i < 50; ++i) {
      // The copied fields keep the uuid, so all 50 saves are of the same game. The changed elapsed
      // time makes each record differ from the one before.
      models::SavedGameFields changed = longest->fields();
      changed.elapsedSeconds = i;
      const models::SavedGamePtr game = models::SavedGame::make(std::move(changed));
      QElapsedTimer clock;
      clock.start();
      // Waits for each save before the next starts, so a time covers one save and no queue.
      waitFor(store.save(game));
      saves.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
  }

  // On Linux ru_maxrss is the peak of the whole process in units of 1,024 bytes, so it includes
  // the writing phase. Dividing by 1,024 gives binary megabytes, while the folder and store
  // figures use a million bytes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "games: %d load_ms: %.1f save_ms: %.1f ui_stall_ms: %.1f mb: %.1f rss_mb: %.1f "
      "store_mb: %.1f\n",
      kGames, median(loads), median(saves), stall, folderMegabytes(folder),
      static_cast<double>(usage.ru_maxrss) / 1024.0, storeMegabytes);
  return 0;
}
