#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "sample_puzzles.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/core/solution_counter.h"

using namespace puzzle;

namespace {

SolutionCounter counterFor(const PuzzleLine &puzzle) {
  return SolutionCounter(*HouseLayout::forBoard(puzzle.groups, puzzle.isX));
}

std::vector<int> digits(const CountResult &result) {
  return {result.first.begin(), result.first.end()};
}

std::vector<PuzzleLine> firstLines(const std::string &file, size_t count) {
  std::ifstream in(std::string(GRIVELLE_SHARED_DATA_DIR) + "/puzzles/" + file);
  std::vector<PuzzleLine> puzzles;
  std::string text;
  while (puzzles.size() < count && std::getline(in, text)) {
    if (auto puzzle = parsePuzzleLine(text)) puzzles.push_back(*puzzle);
  }
  return puzzles;
}

}  // namespace

TEST(SolutionCounter, CountsNoneOneAndMany) {
  const PuzzleLine square = fixtures::line(fixtures::kSquareLine);
  const std::vector<int> solution = digits(counterFor(square).count(square.clues));
  // A digit that clashes with no clue but is not the solution's leaves no solution.
  PuzzleLine wrong = square;
  for (int cell = 0; cell < 81 && wrong.clues == square.clues; ++cell) {
    if (square.clues[cell]) continue;
    for (int d = 1; d <= 9; ++d) {
      bool clash = false;
      const auto layout = *HouseLayout::forBoard(square.groups, false);
      for (int other = 0; other < 81; ++other)
        clash |= layout.sees(cell, other) && square.clues[other] == d;
      if (!clash && d != solution[cell]) {
        wrong.clues[cell] = d;
        break;
      }
    }
  }
  PuzzleLine clash = square, empty = square, outOfRange = square;
  clash.clues[0] = clash.clues[1] = 5;
  empty.clues.assign(81, 0);
  outOfRange.clues[0] = 12;
  struct Case {
    const char *name;
    PuzzleLine puzzle;
    int limit;
    int expected;
  };
  const std::vector<Case> cases = {
      {"one", square, 2, 1},
      {"unreachable digit", wrong, 2, 0},
      {"clashing clues", clash, 2, 0},
      {"clue out of range", outOfRange, 2, 0},
      {"empty grid", empty, 2, 2},
      {"empty grid, limit 7", empty, 7, 7},
      {"empty X grid", fixtures::line(std::string(81, '.') + " x"), 3, 3},
  };
  for (const Case &c : cases) {
    CountLimits limits;
    limits.maxSolutions = c.limit;
    const CountResult result = counterFor(c.puzzle).count(c.puzzle.clues, limits);
    EXPECT_EQ(result.solutions, c.expected) << c.name;
    EXPECT_FALSE(result.aborted) << c.name;
    if (c.expected > 0) {
      const auto layout = *HouseLayout::forBoard(c.puzzle.groups, c.puzzle.isX);
      EXPECT_TRUE(isCompleteSolution(layout, digits(result))) << c.name;
    }
  }
}

TEST(SolutionCounter, MinimalPuzzlesOfEveryKindLoseUniquenessWithAnyClue) {
  for (const std::string_view text : {fixtures::kSquareLine, fixtures::kIrregularLine,
                                      fixtures::kXLine, fixtures::kIrregularXLine}) {
    const PuzzleLine puzzle = fixtures::line(text);
    const SolutionCounter counter = counterFor(puzzle);
    const CountResult result = counter.count(puzzle.clues);
    ASSERT_EQ(result.solutions, 1) << text;
    for (int cell = 0; cell < 81; ++cell) {
      EXPECT_TRUE(!puzzle.clues[cell] || result.first[cell] == puzzle.clues[cell]);
      if (!puzzle.clues[cell]) continue;
      std::vector<int> fewer = puzzle.clues;
      fewer[cell] = 0;
      EXPECT_EQ(counter.count(fewer).solutions, 2) << text << " without clue " << cell;
    }
  }
}

