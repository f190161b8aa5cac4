/*
 * Drives an EditableGridState through the calls a page would make (taps, paint drags, sweeps,
 * digit entry, undo) and compares its clues, region map, colours, checks and texts with expected
 * values. Clues and regions are both 81-entry Cells arrays, where clue 0 means empty and region -1
 * means unassigned. Edits go through the state's undo history, so many tests read undoDepth() to
 * tell a real change from one that did nothing. Switching to irregular blanks the map, and an undo
 * brings it back while the page stays irregular; several tests use that pair to get a known map on
 * an irregular page.
 */
#include "screens/editable_grid/editable_grid_state.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "puzzle/game/puzzle_engine.h"

using namespace screens::detail;
using puzzle::SudokuAdjType;
using puzzle::SudokuMapType;

namespace {

// Regions are numbered 0 to 8, left to right and then down, so cell 40 lies in region 4. Many
// expected values below name regions by this numbering.
Cells boxes() { return import::standardBoxMap(); }

// Reads the first 81 characters as one cell each, row by row, so the string needs at least that
// many. A dash becomes -1 and a digit its value; other characters are not rejected.
Cells mapFromRows(const char *rows) {
  Cells map{};
  for (int i = 0; i < 81; ++i) map[i] = rows[i] == '-' ? -1 : rows[i] - '0';
  return map;
}

// The constructor takes optional groups as a vector whose length may be wrong, while the tests
// build maps as fixed arrays; this bridges the two.
std::vector<int> asVector(const Cells &cells) { return {cells.begin(), cells.end()}; }

// Nine connected regions of nine cells; colouring them in region order runs out of
// colours at region 8, although four colours suffice.
const char kGreedyDefeating[] =
    "333333334"
    "677775344"
    "677755544"
    "667755544"
    "666665544"
    "001888888"
    "001118882"
    "000112222"
    "001112222";

// Boxes 0 and 1 trade cells 3 and 20: still nine connected regions of nine cells.
Cells irregularMap() {
  // Cell 3 (row 0, column 3) leaves box 1 for box 0, and cell 20 (row 2, column 2) goes the other
  // way. Each still touches its new region, at cells 2 and 21, so the map passes the region checks
  // yet is no longer the boxes.
  Cells map = boxes();
  std::swap(map[3], map[20]);
  return map;
}

const AppLocalizations &english() {
  // Static, so the catalog outlives the call and the returned reference stays valid for the rest
  // of the run.
  static const auto catalog = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  return *catalog;
}

// The result has all 81 cells unassigned, is in regions mode and already carries one undo step
// from the switch. Tests that count steps must therefore measure from undoDepth() and not from
// zero.
EditableGridState irregularPage() {
  EditableGridState state({}, SudokuAdjType::normal);
  state.setIrregular(true);
  return state;
}

// Looks only right and down from each cell, which still meets each shared edge once. The column
// and row limits stop cell 8 from being paired with cell 9 and keep i + 9 inside the array.
// Unassigned cells have no colour, and are skipped before their -1 could index the colours.
bool touchingRegionsDiffer(const Cells &map, const std::array<int, 9> &colors) {
  for (int i = 0; i < 81; ++i) {
    if (map[i] < 0) continue;
    if (i % 9 != 8 && map[i + 1] >= 0 && map[i + 1] != map[i] &&
        colors[map[i]] == colors[map[i + 1]])
      return false;
    if (i < 72 && map[i + 9] >= 0 && map[i + 9] != map[i] && colors[map[i]] == colors[map[i + 9]])
      return false;
  }
  return true;
}

}  // namespace

// A group list is used only when it has exactly 81 entries; otherwise the page starts with the
// boxes. What decides square or irregular is how the cells are divided, not the labels: boxes
// numbered 8 down to 0 still count as square, and keep their own labels in groupMap().
TEST(EditableGridStartTest, GroupsDecideTheMapType) {
  Cells relabelled = boxes();
  for (int32_t &g : relabelled) g = 8 - g;
  std::vector<int> odd = asVector(irregularMap());
  // Labels outside 0 to 8 are read as unassigned, whether too high or negative. The two gaps don't
  // turn the page back to square.
  odd[40] = 9;
  odd[41] = -5;
  Cells oddRead = irregularMap();
  oddRead[40] = -1;
  oddRead[41] = -1;
  struct Case {
    const char *name;
    std::optional<std::vector<int>> groups;
    SudokuMapType mapType;
    Cells groupMap;
  } cases[] = {
      {"none", std::nullopt, SudokuMapType::square, boxes()},
      {"80 entries", std::vector<int>(80, 0), SudokuMapType::square, boxes()},
      {"82 entries", std::vector<int>(82, 0), SudokuMapType::square, boxes()},
      {"relabelled boxes", asVector(relabelled), SudokuMapType::square, relabelled},
      {"irregular", asVector(irregularMap()), SudokuMapType::irregular, irregularMap()},
      {"labels 9 and -5", odd, SudokuMapType::irregular, oddRead},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EditableGridState state({}, SudokuAdjType::normal, c.groups);
    EXPECT_EQ(state.mapType(), c.mapType);
    EXPECT_EQ(state.groupMap(), c.groupMap);
    EXPECT_EQ(state.mode(), EditMode::digits);
    EXPECT_EQ(state.symmetry(), Symmetry::none);
    EXPECT_EQ(state.activeRegion(), 0);
    EXPECT_EQ(state.undoDepth(), 0u);
  }
}

