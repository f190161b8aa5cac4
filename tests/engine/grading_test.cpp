/*
 * Checks how a puzzle gets its solve level and difficulty band, from the ladder arithmetic up to
 * full grading. Text lines go through parse into raw 81-cell arrays, and classify passes those to
 * classifyPuzzle, whose result is compared with tables of expected verdicts. The tables separate
 * three outcomes: refused input gives no result, a contradictory or ambiguous puzzle gives a
 * result without a difficulty, and a search stopped at its node bound gives a result marked as
 * stopped. The last test harvests generated puzzles instead and grades transformed copies, which
 * must come out at the level of the original.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "generation/difficulty_ladder.h"
#include "generation/group_map_library.h"
#include "generation/group_map_maker.h"
#include "generation/puzzle_classifier.h"
#include "generation/puzzle_generator.h"
#include "generation/puzzle_grader.h"
#include "puzzle/core/puzzle_line.h"

using namespace puzzle;
using namespace solver;
using namespace engine;

namespace {

// Holds the board as plain 32-bit integers and integer codes, the form classifyPuzzle takes, so a
// test can also store values that no parsed line would give, such as clue 10 or map code 2.
struct Parsed {
  std::array<int32_t, 81> clues{}, groups{};
  int mapType = 0, adjType = 0;
};

Parsed parse(std::string_view text) {
  auto line = parsePuzzleLine(text);
  EXPECT_TRUE(line) << text;
  Parsed p;
  for (int cell = 0; cell < 81; ++cell) {
    p.clues[cell] = line->clues[cell];
    p.groups[cell] = line->groups[cell];
  }
  // Both codes are 0 or 1: a plain square board is 0 and 0, an irregular X board 1 and 1. Other
  // values must be refused.
  p.mapType = line->irregular ? 1 : 0;
  p.adjType = line->isX ? 1 : 0;
  return p;
}

// Passes no node bound, so the default applies. An empty optional means the input was refused, not
// that the puzzle has no solution.
std::optional<Classification> classify(const Parsed &p) {
  return classifyPuzzle(p.clues.data(), p.groups.data(), p.mapType, p.adjType);
}

TEST(DifficultyLadder, LevelsMapIntoTheTenBands) {
  // Levels 0 to 2 have a band each, and from 3 on two levels share one: 3 and 4 give band 3, 5 and
  // 6 give band 4, 15 and 16 give band 9.
  const int expected[17] = {0, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
  for (int level = 0; level <= 16; ++level) {
    EXPECT_EQ(difficultyOfLevel(level), expected[level]) << level;
    // levelBand goes the other way, from band to level range, and both ends are inclusive.
    // Changing one function without the other breaks this pair of checks.
    auto [low, high] = levelBand(expected[level]);
    EXPECT_LE(low, level);
    EXPECT_GE(high, level);
  }
  // Bands run from 0 to 9, so 10 and -1 are the nearest values outside; a first element of -1
  // marks them as having no levels.
  EXPECT_EQ(levelBand(10).first, -1);
  EXPECT_EQ(levelBand(-1).first, -1);
}

TEST(Classification, HandPickedPuzzlesOnEveryBoardKind) {
  struct Case {
    const char *what;
    const char *line;
    bool hasSolution, unique;
    int level;  // -1 when no unique solution
    const char *method;
    int usedCode;  // a technique code that must appear, -1 for none
  };
  // The dead cell row shows a contradiction without two equal clues in one unit: cell 8 sees 1 to
  // 8 along its row, and the 9 at cell 17 lies in its column, so no digit is left for it. The
  // one-clue and empty boards cover the opposite end, where solutions exist but are not unique.
  const Case cases[] = {
      {"square clash",
       "11...............................................................................", false,
       false, -1, "none", -1},
      {"square dead cell",
       "12345678.........9...............................................................", false,
       false, -1, "none", -1},
      {"square one clue",
       "1................................................................................", true,
       false, -1, "none", -1},
      {"square singles",
       ".1.87.2..98.5..........4.....8...39..219.786..49...1.....1..........5.43..6.92.7.", true,
       true, 1, "logic", 1},
      {"square X-Wing",
       "2.8.3..4..7...4..8...81...5..74.63..9.......4..43.92..7...68...3..7...9..4..2.8.7", true,
       true, 5, "logic", 7},
      {"square trial",
       "........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3", true,
       true, 16, "bruteforce", 27},
      {"irregular empty",
       "................................................................................. "
       "222211113522110133522140003582144003588444003588447603588847663557877663577776666",
       true, false, -1, "none", -1},
      {"irregular singles",
       "....6..95....7...2...28.3.1..1..5..73.......88..6..4..1.7.26...4...5....57..1.... "
       "222211113522110133522140003582144003588444003588447603588847663557877663577776666",
       true, true, 1, "logic", 1},
      {"irregular X-Wing",
       "..9.5..4....5...2.....197...........41.....96...........693.....5...3....8..2.1.. "
       "002222215000021215600221115606441155666444155633344485663334885333778888777777788",
       true, true, 5, "logic", 7},
      {"irregular trial",
       "6...3.....8...6....3.........19........5.1........34.........2....3...5.....1...4 "
       "666777777666378888633377858634448855634048452330044452030115552000015222111111222",
       true, true, 16, "bruteforce", 27},
      {"X diagonal clash",
       "1...............................................................................1 x", false,
       false, -1, "none", -1},
      {"X singles",
       "...9.8...1..7.....65.4.2.....5...47...........34...6.....1.5.32.....7..9...8.6... x", true,
       true, 1, "logic", 1},
      {"X X-Wing",
       ".6....2......4.81..2.8.5..914.......................814..5.6.2..59.8......7....9. x", true,
       true, 5, "logic", 7},
      {"X trial",
       ".1.......4...69......5......7649...3.........3...8264......1......85...4.......5. x", true,
       true, 16, "bruteforce", 27},
  };
  for (const Case &c : cases) {
    auto result = classify(parse(c.line));
    // Contradictory clues are still well-formed input, so even the clash cases must return a
    // result. Stopping here also protects the dereferences below.
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->hasSolution, c.hasSolution) << c.what;
    EXPECT_EQ(result->unique, c.unique) << c.what;
    EXPECT_EQ(result->complete, c.unique) << c.what;
    EXPECT_EQ(result->method, c.method) << c.what;
    // The table stores levels, not bands, so the expected difficulty is derived: level 5 becomes 4
    // and level 16 becomes 9. Without a unique solution it is -1, and solveLevel is then left
    // unchecked.
    EXPECT_EQ(result->difficulty, c.level < 0 ? -1 : difficultyOfLevel(c.level)) << c.what;
    if (c.level >= 0) {
      EXPECT_EQ(result->solveLevel, c.level) << c.what;
    }
    const Parsed p = parse(c.line);
    bool sawCode = false;
    for (int cell = 0; cell < 81; ++cell) {
      EXPECT_EQ(result->givenFlags[cell], p.clues[cell] != 0) << c.what;
      if (p.clues[cell]) {
        // Clue cells carry the given code whatever the verdict, including on boards without a
        // solution.
        EXPECT_EQ(result->cellCodes[cell], kGivenCode) << c.what;
        if (c.hasSolution) {
          EXPECT_EQ(result->solution[cell], p.clues[cell]) << c.what;
        }
      } else if (c.unique) {
        // Only cells that were solved for can prove a technique was used. One such cell is enough,
        // since the other cells of an X-Wing puzzle may carry other codes.
        sawCode = sawCode || result->cellCodes[cell] == c.usedCode;
        // Singles-only puzzles are placed by singles alone.
        if (c.level <= 1) {
          EXPECT_LE(result->cellCodes[cell], 1) << c.what;
        }
      }
      // Without a solution the whole grid must be zero, clue cells included, so no partial fill
      // leaks out.
      if (!c.hasSolution) {
        EXPECT_EQ(result->solution[cell], 0) << c.what;
      }
    }
    if (c.usedCode >= 0) {
      EXPECT_TRUE(sawCode) << c.what << ": no cell carries code " << c.usedCode;
    }
  }
}

TEST(Classification, RefusesMalformedInput) {
  Parsed good =
      parse(".1.87.2..98.5..........4.....8...39..219.786..49...1.....1..........5.43..6.92.7.");
  struct Case {
    const char *what;
    // Each case changes one thing in a valid puzzle, so a refusal can only come from that change.
    std::function<void(Parsed &)> damage;
  };
  const Case cases[] = {
      {"clue 10", [](Parsed &p) { p.clues[4] = 10; }},
      {"clue -1", [](Parsed &p) { p.clues[0] = -1; }},
      {"group 9", [](Parsed &p) { p.groups[0] = 9; }},
      {"group of ten", [](Parsed &p) { p.groups[0] = 1; }},
      {"map code 2", [](Parsed &p) { p.mapType = 2; }},
      {"adjacency code -1", [](Parsed &p) { p.adjType = -1; }},
  };
  for (const Case &c : cases) {
    // Works on a fresh copy, because damage edits its argument in place and would otherwise carry
    // over into the next case.
    Parsed p = good;
    c.damage(p);
    EXPECT_FALSE(classify(p)) << c.what;
  }
  // Both codes are valid here and the other array is sound, which leaves the null pointer as the
  // only ground for refusal.
  EXPECT_FALSE(classifyPuzzle(nullptr, good.groups.data(), 0, 0));
  EXPECT_FALSE(classifyPuzzle(good.clues.data(), nullptr, 0, 0));
}

// Fourteen clues on nine groups of nine that are not connected shapes: an unbounded count
// searches for minutes.
constexpr const char *kRunawayLine =
    "43..........3..8..........1....5..9.8.....6...........................4.9........ "
    "000111222000111220200111222333444555333444555333444555666777888676767888666777888";

TEST(Classification, ACountPastTheNodeBoundIsNoVerdict) {
  struct Case {
    const char *what;
    const char *line;
    int64_t maxNodes;
    bool stopped;
  };
  // The trial puzzle appears twice with the same clues, once with ten nodes and once with the
  // default bound, so the two differing verdicts come from the bound alone.
  const Case cases[] = {
      {"runaway clues, default bound", kRunawayLine, kClassifyNodeBound, true},
      {"trial puzzle, ten guesses",
       "........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3", 10,
       true},
      {"trial puzzle, default bound",
       "........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3",
       kClassifyNodeBound, false},
  };
  for (const Case &c : cases) {
    const Parsed p = parse(c.line);
    const auto result =
        classifyPuzzle(p.clues.data(), p.groups.data(), p.mapType, p.adjType, c.maxNodes);
    // A stopped count still returns a result, unlike malformed input; searchStopped tells it apart
    // from a puzzle found to have several solutions.
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->searchStopped, c.stopped) << c.what;
    EXPECT_EQ(result->unique, !c.stopped) << c.what;
    EXPECT_EQ(result->complete, !c.stopped) << c.what;
    if (c.stopped) {
      EXPECT_EQ(result->difficulty, -1) << c.what;
      EXPECT_EQ(result->method, "none") << c.what;
    }
  }
}

TEST(Grading, SameLevelUnderSymmetriesAndRelabelling) {
  // Must come before the harvests, so that irregular layouts can be read from the source tree
  // whatever the working directory is.
  group_map_library::setFolder(std::string(GRIVELLE_SOURCE_DIR) + "/assets/group_maps");
  RandomSource rng(606);
  int checked = 0;
  for (int kind = 0; kind < 4; ++kind) {
    // Kinds 0 to 3 unfold into the two codes: kind 2 is irregular without diagonals (1, 0), kind 3
    // irregular with them (1, 1).
    const int mapType = kind / 2, adjType = kind % 2;
    for (int n = 0; n < 3; ++n) {
      auto harvest =
          harvestPuzzles(mapType, adjType, 200000, 400, static_cast<uint32_t>(1000 * kind + n));
      ASSERT_TRUE(harvest);
      for (int d = 0; d < 10; ++d) {
        // A harvest need not fill every difficulty band, so empty ones are skipped; the count at
        // the end makes sure enough were left.
        if (!harvest->clues[d]) continue;
        const Grid &clues = *harvest->clues[d];
        GradeResult base =
            PuzzleGrader::shared().grade(clues, harvest->groups, adjType == 1, harvest->solution);
        // X boards keep their diagonals only under the symmetries of the square that map
        // diagonals to diagonals, which all eight do.
        for (int s = 1; s < 8; ++s) {
          // Entry 0 stays 0, so empty cells remain empty when clues are relabelled.
          std::array<int, 10> relabel{};
          std::vector<int> digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
          rng.shuffle(digits);
          for (int i = 0; i < 9; ++i) relabel[i + 1] = digits[i];
          Grid tClues{}, tSolution{};
          BoardHouses::GroupMap tGroups{};
          for (int cell = 0; cell < 81; ++cell) {
            // Pulls each target cell from its source cell. Clues, solution and groups must use the
            // same source, and both digit grids the same relabelling, or the image would no longer
            // be the same puzzle.
            int from = dihedralCell(s, cell);
            tClues[cell] = static_cast<int8_t>(relabel[clues[from]]);
            tSolution[cell] = static_cast<int8_t>(relabel[harvest->solution[from]]);
            tGroups[cell] = harvest->groups[from];
          }
          GradeResult image =
              PuzzleGrader::shared().grade(tClues, tGroups, adjType == 1, tSolution);
          EXPECT_EQ(image.solveLevel, base.solveLevel) << "kind " << kind << " symmetry " << s;
          EXPECT_EQ(image.usedTrial, base.usedTrial);
          ++checked;
        }
      }
    }
  }
  // Keeps the test from passing on empty harvests. Each puzzle adds seven images, so at least 15
  // puzzles are needed: 14 give only 98.
  EXPECT_GT(checked, 100);
}

}  // namespace