TEST(SolutionCounter, ClassicSetsHaveOneValidSolutionEach) {
  const auto layout = *HouseLayout::forBoard(squareGroupMap(), false);
  const SolutionCounter counter(layout);
  for (const auto &[file, count] :
       {std::pair{"classic_17clue.txt", 300}, {"classic_hardest_1106.txt", 20}}) {
    const std::vector<PuzzleLine> puzzles = firstLines(file, count);
    ASSERT_EQ(puzzles.size(), static_cast<size_t>(count)) << file;
    for (const PuzzleLine &puzzle : puzzles) {
      const CountResult result = counter.count(puzzle.clues);
      ASSERT_EQ(result.solutions, 1) << formatPuzzleLine(puzzle);
      ASSERT_TRUE(isCompleteSolution(layout, digits(result)));
    }
  }
}

TEST(SolutionCounter, StopsAtTheNodeBoundOrACancel) {
  PuzzleLine empty = fixtures::line(fixtures::kSquareLine);
  empty.clues.assign(81, 0);
  const SolutionCounter counter = counterFor(empty);
  CountLimits bounded;
  bounded.maxSolutions = 1000000;
  bounded.maxNodes = 50;
  const CountResult stopped = counter.count(empty.clues, bounded);
  EXPECT_TRUE(stopped.aborted);
  EXPECT_LE(stopped.nodes, 50);

  std::atomic<bool> cancel{true};
  CountLimits cancelled;
  cancelled.maxSolutions = 1000000;
  cancelled.cancel = &cancel;
  EXPECT_TRUE(counter.count(empty.clues, cancelled).aborted);
}

TEST(HouseLayout, RefusesBoardsThatAreNotNineGroupsOfNine) {
  std::vector<int> groups = squareGroupMap();
  EXPECT_TRUE(HouseLayout::forBoard(groups, true));
  EXPECT_EQ(HouseLayout::forBoard(groups, true)->houseCount(), 29);
  std::vector<int> tooBig = groups;
  tooBig[0] = 1;
  std::vector<int> outOfRange = groups;
  outOfRange[0] = 9;
  std::vector<int> shortMap(groups.begin(), groups.end() - 1);
  for (const auto &bad : {tooBig, outOfRange, shortMap})
    EXPECT_FALSE(HouseLayout::forBoard(bad, false));
  EXPECT_FALSE(HouseLayout::fromHouses({{0, 1, 2, 3, 4, 5, 6, 7, 7}}));
  EXPECT_FALSE(HouseLayout::fromHouses({{0, 1, 2, 3, 4, 5, 6, 7, 81}}));
  EXPECT_FALSE(HouseLayout::fromHouses({{0, 1, 2, 3}}));
}

TEST(HouseLayout, HousesAndPeersAreTheBoardGeometryUnits) {
  for (const std::string_view text : {fixtures::kSquareLine, fixtures::kIrregularLine,
                                      fixtures::kXLine, fixtures::kIrregularXLine}) {
    const PuzzleLine puzzle = fixtures::line(text);
    const BoardGeometry geometry(puzzle.groups, puzzle.isX);
    const auto layout = HouseLayout::forBoard(puzzle.groups, puzzle.isX);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->houseCount(), geometry.unitCount());
    for (int unit = 0; unit < geometry.unitCount(); ++unit) {
      EXPECT_TRUE(layout->house(unit) == geometry.unitBits(unit)) << unit;
    }
    for (int cell = 0; cell < 81; ++cell) {
      EXPECT_TRUE(layout->peers(cell) == geometry.peerBits(cell)) << cell;
      uint32_t units = 0;
      for (const int unit : geometry.unitsOf(cell)) units |= 1u << unit;
      EXPECT_EQ(layout->housesOf(cell), units) << cell;
    }
  }
}

TEST(HouseLayout, AnyHouseListCanBeSolved) {
  // Rows and columns alone: Latin squares, many of them.
  std::vector<std::vector<int>> houses(18);
  for (int cell = 0; cell < 81; ++cell) {
    houses[cell / 9].push_back(cell);
    houses[9 + cell % 9].push_back(cell);
  }
  const auto layout = HouseLayout::fromHouses(houses);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->sees(0, 8));
  EXPECT_FALSE(layout->sees(0, 10));
  const CountResult result = SolutionCounter(*layout).count(std::vector<int>(81, 0));
  EXPECT_EQ(result.solutions, 2);
  EXPECT_TRUE(isCompleteSolution(*layout, digits(result)));
}
