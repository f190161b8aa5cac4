/*
 * Checks SolutionCounter against known counts, against a slow reference search and under its
 * limits, and checks the HouseLayout it runs on against BoardGeometry. A layout is built first,
 * from a board or from a bare list of houses, and the counter then takes clues, with 0 for a
 * blank, and returns a count and a first solution. ReferenceCounter shares none of the counter's
 * search code, so agreement between them is real evidence. Sample boards come from fixtures and
 * from puzzle files read by firstLines.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "sample_puzzles.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/core/solution_counter.h"

using namespace puzzle;

namespace {

// The optional is dereferenced unchecked, so the puzzle must have nine groups of nine cells;
// forBoard returns nothing for other maps.
SolutionCounter counterFor(const PuzzleLine &puzzle) {
  return SolutionCounter(*HouseLayout::forBoard(puzzle.groups, puzzle.isX));
}

// Converts the first solution to plain ints, the form that isCompleteSolution and
// ReferenceCounter::first() are used with.
std::vector<int> digits(const CountResult &result) {
  return {result.first.begin(), result.first.end()};
}

// Plain backtracking with no deduction, the counter's reference: it branches on the cell
// with the fewest digits or the house digit with the fewest places, whichever is fewer.
class ReferenceCounter {
 public:
  ReferenceCounter(const PuzzleLine &puzzle, int limit)
      : geometry_(puzzle.groups, puzzle.isX), grid_(puzzle.clues), limit_(limit) {}

  // Call this once per object, since solutions_ is not reset. Afterwards first() holds a grid if
  // the result is above 0 and is empty otherwise.
  int count() {
    for (int cell = 0; cell < 81; ++cell) {
      if (grid_[cell] < 0 || grid_[cell] > 9) return 0;
      // candidates() leaves out the digits of a cell's peers, so a clue missing from its own
      // candidates is repeated in one of its houses.
      if (grid_[cell] && !(candidates(cell) & (1u << grid_[cell]))) return 0;
    }
    search();
    return solutions_;
  }
  const std::vector<int> &first() const { return first_; }

 private:
  unsigned candidates(int cell) const {
    // 0x3FE has bits 1 to 9 set, one per digit. A blank peer clears bit 0, which is already clear,
    // so blanks need no test.
    unsigned free = 0x3FE;
    for (const int peer : geometry_.peers()[cell]) free &= ~(1u << grid_[peer]);
    return free;
  }

  // Both ways of branching split the solutions without overlap: a cell takes exactly one digit,
  // and a digit takes exactly one place in a house. Each solution is thus reached once, and the
  // count needs no check for duplicates.
  void search() {
    std::array<unsigned, 81> free{};
    std::vector<std::pair<int, int>> choices;  // (cell, digit) to try in turn
    // Starting above nine lets the first open cell win, whatever its candidates.
    size_t fewest = 10;
    bool open = false;
    for (int cell = 0; cell < 81; ++cell) {
      if (grid_[cell]) continue;
      open = true;
      free[cell] = candidates(cell);
      // A cell with no candidates leaves choices empty and fewest at 0, so the loop at the end
      // tries nothing and the search backtracks.
      if (static_cast<size_t>(__builtin_popcount(free[cell])) < fewest) {
        choices.clear();
        for (int d = 1; d <= 9; ++d) {
          if (free[cell] & (1u << d)) choices.emplace_back(cell, d);
        }
        fewest = choices.size();
      }
    }
    if (!open) {
      // The grid is copied only when the count goes from 0 to 1, so later solutions do not replace
      // the first.
      if (solutions_++ == 0) first_ = grid_;
      return;
    }
    for (const std::vector<int> &unit : geometry_.units()) {
      // With one choice or none the step is already forced or dead, so the scan of the houses is
      // skipped.
      for (int d = 1; d <= 9 && fewest > 1; ++d) {
        std::vector<std::pair<int, int>> places;
        bool placed = false;
        for (const int cell : unit) {
          placed |= grid_[cell] == d;
          if (!grid_[cell] && (free[cell] & (1u << d))) places.emplace_back(cell, d);
        }
        // A digit already placed in the house has no places left but is no contradiction, hence
        // the placed flag. An unplaced digit with no places does empty choices and ends this
        // branch.
        if (!placed && places.size() < fewest) {
          choices = places;
          fewest = places.size();
        }
      }
    }
    for (const auto &[cell, d] : choices) {
      // Checking before each branch keeps the count from passing the limit, because one search
      // call adds at most one solution at its own level.
      if (solutions_ >= limit_) return;
      grid_[cell] = d;
      search();
      // Blanking the cell restores the grid for the next choice and for the caller.
      grid_[cell] = 0;
    }
  }

  BoardGeometry geometry_;
  std::vector<int> grid_;
  int limit_;
  int solutions_ = 0;
  std::vector<int> first_;
};

// Lines that do not parse are skipped and do not count towards the number asked for. A file that
// cannot be opened gives an empty list, so callers that need all the puzzles must check the size.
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
  // The outer condition ends the search for a cell as soon as one clue has been added, since break
  // leaves only the digit loop.
  for (int cell = 0; cell < 81 && wrong.clues == square.clues; ++cell) {
    if (square.clues[cell]) continue;
    for (int d = 1; d <= 9; ++d) {
      bool clash = false;
      const auto layout = *HouseLayout::forBoard(square.groups, false);
      for (int other = 0; other < 81; ++other)
        clash |= layout.sees(cell, other) && square.clues[other] == d;
      // The puzzle has a single solution, so fixing a blank cell to any other digit rules that
      // solution out.
      if (!clash && d != solution[cell]) {
        wrong.clues[cell] = d;
        break;
      }
    }
  }
  PuzzleLine clash = square, empty = square, outOfRange = square;
  // Cells 0 and 1 share row 0, so equal digits there clash on any board.
  clash.clues[0] = clash.clues[1] = 5;
  empty.clues.assign(81, 0);
  outOfRange.clues[0] = 12;
  struct Case {
    const char *name;
    PuzzleLine puzzle;
    int limit;
    int expected;
  };
  // The expected count is the true number capped at the limit: the empty grid has far more than
  // seven solutions but reports 2 or 7.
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
    // Stopping at maxSolutions is a normal end and does not set aborted.
    EXPECT_FALSE(result.aborted) << c.name;
    if (c.expected > 0) {
      const auto layout = *HouseLayout::forBoard(c.puzzle.groups, c.puzzle.isX);
      EXPECT_TRUE(isCompleteSolution(layout, digits(result))) << c.name;
    }
  }
}

// Every kind of board, with one, several and no solutions, counted by the counter, by its
// search for any layout (which the square boards do not take otherwise) and by the
// reference: the counts agree, and a unique solution is the same.
TEST(SolutionCounter, AgreesWithPlainBacktrackingOnEveryKind) {
  struct Case {
    std::string name;
    PuzzleLine puzzle;
  };
  std::vector<Case> cases;
  int puzzleNumber = 0;
  std::vector<PuzzleLine> bases;
  for (const std::string_view text : {fixtures::kSquareLine, fixtures::kIrregularLine,
                                      fixtures::kXLine, fixtures::kIrregularXLine})
    bases.push_back(fixtures::line(text));
  for (const auto &[file, count] :
       {std::pair{"classic_17clue.txt", 12}, {"classic_hardest_1106.txt", 4}}) {
    for (PuzzleLine &puzzle : firstLines(file, count)) bases.push_back(puzzle);
  }
  // The classic puzzles again as X boards: most have no solution there, some several.
  for (size_t i = 4; i < 10; ++i) {
    PuzzleLine x = bases[i];
    x.isX = true;
    bases.push_back(x);
  }
  for (const PuzzleLine &base : bases) {
    const std::string name = "puzzle " + std::to_string(puzzleNumber++);
    cases.push_back({name, base});
    // Fewer clues: several solutions.
    for (const int dropped : {1, 4}) {
      PuzzleLine fewer = base;
      int left = dropped;
      for (int cell = 0; cell < 81 && left > 0; ++cell) {
        // The comma puts both actions under the if, so only real clues use up the number to drop,
        // starting from cell 0.
        if (fewer.clues[cell]) fewer.clues[cell] = 0, --left;
      }
      cases.push_back({name + " less " + std::to_string(dropped) + " clues", fewer});
    }
    // One more clue that clashes with none: mostly no solution left.
    for (int cell = 80, added = 0; cell >= 0 && added < 2; --cell) {
      if (base.clues[cell]) continue;
      PuzzleLine more = base;
      const BoardGeometry geometry(base.groups, base.isX);
      for (int d = 9; d >= 1 && more.clues[cell] == 0; --d) {
        bool clash = false;
        for (const int peer : geometry.peers()[cell]) clash |= base.clues[peer] == d;
        if (!clash) more.clues[cell] = d;
      }
      cases.push_back({name + " plus cell " + std::to_string(cell), more});
      ++added;
      cell -= 17;
    }
  }
  // Empty boards, and two clues on a diagonal: a clash only on X boards. (The empty
  // irregular X board takes the reference minutes.)
  for (size_t kind = 0; kind < 3; ++kind) {
    PuzzleLine empty = bases[kind];
    empty.clues.assign(81, 0);
    cases.push_back({"empty board " + std::to_string(kind), empty});
    PuzzleLine clash = empty;
    // Cells 0 and 80 share the main diagonal but neither a row nor a column.
    clash.clues[0] = clash.clues[80] = 3;
    cases.push_back({"two clues on board " + std::to_string(kind), clash});
  }

  int seen[3] = {0, 0, 0};
  for (const Case &c : cases) {
    const auto layout = *HouseLayout::forBoard(c.puzzle.groups, c.puzzle.isX);
    const SolutionCounter counter(layout);
    const std::vector<int8_t> clues(c.puzzle.clues.begin(), c.puzzle.clues.end());
    // One reference count up to five serves all three limits through min: three solutions are
    // expected as 1, 2 and 3 for the limits 1, 2 and 5.
    ReferenceCounter reference(c.puzzle, 5);
    const int upToFive = reference.count();
    for (const int limit : {1, 2, 5}) {
      const int expected = std::min(upToFive, limit);
      // Index 2 collects counts of two or more. The tally goes up once per case and limit, not
      // once per search.
      ++seen[std::min(expected, 2)];
      CountLimits limits;
      limits.maxSolutions = limit;
      for (const bool general : {false, true}) {
        const CountResult result = general ? counter.countByHouses(clues, limits)
                                           : counter.count(clues, limits);
        const std::string label = c.name + (general ? " by houses" : "") + ", limit " +
                                  std::to_string(limit);
        ASSERT_EQ(result.solutions, expected) << label;
        EXPECT_FALSE(result.aborted) << label;
        if (expected == 0) continue;
        ASSERT_TRUE(isCompleteSolution(layout, digits(result))) << label;
        // A complete grid alone proves little, so it must also keep each clue.
        for (int cell = 0; cell < 81; ++cell) {
          ASSERT_TRUE(!c.puzzle.clues[cell] || result.first[cell] == c.puzzle.clues[cell])
              << label << " cell " << cell;
        }
        // With limit 1 a result of 1 may hide further solutions, and the two searches may find
        // different ones first. Only a higher limit makes 1 mean unique, so that the grids must
        // match.
        if (expected == 1 && limit > 1) {
          EXPECT_EQ(digits(result), reference.first()) << label;
        }
      }
    }
  }
  // The table holds cases of each count.
  EXPECT_GT(seen[0], 10);
  EXPECT_GT(seen[1], 10);
  EXPECT_GT(seen[2], 10);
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
      // Without explicit limits the count stops at 2, so 2 here means "more than one" and not
      // exactly two.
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
    // A missing or short file must fail here; otherwise the loop below would pass without checking
    // anything.
    ASSERT_EQ(puzzles.size(), static_cast<size_t>(count)) << file;
    for (const PuzzleLine &puzzle : puzzles) {
      const CountResult result = counter.count(puzzle.clues);
      ASSERT_EQ(result.solutions, 1) << formatPuzzleLine(puzzle);
      ASSERT_TRUE(isCompleteSolution(layout, digits(result)));
    }
  }
}

TEST(SolutionCounter, StopsAtTheNodeBoundOrACancel) {
  // The square boards and the others take different searches.
  for (const std::string_view text : {fixtures::kSquareLine, fixtures::kIrregularLine,
                                      fixtures::kXLine, fixtures::kIrregularXLine}) {
    PuzzleLine empty = fixtures::line(text);
    empty.clues.assign(81, 0);
    const SolutionCounter counter = counterFor(empty);
    CountLimits bounded;
    // The solution limit is set so high that fifty nodes must run out first, which leaves the node
    // bound as the reason for stopping.
    bounded.maxSolutions = 1000000;
    bounded.maxNodes = 50;
    const CountResult stopped = counter.count(empty.clues, bounded);
    EXPECT_TRUE(stopped.aborted) << text;
    EXPECT_LE(stopped.nodes, 50) << text;
    EXPECT_LT(stopped.solutions, 1000000) << text;

    // The flag is set before the count begins, so the outcome does not depend on timing. The
    // limits hold only its address, so it must outlive the call.
    std::atomic<bool> cancel{true};
    CountLimits cancelled;
    cancelled.maxSolutions = 1000000;
    cancelled.cancel = &cancel;
    EXPECT_TRUE(counter.count(empty.clues, cancelled).aborted) << text;

    // A bound the search does not reach changes nothing.
    const PuzzleLine puzzle = fixtures::line(text);
    CountLimits roomy;
    roomy.maxNodes = 1000000;
    const CountResult bound = counter.count(puzzle.clues, roomy);
    EXPECT_FALSE(bound.aborted) << text;
    EXPECT_EQ(bound.solutions, 1) << text;
    EXPECT_EQ(bound.first, counter.count(puzzle.clues).first) << text;
  }
}

TEST(HouseLayout, RefusesBoardsThatAreNotNineGroupsOfNine) {
  std::vector<int> groups = squareGroupMap();
  EXPECT_TRUE(HouseLayout::forBoard(groups, true));
  EXPECT_EQ(HouseLayout::forBoard(groups, true)->houseCount(), 29);
  std::vector<int> tooBig = groups;
  // Moving cell 0 to group 1 leaves group 0 with eight cells and group 1 with ten.
  tooBig[0] = 1;
  std::vector<int> outOfRange = groups;
  outOfRange[0] = 9;
  std::vector<int> shortMap(groups.begin(), groups.end() - 1);
  for (const auto &bad : {tooBig, outOfRange, shortMap})
    EXPECT_FALSE(HouseLayout::forBoard(bad, false));
  // Nine entries are not enough: here 7 occurs twice, leaving eight distinct cells. The next lists
  // have a cell beyond 80 and too few cells.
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
      // House numbers equal unit numbers, so masks can be compared index by index and housesOf
      // read as a set of units.
      EXPECT_TRUE(layout->house(unit) == geometry.unitBits(unit)) << unit;
    }
    EXPECT_EQ(layout->isSquare(), !puzzle.irregular) << text;
    EXPECT_EQ(layout->squareDiagonals(), !puzzle.irregular && puzzle.isX) << text;
    for (int cell = 0; cell < 81; ++cell) {
      EXPECT_TRUE(layout->peers(cell) == geometry.peerBits(cell)) << cell;
      // One bit per unit: 29 units at most, so 32 bits are enough.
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
  EXPECT_FALSE(layout->isSquare());
  EXPECT_TRUE(layout->sees(0, 8));
  // Cells 0 and 10 share only a box on the square board, so without boxes they no longer see each
  // other.
  EXPECT_FALSE(layout->sees(0, 10));
  const CountResult result = SolutionCounter(*layout).count(std::vector<int>(81, 0));
  EXPECT_EQ(result.solutions, 2);
  EXPECT_TRUE(isCompleteSolution(*layout, digits(result)));
}

TEST(HouseLayout, TheSquareBoardIsKnownInAnyHouseOrder) {
  const BoardGeometry geometry(squareGroupMap(), true);
  struct Case {
    const char *name;
    std::vector<int> units;  // BoardGeometry units, in the order given
    bool square, diagonals;
  };
  std::vector<int> plain(27), reversed(29), withX(29);
  for (int unit = 0; unit < 29; ++unit) {
    if (unit < 27) plain[unit] = unit;
    withX[unit] = unit;
    reversed[unit] = 28 - unit;
  }
  // Both lists come close to the square board: one has a single diagonal, the other still has 27
  // houses but row 0 in place of the last box. Counting houses would therefore not be enough to
  // recognise it.
  std::vector<int> oneDiagonal = plain, twiceARow = plain;
  oneDiagonal.push_back(27);
  twiceARow.back() = 0;
  const std::vector<Case> cases = {
      {"plain", plain, true, false},          {"with diagonals", withX, true, true},
      {"reversed", reversed, true, true},     {"one diagonal", oneDiagonal, false, false},
      {"a row twice", twiceARow, false, false},
  };
  for (const Case &c : cases) {
    std::vector<std::vector<int>> houses;
    for (const int unit : c.units) houses.push_back(geometry.units()[unit]);
    const auto layout = HouseLayout::fromHouses(houses);
    // A repeated house is accepted as a layout; it only stops the board from being recognised as
    // square.
    ASSERT_TRUE(layout) << c.name;
    EXPECT_EQ(layout->isSquare(), c.square) << c.name;
    EXPECT_EQ(layout->squareDiagonals(), c.diagonals) << c.name;
    // Every one of them counts the empty board alike.
    const CountResult result = SolutionCounter(*layout).count(std::vector<int>(81, 0));
    EXPECT_EQ(result.solutions, 2) << c.name;
    EXPECT_TRUE(isCompleteSolution(*layout, digits(result))) << c.name;
  }
}