// Regions index arrays of nine, so a label such as 12 has to become -1 before colours or checks
// are worked out. The test follows that one bad cell through all three readers of the map.
TEST(EditableGridStartTest, OutOfRangeLabelsNeverReachColoursOrChecks) {
  std::vector<int> groups = asVector(irregularMap());
  groups[0] = 12;
  EditableGridState state({}, SudokuAdjType::normal, groups);
  const auto colors = state.computeColors();
  for (int c : colors) EXPECT_TRUE(c >= 0 && c < 4);
  EXPECT_EQ(state.validateRegions(), (GridError{GridError::Kind::regionCount, 80}));
  // The second line of the description starts with "map" and three spaces, six characters in all,
  // so index 6 is cell 0.
  EXPECT_EQ(state.describeGrid().split(u'\n')[1].mid(6, 1), QStringLiteral("-"));
}

// rot180 maps a cell to 80 minus itself, so 13 goes to 67. mirrorH flips the column, taking 10
// (row 1, column 1) to 16 (row 1, column 7), and mirrorV flips the row, taking 1 to 73. Cells on
// the axis or at the centre are their own partner.
TEST(EditableGridSymmetryTest, PartnerCells) {
  struct Case {
    Symmetry sym;
    int cell;
    int partner;
  } cases[] = {
      {Symmetry::none, 10, 10},    {Symmetry::rot180, 0, 80},   {Symmetry::rot180, 40, 40},
      {Symmetry::rot180, 13, 67},  {Symmetry::mirrorH, 10, 16}, {Symmetry::mirrorH, 13, 13},
      {Symmetry::mirrorH, 0, 8},   {Symmetry::mirrorV, 0, 72},  {Symmetry::mirrorV, 1, 73},
      {Symmetry::mirrorV, 40, 40}, {Symmetry::mirrorV, 37, 37},
  };
  for (const Case &c : cases) EXPECT_EQ(partnerCell(c.sym, c.cell), c.partner) << c.cell;
  // Regions pair up as 0-1, 2-3, 4-5 and 6-7; region 8 is its own partner, which makes it the one
  // region that may cover a self-partnered cell under symmetry.
  const int groups[9] = {1, 0, 3, 2, 5, 4, 7, 6, 8};
  for (int g = 0; g < 9; ++g) EXPECT_EQ(partnerGroup(g), groups[g]);
}

