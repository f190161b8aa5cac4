/*
 * Checks how repeated puzzles are recognised and removed from the album of saved games and from
 * the puzzle queue. An identity that is blind to symmetry and digit renaming finds the repeats,
 * and traces of play decide which album copies may go. The plan is tested first on plain data; the
 * later tests run the whole repair on real stores in a temporary folder, where a ledger file
 * records that the album part has been done. Both stores must be loaded before a repair does
 * anything.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <numeric>
#include <random>

#include "models/duplicate_repair.h"
#include "models/puzzle_identity.h"
#include "models/saved_game_store.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "queue_fixture.h"
#include "sample_puzzles.h"

using namespace models;
using namespace puzzle;
using namespace queue_fixture;
using storage_fixture::resultOf;

namespace {

using namespace puzzle_state;

std::vector<uint8_t> stateOf(std::string_view line) {
  return fixtures::bareState(fixtures::line(line));
}

// The state with the first clue moved to the first open cell.
std::vector<uint8_t> withOneClueMoved(std::vector<uint8_t> bytes) {
  // Both searches run without a bound, so the state needs at least one clue and one open cell.
  // They read the unchanged state, so the two cells found are different ones.
  int from = 0, to = 0;
  while (cellField(bytes, from * kCellStride, kGivenOffset) == 0) ++from;
  while (cellField(bytes, to * kCellStride, kGivenOffset) != 0) ++to;
  // The digit is read before the source cell is cleared. The number of clues stays the same, so
  // only their places can make the identity differ.
  const uint32_t digit = cellField(bytes, from * kCellStride, kClueOffset);
  setCellField(bytes, from * kCellStride, kGivenOffset, 0);
  setCellField(bytes, from * kCellStride, kClueOffset, 0);
  setCellField(bytes, to * kCellStride, kGivenOffset, 1);
  setCellField(bytes, to * kCellStride, kClueOffset, digit);
  return bytes;
}

TEST(PuzzleIdentity, KeptUnderEverySymmetryAndPermutationAndChangedByAMovedClue) {
  // The fixed seed gives the same digit permutations on each run, so a failure can be repeated.
  std::mt19937 source(7);
  for (std::string_view line : {fixtures::kSquareLine, fixtures::kIrregularLine, fixtures::kXLine,
                                fixtures::kIrregularXLine}) {
    SCOPED_TRACE(std::string(line));
    const std::vector<uint8_t> bytes = stateOf(line);
    const std::optional<QString> identity = puzzleIdentity(bytes);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->size(), 162);
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
      // Twenty shuffles for each of the 8 symmetries make 160 transformed states for a puzzle
      // line.
      for (int i = 0; i < 20; ++i) {
        std::vector<int> digits(9);
        std::iota(digits.begin(), digits.end(), 1);
        std::shuffle(digits.begin(), digits.end(), source);
        const std::vector<uint8_t> moved = sudokuTransformPuzzle(bytes, symmetry, digits);
        // A symmetry other than 0 must really alter the bytes; otherwise the comparison below
        // could pass by comparing the state with itself.
        if (symmetry != 0) {
          ASSERT_NE(moved, bytes);
        }
        EXPECT_EQ(puzzleIdentity(moved), identity) << "symmetry " << symmetry;
      }
    }
    EXPECT_NE(puzzleIdentity(withOneClueMoved(bytes)), identity);
  }
}

TEST(PuzzleIdentity, NoneForStatesOutsideTheRules) {
  const std::vector<uint8_t> good = stateOf(fixtures::kSquareLine);
  // Each bad state breaks one rule of an otherwise good one: a group number of 9, a clue whose
  // digit is 0, no clue at all, and one byte too few.
  std::vector<uint8_t> groupNine = good;
  setCellField(groupNine, 0, kGroupOffset, 9);
  std::vector<uint8_t> clueZero = good;
  // The digit is cleared in a cell that is marked as given, since the zero is to be tested as a
  // clue and not as an open cell.
  int given = 0;
  while (cellField(clueZero, given * kCellStride, kGivenOffset) == 0) ++given;
  setCellField(clueZero, given * kCellStride, kClueOffset, 0);
  std::vector<uint8_t> noClues = good;
  for (int i = 0; i < 81; ++i) setCellField(noClues, i * kCellStride, kGivenOffset, 0);
  std::vector<uint8_t> shortState(good.begin(), good.end() - 1);
  for (const auto &bytes : {groupNine, clueZero, noClues, shortState})
    EXPECT_FALSE(puzzleIdentity(bytes));
}

TEST(PlayerHistory, CountsTracesOfPlayButNotTimeOrSwitches) {
  const std::vector<uint8_t> bare = stateOf(fixtures::kSquareLine);
  SavedGameFields base;
  base.uuid = storage_fixture::uuidFor(1);
  base.puzzleBytes = bare;
  // Marks of play are put into an open cell, the first one that is not a clue.
  int open = 0;
  while (cellField(bare, open * kCellStride, kGivenOffset) != 0) ++open;
  // Works on a fresh copy of the bare state, so one case's mark does not show up in another.
  auto withCell = [&](int offset, uint32_t value) {
    std::vector<uint8_t> b = bare;
    setCellField(b, open * kCellStride, offset, value);
    return b;
  };
  std::vector<uint8_t> shown = bare;
  // This flag is a single byte, written directly instead of through setCellField.
  shown[static_cast<size_t>(open * kCellStride + kCandidatesShownOffset)] = 1;
  struct Case {
    const char *name;
    std::function<void(SavedGameFields &)> change;
    bool history;
  };
  // Time and switches alone leave a game untouched. One undo or redo step, a single mark in one
  // cell, or an origin that is present but has default contents is enough to count as history. A
  // state of the wrong length counts as history too, which keeps such a game among the played ones
  // that the plan does not remove.
  const std::vector<Case> cases = {
      {"untouched", [](SavedGameFields &) {}, false},
      {"play time and switches",
       [](SavedGameFields &f) {
         f.elapsedSeconds = 300;
         f.digitAssistant = f.checkAnswer = f.receivedProgress = true;
       },
       false},
      {"imported", [](SavedGameFields &f) { f.origin = PuzzleOriginInfo{}; }, true},
      {"undo step", [&](SavedGameFields &f) { f.undoStack.push_back(UndoEntry{bare}); }, true},
      {"redo step", [&](SavedGameFields &f) { f.redoStack.push_back(UndoEntry{bare}); }, true},
      {"won", [](SavedGameFields &f) { f.userHasWon = true; }, true},
      {"hints", [](SavedGameFields &f) { f.hintsUsed = true; }, true},
      {"check error", [](SavedGameFields &f) { f.hadCheckError = true; }, true},
      {"player digit", [&](SavedGameFields &f) { f.puzzleBytes = withCell(kPlayerDigitOffset, 4); },
       true},
      {"pencil marks", [&](SavedGameFields &f) { f.puzzleBytes = withCell(kPencilMaskOffset, 8); },
       true},
      {"candidates shown", [&](SavedGameFields &f) { f.puzzleBytes = shown; }, true},
      {"not a whole state", [](SavedGameFields &f) { f.puzzleBytes.resize(10); }, true},
  };
  for (const Case &c : cases) {
    // Each change starts from the untouched base, so a case tests its own change alone.
    SavedGameFields f = base;
    c.change(f);
    EXPECT_EQ(hasPlayerHistory(SavedGame(f)), c.history) << c.name;
  }
}

// --- the plan

SavedGamePtr copyOf(std::string_view line, int n,
                    SudokuDifficulty difficulty = SudokuDifficulty::hard, int seconds = 0,
                    int createdAt = -1) {
  // Without createdAt the number n also sets the age, so copy 1 is older than copy 2. Cases that
  // are about age pass createdAt to separate it from the uuid.
  SavedGameFields f = storage_fixture::sampleFields(createdAt < 0 ? n : createdAt);
  f.uuid = storage_fixture::uuidFor(n);
  f.difficulty = difficulty;
  f.mapType = fixtures::line(line).irregular ? SudokuMapType::irregular : SudokuMapType::square;
  f.adjType = fixtures::line(line).isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
  f.puzzleBytes = stateOf(line);
  f.elapsedSeconds = seconds;
  return SavedGame::make(f);
}

// One undo step is enough for hasPlayerHistory. The step holds the present state, so the puzzle
// and its identity stay as they were.
SavedGamePtr played(SavedGamePtr game) {
  SavedGameFields f = game->fields();
  f.undoStack.push_back(UndoEntry{f.puzzleBytes});
  return SavedGame::make(f);
}

// The puzzle is turned and its digits are renamed, so its bytes differ from those of copyOf for
// the same line and a match has to come from the identity.
PuzzleQueueEntry queued(std::string_view line, SudokuDifficulty difficulty, int symmetry = 3) {
  const PuzzleLine p = fixtures::line(line);
  const std::vector<int> digits = {2, 3, 1, 5, 4, 9, 8, 7, 6};
  return {sudokuTransformPuzzle(stateOf(line), symmetry, digits), std::vector<int>(9, 1),
          p.irregular ? SudokuMapType::irregular : SudokuMapType::square,
          p.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal, difficulty};
}

QString uuid(int n) { return storage_fixture::uuidFor(n); }

// One input and the plan expected from it. The lists are compared in order, so a case also fixes
// the order in which copies are removed.
struct PlanCase {
  const char *name;
  std::vector<SavedGamePtr> games;
  QSet<QString> exemplars;
  QueueBins bins;
  // True means that the album part was done on an earlier run; the queue part is planned all the
  // same.
  bool ledger;
  std::vector<QString> removals;
  std::vector<QString> newExemplars;
  std::vector<std::pair<QString, size_t>> binSizes;  // bins that lose entries, sizes left
  int queueRemoved;
};

TEST(DuplicateRepairPlan, FollowsTheRules) {
  using D = SudokuDifficulty;
  const auto sq = fixtures::kSquareLine;
  const auto ir = fixtures::kIrregularLine;
  // Among untouched copies of one puzzle and difficulty, the exemplar stays, more play time beats
  // age, then the oldest stays, and the smallest uuid breaks a tie. For copies 5, 6 and 7 made at
  // 30, 10 and 20, copy 6 stays and the removals are 7, then 5. A played copy is not removed; when
  // an untouched exemplar gives way to one, the survivor is listed as a new exemplar. In the queue
  // the difficulty does not tell copies apart: an album puzzle beats a queued one, and between
  // bins the lower difficulty keeps its entry.
  const std::vector<PlanCase> cases = {
      {"the exemplar copy stays",
       {copyOf(sq, 1), copyOf(sq, 2)},
       {uuid(2)},
       {},
       false,
       {uuid(1)},
       {},
       {},
       0},
      {"an untouched exemplar goes when the other copy was played",
       {copyOf(sq, 1), played(copyOf(sq, 2))},
       {uuid(1)},
       {},
       false,
       {uuid(1)},
       {uuid(2)},
       {},
       0},
      {"the oldest of three stays",
       {copyOf(sq, 5, D::hard, 0, 30), copyOf(sq, 6, D::hard, 0, 10),
        copyOf(sq, 7, D::hard, 0, 20)},
       {},
       {},
       false,
       {uuid(7), uuid(5)},
       {},
       {},
       0},
      {"equal times: the smallest uuid stays",
       {copyOf(sq, 9, D::hard, 0, 1), copyOf(sq, 8, D::hard, 0, 1)},
       {},
       {},
       false,
       {uuid(9)},
       {},
       {},
       0},
      {"more play time stays",
       {copyOf(sq, 1, D::hard, 20), copyOf(sq, 2, D::hard, 300)},
       {},
       {},
       false,
       {uuid(1)},
       {},
       {},
       0},
      {"two difficulties are not duplicates",
       {copyOf(sq, 1, D::hard), copyOf(sq, 2, D::easy)},
       {},
       {},
       false,
       {},
       {},
       {},
       0},
      {"played copies all stay",
       {played(copyOf(sq, 1)), played(copyOf(sq, 2))},
       {},
       {},
       false,
       {},
       {},
       {},
       0},
      {"the ledger stops the album half",
       {copyOf(sq, 1), copyOf(sq, 2)},
       {},
       {},
       true,
       {},
       {},
       {},
       0},
      {"a queued copy of an album puzzle goes, whatever the difficulty",
       {copyOf(sq, 1, D::hard)},
       {},
       {{"0_0_1", {queued(sq, D::easy), queued(ir, D::easy)}}},
       true,
       {},
       {},
       {{"0_0_1", 1}},
       1},
      {"the lowest difficulty's queued copy stays",
       {},
       {},
       {{"1_0_5", {queued(ir, D::hard, 1)}}, {"1_0_2", {queued(ir, D::moderate, 6)}}},
       false,
       {},
       {},
       {{"1_0_5", 0}},
       1},
      {"a repeat within one bin goes",
       {},
       {},
       {{"0_0_3", {queued(sq, D::moderate, 2), queued(sq, D::moderate, 5)}}},
       false,
       {},
       {},
       {{"0_0_3", 1}},
       1},
  };
  for (const PlanCase &c : cases) {
    SCOPED_TRACE(c.name);
    const DuplicateRepairPlan plan = planDuplicateRepair(c.bins, c.exemplars, c.games, c.ledger);
    EXPECT_EQ(plan.albumRemovals, c.removals);
    std::vector<QString> exemplars;
    for (const SavedGamePtr &g : plan.newExemplars) exemplars.push_back(g->uuid);
    EXPECT_EQ(exemplars, c.newExemplars);
    std::vector<std::pair<QString, size_t>> sizes;
    // A replacement holds the entries a bin keeps, not those it loses. In the case with bins 1_0_5
    // and 1_0_2, the first is replaced by an empty list and the second does not appear.
    for (const auto &[key, entries] : plan.binReplacements) sizes.emplace_back(key, entries.size());
    EXPECT_EQ(sizes, c.binSizes);
    EXPECT_EQ(plan.queueRemoved, c.queueRemoved);
  }
}

TEST(DuplicateRepairPlan, AQueuedCopyOfTheOtherAdjacencyStays) {
  const PuzzleQueueEntry entry = queued(fixtures::kSquareLine, SudokuDifficulty::easy);
  // The two entries share their bytes and so their identity. The adjacency has to be compared
  // beside it, or this entry would be dropped as a copy of the album's normal puzzle.
  PuzzleQueueEntry asX = entry;
  asX.adjType = SudokuAdjType::xSudoku;
  const DuplicateRepairPlan plan =
      planDuplicateRepair({{"0_1_1", {asX}}}, {}, {copyOf(fixtures::kSquareLine, 1)}, true);
  EXPECT_TRUE(plan.isEmpty());
}

// --- applying

class Repair : public QueueFolder {
 protected:
  // The stores are made but not loaded, because one test needs them in that condition; the others
  // call loadBoth once their files are in place.
  void SetUp() override {
    QueueFolder::SetUp();
    album = std::make_unique<SavedGameStore>(dir.path() + "/games", &writer);
    queue = std::make_unique<PuzzleQueueStore>(queues(), archive(), &writer);
  }
  void loadBoth() {
    ASSERT_TRUE(resultOf(album->load()).ok());
    ASSERT_TRUE(resultOf(queue->load()).ok());
  }
  // Builds a new ledger object on the same folder at each call, so what a test reads back comes
  // from the file and not from an object the repair has used.
  RepairLedger ledger() const { return RepairLedger(dir.path()); }

  std::unique_ptr<SavedGameStore> album;
  std::unique_ptr<PuzzleQueueStore> queue;
};

TEST_F(Repair, FirstRunDeletesCopiesAndWritesTheLedgerKeepingOtherKeys) {
  // An entry of another repair stands in the file beforehand; the repair must add its own key and
  // leave this one alone.
  writeFile(ledger().path(), R"({"older-repair":{"x":1}})");
  // The bin file has to exist before loadBoth, which is what brings its entry into the queue.
  writeFile(binFile("0_0_1"), binText({queued(fixtures::kSquareLine, SudokuDifficulty::easy)}));
  loadBoth();
  ASSERT_TRUE(resultOf(album->save(copyOf(fixtures::kSquareLine, 1))).ok());
  ASSERT_TRUE(resultOf(album->save(copyOf(fixtures::kSquareLine, 2))).ok());
  const RepairOutcome outcome = resultOf(runDuplicateRepair(*queue, *album, ledger()));
  ASSERT_TRUE(outcome.result.ok()) << outcome.result.error.toStdString();
  ASSERT_TRUE(outcome.plan);
  ASSERT_EQ(album->games().size(), 1u);
  // Neither copy was played and neither is an exemplar, so the older one, number 1, stays.
  EXPECT_EQ(album->games().front()->uuid, uuid(1));
  // The queued entry repeats the album's puzzle and goes, although it is easy and the album's copy
  // is hard.
  EXPECT_EQ(queue->depth(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy), 0);
  const Json written = ledger().read();
  EXPECT_EQ(written["older-repair"], Json::parse(R"({"x":1})"));
  const Json &entry = written[RepairLedger::kKey];
  EXPECT_EQ(entry["albumRemoved"], 1);
  EXPECT_EQ(entry["queueRemoved"], 1);
  EXPECT_TRUE(entry["at"].is_string());

  // With the ledger entry and no pre-fill nothing more happens.
  ASSERT_TRUE(resultOf(album->save(copyOf(fixtures::kSquareLine, 3))).ok());
  const RepairOutcome again = resultOf(runDuplicateRepair(*queue, *album, ledger()));
  EXPECT_FALSE(again.plan);
  EXPECT_EQ(album->games().size(), 2u);
}

TEST_F(Repair, SkipsWhenAStoreDidNotLoad) {
  // Tried with no store loaded and then with the album alone; either way there is no plan.
  const RepairOutcome neither = resultOf(runDuplicateRepair(*queue, *album, ledger()));
  EXPECT_FALSE(neither.plan);
  ASSERT_TRUE(resultOf(album->load()).ok());
  EXPECT_FALSE(resultOf(runDuplicateRepair(*queue, *album, ledger())).plan);
  // A skipped repair must not leave a ledger, since its entry would keep a later start from
  // repairing the album.
  EXPECT_FALSE(QFile::exists(ledger().path()));
}

TEST_F(Repair, AFailureIsLoggedAndTheStepRunsOncePerStores) {
  loadBoth();
  ASSERT_TRUE(resultOf(album->save(copyOf(fixtures::kSquareLine, 1))).ok());
  // The ledger's place is taken by a folder: its write fails.
  ASSERT_TRUE(QDir().mkpath(ledger().path()));
  std::vector<QString> logged;
  // Collects the source and the error text of each report, so the test can count failures and see
  // which step they came from.
  auto sink = [&logged](const QString &error, const QString &, const QString &source) {
    logged.push_back(source + ": " + error);
  };
  const QFuture<void> first = runDuplicateRepairOnce(*queue, *album, ledger(), sink);
  resultOf(first);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].startsWith("duplicate repair: "));
  // The folder still blocks the ledger, so a second run would fail and log again. The count
  // staying at 1 shows that the step is not repeated for the same stores.
  const QFuture<void> second = runDuplicateRepairOnce(*queue, *album, ledger(), sink);
  resultOf(second);
  EXPECT_EQ(logged.size(), 1u);
}

// A ledger far over its size is refused unread, off the calling thread, and the repair runs
// as on a first start.
TEST_F(Repair, AHugeLedgerIsRefusedAndTheRepairGoesOn) {
  {
    QFile file(ledger().path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length to 50 MiB without writing contents. The block around it closes the file
    // before the repair looks at it.
    ASSERT_TRUE(file.resize(50 * 1024 * 1024));
  }
  loadBoth();
  ASSERT_TRUE(resultOf(album->save(copyOf(fixtures::kSquareLine, 1))).ok());
  ASSERT_TRUE(resultOf(album->save(copyOf(fixtures::kSquareLine, 2))).ok());
  const QFuture<RepairOutcome> repair = runDuplicateRepair(*queue, *album, ledger());
  // The future is still open right after the call, so the caller did not wait for the ledger to be
  // dealt with.
  EXPECT_FALSE(repair.isFinished());
  const RepairOutcome outcome = resultOf(repair);
  ASSERT_TRUE(outcome.result.ok()) << outcome.result.error.toStdString();
  EXPECT_EQ(album->games().size(), 1u);
  // The refused file has been replaced by a normal ledger that can be read and counts the one copy
  // removed.
  EXPECT_EQ(ledger().read()[RepairLedger::kKey]["albumRemoved"], 1);
}

TEST(PackagedArchiveRepair, DropsNothing) {
  storage_fixture::ensureApplication();
  QTemporaryDir dir;
  FolderWriter writer;
  PuzzleQueueStore queue(dir.path() + "/queues",
                         QStringLiteral(GRIVELLE_BIN_DIR "/assets/queues/queues.z"), &writer);
  SavedGameStore album(dir.path() + "/games", &writer);
  ASSERT_TRUE(resultOf(queue.load()).ok());
  ASSERT_TRUE(resultOf(album.load()).ok());
  // Proves that the packaged puzzles really arrived; without it, an empty queue would also give
  // zero removals below.
  EXPECT_EQ(queue.prefilledFromAsset(), 424);
  const RepairOutcome outcome =
      resultOf(runDuplicateRepair(queue, album, RepairLedger(dir.path())));
  // There is no ledger and both stores are loaded, so a full plan is made. It must find no two
  // packaged puzzles that repeat each other.
  ASSERT_TRUE(outcome.plan);
  EXPECT_EQ(outcome.plan->queueRemoved, 0);
}

}  // namespace
