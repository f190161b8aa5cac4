/*
 * Tests the calls that create, classify, transform and queue puzzles, partly on the real engine
 * and partly with single engine symbols replaced. A replacement lasts as long as its Replaced
 * object, so several tests use the real engine first and bind a fake halfway through. The fakes
 * are free functions that talk to the tests through globals, which a test resets before it relies
 * on them. Sample puzzle lines supply clues and regions, and the engine's own classification
 * supplies the matching solution.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "replaced_symbol.h"
#include "sample_puzzles.h"
#include "models/puzzle_state.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/binding/puzzle_ffi_generation.h"

using namespace puzzle;

namespace {

using fixture::Replaced;

// A solved square grid and the clues of one of its puzzles, for forced harvests.
struct ForcedHarvest {
  std::vector<int> solution, clues;
  int cluesCalls = 0, readoutCalls = 0;
};
// The replaced symbols are plain function pointers and carry no context, so the fakes read their
// data and count their calls here.
ForcedHarvest forced;

// Sets bits 2 and 4, one bit per difficulty index, so the harvest claims a puzzle for each of
// those two.
int32_t harvestMask(SudokuEngine *, int32_t, int32_t, int32_t, int32_t, uint32_t) {
  return 0b0000010100;
}
int32_t harvestNothing(SudokuEngine *, int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
void forcedSolution(int32_t *out) {
  ++forced.readoutCalls;
  std::copy(forced.solution.begin(), forced.solution.end(), out);
}
void forcedGroups(int32_t *out) {
  ++forced.readoutCalls;
  const auto boxes = squareGroupMap();
  std::copy(boxes.begin(), boxes.end(), out);
}
void forcedColours(int32_t *out) {
  ++forced.readoutCalls;
  for (int g = 0; g < 9; ++g) out[g] = g % 2;
}
// Refuses difficulty 4 with -1 although the mask announced it; difficulty 2 gets the prepared
// clues.
int32_t forcedClues(int32_t difficulty, int32_t *out) {
  ++forced.cluesCalls;
  if (difficulty == 4) return -1;
  std::copy(forced.clues.begin(), forced.clues.end(), out);
  return 30;
}

// Solves a sample line by classifying it, as a square board with normal adjacency whatever the
// line says. Without a classification the result is empty, so a caller can check for 81 entries.
std::vector<int> solutionOf(std::string_view text) {
  const PuzzleLine line = fixtures::line(text);
  auto c = classifyClues(SudokuMapType::square, SudokuAdjType::normal, line.clues, line.groups);
  return c ? c->solution : std::vector<int>{};
}

TEST(PuzzleFFIGeneration, HarvestSkipsADifficultyWithoutClues) {
  forced = {};
  forced.solution = solutionOf(fixtures::kSquareLine);
  ASSERT_EQ(forced.solution.size(), 81u);
  forced.clues = fixtures::line(fixtures::kSquareLine).clues;
  const Replaced<EngineSymbol::generateHarvest> a(&harvestMask);
  const Replaced<EngineSymbol::harvestSolution> b(&forcedSolution);
  const Replaced<EngineSymbol::harvestGroupmap> c(&forcedGroups);
  const Replaced<EngineSymbol::harvestColormap> d(&forcedColours);
  const Replaced<EngineSymbol::harvestClues> e(&forcedClues);
  PuzzleFFI ffi;
  const std::vector<HarvestedPuzzle> puzzles =
      ffi.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 9);
  ASSERT_EQ(puzzles.size(), 1u);
  EXPECT_EQ(puzzles[0].difficultyIndex, 2);
  EXPECT_EQ(puzzles[0].colorMap, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
  // Both announced difficulties are asked for, though only index 2 becomes a puzzle.
  EXPECT_EQ(forced.cluesCalls, 2);
  const CluesAndRegions read = cluesAndRegions(puzzles[0].bytes);
  EXPECT_EQ(std::vector<int>(read.clues.begin(), read.clues.end()), forced.clues);
  EXPECT_EQ(ffi.getCell(0).solution, forced.solution[0])
      << "the instance keeps the last puzzle built";
}

// An empty mask has to end the harvest before the solution is read out, which would raise
// readoutCalls.
TEST(PuzzleFFIGeneration, EmptyHarvestReadsNothing) {
  forced = {};
  const Replaced<EngineSymbol::generateHarvest> a(&harvestNothing);
  const Replaced<EngineSymbol::harvestSolution> b(&forcedSolution);
  PuzzleFFI ffi;
  EXPECT_TRUE(ffi.harvestInto(SudokuMapType::irregular, SudokuAdjType::xSudoku, 1).empty());
  EXPECT_EQ(forced.readoutCalls, 0);
}

TEST(PuzzleFFIGeneration, RealHarvestGivesOnePuzzlePerDifficultyBit) {
  PuzzleFFI ffi;
  const auto puzzles = ffi.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 4242);
  ASSERT_FALSE(puzzles.empty());
  // Starting at -1 admits index 0, and the strict comparison below rules out repeated or unordered
  // difficulties.
  int previous = -1;
  for (const HarvestedPuzzle &p : puzzles) {
    EXPECT_GT(p.difficultyIndex, previous);
    previous = p.difficultyIndex;
    ASSERT_EQ(p.bytes.size(), 5184u);
    // A fresh instance knows only the harvested bytes, so nothing left over in `ffi` can help. The
    // bytes go in first, then the board kind is set up, and only then is it classified.
    PuzzleFFI check;
    check.restoreBytes(p.bytes);
    check.setupLoaded(SudokuMapType::square, SudokuAdjType::normal);
    auto c = check.classify(SudokuMapType::square, SudokuAdjType::normal);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->difficulty, static_cast<SudokuDifficulty>(p.difficultyIndex));
    EXPECT_TRUE(c->unique);
  }
}

// Two is non-zero, so a wrapper that merely tested for truth would report success.
int32_t generateTwo(SudokuEngine *, int32_t, int32_t, int32_t, int32_t) { return 2; }

TEST(PuzzleFFIGeneration, GenerateSucceedsOnlyOnOne) {
  PuzzleFFI ffi;
  EXPECT_TRUE(ffi.generate(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::easy));
  auto c = ffi.classify(SudokuMapType::square, SudokuAdjType::xSudoku);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->difficulty, SudokuDifficulty::easy);
  // Bound only now, because the generation and classification above need the real engine.
  const Replaced<EngineSymbol::generate> r(&generateTwo);
  EXPECT_FALSE(ffi.generate(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy));
}

int buildCalls = 0;
// Reports success, so a call that slipped past the length checks would neither throw nor go
// uncounted.
int32_t countingBuild(SudokuEngine *, int32_t, int32_t, int32_t, const int32_t *, const int32_t *,
                      const int32_t *, const int32_t *) {
  ++buildCalls;
  return 1;
}

TEST(PuzzleFFIGeneration, BuildFromCluesChecksListLengthsFirst) {
  const PuzzleLine line = fixtures::line(fixtures::kSquareLine);
  const std::vector<int> solution = solutionOf(fixtures::kSquareLine);
  const std::vector<int> colours = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  PuzzleFFI ffi;
  EXPECT_TRUE(ffi.buildFromClues(SudokuMapType::square, SudokuAdjType::normal,
                                 SudokuDifficulty::hard, line.clues, solution, line.groups,
                                 colours));
  EXPECT_EQ(ffi.getCell(80).solution, solution[80]);
  std::vector<int> wrong = solution;
  // Both cells share row 0 and a box, so those keep their nine digits; the swap repeats a digit in
  // columns 0 and 1.
  std::swap(wrong[0], wrong[1]);
  EXPECT_FALSE(ffi.buildFromClues(SudokuMapType::square, SudokuAdjType::normal,
                                  SudokuDifficulty::hard, line.clues, wrong, line.groups, colours));

  buildCalls = 0;
  const Replaced<EngineSymbol::buildFromClues> r(&countingBuild);
  const std::vector<int> short80(solution.begin(), solution.end() - 1);
  const std::vector<int> eight(colours.begin(), colours.end() - 1);
  EXPECT_THROW(
      ffi.buildFromClues(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard,
                         line.clues, short80, line.groups, colours),
      std::out_of_range);
  EXPECT_THROW(ffi.buildFromClues(SudokuMapType::square, SudokuAdjType::normal,
                                  SudokuDifficulty::hard, line.clues, solution, line.groups, eight),
               std::out_of_range);
  // Both exceptions came from the wrapper itself, before the engine was handed a list that is too
  // short.
  EXPECT_EQ(buildCalls, 0);
}

TEST(PuzzleFFIGeneration, ClassifyCluesOnEveryBoardKind) {
  for (std::string_view text :
       {fixtures::kSquareLine, fixtures::kIrregularLine, fixtures::kXLine}) {
    const PuzzleLine line = fixtures::line(text);
    auto c = classifyClues(line.irregular ? SudokuMapType::irregular : SudokuMapType::square,
                           line.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal, line.clues,
                           line.groups);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->hasSolution && c->unique && c->complete);
    EXPECT_TRUE(c->difficulty.has_value());
    EXPECT_EQ(c->cellTechniques.size(), 81u);
    EXPECT_EQ(c->solution.size(), 81u);
  }
  // Puts all 81 cells in one region. With lists of the right length this gives no classification,
  // whereas a list of 80 clues throws.
  std::vector<int> groups(81, 0);
  EXPECT_FALSE(
      classifyClues(SudokuMapType::square, SudokuAdjType::normal, std::vector<int>(81, 0), groups));
  EXPECT_THROW(
      classifyClues(SudokuMapType::square, SudokuAdjType::normal, std::vector<int>(80, 0), groups),
      std::out_of_range);
}

// Copies the method without a terminator. A shorter name is ended by the zeroed rest of the field,
// a 16-byte one by nothing, and `unique` and `complete` stay 0. `methodBytes` must not exceed the
// field.
SudokuClassifyResultNative record(int32_t difficulty, const char *method, size_t methodBytes) {
  SudokuClassifyResultNative r{};
  r.difficulty = difficulty;
  r.solveLevel = 15;
  r.hasSolution = 1;
  r.cellTechniques[80] = 27;
  r.solution[3] = 7;
  std::memcpy(r.method, method, methodBytes);
  r.detail[0] = 'x';  // right after a method that fills all 16 bytes
  return r;
}

TEST(PuzzleFFIGeneration, ClassificationFromRecord) {
  const PuzzleClassification brute =
      puzzle::detail::_classificationFromNative(record(9, "bruteforce", 10));
  EXPECT_EQ(brute.method, "bruteforce");
  EXPECT_EQ(brute.difficulty, SudokuDifficulty::beyondHell);
  EXPECT_EQ(brute.solveLevel, 15);
  EXPECT_TRUE(brute.hasSolution);
  EXPECT_FALSE(brute.unique);
  EXPECT_FALSE(brute.complete);
  EXPECT_EQ(brute.cellTechniques[80], 27);
  EXPECT_EQ(brute.solution[3], 7);
  EXPECT_FALSE(brute.searchStopped);
  SudokuClassifyResultNative stopped = record(-1, "none", 4);
  stopped.searchStopped = 1;
  EXPECT_TRUE(puzzle::detail::_classificationFromNative(stopped).searchStopped);
  // Difficulty 9 was the last one accepted above; 10 and -1 lie just outside and leave the field
  // empty.
  EXPECT_FALSE(
      puzzle::detail::_classificationFromNative(record(10, "logic", 5)).difficulty.has_value());
  EXPECT_FALSE(
      puzzle::detail::_classificationFromNative(record(-1, "logic", 5)).difficulty.has_value());
  // Without a terminator the read must stop at the field's end; running on would append the 'x'
  // from `detail`.
  EXPECT_EQ(puzzle::detail::_classificationFromNative(record(0, "abcdefghijklmnop", 16)).method,
            "abcdefghijklmnop");
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one.
  EXPECT_THROW(puzzle::detail::_classificationFromNative(record(0, "\xC3\x28", 2)),
               std::invalid_argument);
  // The zero byte ends the text after five bytes, although eight may be read.
  EXPECT_EQ(puzzle::detail::_readCString("caf\xC3\xA9\0zz", 8), "caf\xC3\xA9");
}

TEST(PuzzleFFIGeneration, TransformReturnsTheInputForWrongSizes) {
  PuzzleFFI ffi;
  ffi.restoreBytes(fixtures::bareState(fixtures::line(fixtures::kSquareLine)));
  const std::vector<uint8_t> state = ffi.snapshotBytes();
  const std::vector<int> perm = {2, 3, 4, 5, 6, 7, 8, 9, 1};
  const std::vector<uint8_t> shortState(state.begin(), state.end() - 1);
  EXPECT_EQ(sudokuTransformPuzzle(shortState, 1, perm), shortState);
  EXPECT_EQ(sudokuTransformPuzzle(state, 1, std::vector<int>(perm.begin(), perm.end() - 1)), state);
  // The permutation turns digit d into perm[d - 1], so 1 becomes 2 and 9 becomes 1, while the 0
  // before it leaves the clues in their cells.
  const std::vector<uint8_t> moved = sudokuTransformPuzzle(state, 0, perm);
  ASSERT_EQ(moved.size(), state.size());
  const CluesAndRegions before = cluesAndRegions(state), after = cluesAndRegions(moved);
  for (int cell = 0; cell < 81; ++cell) {
    // Blank cells are skipped because the formula below would turn their 0 into 1.
    if (before.clues[cell]) {
      EXPECT_EQ(after.clues[cell], before.clues[cell] % 9 + 1);
    }
  }
}

// Returns codes 7 and 12 to show that the wrapper hands them on as plain numbers. The byte buffer
// is left unwritten, so the size checked later is the wrapper's own doing.
int32_t gameWithCode7(SudokuQueueArchive *, int32_t, uint8_t *, int32_t *colours, int32_t *map,
                      int32_t *adj, int32_t *difficulty) {
  colours[0] = 3;
  *map = 7;
  *adj = 1;
  *difficulty = 12;
  return 1;
}

TEST(PuzzleFFIGeneration, QueueWrappers) {
  const std::vector<uint8_t> junk = {'G', 'R', 'V', 'Q', 1, 0, 0, 0, 1, 0, 0, 0, 9};
  EXPECT_FALSE(sudokuQueueLoad(junk).has_value());
  EXPECT_FALSE(sudokuQueueLoad({}).has_value());
  const std::vector<uint8_t> empty = {'G', 'R', 'V', 'Q', 1, 0, 0, 0, 0, 0, 0, 0};
  auto archive = sudokuQueueLoad(empty);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(sudokuQueueGameCount(*archive), 0);
  EXPECT_FALSE(sudokuQueueGetGame(*archive, 0).has_value());
  {
    // The loaded archive has no games, so the game at index 0 can only come from this fake.
    const Replaced<EngineSymbol::queueGetGame> r(&gameWithCode7);
    auto game = sudokuQueueGetGame(*archive, 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->mapCode, 7);
    EXPECT_EQ(game->difficultyCode, 12);
    EXPECT_EQ(game->colorMap[0], 3);
    EXPECT_EQ(game->stateBytes.size(), 5184u);
  }
  sudokuQueueFree(*archive);
  EXPECT_EQ(sudokuDesiredQueueDepth(0, 0, 0), 10);
  EXPECT_GT(sudokuDesiredQueueDepth(1, 1, 9), 0);
}

std::string toldFolder;
// Copies the text, so the check does not depend on the pointer outliving the call.
void captureFolder(const char *path) { toldFolder = path; }

TEST(PuzzleFFIGeneration, GroupMapFolderGoesOutAsUtf8) {
  const Replaced<EngineSymbol::setGroupMapsDir> r(&captureFolder);
  setGroupMapsDir(QStringLiteral("/home/zoë/group_maps"));
  // The letter ë becomes the two bytes C3 AB; Latin-1 would give the single byte EB.
  EXPECT_EQ(toldFolder, "/home/zo\xC3\xAB/group_maps");
}

}  // namespace