// Painting under symmetry also gives the partner cell the partner region: cell 10 with region 2
// under mirrorH puts region 3 in cell 16. A cell that is its own partner can't hold two regions,
// so region 3 at cell 40 is refused with centreLine and the map stays put. The eraser has no
// partner region and writes -1 to both cells.
TEST(EditableGridPaintTest, PaintAndEraseUnderEachSymmetry) {
  struct Case {
    const char *name;
    Symmetry sym;
    int region;  // -1: the eraser
    int cell;
    std::map<int, int> changed;  // cell -> region after the edit, starting from the boxes
    bool centreLine;
  } cases[] = {
      {"rot180 centre, region 3", Symmetry::rot180, 3, 40, {}, true},
      {"rot180 centre, region 8", Symmetry::rot180, 8, 40, {{40, 8}}, false},
      {"mirrorH middle column", Symmetry::mirrorH, 3, 13, {}, true},
      {"mirrorH 10 with region 2", Symmetry::mirrorH, 2, 10, {{10, 2}, {16, 3}}, false},
      {"mirrorV 0 with region 8", Symmetry::mirrorV, 8, 0, {{0, 8}, {72, 8}}, false},
      {"rot180 72 with region 8", Symmetry::rot180, 8, 72, {{72, 8}, {8, 8}}, false},
      {"none 10 with region 5", Symmetry::none, 5, 10, {{10, 5}}, false},
      {"erase under rot180", Symmetry::rot180, -1, 3, {{3, -1}, {77, -1}}, false},
      {"erase without symmetry", Symmetry::none, -1, 3, {{3, -1}}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EditableGridState state({}, SudokuAdjType::normal, asVector(irregularMap()));
    state.setMode(EditMode::regions);
    state.setSymmetry(c.sym);
    state.setActiveRegion(c.region);
    const Cells before = state.groupMap();
    state.mutate([&] { state.paintCell(c.cell); });
    // The expected map is the page's own map before the edit with the listed cells laid over it,
    // so a stray change anywhere else fails too.
    Cells expected = before;
    for (const auto &[cell, region] : c.changed) expected[cell] = region;
    EXPECT_EQ(state.groupMap(), expected);
    EXPECT_EQ(state.error().has_value(), c.centreLine);
    if (c.centreLine) {
      EXPECT_EQ(state.error()->kind, GridError::Kind::centreLine);
    }
    // mutate() records a step only if the edit changed something, so a refused paint leaves
    // nothing to undo.
    EXPECT_EQ(state.undoDepth(), expected == before ? 0u : 1u);
  }
}

TEST(EditableGridPaintTest, PaintingClearsAnEarlierError) {
  EditableGridState state = irregularPage();
  state.setSymmetry(Symmetry::rot180);
  state.setActiveRegion(3);
  state.mutate([&] { state.paintCell(40); });
  ASSERT_TRUE(state.error());
  state.mutate([&] { state.paintCell(0); });
  EXPECT_FALSE(state.error());
  EXPECT_EQ(state.groupMap()[0], 3);
  EXPECT_EQ(state.groupMap()[80], 2);
}

// Follows one cell through 0, 5, 7 and back. Entering the digit already there adds no step, and
// undo on an empty stack does nothing. The selection survives undo, which is why the last
// setDigit(3) still lands in cell 4.
TEST(EditableGridUndoTest, DigitsUndoRedo) {
  EditableGridState state({}, SudokuAdjType::normal);
  state.setDigit(5);  // nothing selected
  EXPECT_EQ(state.undoDepth(), 0u);
  state.setSelected(4);
  state.setDigit(5);
  state.setDigit(5);  // the same digit again
  EXPECT_EQ(state.undoDepth(), 1u);
  state.setDigit(7);
  state.undo();
  EXPECT_EQ(state.clues()[4], 5);
  EXPECT_EQ(state.redoDepth(), 1u);
  state.redo();
  EXPECT_EQ(state.clues()[4], 7);
  state.undo();
  state.undo();
  EXPECT_EQ(state.clues()[4], 0);
  EXPECT_EQ(state.redoDepth(), 2u);
  state.undo();  // empty stack
  EXPECT_EQ(state.undoDepth(), 0u);
  state.setDigit(3);  // a new edit empties the redo stack
  EXPECT_EQ(state.redoDepth(), 0u);
  EXPECT_EQ(state.undoDepth(), 1u);
}

// The press itself opens the step and paintPanEnd() closes it. If the first cell were recorded
// apart from the drag, one undo would leave cell 0 painted.
TEST(EditableGridUndoTest, DragIsOneStepFromThePress) {
  EditableGridState state = irregularPage();
  const size_t start = state.undoDepth();
  state.setActiveRegion(4);
  // The press paints the first cell, the drag the other nine.
  EXPECT_FALSE(state.tapCell(0, PointerKind::mouse));
  for (int cell = 1; cell < 10; ++cell) state.paintCellPan(cell);
  state.paintPanEnd();
  EXPECT_EQ(state.undoDepth(), start + 1);
  for (int cell = 0; cell < 10; ++cell) EXPECT_EQ(state.groupMap()[cell], 4);
  state.undo();
  for (int cell = 0; cell < 10; ++cell) EXPECT_EQ(state.groupMap()[cell], -1) << cell;

  // Over cells that already hold the active region: no step.
  state.redo();
  const size_t depth = state.undoDepth();
  state.tapCell(2, PointerKind::touch);
  for (int cell = 3; cell < 8; ++cell) state.paintCellPan(cell);
  state.paintPanEnd();
  EXPECT_EQ(state.undoDepth(), depth);
  EXPECT_EQ(state.redoDepth(), 0u);
}

// Loading boxes, clearing regions and switching Irregular on or off are each one undo step. Undo
// restores the map and clues but not the map type, so a drawn map can end up on a square page and
// the boxes on an irregular one.
TEST(EditableGridUndoTest, BoxesClearAndSwitches) {
  EditableGridState state({}, SudokuAdjType::normal);
  state.setSelected(0);
  state.setDigit(9);
  state.setIrregular(true);
  EXPECT_EQ(state.mode(), EditMode::regions);
  EXPECT_EQ(state.selected(), -1);
  state.setActiveRegion(2);
  state.mutate([&] { state.paintCell(30); });
  const Cells drawn = state.groupMap();
  state.loadBoxes();
  EXPECT_EQ(state.groupMap(), boxes());
  state.undo();
  EXPECT_EQ(state.groupMap(), drawn);
  state.clearRegions();
  EXPECT_EQ(state.regionCellCount(-1), 81);
  state.undo();
  EXPECT_EQ(state.groupMap(), drawn);

  // Switching Irregular off can be undone back to the drawn map; the map type stays.
  state.setSymmetry(Symmetry::rot180);
  // Switching off also resets symmetry and mode, since both belong to region editing.
  state.setIrregular(false);
  EXPECT_EQ(state.groupMap(), boxes());
  EXPECT_EQ(state.symmetry(), Symmetry::none);
  EXPECT_EQ(state.mode(), EditMode::digits);
  state.undo();
  EXPECT_EQ(state.groupMap(), drawn);
  EXPECT_EQ(state.mapType(), SudokuMapType::square);

  // Undo after switching to irregular restores the earlier map and clues.
  EditableGridState other({}, SudokuAdjType::normal);
  other.setSelected(1);
  other.setDigit(4);
  other.setIrregular(true);
  other.undo();
  EXPECT_EQ(other.groupMap(), boxes());
  EXPECT_EQ(other.clues()[1], 4);
  EXPECT_EQ(other.mapType(), SudokuMapType::irregular);

  // X is no undo step.
  other.setX(true);
  EXPECT_EQ(other.adjType(), SudokuAdjType::xSudoku);
  EXPECT_EQ(other.undoDepth(), 1u);
}

// The page is already irregular when it starts, yet switching Irregular on still blanks the map.
// Undo is then the way back to the regions it was given.
TEST(EditableGridUndoTest, SwitchingIrregularOnKeepsPhotoRegionsForUndo) {
  EditableGridState state({}, SudokuAdjType::normal, asVector(irregularMap()));
  state.setIrregular(true);
  EXPECT_EQ(state.regionCellCount(-1), 81);
  state.undo();
  EXPECT_EQ(state.groupMap(), irregularMap());
  state.redo();
  EXPECT_EQ(state.regionCellCount(-1), 81);
}

// A sweep gathers cells from sweepStart() through sweepExtend(), and sweepEnd() decides. One cell
// is cleared at once and an empty list comes back; with several, nothing changes until
// finishSweep() is told yes or no. Digits mode clears clues, regions mode unassigns cells and
// their partners, and colours mode does neither.
TEST(EditableGridSweepTest, SecondaryButton) {
  struct Case {
    const char *name;
    bool irregular;
    EditMode mode;
    Symmetry sym;
    std::vector<int> cells;
    bool menu;
    bool choose;
    std::vector<int> clearedClues;
    std::vector<int> unassigned;
  } cases[] = {
      {"click in digits", false, EditMode::digits, Symmetry::none, {5}, false, false, {5}, {}},
      {"four cells chosen",
       false,
       EditMode::digits,
       Symmetry::none,
       {0, 1, 2, 11},
       true,
       true,
       {0, 1, 2, 11},
       {}},
      {"four cells dismissed",
       false,
       EditMode::digits,
       Symmetry::none,
       {0, 1, 2, 11},
       true,
       false,
       {},
       {}},
      {"mirrorV regions",
       true,
       EditMode::regions,
       Symmetry::mirrorV,
       {0, 1},
       true,
       true,
       {},
       {0, 1, 72, 73}},
      {"click in regions",
       true,
       EditMode::regions,
       Symmetry::rot180,
       {3},
       false,
       false,
       {},
       {3, 77}},
      {"colours ignore a sweep",
       true,
       EditMode::colors,
       Symmetry::none,
       {0, 1, 2},
       false,
       false,
       {},
       {}},
      {"colours ignore a click", true, EditMode::colors, Symmetry::none, {0}, false, false, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Cells clues{};
    // Gives the first 20 cells a digit from 1 to 9, so each swept cell has something to lose and
    // the regions cases can show that clues stay untouched.
    for (int i = 0; i < 20; ++i) clues[i] = 1 + i % 9;
    EditableGridState state(clues, SudokuAdjType::normal);
    if (c.irregular) {
      state.setIrregular(true);
      state.undo();  // the boxes again, on an irregular page
      state.setMode(c.mode);
      state.setSymmetry(c.sym);
    }
    const size_t depth = state.undoDepth();
    state.sweepStart(c.cells.front());
    for (int cell : c.cells) state.sweepExtend(cell);
    // Returns to the starting cell, which the loop above has already added a second time. The
    // comparison with c.cells below holds only if repeated cells are dropped and the order of
    // first visit is kept.
    state.sweepExtend(c.cells.front());
    const std::vector<int> toConfirm = state.sweepEnd();
    EXPECT_EQ(!toConfirm.empty(), c.menu);
    if (c.menu) {
      EXPECT_EQ(toConfirm, c.cells);
      EXPECT_EQ(state.swept(), c.cells);  // tinted while the menu is open
      state.finishSweep(toConfirm, c.choose);
    }
    EXPECT_TRUE(state.swept().empty());
    EXPECT_FALSE(state.sweeping());
    Cells expectedClues = clues;
    for (int cell : c.clearedClues) expectedClues[cell] = 0;
    EXPECT_EQ(state.clues(), expectedClues);
    Cells expectedMap = boxes();
    for (int cell : c.unassigned) expectedMap[cell] = -1;
    EXPECT_EQ(state.groupMap(), expectedMap);
    const bool changed = !c.clearedClues.empty() || !c.unassigned.empty();
    // However many cells a sweep clears, partners included, it is a single step; a dismissed or
    // ignored sweep adds none.
    EXPECT_EQ(state.undoDepth(), depth + (changed ? 1 : 0));
  }
}

// Here undo arrives between sweepEnd() and finishSweep(), while the two cells are still waiting
// for an answer. The waiting cells must go with it, or they would stay tinted.
TEST(EditableGridSweepTest, UndoEmptiesTheSweptCells) {
  EditableGridState state({}, SudokuAdjType::normal);
  state.setSelected(0);
  state.setDigit(1);
  state.sweepStart(3);
  state.sweepExtend(4);
  ASSERT_EQ(state.sweepEnd().size(), 2u);
  state.undo();
  EXPECT_TRUE(state.swept().empty());
}

// In digits mode a tap selects the cell, and the return value is true for the touchpad but false
// for touch. mouseUsed() is set by the pointer tap in digits mode, and not by a mouse tap in
// colours mode.
TEST(EditableGridTapTest, DeviceKindAndMode) {
  EditableGridState state({}, SudokuAdjType::normal);
  EXPECT_FALSE(state.tapCell(3, PointerKind::touch));
  EXPECT_EQ(state.selected(), 3);
  EXPECT_FALSE(state.mouseUsed());
  EXPECT_TRUE(state.tapCell(4, PointerKind::touchpad));
  EXPECT_TRUE(state.mouseUsed());
  EXPECT_FALSE(state.tapCell(5, PointerKind::touch));
  EXPECT_TRUE(state.mouseUsed());  // never cleared again

  EditableGridState colours({}, SudokuAdjType::normal, asVector(irregularMap()));
  colours.setMode(EditMode::colors);
  colours.tapCell(3, PointerKind::mouse);
  EXPECT_EQ(colours.colorRegion(), 0);  // cell 3 was traded into region 0
  EXPECT_FALSE(colours.mouseUsed());
  // Leaving colours mode drops the picked region. The next lines erase cell 3, so that the tap
  // back in colours mode meets an unassigned cell.
  colours.setMode(EditMode::regions);
  EXPECT_EQ(colours.colorRegion(), -1);
  colours.setActiveRegion(-1);
  colours.tapCell(3, PointerKind::mouse);
  colours.paintPanEnd();
  colours.setMode(EditMode::colors);
  colours.tapCell(3, PointerKind::mouse);
  EXPECT_EQ(colours.colorRegion(), -1);  // unassigned picks nothing
}

// Regions are coloured in order, each taking the lowest colour its already coloured neighbours
// leave free, with picked colours fixed beforehand. On the boxes this alternates 0 and 1. Under
// symmetry a pick is also carried to the partner region, unless a neighbour of that partner
// already has the colour.
TEST(EditableGridColorsTest, ComputedColours) {
  EditableGridState square({}, SudokuAdjType::normal);
  EXPECT_EQ(square.computeColors(), (std::array<int, 9>{0, 1, 0, 1, 0, 1, 0, 1, 0}));

  // The boxes relabelled so that partner regions lie opposite under rot180.
  const int regionOfBox[9] = {0, 2, 4, 6, 8, 7, 5, 3, 1};
  int boxOfRegion[9];
  Cells symmetric{};
  for (int i = 0; i < 81; ++i) symmetric[i] = regionOfBox[boxes()[i]];
  for (int b = 0; b < 9; ++b) boxOfRegion[regionOfBox[b]] = b;
  struct Case {
    const char *name;
    Symmetry sym;
    std::vector<std::pair<int, int>> picks;  // region, colour; picked without symmetry
    std::array<int, 9> colors;
  } cases[] = {
      {"rot180 carries to the partner", Symmetry::rot180, {{0, 2}}, {2, 2, 0, 0, 1, 1, 0, 0, 1}},
      {"no symmetry keeps it", Symmetry::none, {{0, 2}}, {2, 0, 0, 1, 1, 0, 1, 2, 3}},
      {"a neighbour of the partner blocks it",
       Symmetry::rot180,
       {{3, 2}, {0, 2}},
       {2, 0, 0, 2, 1, 0, 1, 2, 3}},
      {"region 8 is never carried", Symmetry::rot180, {{8, 3}}, {0, 0, 1, 1, 0, 0, 1, 1, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EditableGridState state({}, SudokuAdjType::normal, asVector(symmetric));
    // The relabelled boxes start as a square page. Switching on and undoing keeps this map but
    // makes the page irregular.
    state.setIrregular(true);
    state.undo();
    ASSERT_EQ(state.groupMap(), symmetric);
    state.setMode(EditMode::colors);
    std::map<int, int> expected;
    for (const auto &[region, color] : c.picks) {
      const int b = boxOfRegion[region];
      // The formula gives the centre cell of box b; for b = 4 it is 27 + 3 + 10 = 40.
      state.tapCell(b / 3 * 27 + b % 3 * 3 + 10, PointerKind::mouse);
      ASSERT_EQ(state.colorRegion(), region);
      state.pickColor(color);
      expected[region] = color;
    }
    EXPECT_EQ(state.colorOverrides(), expected);
    state.setSymmetry(c.sym);
    EXPECT_EQ(state.computeColors(), c.colors);
  }
}

// A colour is forbidden for a region when a neighbour shows it, and picking such a colour is
// ignored. With the boxes, region 4 has four neighbours, all in colour 1. Once region 4 is set to
// 3, region 1 sees 0 from regions 0 and 2 and 3 from region 4.
TEST(EditableGridColorsTest, ForbiddenColoursAndPicks) {
  EditableGridState state({}, SudokuAdjType::normal, asVector(irregularMap()));
  state.loadBoxes();
  state.setMode(EditMode::colors);
  EXPECT_EQ(state.forbiddenColorsFor(4), (std::set<int>{1}));
  EXPECT_EQ(state.forbiddenColorsFor(0), (std::set<int>{1}));
  state.pickColor(2);  // nothing picked
  EXPECT_TRUE(state.colorOverrides().empty());
  state.tapCell(40, PointerKind::mouse);
  state.pickColor(1);  // a neighbour's colour
  EXPECT_TRUE(state.colorOverrides().empty());
  state.pickColor(3);
  EXPECT_EQ(state.colorOverrides(), (std::map<int, int>{{4, 3}}));
  EXPECT_EQ(state.forbiddenColorsFor(1), (std::set<int>{0, 3}));

  // An empty region has no neighbours; Clear empties the overrides, Boxes keeps them.
  state.loadBoxes();
  EXPECT_EQ(state.colorOverrides().size(), 1u);
  state.setMode(EditMode::regions);
  state.setActiveRegion(-1);
  // Erases box 0 cell by cell, leaving region 0 with no cells at all.
  for (int cell : {0, 1, 2, 9, 10, 11, 18, 19, 20}) state.mutate([&] { state.paintCell(cell); });
  EXPECT_TRUE(state.forbiddenColorsFor(0).empty());
  EXPECT_EQ(state.computeColors()[0], 0);
  state.clearRegions();
  EXPECT_TRUE(state.colorOverrides().empty());
}

// Taking the lowest free colour in order gives regions 0 to 7 the colours 0, 1, 0, 0, 1, 2, 3, 1.
// Region 8 touches regions 1, 2, 4, 5 and 6, which by then hold all four colours, so a proper
// result needs earlier choices to be revised. The test checks the property and not one exact
// colouring, as several may be valid.
TEST(EditableGridColorsTest, MapThatDefeatsGreedyStillGetsProperColours) {
  const Cells map = mapFromRows(kGreedyDefeating);
  EditableGridState state({}, SudokuAdjType::normal, asVector(map));
  ASSERT_TRUE(state.irregular());
  ASSERT_FALSE(state.validateRegions());
  const auto colors = state.computeColors();
  EXPECT_TRUE(touchingRegionsDiffer(map, colors));
  for (int c : colors) EXPECT_TRUE(c >= 0 && c < 4);

  // A greedy result that works stands as it is.
  EditableGridState boxesState({}, SudokuAdjType::normal);
  EXPECT_EQ(boxesState.computeColors(), (std::array<int, 9>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

// checkBeforeAdd() returns one problem: unassigned cells first, then region sizes, and the clue
// count only when the regions pass. In the sizes case cell 54 is also cut off from the rest of its
// region, but the size is what gets reported. Region numbers in errors count from 1.
TEST(EditableGridChecksTest, RegionProblemsComeFirstInOrder) {
  Cells clues{};  // no clues: the region problem is still reported first
  Cells oneUnassigned = irregularMap();
  oneUnassigned[80] = -1;
  Cells sizes = boxes();
  sizes[54] = 2;  // region 3 (index 2) gets 10 cells, region 7 (index 6) keeps 8
  struct Case {
    const char *name;
    Cells map;
    std::optional<GridError> error;
  } cases[] = {
      {"one cell unassigned", oneUnassigned, GridError{GridError::Kind::regionCount, 80}},
      {"sizes", sizes, GridError{GridError::Kind::regionSize, 3, 10}},
      {"valid, too few clues", irregularMap(), GridError{GridError::Kind::minClues, 8, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EditableGridState state(clues, SudokuAdjType::normal, asVector(c.map));
    EXPECT_EQ(state.checkBeforeAdd(), c.error);
  }
}

// Cell 21 belongs to region 0 but touches it only diagonally, at cell 11. Cell 20 is likewise cut
// off from region 1, so the map has two broken regions and the lower one is reported, as number 1.
TEST(EditableGridChecksTest, Connectedness) {
  // Region 0 in two pieces that meet only at a corner, all sizes nine.
  const Cells map = mapFromRows(
      "000111222"
      "000111222"
      "001011222"
      "333444555"
      "333444555"
      "333444555"
      "666777888"
      "666777888"
      "666777888");
  EditableGridState state({}, SudokuAdjType::normal, asVector(map));
  EXPECT_FALSE(state.isConnected(0));
  EXPECT_TRUE(state.isConnected(4));
  EXPECT_EQ(state.validateRegions(), (GridError{GridError::Kind::regionNotConnected, 1}));
  EditableGridState empty = irregularPage();
  // A region without cells counts as not connected.
  EXPECT_FALSE(empty.isConnected(0));
}

// Plain square puzzles need 17 clues; with X, an irregular map or both, 8 are enough.
TEST(EditableGridChecksTest, MinimumPerKind) {
  struct Case {
    bool irregular;
    bool x;
    int minimum;
  } cases[] = {{false, false, 17}, {false, true, 8}, {true, false, 8}, {true, true, 8}};
  Cells clues{};
  // Places 16 clues, one short of 17 but well above 8, so the same grid fails one kind and passes
  // the other three. Cells 0 and 45 share a column and both hold 1, which shows that the check
  // doesn't compare digits.
  for (int i = 0; i < 16; ++i) clues[i * 5] = 1 + i % 9;
  for (const Case &c : cases) {
    EditableGridState state(clues, c.x ? SudokuAdjType::xSudoku : SudokuAdjType::normal,
                            c.irregular ? std::optional(asVector(irregularMap())) : std::nullopt);
    EXPECT_EQ(state.minimumClues(), c.minimum);
    EXPECT_EQ(state.checkBeforeAdd(),
              c.minimum == 17 ? std::optional(GridError{GridError::Kind::minClues, 17, 16})
                              : std::nullopt);
  }
}

// The numbers in a GridError are passed to the catalog in the order they are stored. The text kind
// is different: it carries its finished message, which is returned unchanged.
TEST(EditableGridChecksTest, MessagesReadFromTheCatalog) {
  const AppLocalizations &en = english();
  EXPECT_EQ(errorText(en, {GridError::Kind::regionCount, 80}), en.editableGridRegionCount(80));
  EXPECT_EQ(errorText(en, {GridError::Kind::regionSize, 3, 10}), en.editableGridRegionSize(3, 10));
  EXPECT_EQ(errorText(en, {GridError::Kind::minClues, 17, 16}), en.editableGridMinClues(17, 16));
  EXPECT_EQ(errorText(en, {GridError::Kind::text, 0, 0, QStringLiteral("x")}), QStringLiteral("x"));
}

// Pins the exact layout: a line of 81 clues with dots for empty cells, a line of 81 regions, then
// a summary. Both labels are padded to six characters so that cells line up between the two lines.
TEST(EditableGridDescribeTest, EmptySquareGrid) {
  EditableGridState state({}, SudokuAdjType::normal);
  const QString rows = QStringLiteral("000111222").repeated(3) +
                       QStringLiteral("333444555").repeated(3) +
                       QStringLiteral("666777888").repeated(3);
  EXPECT_EQ(state.describeGrid(), QStringLiteral("clues ") + QString(81, u'.') +
                                      QStringLiteral("\nmap   ") + rows +
                                      QStringLiteral("\nscan confirm: square, normal, 0 clues"));
  state.setSelected(80);
  state.setDigit(7);
  state.setX(true);
  EXPECT_TRUE(state.describeGrid().endsWith(QStringLiteral("......7\nmap   ") + rows +
                                            QStringLiteral("\nscan confirm: square, xSudoku, "
                                                           "1 clues")));
}

// The stored map and the exported one can differ. On a square page, both parsedPuzzle() and
// describeGrid() give the standard boxes even if groupMap() holds other labels or a drawn map left
// by undo; on an irregular page they give the stored map.
TEST(EditableGridDescribeTest, SquarePagesUseTheBoxesWhateverTheirMap) {
  const QString boxRow = QStringLiteral("000111222");
  Cells relabelled = boxes();
  for (int32_t &g : relabelled) g = 8 - g;
  EditableGridState kept({}, SudokuAdjType::normal, asVector(relabelled));
  ASSERT_EQ(kept.groupMap(), relabelled);
  EXPECT_EQ(kept.parsedPuzzle(QStringLiteral("manual")).groupMap, boxes());
  EXPECT_TRUE(kept.describeGrid().contains(QStringLiteral("map   ") + boxRow));

  // Undo after switching Irregular off brings a drawn map back onto a square page.
  EditableGridState drawn({}, SudokuAdjType::normal, asVector(irregularMap()));
  drawn.setIrregular(false);
  drawn.undo();
  ASSERT_EQ(drawn.groupMap(), irregularMap());
  ASSERT_EQ(drawn.mapType(), SudokuMapType::square);
  EXPECT_EQ(drawn.parsedPuzzle(QStringLiteral("manual")).groupMap, boxes());
  EXPECT_TRUE(drawn.describeGrid().contains(QStringLiteral("map   ") + boxRow));

  EditableGridState irregular({}, SudokuAdjType::normal, asVector(irregularMap()));
  const auto parsed = irregular.parsedPuzzle(QStringLiteral("camera"));
  EXPECT_EQ(parsed.groupMap, irregularMap());
  EXPECT_EQ(parsed.mapType, SudokuMapType::irregular);
  EXPECT_EQ(parsed.format, QStringLiteral("camera"));
  // Cell 3 now belongs to region 0, so the first row has four zeros and two ones.
  EXPECT_TRUE(irregular.describeGrid().contains(QStringLiteral("map   000011222")));
}

TEST(EditableGridDescribeTest, EngineGridTextUsesTheDescriberAndScanNote) {
  EditableGridState state({}, SudokuAdjType::normal);
  puzzle::PuzzleEngine engine;
  // The lambda refers to state and is called later, from gridText(). state is declared before
  // engine and so outlives it.
  engine.setGridDescriber([&] { return state.describeGrid(); });
  engine.setScanImage(std::nullopt, QStringLiteral("scan: 3 cells unsure"));
  EXPECT_EQ(engine.gridText(), state.describeGrid() + QStringLiteral("\nscan: 3 cells unsure"));
}

// The hint depends on mode first, then on symmetry or X. The status line counts clues in digits
// mode; in regions mode it shows the active region's label, its cell count and how many cells are
// assigned in all.
TEST(EditableGridTextsTest, HintAndStatusLines) {
  const AppLocalizations &en = english();
  EditableGridState state({}, SudokuAdjType::xSudoku);
  EXPECT_EQ(state.hintText(en), en.editableGridTapDigitX());
  EXPECT_EQ(state.statusText(en), en.editableGridClueCount(0));
  state.setIrregular(true);
  EXPECT_EQ(state.hintText(en), en.editableGridTapPaintRegion());
  state.setSymmetry(Symmetry::mirrorV);
  EXPECT_EQ(state.hintText(en), en.editableGridTapPaintRegionSym(QStringLiteral("mirrorV")));
  state.setActiveRegion(8);
  state.mutate([&] { state.paintCell(0); });
  // Under mirrorV, painting cell 0 also fills cell 72, and region 8 is its own partner, so it has
  // 2 cells. That leaves 79 unassigned for the eraser's status below.
  EXPECT_EQ(state.statusText(en), en.editableGridRegionStatus(QStringLiteral("center"), 2, 2));
  state.setActiveRegion(-1);
  EXPECT_EQ(state.statusText(en), en.editableGridRegionStatus(QStringLiteral("0"), 79, 2));
  state.setMode(EditMode::digits);
  EXPECT_EQ(state.hintText(en), en.editableGridTapDigit());  // X on, but irregular
  state.setMode(EditMode::colors);
  EXPECT_EQ(state.hintText(en), en.editableGridTapColor());
}
