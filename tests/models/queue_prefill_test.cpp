/*
 * Checks how a PuzzleQueueStore fills its bins from an archive at load, and how the record in
 * asset_prefill.json keeps entries from being delivered twice. The Prefill fixture supplies a
 * small archive through setArchiveSource, runs a whole start and hands back the disposed store
 * with the debug lines it printed. Tests lay out the record and bin files beforehand, then compare
 * the bins in memory, the files and the taken counts. Order on disk matters: a first delivery
 * writes an empty record, then the bins, then the counts. The last two tests read archive files
 * instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <mutex>

#include "puzzle/binding/puzzle_ffi_generation.h"
#include "queue_fixture.h"

using namespace models;
using namespace puzzle;
using namespace queue_fixture;
using storage_fixture::resultOf;

namespace {

const SudokuDifficulty kHard = SudokuDifficulty::hard;
// Keys are the map, adjacency and difficulty codes joined by underscores, so this is square,
// normal, hard, and 1_1_1 is irregular, X, easy.
const QString kHardKey = QStringLiteral("0_0_5");
const QString kEasyXKey = QStringLiteral("1_1_1");

// The debug lines printed while it lives.
class DebugLines {
 public:
  // The pointer is set before the handler goes in, since handle uses it without a null check; the
  // destructor undoes the two in reverse. There is one pointer for the whole process, so two of
  // these must not live at the same time.
  DebugLines() {
    current() = this;
    previous_ = qInstallMessageHandler(&DebugLines::handle);
  }
  ~DebugLines() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  QStringList lines() {
    // Qt calls the handler on whichever thread prints, so the list is copied under the lock.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  static DebugLines *&current() {
    static DebugLines *lines = nullptr;
    return lines;
  }
  static void handle(QtMsgType, const QMessageLogContext &, const QString &text) {
    DebugLines *self = current();
    std::lock_guard lock(self->mutex_);
    self->lines_.append(text);
  }
  std::mutex mutex_;
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

class Prefill : public QueueFolder {
 protected:
  // Five hard square entries and two easy irregular X entries, in archive order.
  std::vector<PuzzleQueueEntry> archiveEntries() const {
    // Tests refer to entries by index: 0 to 4 are the hard ones, 5 and 6 the easy X ones. The
    // seeds differ, which lets sameEntries tell them apart.
    std::vector<PuzzleQueueEntry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(squareEntry(kHard, 10 + i));
    for (int i = 0; i < 2; ++i)
      entries.push_back(sampleEntry(SudokuMapType::irregular, SudokuAdjType::xSudoku,
                                    SudokuDifficulty::easy, 20 + i));
    return entries;
  }

  struct Run {
    std::unique_ptr<PuzzleQueueStore> store;
    QStringList lines;
  };
  // One whole start of the app's queue store on the fixture's folder. The store is disposed and
  // the writer drained before returning, so the files are final when a test reads them, and the
  // lines are copied while the collector still lives. The bins stay readable in the returned
  // store.
  Run load(const std::vector<PuzzleQueueEntry> &archived) {
    DebugLines lines;
    auto store = std::make_unique<PuzzleQueueStore>(queues(), archive(), &writer);
    store->setArchiveSource([archived] { return archived; });
    EXPECT_TRUE(resultOf(store->load()).ok());
    store->dispose();
    writer.waitForPending();
    return {std::move(store), lines.lines()};
  }

  std::vector<PuzzleQueueEntry> bin(const Run &run, const QString &key) {
    // Gives an empty list when the store has no bin under the key.
    for (const auto &[k, entries] : run.store->bins())
      if (k == key) return entries;
    return {};
  }
  std::optional<AssetPrefill> record() const {
    return AssetPrefill::fromJson(readFile(prefillFile()));
  }
  // Compares without regard to order, because delivered entries need not keep the archive's order.
  // Both lists come in by value, so the sort leaves the caller's alone. Entries within a list must
  // differ in byte 20: ties could be sorted either way and make equal lists look different.
  static bool sameEntries(std::vector<PuzzleQueueEntry> a, std::vector<PuzzleQueueEntry> b) {
    auto byColour = [](const PuzzleQueueEntry &x, const PuzzleQueueEntry &y) {
      return x.puzzleBytes[20] < y.puzzleBytes[20];  // the sample's own byte
    };
    std::sort(a.begin(), a.end(), byColour);
    std::sort(b.begin(), b.end(), byColour);
    return a == b;
  }
};

// A taken count is a position in the archive's entries of that kind: with 3 of 5 hard ones taken,
// indexes 3 and 4 are still to come, and with 2 of 2 easy X ones taken, none are.
TEST_F(Prefill, AppendsOnlyTheEntriesPastTheTakenCount) {
  const std::vector<PuzzleQueueEntry> archived = archiveEntries();
  writeFile(prefillFile(), R"({"taken":{"0_0_5":3,"1_1_1":2},"seeded":{"0_0_0":1}})");
  Run run = load(archived);
  EXPECT_TRUE(sameEntries(bin(run, kHardKey), {archived[3], archived[4]}));
  EXPECT_TRUE(sameEntries(fileEntries(binFile(kHardKey)), {archived[3], archived[4]}));
  EXPECT_EQ(run.store->prefilledFromAsset(), 2);
  EXPECT_EQ(countOf(record()->taken, kHardKey), 5);
  // The seeded part plays no role in the delivery but has to survive the rewriting of the record.
  EXPECT_EQ(countOf(record()->seeded, "0_0_0"), 1);
  EXPECT_TRUE(run.lines.contains("PuzzleQueueStore: pre-filled 2 entries from asset"));
  // The two numbers are from different moments: the queues are counted as read from disk, the
  // entries after the delivery.
  EXPECT_TRUE(
      run.lines.contains("PuzzleQueueStore: 0 non-empty queues from disk, 2 total entries"));

  // The same archive again: nothing added, the record left as it is.
  const QByteArray laidOut = R"({"taken": {"0_0_5": 5, "1_1_1": 2}})";
  writeFile(prefillFile(), laidOut);
  Run again = load(archived);
  EXPECT_EQ(again.store->prefilledFromAsset(), 0);
  EXPECT_EQ(again.store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), 2);
  // The spaces in the text would be lost if the record were written out again, so equal bytes show
  // that it was not touched.
  EXPECT_EQ(readFile(prefillFile()), laidOut);
}

TEST_F(Prefill, RecordAndBinsDecideWhatIsDelivered) {
  struct Case {
    const char *name;
    std::optional<QByteArray> record;
    bool binHoldsAPuzzle;
    int hardAdded, easyXAdded;
    int hardTaken, easyXTaken;
    size_t takenKeys;
  };
  const std::vector<Case> cases = {
      {"no record, empty bins", std::nullopt, false, 5, 2, 5, 2, 2},
      {"no record, a bin holds a puzzle", std::nullopt, true, 0, 0, 5, 2, 40},
      {"unreadable record, a bin holds a puzzle", QByteArray("{\"taken\":[]}"), true, 0, 0, 5, 2,
       40},
      {"taken above the archive's count", QByteArray(R"({"taken":{"0_0_5":9}})"), false, 0, 2, 9, 2,
       2},
      {"negative taken reads as zero", QByteArray(R"({"taken":{"0_0_5":-4,"1_1_1":1.7}})"), false,
       5, 1, 5, 2, 2},
  };
  // A kind the archive does not have, so the checks on the two archived kinds see nothing but
  // deliveries.
  const QString otherKey = QStringLiteral("0_1_9");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(queues()).removeRecursively();
    if (c.record) writeFile(prefillFile(), *c.record);
    if (c.binHoldsAPuzzle)
      writeFile(binFile(otherKey),
                binText({sampleEntry(SudokuMapType::square, SudokuAdjType::xSudoku,
                                     SudokuDifficulty::beyondHell, 1)}));
    Run run = load(archiveEntries());
    EXPECT_EQ(bin(run, kHardKey).size(), static_cast<size_t>(c.hardAdded));
    EXPECT_EQ(bin(run, kEasyXKey).size(), static_cast<size_t>(c.easyXAdded));
    EXPECT_EQ(run.store->prefilledFromAsset(), c.hardAdded + c.easyXAdded);
    std::optional<AssetPrefill> written = record();
    ASSERT_TRUE(written);
    EXPECT_EQ(countOf(written->taken, kHardKey), c.hardTaken);
    EXPECT_EQ(countOf(written->taken, kEasyXKey), c.easyXTaken);
    EXPECT_EQ(written->taken.size(), c.takenKeys);
    // Just the first case delivers 5 + 2 = 7.
    EXPECT_EQ(run.lines.contains("PuzzleQueueStore: pre-filled 7 entries from asset"),
              c.hardAdded + c.easyXAdded == 7);
  }
}

// Counting entries that reached no file would lose them: the next start would skip all five. The
// count moves per kind, so the easy X bin still records its 2.
TEST_F(Prefill, AKindWhoseBinWasNotWrittenIsNotCountedAsTaken) {
  // A folder where the hard bin's file should be: its writes fail.
  ASSERT_TRUE(QDir().mkpath(binFile(kHardKey)));
  Run run = load(archiveEntries());
  EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [](const QString &line) {
    return line.startsWith("PuzzleQueueStore: persisting queue 0_0_5 failed: ");
  }));
  EXPECT_EQ(bin(run, kHardKey).size(), 5u);  // kept in memory for the bin's next write
  std::optional<AssetPrefill> written = record();
  ASSERT_TRUE(written);
  EXPECT_EQ(countOf(written->taken, kHardKey), 0);
  EXPECT_EQ(countOf(written->taken, kEasyXKey), 2);
}

// A start that died after writing a bin leaves a count that is too low. Going by the count alone,
// five or two hard entries would be added again; those already in the bin must be recognised
// instead and the count raised to 5. The easy X bin, which was not reached, still gets its 2.
TEST_F(Prefill, AStartKilledBetweenABinAndTheRecordDeliversTheRestOnce) {
  const std::vector<PuzzleQueueEntry> archived = archiveEntries();
  struct Case {
    const char *name;
    QByteArray record;  // as the killed start left it
    std::vector<PuzzleQueueEntry> hardFile;
  };
  const std::vector<Case> cases = {
      // The first delivery: the record was written first, then the hard bin only.
      {"first delivery",
       R"({"taken":{},"seeded":{}})",
       {archived[2], archived[0], archived[4], archived[1], archived[3]}},
      // A grown archive: two new hard entries reached the bin, the record still says 3.
      {"grown archive", R"({"taken":{"0_0_5":3,"1_1_1":0}})", {archived[4], archived[3]}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(queues()).removeRecursively();
    writeFile(prefillFile(), c.record);
    writeFile(binFile(kHardKey), binText(c.hardFile));
    Run run = load(archived);
    // An exact comparison: a bin read from disk also keeps its order.
    EXPECT_EQ(bin(run, kHardKey), c.hardFile) << "nothing is delivered twice";
    EXPECT_TRUE(sameEntries(bin(run, kEasyXKey), {archived[5], archived[6]}));
    EXPECT_EQ(run.store->prefilledFromAsset(), 2);
    std::optional<AssetPrefill> written = record();
    ASSERT_TRUE(written);
    EXPECT_EQ(countOf(written->taken, kHardKey), 5);
    EXPECT_EQ(countOf(written->taken, kEasyXKey), 2);
  }
}

TEST_F(Prefill, AFirstDeliveryWritesTheRecordBeforeAnyBin) {
  // The record's place cannot take a file: the delivery still fills the bins, and a
  // later start that finds them and no record keeps to them.
  ASSERT_TRUE(QDir().mkpath(prefillFile() + "/inside"));
  Run run = load(archiveEntries());
  EXPECT_EQ(bin(run, kHardKey).size(), 5u);
  EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [](const QString &line) {
    return line.startsWith("PuzzleQueueStore: could not save asset prefill state: ");
  }));

  // The record goes out ahead of the bins: with it written, the bins' files follow.
  QDir(queues()).removeRecursively();
  DebugLines lines;
  auto store = std::make_unique<PuzzleQueueStore>(queues(), archive(), &writer);
  const std::vector<PuzzleQueueEntry> archived = archiveEntries();
  store->setArchiveSource([archived] { return archived; });
  QFuture<FileResult> loading = store->load();
  // The bins wait for the record: no bin file comes before it.
  QElapsedTimer timer;
  timer.start();
  // Events are processed here because the load goes on through this thread's event loop; the limit
  // keeps a stuck load from hanging the test.
  while (!QFileInfo::exists(prefillFile()) && timer.elapsed() < 60000) {
    ASSERT_FALSE(QFileInfo::exists(binFile(kHardKey))) << "a bin before the record";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_TRUE(QFileInfo::exists(prefillFile()));
  // The bin may have landed since the loop ended, and the record may then hold its final counts.
  // While the bin is absent, the record must still have nothing taken.
  if (!QFileInfo::exists(binFile(kHardKey))) {
    std::optional<AssetPrefill> early = record();
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->taken.empty());
  }
  EXPECT_TRUE(resultOf(loading).ok());
}

TEST_F(Prefill, AMissingOrBrokenArchiveIsReportedAndLoadGoesOn) {
  struct Case {
    const char *name;
    std::optional<QByteArray> bytes;
  };
  // qCompress puts a four-byte length before the zlib stream; mid(4) drops it, as the archive file
  // is a bare stream. The truncated case keeps 20 bytes of that stream.
  const std::vector<Case> cases = {{"missing", std::nullopt},
                                   {"not zlib", QByteArray("plain bytes")},
                                   {"truncated zlib", qCompress(QByteArray(5000, 'x')).mid(4, 20)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(archive());
    if (c.bytes) writeFile(archive(), *c.bytes);
    DebugLines lines;
    EXPECT_TRUE(models::detail::loadQueueAsset(archive()).empty());
    const QStringList printed = lines.lines();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("PuzzleQueueStore: could not load queue asset: "));
  }
  // Inflated bytes the engine does not take.
  writeFile(archive(), qCompress(QByteArray("not an archive")).mid(4));
  DebugLines lines;
  EXPECT_TRUE(models::detail::loadQueueAsset(archive()).empty());
  // The bytes inflate this time, so the failure comes from the engine and has a message of its
  // own.
  EXPECT_EQ(lines.lines(), QStringList{"PuzzleQueueStore: sudokuQueueLoad returned null"});
}

// Runs on the archive that ships with the build. Its 424 entries are two per kind above the
// desired depth: 40 * 2 = 80 on top of desired depths that add up to 344.
TEST(PackagedArchive, FillsAnEmptyFolderToDepthPlusTwoOnce) {
  storage_fixture::ensureApplication();
  QTemporaryDir dir;
  // Declared after the directory and so destroyed before it.
  FolderWriter writer;
  const QString archivePath = QStringLiteral(GRIVELLE_BIN_DIR "/assets/queues/queues.z");
  ASSERT_TRUE(QFileInfo::exists(archivePath));
  int total = 0;
  {
    PuzzleQueueStore store(dir.path() + "/queues", archivePath, &writer);
    ASSERT_TRUE(resultOf(store.load()).ok());
    for (const PuzzleKind &kind : PuzzleQueueStore::allCombos()) {
      const int expected =
          sudokuDesiredQueueDepth(code(kind.mapType), code(kind.adjType), code(kind.difficulty)) +
          2;
      EXPECT_EQ(store.depth(kind.mapType, kind.adjType, kind.difficulty), expected)
          << kind.key().toStdString();
      total += store.depth(kind.mapType, kind.adjType, kind.difficulty);
    }
    EXPECT_EQ(store.prefilledFromAsset(), total);
  }
  EXPECT_EQ(total, 424);
  writer.waitForPending();
  const QByteArray record = readFile(dir.path() + "/queues/asset_prefill.json");
  PuzzleQueueStore again(dir.path() + "/queues", archivePath, &writer);
  ASSERT_TRUE(resultOf(again.load()).ok());
  // The second start finds 424 entries on disk, takes none from the archive and leaves the
  // record's bytes as they were.
  EXPECT_EQ(again.prefilledFromAsset(), 0);
  int reloaded = 0;
  for (const auto &[key, entries] : again.bins()) reloaded += static_cast<int>(entries.size());
  EXPECT_EQ(reloaded, 424);
  again.dispose();
  writer.waitForPending();
  EXPECT_EQ(readFile(dir.path() + "/queues/asset_prefill.json"), record);
}

}  // namespace
