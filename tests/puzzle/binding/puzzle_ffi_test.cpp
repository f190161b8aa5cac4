/*
 * Tests the engine instance wrapper: symbol binding, ownership of the handle, saving and restoring
 * state, and the calls made during play. Compile-time checks pin the parameter types of engine
 * symbols, and the rest runs on the real engine except where one symbol is replaced. The ownership
 * tests count releases through a fake that forwards to the real function, so instances are still
 * freed.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "replaced_symbol.h"
#include "sample_puzzles.h"
#include "models/puzzle_state.h"
#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;

namespace {

using fixture::Replaced;

int freeCalls = 0;
// Null until a test stores the replaced function here, which must happen before an instance is
// released, since countingFree calls it unconditionally.
engine_library::Function<EngineSymbol::free> realFree = nullptr;
void countingFree(SudokuEngine *h) {
  ++freeCalls;
  realFree(h);
}

int32_t forcedState = 0;
int32_t forcedGetState(SudokuEngine *, int32_t *) { return forcedState; }

// Builds a playable instance from a sample line. The state bytes are restored before setupLoaded
// is told the board kind, which comes from the line's own flags.
PuzzleFFI loaded(std::string_view text) {
  const PuzzleLine puzzle = fixtures::line(text);
  PuzzleFFI ffi;
  ffi.restoreBytes(fixtures::bareState(puzzle));
  ffi.setupLoaded(puzzle.irregular ? SudokuMapType::irregular : SudokuMapType::square,
                  puzzle.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal);
  return ffi;
}

// Needs a puzzle with at least one cell that is not given, as the scan has no upper bound.
int firstOpenCell(const PuzzleFFI &ffi) {
  int cell = 0;
  while (ffi.getCell(cell).given) ++cell;
  return cell;
}

// Each symbol is called with exactly its C declaration's parameters; anything else does
// not compile, nor does a replacement of another type.
template <EngineSymbol S, class... Args>
constexpr bool kCallable = std::is_invocable_v<decltype(engine_library::call<S>), Args...>;
static_assert(kCallable<EngineSymbol::getCell, SudokuEngine *, int, SudokuCellNative *>);
static_assert(!kCallable<EngineSymbol::getCell, SudokuEngine *, int, int32_t *>);
static_assert(!kCallable<EngineSymbol::getCell, SudokuEngine *, int>);
// The engine writes the state into this buffer, so a pointer to const must be refused.
static_assert(!kCallable<EngineSymbol::getPuzzleBytes, SudokuEngine *, const uint8_t *>);
static_assert(!kCallable<EngineSymbol::harvestClues, SudokuEngine *, int32_t, int32_t *>);
// The queue functions take an archive handle, and an engine handle must not pass for one.
static_assert(!kCallable<EngineSymbol::queueGameCount, SudokuEngine *>);
static_assert(std::is_same_v<engine_library::Function<EngineSymbol::queueLoad>,
                             SudokuQueueArchive *(*)(const uint8_t *, size_t)>);
static_assert(std::is_constructible_v<Replaced<EngineSymbol::free>, void (*)(SudokuEngine *)>);
static_assert(
    !std::is_constructible_v<Replaced<EngineSymbol::free>, void (*)(SudokuQueueArchive *)>);

}  // namespace

TEST(PuzzleFFI, EveryFunctionIsBoundByItsName) {
  EXPECT_NO_THROW(engine_library::resolveAll());
  EXPECT_STREQ(engine_library::symbolName(EngineSymbol::puzzleByteSize), "sudoku_puzzle_byte_size");
  EXPECT_STREQ(engine_library::symbolName(EngineSymbol::digitAssistantHide),
               "sudoku_digit_assistant_hide");
  EXPECT_STREQ(engine_library::symbolName(EngineSymbol::transformPuzzle),
               "sudoku_transform_puzzle");
  EXPECT_STREQ(engine_library::symbolName(EngineSymbol::setGroupMapsDir),
               "sudoku_set_group_maps_dir");
  // A set drops repeats, so its size also shows that no two symbols share a name.
  std::set<std::string> names;
  for (int i = 0; i < kEngineSymbolCount; ++i)
    names.insert(engine_library::symbolName(static_cast<EngineSymbol>(i)));
  EXPECT_EQ(names.size(), 42u);
}

TEST(PuzzleFFI, DisposeReleasesAnOwnedInstanceOnce) {
  freeCalls = 0;
  // Declared before the instances so that it outlives them and their destructors are counted too.
  const Replaced<EngineSymbol::free> replaced(&countingFree);
  realFree = replaced.original();
  {
    PuzzleFFI owner;
    EXPECT_TRUE(owner.owns());
    EXPECT_FALSE(owner.disposed());
    {
      PuzzleFFI borrowed = PuzzleFFI::fromAddress(owner.address());
      EXPECT_FALSE(borrowed.owns());
      EXPECT_EQ(borrowed.handle(), owner.handle());
      // A borrowed instance never frees the handle, whether disposed of repeatedly or destroyed;
      // the owner still holds it.
      borrowed.dispose();
      borrowed.dispose();
    }
    EXPECT_EQ(freeCalls, 0);
    owner.dispose();
    owner.dispose();
    EXPECT_TRUE(owner.disposed());
    EXPECT_EQ(freeCalls, 1);
  }
  // The destructor adds no second release after dispose, while the instance below is released by
  // its destructor alone.
  EXPECT_EQ(freeCalls, 1);
  { PuzzleFFI dropped; }
  EXPECT_EQ(freeCalls, 2);
}

TEST(PuzzleFFI, RestoreBytesTakesTheFirstStateSizeBytesOnly) {
  PuzzleFFI ffi = loaded(fixtures::kSquareLine);
  const std::vector<uint8_t> square = ffi.snapshotBytes();
  ASSERT_EQ(square.size(), 5184u);
  EXPECT_EQ(engine_library::puzzleByteSize(), 5184);

  PuzzleFFI other = loaded(fixtures::kIrregularLine);
  std::vector<uint8_t> longer = other.snapshotBytes();
  // Makes 5185 bytes; the extra one must be ignored rather than refused.
  longer.push_back(0xFF);
  ffi.restoreBytes(longer);
  EXPECT_EQ(ffi.snapshotBytes(), other.snapshotBytes());

  const std::vector<uint8_t> shorter(square.begin(), square.end() - 1);
  EXPECT_THROW(ffi.restoreBytes(shorter), std::out_of_range);
  EXPECT_THROW(ffi.restoreBytes({}), std::out_of_range);
  // The two refused restores left the earlier state in place.
  EXPECT_EQ(ffi.snapshotBytes(), other.snapshotBytes());
}

TEST(PuzzleFFI, GetStateMapsZeroToTwoAndRefusesTheRest) {
  const Replaced<EngineSymbol::getState> replaced(&forcedGetState);
  PuzzleFFI ffi;
  const std::vector<std::pair<int32_t, SudokuPuzzleState>> known = {
      {0, SudokuPuzzleState::unfinished},
      {1, SudokuPuzzleState::correct},
      {2, SudokuPuzzleState::incorrect}};
  for (const auto &[result, state] : known) {
    forcedState = result;
    EXPECT_EQ(ffi.getState(), state);
  }
  // Covers the first value past the known range, a negative one and a distant one.
  for (const int32_t result : {3, -1, 1000}) {
    forcedState = result;
    EXPECT_THROW(ffi.getState(), std::out_of_range) << result;
  }
}

TEST(PuzzleFFI, PlayCallsReachTheEngine) {
  PuzzleFFI ffi = loaded(fixtures::kXLine);
  const int cell = firstOpenCell(ffi);
  const CellData before = ffi.getCell(cell);
  EXPECT_EQ(before.row, cell / 9);
  EXPECT_EQ(before.col, cell % 9);
  EXPECT_EQ(before.given, 0);
  EXPECT_GE(before.solution, 1);

  ffi.digitAssistantAll();
  EXPECT_TRUE(ffi.getCell(cell).smallMode);
  const int distance = ffi.distance();
  ffi.setUserAnswer(cell, before.solution, 0, true);
  EXPECT_EQ(ffi.getCell(cell).userDigit, before.solution);
  // One correct answer brings the board exactly one step closer to solved.
  EXPECT_EQ(ffi.distance(), distance - 1);
  for (int other = 0; other < 81; ++other) {
    if (ffi.areNeighbors(cell, other) && !ffi.getCell(other).given) {
      // Bit d of the mask stands for digit d, so digit 5 is tested with 1 << 5 = 32.
      EXPECT_FALSE(ffi.getCell(other).candidates & (1 << before.solution)) << other;
    }
  }
  ffi.setUserAnswer(cell, 0, before.solution, false);
  EXPECT_TRUE(ffi.toggleSmallMode(cell));
  ffi.toggleElimBit(cell, before.solution);
  EXPECT_FALSE(ffi.getCell(cell).candidates & (1 << before.solution));
  EXPECT_EQ(ffi.getState(), SudokuPuzzleState::unfinished);

  // Cells 0 and 80 share no row, column or box; they are neighbours through the main diagonal of
  // an X board.
  EXPECT_TRUE(ffi.areNeighbors(0, 80));
  EXPECT_FALSE(ffi.areNeighbors(0, 0));
  EXPECT_TRUE(ffi.sameGroupRight(0));
  // Cell 3, to the right of cell 2, starts another group, and so does cell 27, below cell 18.
  EXPECT_FALSE(ffi.sameGroupRight(2));
  EXPECT_TRUE(ffi.sameGroupBelow(0));
  EXPECT_FALSE(ffi.sameGroupBelow(18));

  ffi.restart();
  // The engine's distance is compared with one worked out separately from the state bytes.
  EXPECT_EQ(ffi.distance(), distanceFromBytes(ffi.snapshotBytes()));
  EXPECT_EQ(ffi.maxedDigits().size(), 10u);
  EXPECT_EQ(ffi.getColorMap().size(), 9u);
  ffi.digitAssistantUpdate();
  ffi.digitAssistantHide();
  ffi.cancel();
}

TEST(PuzzleFFI, MaxedDigitsAfterASolve) {
  PuzzleFFI ffi = loaded(fixtures::kIrregularLine);
  for (int cell = 0; cell < 81; ++cell) {
    const CellData data = ffi.getCell(cell);
    if (!data.given) ffi.setUserAnswer(cell, data.solution, 0, false);
  }
  std::vector<bool> expected(10, true);
  // The list is indexed by digit, so entry 0 stands for no digit and stays false even on a full
  // board.
  expected[0] = false;
  EXPECT_EQ(ffi.maxedDigits(), expected);
  EXPECT_EQ(ffi.getState(), SudokuPuzzleState::correct);
}

TEST(PuzzleFFI, MovedOwnerStillReleasesOnce) {
  freeCalls = 0;
  const Replaced<EngineSymbol::free> replaced(&countingFree);
  realFree = replaced.original();
  {
    PuzzleFFI first;
    PuzzleFFI second = std::move(first);
    // The handle has moved on to `second`, so disposing of the emptied object must release
    // nothing.
    first.dispose();
    EXPECT_EQ(freeCalls, 0);
    PuzzleFFI third;
    third = std::move(second);
    EXPECT_EQ(freeCalls, 1);  // the instance third held before
  }
  // Leaving the block adds one release, that of the instance created as `first` and now held by
  // `third`.
  EXPECT_EQ(freeCalls, 2);
}
