/*
 * Checks how a solver step turns into what the hint view shows: a technique id, a display name,
 * houses, candidates and steps. The small builders make an ArrowHint by hand, so no solving runs
 * here; _renderArrowHint then gets that hint plus a grid and the tests compare the fields of its
 * result. The grid matters because it supplies the filled cells and decides whether diagonals
 * count as houses. Unit numbers run 0-8 for rows, 9-17 for columns, 18-26 for groups and 27-28 for
 * diagonals, while the rendered houses count from 0 within their type.
 */
#include "puzzle/hints/hint_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/core/board_geometry.h"
#include "puzzle/solver/move.h"

using namespace puzzle;
using namespace solver;

namespace {

// Takes row and column from 1 and returns the cell index from 0, so cellAt(5, 5) is 4 * 9 + 4 =
// 40.
int cellAt(int row, int col) { return (row - 1) * 9 + (col - 1); }

// All 81 cells are open. With isX set the two diagonals become units 27 and 28 as well.
CandidateGrid emptyGrid(bool isX = false) {
  return CandidateGrid(std::vector<int>(81, 0), squareGroupMap(), isX);
}

// A step that erases one candidate, with the given name, chain and base units.
ArrowHint eliminationStep(const std::string &name, std::vector<Literal> pattern,
                          std::optional<std::vector<Literal>> chain = std::nullopt,
                          std::vector<int> baseUnits = {}, std::vector<int> coverUnits = {}) {
  // Must come before the moves below, which may leave pattern, chain and the unit lists empty.
  auto why = makeJustification(name, pattern, chain, baseUnits, coverUnits);
  ArrowHint hint;
  hint.name = name;
  // The target is fixed at r9c9, digit 1. A hint without cover units may take its cover houses
  // from this cell, so tests that check them pass coverUnits or build their own hint.
  hint.eliminations = {Elimination{80, 1, why}};
  hint.pattern = std::move(pattern);
  hint.chain = std::move(chain);
  hint.baseUnits = std::move(baseUnits);
  hint.coverUnits = std::move(coverUnits);
  return hint;
}

// Uses digit 4 throughout; the chain test expects the same digit back in each rendered node.
std::vector<Literal> chainOfCells(const std::vector<int> &cells) {
  std::vector<Literal> chain;
  for (int cell : cells) chain.push_back({cell, 4});
  return chain;
}

// The lookup is by exact, case-sensitive name. Whatever it doesn't find, such as "x-wing" or the
// empty name, gets 26, the same id as "Forcing Net". The ids for "Hidden Single" and "Locked
// Candidates" are starting values that rendering may still replace by looking at the houses.
TEST(HintRender, NameTableGivesTheBaseIds) {
  const std::pair<const char *, int> cases[] = {
      {"Naked Single", 31},
      {"Hidden Single", 33},
      {"Locked Candidates", 34},
      {"Naked Pair", 36},
      {"Naked Triple", 37},
      {"Naked Quad", 38},
      {"Hidden Pair", 39},
      {"Hidden Triple", 40},
      {"Hidden Quad", 41},
      {"X-Wing", 7},
      {"Swordfish", 8},
      {"Jellyfish", 9},
      {"X-Chain", 10},
      {"XY-Chain", 11},
      {"XY-Wing", 13},
      {"XYZ-Wing", 14},
      {"W-Wing", 51},
      {"Empty Rectangle", 45},
      {"Finned X-Wing", 46},
      {"Finned Swordfish", 47},
      {"Finned Jellyfish", 48},
      {"Almost Locked Set", 5},
      {"Brute Force", 27},
      {"Forcing Net", 26},
      {"Sue de Coq", 26},
      {"x-wing", 26},
      {"", 26},
  };
  for (const auto &[name, id] : cases) EXPECT_EQ(puzzle::detail::_arrowAtomId(name), id) << name;
}

// The map type changes the wording for id 32, where a box becomes a group on an irregular map.
// Gaps inside the range (15, 28) and ids beyond its ends (-1, 53) must give the fallback text.
TEST(HintRender, DisplayNames) {
  const struct {
    int id;
    SudokuMapType map;
    const char *name;
  } cases[] = {
      {0, SudokuMapType::square, "Elimination"},
      {2, SudokuMapType::square, "Locked Candidate / Naked Pair"},
      {14, SudokuMapType::square, "XYZ-Wing"},
      {16, SudokuMapType::square, "Franken X-Wing"},
      {26, SudokuMapType::square, "Cell Forcing Net"},
      {27, SudokuMapType::irregular, "Brute Force"},
      {29, SudokuMapType::square, "Given Clue"},
      {32, SudokuMapType::square, "Hidden Single in a Box"},
      {32, SudokuMapType::irregular, "Hidden Single in a Group"},
      {33, SudokuMapType::irregular, "Hidden Single in a Line"},
      {43, SudokuMapType::square, "2-String Kite"},
      {52, SudokuMapType::square, "WXYZ-Wing"},
      {15, SudokuMapType::square, "Unknown technique"},
      {28, SudokuMapType::irregular, "Unknown technique"},
      {-1, SudokuMapType::square, "Unknown technique"},
      {53, SudokuMapType::square, "Unknown technique"},
  };
  for (const auto &c : cases) EXPECT_EQ(techniqueDisplayName(c.id, c.map), c.name) << c.id;
}

TEST(HintRender, SubsetIds) {
  // Starts below 0 and includes kTechniqueIdCount itself, so both predicates are also asked about
  // ids just outside the range.
  for (int id = -1; id <= kTechniqueIdCount; ++id) {
    EXPECT_EQ(isSubsetAtom(id), id >= 36 && id <= 41) << id;
    EXPECT_EQ(isNakedSubsetAtom(id), id >= 36 && id <= 38) << id;
  }
}

// The first base unit decides, not the mere presence of a group: {18, 3} gives 34 because group 0
// leads, while {10, 19} gives 35 because a column does. No base unit at all also gives 35.
TEST(HintRender, LockedCandidatesArePointingInAGroupElseClaiming) {
  const struct {
    std::vector<int> baseUnits;
    int id;
  } cases[] = {
      {{22}, 34},      // group 4
      {{18, 3}, 34},   // group 0 first
      {{2}, 35},       // row 3
      {{10, 19}, 35},  // a column first
      {{27}, 35},      // main diagonal
      {{}, 35},
  };
  for (const auto &c : cases) {
    auto hint = eliminationStep("Locked Candidates", {{0, 5}, {1, 5}}, std::nullopt, c.baseUnits);
    // The grid has diagonals, so unit 27 in the table is a real unit of it.
    EXPECT_EQ(puzzle::detail::_renderArrowHint(emptyGrid(true), hint)->atom, c.id);
  }
}

// A four-node chain is classed by its outer links, nodes 1-2 and 3-4. Two rows or two columns give
// 42, one of each gives 43, and a link that holds only through a group gives 44. For example
// r2c9-r3c7 share neither row nor column, so that chain is 44 although its first link is a row.
// Chains of two or six nodes keep the base id 10.
TEST(HintRender, FourNodeXChainsBySkyscraperKiteAndTurbot) {
  const struct {
    std::vector<int> cells;
    int id;
  } cases[] = {
      {{cellAt(1, 2), cellAt(1, 8), cellAt(5, 8), cellAt(5, 3)}, 42},  // two rows
      {{cellAt(2, 1), cellAt(8, 1), cellAt(7, 5), cellAt(3, 5)}, 42},  // two columns
      {{cellAt(1, 2), cellAt(1, 8), cellAt(2, 9), cellAt(7, 9)}, 43},  // row, then column
      {{cellAt(1, 2), cellAt(7, 2), cellAt(8, 3), cellAt(8, 9)}, 43},  // column, then row
      {{cellAt(1, 2), cellAt(1, 8), cellAt(2, 9), cellAt(3, 7)}, 44},  // second in a group
      {{cellAt(1, 1), cellAt(2, 2), cellAt(2, 7), cellAt(9, 7)}, 44},  // first in a group
      {{cellAt(1, 2), cellAt(1, 8), cellAt(5, 8), cellAt(5, 3), cellAt(9, 3), cellAt(9, 1)}, 10},
      {{cellAt(1, 2), cellAt(1, 8)}, 10},
  };
  for (const auto &c : cases) {
    auto chain = chainOfCells(c.cells);
    auto hint = eliminationStep("X-Chain", {chain.front(), chain.back()}, chain);
    auto rendered = puzzle::detail::_renderArrowHint(emptyGrid(), hint);
    EXPECT_EQ(rendered->atom, c.id) << c.cells.size() << " nodes from " << c.cells[0];
    // Has to stop the test on a mismatch, as the loop below indexes the rendered chain by the
    // expected length.
    ASSERT_EQ(rendered->chain.size(), c.cells.size());
    for (size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(rendered->chain[i], (HintCandidate{c.cells[i], 4}));
    }
  }
}

// Rendering leaves these ids as the name table gives them. A name missing from the table still
// renders, with 26.
TEST(HintRender, OtherTechniquesKeepTheirBaseIds) {
  const std::pair<const char *, int> cases[] = {
      {"Naked Triple", 37},     {"X-Wing", 7},
      {"Finned Jellyfish", 48}, {"W-Wing", 51},
      {"Forcing Net", 26},      {"Something Else", 26},
      {"Brute Force", 27},      {"Almost Locked Set", 5},
  };
  for (const auto &[name, id] : cases) {
    EXPECT_EQ(puzzle::detail::_renderArrowHint(emptyGrid(), eliminationStep(name, {{0, 2}}))->atom,
              id)
        << name;
  }
}

TEST(HintRender, EliminationHousesPatternAndSteps) {
  // Two eliminations of one step, each with its own pattern: the sources follow each one.
  auto first = makeJustification("Naked Pair", {{0, 1}, {1, 1}}, std::nullopt, {0});
  auto second = makeJustification("Naked Pair", {{0, 2}, {1, 2}}, std::nullopt, {0});
  ArrowHint hint;
  hint.name = "Naked Pair";
  hint.eliminations = {Elimination{5, 1, first}, Elimination{7, 2, second}};
  hint.pattern = {{0, 1}, {1, 1}, {0, 2}, {1, 2}};
  // Row 0 and group 0 (18 - 18), which come out as base houses in this order.
  hint.baseUnits = {0, 18};
  // Left empty on purpose: the cover houses then have to be worked out from the eliminated cells.
  hint.coverUnits = {};
  auto t = puzzle::detail::_renderArrowHint(emptyGrid(), hint);

  EXPECT_EQ(t->atom, 36);
  EXPECT_EQ(t->baseHouses,
            (std::vector<HintHouse>{{HintHouseType::row, 0}, {HintHouseType::box, 0}}));
  // Cover houses from the cells 5 and 7: only row 0 holds both.
  EXPECT_EQ(t->coverHouses, (std::vector<HintHouse>{{HintHouseType::row, 0}}));
  EXPECT_EQ(t->pattern, (std::vector<HintCandidate>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  ASSERT_EQ(t->steps.size(), 2u);
  EXPECT_EQ(t->steps[0].sources, (std::vector<HintCandidate>{{0, 1}, {1, 1}}));
  EXPECT_EQ(t->steps[0].target, (HintCandidate{5, 1}));
  EXPECT_EQ(t->steps[1].sources, (std::vector<HintCandidate>{{0, 2}, {1, 2}}));
  EXPECT_EQ(t->steps[1].target, (HintCandidate{7, 2}));
  // An elimination hint renders with no placement, and a missing chain becomes an empty list.
  EXPECT_FALSE(t->placement.has_value());
  EXPECT_TRUE(t->chain.empty());
}

// Given base units win over the pattern cells: {9, 28} yields column 0 and diagonal 1 although
// cells 0 and 80 lie on the other diagonal. Without units, the houses holding all pattern cells
// are used. Cells 0, 10 and 20 share box 0, plus the main diagonal when the grid has diagonals;
// cells 0 and 40 share nothing on a plain grid, so the list is empty.
TEST(HintRender, HousesFromUnitsOrFromSharedCells) {
  const struct {
    std::vector<int> patternCells;
    std::vector<int> baseUnits;
    bool isX;
    std::vector<HintHouse> houses;
  } cases[] = {
      {{0, 80}, {9, 28}, false, {{HintHouseType::col, 0}, {HintHouseType::diagonal, 1}}},
      {{0, 10, 20}, {}, true, {{HintHouseType::box, 0}, {HintHouseType::diagonal, 0}}},
      {{0, 10, 20}, {}, false, {{HintHouseType::box, 0}}},
      {{3, 39}, {}, false, {{HintHouseType::col, 3}}},
      {{0, 40}, {}, false, {}},  // no house holds both
  };
  for (const auto &c : cases) {
    std::vector<Literal> pattern;
    for (int cell : c.patternCells) pattern.push_back({cell, 6});
    auto t = puzzle::detail::_renderArrowHint(
        emptyGrid(c.isX), eliminationStep("X-Wing", pattern, std::nullopt, c.baseUnits));
    EXPECT_EQ(t->baseHouses, c.houses) << c.patternCells.size();
  }
}

// Units 12 and 16 are columns 12 - 9 = 3 and 16 - 9 = 7, counted from 0. The eliminated cell r9c9
// lies in neither, so they can't have been derived from it.
TEST(HintRender, CoverHousesFromUnits) {
  auto hint = eliminationStep("X-Wing", {{0, 3}}, std::nullopt, {1, 5}, {12, 16});
  auto t = puzzle::detail::_renderArrowHint(emptyGrid(), hint);
  EXPECT_EQ(t->coverHouses,
            (std::vector<HintHouse>{{HintHouseType::col, 3}, {HintHouseType::col, 7}}));
}

// Row 1 holds 1..8 in columns 1..8; column 9 holds nothing else, so r1c9 is a 9.
std::vector<int> rowNearlyFull() {
  std::vector<int> values(81, 0);
  for (int c = 0; c < 8; ++c) values[c] = c + 1;
  return values;
}

// The pattern is the placed candidate itself. Premises become the hint's chain, and the order of
// units matters since the first one picks the id of a hidden single.
ArrowHint singleStep(const char *name, int cell, int digit, std::vector<int> units,
                     std::vector<Literal> premises = {}) {
  Confirmation single{cell, digit, name, {{cell, digit}}, std::move(units)};
  return ArrowHint::single(single, premises);
}

// A naked single gets 30 when one of its houses has its other eight cells filled and no premises
// are needed; premises or scattered clues make it 31. A hidden single gets 32 if its first unit is
// a group and 33 otherwise, also for a diagonal or an empty unit list.
TEST(HintRender, SinglesRefinedByTheirHouses) {
  // r5c5 sees 1..8 without any of its houses being full.
  std::vector<int> scattered(81, 0);
  // Row 5 gets 1, 2 and 7, column 5 gets 3, 4 and 8, and the centre box gets 5 and 6 besides
  // r5c4-free cells, so eight digits are seen but no house has eight filled cells.
  scattered[cellAt(5, 1)] = 1;
  scattered[cellAt(5, 9)] = 2;
  scattered[cellAt(1, 5)] = 3;
  scattered[cellAt(9, 5)] = 4;
  scattered[cellAt(4, 4)] = 5;
  scattered[cellAt(6, 6)] = 6;
  scattered[cellAt(5, 2)] = 7;
  scattered[cellAt(2, 5)] = 8;
  const int r1c9 = 8, r5c5 = 40;
  const struct {
    std::vector<int> values;
    ArrowHint hint;
    int id;
  } cases[] = {
      {rowNearlyFull(), singleStep("Naked Single", r1c9, 9, {0, 17, 20}), 30},
      {rowNearlyFull(), singleStep("Naked Single", r1c9, 9, {0, 17, 20}, {{17, 9}}), 31},
      {scattered, singleStep("Naked Single", r5c5, 9, {4, 13, 22}), 31},
      {std::vector<int>(81, 0), singleStep("Hidden Single", 5, 2, {14}), 33},   // column 6
      {std::vector<int>(81, 0), singleStep("Hidden Single", 5, 2, {20}), 32},   // group 2
      {std::vector<int>(81, 0), singleStep("Hidden Single", 40, 2, {27}), 33},  // diagonal
      {std::vector<int>(81, 0), singleStep("Hidden Single", 5, 2, {}), 33},
  };
  for (const auto &c : cases) {
    CandidateGrid grid(c.values, squareGroupMap(), true);
    EXPECT_EQ(puzzle::detail::_renderArrowHint(grid, c.hint)->atom, c.id) << c.hint.name;
  }
}

// The board alone would give id 30, since row 1 has eight filled cells; the two premises turn it
// into 31. Units 0, 17 and 20 become row 0, column 8 and box 2.
TEST(HintRender, PlacementWithPremisesCarriesThemAsChain) {
  CandidateGrid grid(rowNearlyFull(), squareGroupMap(), false);
  auto t = puzzle::detail::_renderArrowHint(
      grid, singleStep("Naked Single", 8, 9, {0, 17, 20}, {{17, 9}, {26, 9}}));
  EXPECT_EQ(t->atom, 31);
  EXPECT_EQ(t->chain, (std::vector<HintCandidate>{{17, 9}, {26, 9}}));
  EXPECT_EQ(t->placement, (HintCandidate{8, 9}));
  EXPECT_EQ(t->baseHouses,
            (std::vector<HintHouse>{
                {HintHouseType::row, 0}, {HintHouseType::col, 8}, {HintHouseType::box, 2}}));
  // Unlike an elimination hint without cover units, a placement gets no cover houses derived from
  // cells.
  EXPECT_TRUE(t->coverHouses.empty());
  EXPECT_TRUE(t->steps.empty());
}

// The pattern is read from the grid, not from the hint: r1c9 appears although the hint's only unit
// is column 0. Peers come in cell order with their placed digits, and r1c2 and r2c1 appear once
// despite sharing two houses with r1c1. The grid must be plain, because on a diagonal grid r9c9
// would be a peer too.
TEST(HintRender, PlacementPatternListsEveryFilledPeerOnce) {
  std::vector<int> values(81, 0);
  values[cellAt(1, 2)] = 3;  // same row and box
  values[cellAt(2, 1)] = 4;  // same column and box
  values[cellAt(9, 1)] = 5;  // same column
  values[cellAt(9, 9)] = 6;  // not a peer
  values[cellAt(1, 9)] = 7;  // same row
  CandidateGrid grid(values, squareGroupMap(), false);
  auto t = puzzle::detail::_renderArrowHint(grid, singleStep("Hidden Single", 0, 1, {9}));
  EXPECT_EQ(t->pattern,
            (std::vector<HintCandidate>{
                {cellAt(1, 2), 3}, {cellAt(1, 9), 7}, {cellAt(2, 1), 4}, {cellAt(9, 1), 5}}));
  EXPECT_TRUE(t->chain.empty());
}

}  // namespace
