/*
 * Checks the rules that turn selection, keypad digit, hint and settings into flags for each cell,
 * and flags into a background colour. The tests run plain functions over tables of cases, with no
 * engine and no widget. The cells come from one fixed puzzle, and the rule for which cells see
 * each other is passed in with the input. Colours are compared with a slack of one step per
 * channel, which absorbs rounding.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game_fixture.h"
#include "widgets/board/cell_flags.h"

using namespace puzzle;
using namespace widgets;

namespace {

// The classic puzzle as the engine reports it, with the player's 5 in cells 22 (wrong)
// and 40 (right) and cell 3 without data. The 5s given are in cells 0, 14 and 71.
GameCells classicCells() {
  GameCells cells;
  for (int i = 0; i < kCellCount; ++i) {
    CellData d;
    d.solution = fixture::kClassicSolution[static_cast<size_t>(i)] - '0';
    d.given = fixture::kClassicPuzzle[static_cast<size_t>(i)] != '.';
    d.row = i / 9;
    d.col = i % 9;
    // Boxes are numbered 0 to 8 by rows: cell 40 is row 4, column 4, so 3 + 1 = box 4.
    d.group = (d.row / 3) * 3 + d.col / 3;
    cells[static_cast<size_t>(i)] = d;
  }
  // Set after the loop, which assigns whole cells and would wipe them.
  cells[22]->userDigit = 5;
  cells[40]->userDigit = 5;
  cells[3].reset();
  return cells;
}

// A cell doesn't see itself. Each cell sees 8 others in its row, 8 in its column and 4 more in its
// box, hence the 20 neighbours in the table below.
bool seesEachOther(int a, int b) {
  return a != b && (a / 9 == b / 9 || a % 9 == b % 9 ||
                    ((a / 9) / 3 == (b / 9) / 3 && (a % 9) / 3 == (b % 9) / 3));
}

using Cells = std::set<int>;

TEST(CellFlagsTest, SelectionHighlightAndHintDecideTheFlags) {
  struct Case {
    std::string name;
    int selected;
    int keypadDigit;
    bool hint;
    bool highlighting;
    int highlight;  // the digit whose cells are tinted
    Cells sameDigit;
    int neighbours;
  };
  // Selecting cell 0, a 5, marks the other 5s but not cell 0 itself; the wrong 5 in cell 22 counts
  // too. With a selection, even of an empty cell, the keypad digit has no effect. Turning
  // highlighting off drops only the digit marks, while a hint drops the neighbours as well.
  const std::vector<Case> cases = {
      {"nothing selected or highlighted", -1, 0, false, true, 0, {}, 0},
      {"a given selected", 0, 0, false, true, 5, {14, 22, 40, 71}, 20},
      {"a player's digit selected", 40, 0, false, true, 5, {0, 14, 22, 71}, 20},
      {"the selection wins over the keypad", 0, 7, false, true, 5, {14, 22, 40, 71}, 20},
      {"an empty cell selected", 2, 5, false, true, 0, {}, 20},
      {"a cell without data selected", 3, 5, false, true, 0, {}, 20},
      {"highlighting off", 0, 0, false, false, 0, {}, 20},
      {"a hint on screen", 0, 0, true, true, 0, {}, 0},
      {"keypad digit without a selection", -1, 5, false, true, 5, {0, 14, 22, 40, 71}, 0},
      {"keypad digit with highlighting off", -1, 5, false, false, 0, {}, 0},
      {"keypad digit with a hint", -1, 5, true, true, 0, {}, 0},
  };
  const GameCells cells = classicCells();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const BoardFlagsInput input{cells,  c.selected,     c.keypadDigit,
                                c.hint, c.highlighting, seesEachOther};
    EXPECT_EQ(highlightDigit(input), c.highlight);
    const auto flags = cellFlags(input);
    Cells same, selected;
    int neighbours = 0;
    for (int i = 0; i < kCellCount; ++i) {
      const CellFlags &f = flags[static_cast<size_t>(i)];
      if (f.isSameDigit) same.insert(i);
      if (f.isSelected) selected.insert(i);
      if (f.isNeighbor) {
        ++neighbours;
        // Every flagged cell must see the selection; with the count checked below, the flagged
        // cells are then exactly its neighbours.
        EXPECT_TRUE(seesEachOther(i, c.selected)) << i;
      }
    }
    EXPECT_EQ(same, c.sameDigit);
    // The selected flag stays even with a hint on screen or highlighting off.
    EXPECT_EQ(selected, c.selected >= 0 ? Cells{c.selected} : Cells{});
    EXPECT_EQ(neighbours, c.neighbours);
  }
}

TEST(CellFlagsTest, ColourIndexIsTheMapEntryClampedAndZeroWhereTheMapHasNone) {
  struct Case {
    std::vector<int> map;
    int group;
    int index;
  };
  // The maps full of 3s show that a group outside the map gives 0 and isn't moved to the nearest
  // entry, which would give 3.
  const std::vector<Case> cases = {
      {{0, 1, 2, 3, 0, 1, 2, 3, 0}, 2, 2},
      {{0, 1, 7, 3, 0, 1, 2, 3, 0}, 2, 3},   // value above 3
      {{0, 1, -4, 3, 0, 1, 2, 3, 0}, 2, 0},  // value below 0
      {{0, 1, 2}, 5, 0},                     // a short map
      {{3, 3, 3, 3, 3, 3, 3, 3, 3}, 9, 0},   // a group past the map
      {{3, 3, 3, 3, 3, 3, 3, 3, 3}, -1, 0},  // a group below 0
      {{3, 3, 3, 3, 3, 3, 3, 3, 3}, 8, 3},
      {{}, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cellColorIndex(c.map, c.group), c.index) << "group " << c.group;
}

bool near(const QColor &a, const QColor &b) {
  return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
         std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}

TEST(CellFlagsTest, BackgroundTakesTheFirstRuleThatApplies) {
  const CellShades earthy{QColor(0xFFEAD4), QColor(0xCCC8BB)};
  const QColor blue(0xBED4EC);
  struct Case {
    std::string name;
    QColor base;
    CellFlags flags;
    bool dimsOthers;
    QColor expected;
  };
  // Flags are given in the order selected, neighbour, same digit. Same digit, in red: 190 + 0.35 *
  // (255 - 190) = 212.75, so D5. Dimmed, in red: halfway from 190 to 204 is 197, so C5. The
  // flagged cases set dimsOthers too, which shows that their rules come before dimming.
  const std::vector<Case> cases = {
      {"plain", blue, {}, false, blue},
      {"selected: more saturated, then 30 % white",
       blue,
       {true, false, false},
       true,
       QColor(0xCAE1F9)},
      {"selected wins over same digit", blue, {true, false, true}, true, QColor(0xCAE1F9)},
      {"same digit: 35 % toward the tint", blue, {false, false, true}, true, QColor(0xD5DCE4)},
      {"other cells dimmed halfway", blue, {}, true, QColor(0xC5CED3)},
      {"a neighbour keeps its colour", blue, {false, true, false}, true, blue},
      {"dark group colour selected",
       QColor(0x243B54),
       {true, false, false},
       true,
       QColor(0x5B7592)},
  };
  for (const Case &c : cases) {
    const QColor got = cellBackground(c.base, c.flags, c.dimsOthers, earthy);
    EXPECT_TRUE(near(got, c.expected)) << c.name << ": " << got.name().toStdString();
  }
}

TEST(CellFlagsTest, MixingInterpolatesEveryChannelIncludingAlpha) {
  const QColor from = QColor::fromRgb(0, 100, 200, 0);
  const QColor to = QColor::fromRgb(200, 100, 0, 255);
  // A quarter of the way: red from 0 to 200 gives 50, alpha from 0 to 255 gives 63.75, about 64.
  EXPECT_TRUE(near(mixColors(from, to, 0.25), QColor::fromRgb(50, 100, 150, 64)));
  EXPECT_TRUE(near(mixColors(from, to, 0), from));
  EXPECT_TRUE(near(mixColors(from, to, 1), to));
}

}  // namespace
