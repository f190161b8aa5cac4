#include <string>

#include <gtest/gtest.h>

#include "proper_puzzle.h"

namespace ocr = grivelle::ocr;

namespace {

// A printed puzzle with one solution, and that solution.
constexpr const char *kPuzzle =
    "......13.5.1....2..7.3....591.6.....8..4.9..7.....7.862....3.4..5....8.2.94......";
constexpr const char *kSolution =
    "629745138531896724478321695917682453865439217342517986286173549153964872794258361";

ocr::CellValues digitsOf(const char *text) {
  ocr::CellValues out{};
  for (int c = 0; c < 81; ++c) out[c] = text[c] == '.' ? 0 : text[c] - '0';
  return out;
}

// A digit at some level of print: the givens read surely, every other cell empty.
struct Change {
  int cell;
  int digit;
  double margin;
};

struct MendCase {
  const char *name;
  std::vector<Change> changes;
  // Cells whose reading differs from the puzzle's givens after the mend, with what they read.
  std::vector<std::pair<int, int>> expected;
};

constexpr double kSure = 12, kDoubt = 0.85;

// Marks read off a page of the puzzle: each given surely print, then the case's changes.
ocr::WeighedMarks pageMarks(const std::vector<Change> &changes) {
  ocr::WeighedMarks marks{};
  const auto givens = digitsOf(kPuzzle);
  for (int c = 0; c < 81; ++c) {
    if (givens[c] != 0) marks[c] = {givens[c], kSure};
  }
  for (const Change &change : changes) marks[change.cell] = {change.digit, change.margin};
  return marks;
}

class ProperReadingTest : public ::testing::TestWithParam<MendCase> {};

TEST_P(ProperReadingTest, ReadsAProperPuzzleWhereAFewDoubtfulMarksGiveOne) {
  const MendCase &c = GetParam();
  ocr::CellValues expected = digitsOf(kPuzzle);
  for (const auto &[cell, digit] : c.expected) expected[cell] = digit;
  EXPECT_EQ(ocr::properReading(pageMarks(c.changes), ocr::squareHouses(), kDoubt), expected);
}

// Cell 7 holds a given 3; cells 0..5 of the same row are empty in the puzzle.
INSTANTIATE_TEST_SUITE_P(
    Readings, ProperReadingTest,
    ::testing::Values(
        // A pen 3 just taken for print beside the printed 3 of its row: the pen 3 is left out.
        MendCase{"PenDigitTwiceInARow", {{2, 3, 0.3}}, {}},
        // The same where the pen digit is the surer of the two: still the one that breaks the
        // puzzle is left out, as the printed one cannot be.
        MendCase{"SurePenDigitBesideAFaintGiven", {{7, 3, 0.4}, {2, 3, 2}}, {}},
        // A given just under the level leaves two solutions: it is taken.
        MendCase{"GivenJustUnderTheLevel", {{6, 1, -0.5}}, {}},
        // A given printed far too faintly to doubt stays missing: no mend makes up print.
        MendCase{"GivenFarUnderTheLevel", {{6, 1, -5}}, {{6, 0}}},
        // A solution digit in pen above the level keeps the puzzle proper: the reading is shown
        // as it is.
        MendCase{"PenSolutionDigitAboveTheLevel", {{0, 6, 0.3}}, {{0, 6}}},
        // A pen digit that leaves no solution, with nothing doubtful enough to drop beside it,
        // wins over nothing: shown as it is.
        MendCase{"NoSolutionAndNothingDoubtful", {{0, 4, 5}}, {{0, 4}}}),
    [](const ::testing::TestParamInfo<MendCase> &param) { return std::string(param.param.name); });

TEST(ProperPuzzle, TellsAProperPuzzleFromOneWithNoSolutionOrMany) {
  const puzzle::SolutionCounter counter(ocr::squareHouses());
  ocr::CellValues clash = digitsOf(kPuzzle), many = digitsOf(kPuzzle), none = digitsOf(kPuzzle);
  clash[0] = 3;  // beside the 3 of its row
  many[6] = 0;
  none[0] = 4;  // the solution holds a 6 there
  EXPECT_TRUE(ocr::isProperPuzzle(digitsOf(kPuzzle), counter));
  EXPECT_TRUE(ocr::isProperPuzzle(digitsOf(kSolution), counter));
  EXPECT_FALSE(ocr::isProperPuzzle(clash, counter));
  EXPECT_FALSE(ocr::isProperPuzzle(many, counter));
  EXPECT_FALSE(ocr::isProperPuzzle(none, counter));
}

}  // namespace
