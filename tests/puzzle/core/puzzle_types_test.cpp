/*
 * Fixes the numbers, names and text keys of the puzzle enumerations, and the rule that tells logic
 * puzzles from those needing guesses. Codes are read back in two ways: the FromCode functions map
 * any number tested to some value, while the is...Code predicates accept just 0 and 1. Difficulty
 * codes also depend on a schema number, so the same code can mean different levels.
 */
#include "puzzle/core/puzzle_types.h"

#include <gtest/gtest.h>

using namespace puzzle;

TEST(PuzzleTypes, EnumerationCodes) {
  EXPECT_EQ(code(SudokuMapType::square), 0);
  EXPECT_EQ(code(SudokuMapType::irregular), 1);
  EXPECT_EQ(code(SudokuAdjType::normal), 0);
  EXPECT_EQ(code(SudokuAdjType::xSudoku), 1);
  EXPECT_EQ(code(SudokuDifficulty::quickie), 0);
  EXPECT_EQ(code(SudokuDifficulty::moderate), 3);
  EXPECT_EQ(code(SudokuDifficulty::beyondHell), 9);
  EXPECT_EQ(static_cast<int>(SudokuMarker::pencil), 3);
  EXPECT_EQ(static_cast<int>(SudokuPuzzleState::incorrect), 2);
  EXPECT_EQ(name(SudokuMapType::irregular), "irregular");
  EXPECT_EQ(name(SudokuAdjType::xSudoku), "xSudoku");
  EXPECT_EQ(name(SudokuDifficulty::moderatelyHard), "moderatelyHard");
  // Out-of-range codes go to the nearest end: 7 becomes the last map type and -2 the first
  // adjacency type.
  EXPECT_EQ(mapTypeFromCode(7), SudokuMapType::irregular);
  EXPECT_EQ(adjTypeFromCode(-2), SudokuAdjType::normal);
  for (const int c : {0, 1}) EXPECT_TRUE(isMapTypeCode(c) && isAdjTypeCode(c)) << c;
  for (const int c : {-1, 2}) EXPECT_FALSE(isMapTypeCode(c) || isAdjTypeCode(c)) << c;
}

TEST(PuzzleTypes, DifficultyFromJson) {
  struct Case {
    int code, schema;
    SudokuDifficulty expected;
  };
  // Below schema 2 the codes 0 to 5 run quickie, easy, moderate, hard, fiendish, hell, and other
  // codes give moderate. From schema 2 on the code is the enumeration value, clamped to 0 to 9: 12
  // gives beyondHell and -3 gives quickie. Code 5 is therefore hell in one schema and hard in the
  // other.
  const Case cases[] = {
      {5, 1, SudokuDifficulty::hell},        {5, 2, SudokuDifficulty::hard},
      {7, 1, SudokuDifficulty::moderate},    {-1, 1, SudokuDifficulty::moderate},
      {9, 2, SudokuDifficulty::beyondHell},  {-3, 2, SudokuDifficulty::quickie},
      {12, 2, SudokuDifficulty::beyondHell}, {0, 1, SudokuDifficulty::quickie},
      {1, 1, SudokuDifficulty::easy},        {2, 1, SudokuDifficulty::moderate},
      {3, 1, SudokuDifficulty::hard},        {4, 1, SudokuDifficulty::fiendish},
      {4, 0, SudokuDifficulty::fiendish},    {2, 3, SudokuDifficulty::moderatelyEasy},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(difficultyFromJson(c.code, c.schema), c.expected) << c.code << " v" << c.schema;
  }
}

TEST(PuzzleTypes, CellLabelAndKindKey) {
  EXPECT_EQ(cellLabel(0), "r1c1");
  EXPECT_EQ(cellLabel(8), "r1c9");
  // Rows and columns are counted from 1: cell 10 has 10 / 9 = 1 and 10 % 9 = 1, hence r2c2.
  EXPECT_EQ(cellLabel(10), "r2c2");
  EXPECT_EQ(cellLabel(72), "r9c1");
  EXPECT_EQ(cellLabel(80), "r9c9");
  // The key joins the codes of map type, adjacency type and difficulty, in that order.
  EXPECT_EQ(puzzleKindKey(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie),
            "0_0_0");
  EXPECT_EQ(
      puzzleKindKey(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::beyondHell),
      "1_1_9");
  EXPECT_EQ(puzzleKindKey(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::hard),
            "0_1_5");
}

TEST(PuzzleTypes, SolvableWithoutGuessing) {
  // The base passes each condition, and each copy below breaks just one, so a failure points to
  // the condition concerned.
  PuzzleClassification base;
  base.complete = true;
  base.unique = true;
  base.hasSolution = true;
  base.method = "logic";
  base.cellTechniques.assign(81, 0);
  EXPECT_TRUE(base.solvableWithoutGuessing());

  PuzzleClassification brute = base;
  brute.method = "bruteforce";
  EXPECT_FALSE(brute.solvableWithoutGuessing());

  PuzzleClassification guessed = base;
  // One nonzero entry among the 81 is enough to fail, even with the method still "logic".
  guessed.cellTechniques[40] = 27;
  EXPECT_FALSE(guessed.solvableWithoutGuessing());

  PuzzleClassification incomplete = base;
  incomplete.complete = false;
  EXPECT_FALSE(incomplete.solvableWithoutGuessing());

  PuzzleClassification several = base;
  several.unique = false;
  EXPECT_FALSE(several.solvableWithoutGuessing());
}
