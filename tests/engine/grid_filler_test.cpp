/*
 * Tests the layers that generation builds on: group maps, the houses made from them, and the
 * solution grids filled into those houses. A group map gives each cell a group number from 0 to 8;
 * BoardHouses joins it with rows, columns and optional diagonals, and the filler draws digits from
 * a RandomSource. Random state is passed in by the caller, so fixed seeds make runs repeatable and
 * successive calls on one source move on to new results. The shape tests then cover validating,
 * reshaping and canonicalising the maps themselves.
 */
#include "generation/grid_filler.h"
#include "generation/group_map_library.h"

#include <gtest/gtest.h>

#include "generation/group_map_maker.h"

using namespace puzzle;
using namespace engine;

namespace {

// A random irregular layout that admits solutions.
BoardHouses::GroupMap irregularLayout() {
  // The generator is local with a fixed seed, so each call starts from the same random stream.
  RandomSource rng(7);
  return *randomIrregularLayout(rng);
}

TEST(GridFiller, FillsEveryBoardKindWithValidGrids) {
  struct Case {
    const char *name;
    BoardHouses::GroupMap groups;
    bool isX;
  };
  const Case cases[] = {{"square", boxGroupMap(), false},
                        {"square X", boxGroupMap(), true},
                        {"irregular", irregularLayout(), false},
                        {"irregular X", irregularLayout(), true}};
  for (const Case &c : cases) {
    BoardHouses houses(c.groups, c.isX);
    // Seeded once per board kind and then shared by the 20 rounds. Reseeding inside the loop would
    // repeat the first grid and fail the variety check.
    RandomSource rng(11);
    Grid first{};
    for (int round = 0; round < 20; ++round) {
      auto grid = randomSolutionGrid(houses, rng);
      ASSERT_TRUE(grid) << c.name;
      EXPECT_TRUE(isValidSolution(houses, *grid)) << c.name;
      if (round == 0) {
        first = *grid;
      } else if (round == 19) {
        EXPECT_NE(first, *grid) << c.name << ": grids should vary";
      }
    }
  }
}

TEST(BoardHouses, PackTheBoardGeometryUnits) {
  for (const bool isX : {false, true}) {
    const BoardHouses::GroupMap groups = irregularLayout();
    const BoardHouses houses(groups, isX);
    const BoardGeometry geometry(std::vector<int>(groups.begin(), groups.end()), isX);
    // Has to hold before the loop, which uses this count to index the geometry's units as well.
    ASSERT_EQ(houses.unitCount, geometry.unitCount());
    for (int unit = 0; unit < houses.unitCount; ++unit) {
      EXPECT_EQ(std::vector<int>(houses.unitCells[unit].begin(), houses.unitCells[unit].end()),
                geometry.units()[unit])
          << unit;
    }
    for (int cell = 0; cell < 81; ++cell) {
      const auto &units = houses.cellUnits[cell];
      // The per-cell array has a fixed size, and only its first cellUnitCount entries count. The
      // comparison is ordered, so units must also be listed in the geometry's order.
      EXPECT_EQ(std::vector<int>(units.begin(), units.begin() + houses.cellUnitCount[cell]),
                geometry.unitsOf(cell))
          << cell;
    }
  }
}

TEST(GridFiller, SameSeedGivesSameGrid) {
  BoardHouses houses(boxGroupMap(), true);
  // Two separate sources with equal seeds; drawing both grids from one source would continue its
  // stream instead of repeating it.
  RandomSource a(99), b(99);
  EXPECT_EQ(randomSolutionGrid(houses, a), randomSolutionGrid(houses, b));
}

TEST(GridFiller, KeepsGivenDigitsAndRejectsClashes) {
  BoardHouses houses(boxGroupMap(), false);
  RandomSource rng(3);
  Grid start{};
  start[0] = 5;
  start[40] = 9;
  start[80] = 1;
  auto grid = fillGrid(houses, start, rng, 100000);
  ASSERT_TRUE(grid);
  EXPECT_EQ((*grid)[0], 5);
  EXPECT_EQ((*grid)[40], 9);
  EXPECT_EQ((*grid)[80], 1);
  EXPECT_TRUE(isValidSolution(houses, *grid));

  Grid clash{};
  clash[0] = 4;
  clash[8] = 4;  // same row
  EXPECT_FALSE(fillGrid(houses, clash, rng, 100000));
  // Cells 0 and 80 are opposite corners (row 0, column 0 and row 8, column 8), sharing no row,
  // column or box. The same start is therefore fillable on a plain board and refused on an X
  // board.
  Grid diagonalClash{};
  diagonalClash[0] = 2;
  diagonalClash[80] = 2;  // same main diagonal, only a clash on X boards
  EXPECT_TRUE(fillGrid(houses, diagonalClash, rng, 100000));
  EXPECT_FALSE(fillGrid(BoardHouses(boxGroupMap(), true), diagonalClash, rng, 100000));
}

TEST(GridFiller, StopsWhenCancelled) {
  // Set before any call, so the functions must notice the flag themselves without another thread
  // raising it midway.
  std::atomic<bool> cancel{true};
  RandomSource rng(5);
  EXPECT_FALSE(randomSolutionGrid(BoardHouses(boxGroupMap(), false), rng, &cancel));
  // The fallback layout, used when no group-map file can be read, stops too.
  EXPECT_FALSE(randomIrregularLayout(rng, &cancel));
  // Fails only if a layout comes back while the library is empty. With layouts loaded, a pick may
  // succeed despite the cancel flag.
  EXPECT_FALSE(group_map_library::pickLayout(rng, &cancel).has_value() &&
               group_map_library::layouts()->empty());
}

TEST(GroupMapShape, ValidatesNineConnectedGroupsOfNine) {
  BoardHouses::GroupMap boxes = boxGroupMap();
  BoardHouses::GroupMap tooBig = boxes;
  tooBig[0] = 1;  // group 1 gets ten cells, group 0 eight
  BoardHouses::GroupMap outOfRange = boxes;
  outOfRange[5] = 9;
  BoardHouses::GroupMap split = boxes;
  // Swapping keeps every group at nine cells, so this map can be rejected only for being
  // disconnected.
  std::swap(split[0], split[40]);  // a group-4 cell in the corner, a group-0 cell in the centre
  BoardHouses::GroupMap rows{};
  for (int cell = 0; cell < 81; ++cell) rows[cell] = static_cast<int8_t>(cell / 9);
  EXPECT_TRUE(isConnectedGroupMap(boxes));
  EXPECT_TRUE(isConnectedGroupMap(rows));
  EXPECT_FALSE(isConnectedGroupMap(tooBig));
  EXPECT_FALSE(isConnectedGroupMap(outOfRange));
  EXPECT_FALSE(isConnectedGroupMap(split));

  int32_t raw[81];
  for (int cell = 0; cell < 81; ++cell) raw[cell] = split[cell];
  // This check counts sizes and ranges but not connection, so callers that need whole shapes must
  // use isConnectedGroupMap.
  EXPECT_TRUE(hasNineGroupsOfNine(raw)) << "sizes are right even though a group is split";
  raw[3] = -1;
  EXPECT_FALSE(hasNineGroupsOfNine(raw));
}

TEST(GroupMapShape, ReshapingKeepsSymmetryAndShape) {
  struct Case {
    LayoutSymmetry symmetry;
    bool keepCentre;
  };
  const Case cases[] = {{LayoutSymmetry::none, false},
                        {LayoutSymmetry::mirrorColumns, false},
                        {LayoutSymmetry::mirrorDiagonal, false},
                        {LayoutSymmetry::halfTurn, false},
                        {LayoutSymmetry::halfTurn, true}};
  RandomSource rng(21);
  for (const Case &c : cases) {
    auto layout = reshapeLayout(boxGroupMap(), c.symmetry, rng, 80, c.keepCentre);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(isConnectedGroupMap(*layout));
    EXPECT_TRUE(isSymmetricLayout(*layout, c.symmetry));
    // The result must differ from its starting layout; otherwise returning the boxes unchanged
    // would satisfy the shape and symmetry checks.
    EXPECT_NE(*layout, boxGroupMap());
    if (c.keepCentre) {
      for (int cell = 0; cell < 81; ++cell) {
        // True for rows 3 to 5 and columns 3 to 5. Cell 40 gives 40 / 27 = 1 and 4 / 3 = 1, so it
        // is inside; cell 33 gives 6 / 3 = 2 and is outside.
        bool inCentreBox = cell / 27 == 1 && cell % 9 / 3 == 1;
        EXPECT_EQ((*layout)[cell] == (*layout)[40], inCentreBox) << cell;
      }
    }
  }
}

TEST(GroupMapShape, CanonicalFormIsSharedByImagesAndRelabellings) {
  RandomSource rng(8);
  auto layout = *reshapeLayout(boxGroupMap(), LayoutSymmetry::none, rng, 60, false);
  const auto canonical = canonicalLayout(layout);
  for (int s = 0; s < 8; ++s) {
    auto image = transformedLayout(layout, s);
    // Renumbers the groups one to one, 0 to 4 and 5 to 0 for example, so the shapes stay the same
    // while every label changes.
    for (auto &g : image) g = static_cast<int8_t>((g + 4) % 9);
    EXPECT_EQ(canonicalLayout(image), canonical) << s;
  }
  // The source has moved on, so this is a different layout. It shows that the canonical form still
  // tells layouts apart.
  auto other = *reshapeLayout(boxGroupMap(), LayoutSymmetry::none, rng, 60, false);
  EXPECT_NE(canonicalLayout(other), canonical);
}

}  // namespace
