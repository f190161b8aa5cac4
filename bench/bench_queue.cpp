// The queue store: the pre-fill of an empty folder from the packaged archive, then 40
// workers filling empty bins without the archive for a while.
// Usage: bench_queue <asset folder, e.g. bin/assets> [seconds, default 300]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <map>

#include "models/puzzle_queue_store.h"
#include "puzzle/binding/puzzle_ffi_generation.h"

using namespace puzzle;
using namespace models;

namespace {

// Bytes this process has written so far (Linux), 0 where unknown.
qint64 bytesWritten() {
  // Linux lists this process's I/O counters here as "name: value" lines. On a system without the
  // file the open fails, the function gives 0 and the megabyte figure at the end comes out as 0.
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return 0;
  // wchar counts bytes handed to write calls, whether or not they have reached the disk. mid(6)
  // skips the six characters of "wchar:".
  for (const QByteArray &line : io.readAll().split('\n'))
    if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
  return 0;
}

// The target depth depends on the kind, so the at-depth times and the final table ask for it per
// kind.
int desired(const PuzzleKind &k) {
  return sudokuDesiredQueueDepth(code(k.mapType), code(k.adjType), code(k.difficulty));
}

// Keeps this thread's events running while it waits, so work posted back to it can finish the
// future. There is no timeout: a future that never finishes holds the program here.
template <typename T>
bool waitFor(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_queue <asset folder> [seconds]\n");
    return 2;
  }
  const QString archive = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/queues/queues.z");
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 300;
  qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}"));
  // Debug text is dropped. Other messages go to stderr, which leaves stdout to the figures.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  const auto &kinds = PuzzleQueueStore::allCombos();

  // Pre-fill.
  QTemporaryDir prefillDir;
  // The store holds a pointer to this writer, so it is declared outside the block and outlives the
  // store.
  FolderWriter prefillWriter;
  QElapsedTimer clock;
  clock.start();
  qint64 prefillMs = -1;
  {
    PuzzleQueueStore store(prefillDir.path() + "/queues", archive, &prefillWriter);
    const QFuture<FileResult> loaded = store.load();
    waitFor(loaded);
    prefillMs = clock.elapsed();
    int atTwo = 0;
    // The comparison adds 1 or 0, so atTwo counts kinds, not puzzles.
    for (const PuzzleKind &k : kinds) atTwo += store.depth(k.mapType, k.adjType, k.difficulty) >= 2;
    std::printf("prefill: %lld ms, %d entries, %d/40 kinds hold at least 2\n",
                static_cast<long long>(prefillMs), store.prefilledFromAsset(), atTwo);
    store.dispose();
  }

  // Workers from empty bins, without the archive.
  QTemporaryDir dir;
  FolderWriter writer;
  // The new temporary folder holds no such archive, so the bins can fill from the workers alone.
  PuzzleQueueStore store(dir.path() + "/queues", dir.path() + "/no_archive.z", &writer);
  waitFor(store.load());
  // Both arrays run parallel to kinds. The -1 set below marks a depth that was never reached, and
  // is printed as such.
  std::array<qint64, 40> first{}, atDepth{};
  first.fill(-1);
  atDepth.fill(-1);
  // Taken after the load, so mb_written leaves out the pre-fill and the start of this store.
  const qint64 writtenBefore = bytesWritten();
  clock.restart();
  // The handler looks at each kind on a change and writes a slot once. With a target of 3, the
  // first puzzle sets first, the third sets atDepth, and later changes leave both alone.
  QObject::connect(&store, &PuzzleQueueStore::changed, [&] {
    for (size_t i = 0; i < kinds.size(); ++i) {
      const int d = store.depth(kinds[i].mapType, kinds[i].adjType, kinds[i].difficulty);
      if (d > 0 && first[i] < 0) first[i] = clock.elapsed();
      if (d >= desired(kinds[i]) && atDepth[i] < 0) atDepth[i] = clock.elapsed();
    }
  });
  store.startWorkers();
  while (clock.elapsed() < seconds * 1000LL)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // The last event pass can run past the requested time, so the rates divide by the time really
  // spent.
  const double minutes = static_cast<double>(clock.elapsed()) / 60000.0;
  store.stopWorkers();
  store.dispose();
  // Queued writes must finish before the byte counter is read again, or mb would miss them.
  writer.waitForPending();
  const double mb = static_cast<double>(bytesWritten() - writtenBefore) / (1024.0 * 1024.0);

  std::map<QString, int> perVariant;
  int total = 0, kindsAtDepth = 0;
  std::printf("%-8s %8s %10s %12s\n", "kind", "depth", "first_ms", "at_depth_ms");
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int d = store.depth(kinds[i].mapType, kinds[i].adjType, kinds[i].difficulty);
    // The bins began empty and this program takes nothing out, so the summed depths stand for the
    // puzzles filed.
    total += d;
    kindsAtDepth += d >= desired(kinds[i]);
    // Difficulties of one map type add up under one name, with X boards kept apart by the suffix.
    perVariant[QString::fromLatin1(name(kinds[i].mapType).data()) +
               (kinds[i].adjType == SudokuAdjType::xSudoku ? QStringLiteral(" X") : QString())] +=
        d;
    std::printf("%-8s %4d/%-3d %10lld %12lld\n", qPrintable(kinds[i].key()), d, desired(kinds[i]),
                static_cast<long long>(first[i]), static_cast<long long>(atDepth[i]));
  }
  for (const auto &[variant, n] : perVariant)
    std::printf("%-12s %8.1f puzzles/min\n", qPrintable(variant), n / minutes);
  std::printf("prefill_ms: %lld kinds_at_depth: %d/40 filed_per_min: %.1f mb_written: %.1f\n",
              static_cast<long long>(prefillMs), kindsAtDepth, total / minutes, mb);
  return 0;
}
