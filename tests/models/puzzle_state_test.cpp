/*
 * Checks the functions that read a puzzle's raw byte state: 81 cells, 64 bytes apart by default,
 * with 32-bit fields at fixed offsets. The tests build a zeroed buffer with emptyState, write
 * fields into it with set and hand it to the function under test. No buffer is shared between
 * tests. Malformed input is covered beside the normal kind: cellField throws on it, while the
 * readers of a whole state fall back to zeros, a full distance or false.
 */
#include "models/puzzle_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace puzzle_state;
using namespace models;

namespace {

std::vector<uint8_t> emptyState(size_t size = kByteSize) { return std::vector<uint8_t>(size, 0); }

void set(std::vector<uint8_t> &bytes, int cell, int field, uint32_t value,
         int stride = kCellStride) {
  setCellField(bytes, cell * stride, field, value);
}

}  // namespace

// Cell 80 starts at 80 * 64 = 5120, so a field at 60 ends exactly on the last byte, 5183, while
// one at 62 would run on to 5185. In the ten-byte buffer a field at 8 needs bytes 8 to 11.
TEST(PuzzleState, CellFieldIsLittleEndianAndRangeChecked) {
  auto bytes = emptyState();
  bytes[64 * 3 + 48] = 0x02;
  bytes[64 * 3 + 49] = 0x01;
  EXPECT_EQ(cellField(bytes, 64 * 3, kPencilMaskOffset), 0x102u);
  EXPECT_EQ(cellField(bytes, 5120, 60), 0u);
  EXPECT_THROW(cellField(bytes, 5120, 62), std::out_of_range);
  EXPECT_THROW(cellField(bytes, -4, 0), std::out_of_range);
  EXPECT_THROW(cellField(emptyState(10), 8, 0), std::out_of_range);
}

TEST(PuzzleState, CluesAndRegions) {
  auto bytes = emptyState();
  // Columns serve as groups here: cell 13 is in group 13 % 9 = 4.
  for (int i = 0; i < 81; ++i) set(bytes, i, kGroupOffset, static_cast<uint32_t>(i % 9));
  set(bytes, 5, kClueOffset, 7);
  set(bytes, 5, kGivenOffset, 1);
  set(bytes, 6, kClueOffset, 3);  // not given: ignored
  set(bytes, 0, kClueOffset, 4);
  set(bytes, 0, kGivenOffset, 2);  // a flag other than 1 is not a clue
  set(bytes, 7, kPlayerDigitOffset, 9);

  CluesAndRegions r = cluesAndRegions(bytes);
  ASSERT_EQ(r.clues.size(), 81u);
  EXPECT_EQ(r.clues[5], 7);
  EXPECT_EQ(r.clues[6], 0);
  EXPECT_EQ(r.clues[0], 0);
  EXPECT_EQ(r.clues[7], 0);
  EXPECT_EQ(r.regions[0], 0);
  EXPECT_EQ(r.regions[13], 4);

  // With 5183 bytes nothing is taken from the cells that are still whole: both lists keep their 81
  // entries, all zero, although cell 5 still holds its clue.
  bytes.pop_back();
  CluesAndRegions shortResult = cluesAndRegions(bytes);
  EXPECT_EQ(shortResult.clues, std::vector<int32_t>(81, 0));
  EXPECT_EQ(shortResult.regions, std::vector<int32_t>(81, 0));
}

// The distance is 81 minus the filled cells, and the stride follows from the size: 4536 / 81 is
// 56, the shortest one read, while 4535 / 81 rounds down to 55 and counts as an empty board. The
// 56 expected at stride 56 is 81 - 20 - 5, not the stride.
TEST(PuzzleState, DistanceFromBytes) {
  struct Case {
    const char *name;
    size_t size;
    int stride;
    int givens;
    int playerDigits;
    int expected;
  };
  const Case cases[] = {
      {"fresh puzzle with 30 clues", 5184, 64, 30, 0, 51},
      {"player digits fill open cells", 5184, 64, 30, 10, 41},
      {"stride 55 is too short", 4535, 55, 30, 0, 81},
      {"stride 56 is read 56 bytes apart", 4536, 56, 20, 5, 56},
      {"empty list", 0, 0, 0, 0, 81},
  };
  for (const Case &c : cases) {
    auto bytes = emptyState(c.size);
    // Below 56 no field is written; the empty buffer has no room for one.
    if (c.stride >= 56) {
      for (int i = 0; i < c.givens; ++i) set(bytes, i, kGivenOffset, 1, c.stride);
      // Player digits go in from cell 80 downwards so that they miss the givens: 30 givens take
      // cells 0 to 29, ten digits cells 71 to 80.
      for (int i = 0; i < c.playerDigits; ++i) set(bytes, 80 - i, kPlayerDigitOffset, 5, c.stride);
    }
    EXPECT_EQ(distanceFromBytes(bytes), c.expected) << c.name;
  }

  // A given cell with a stray player digit is still not empty.
  auto bytes = emptyState();
  set(bytes, 0, kGivenOffset, 1);
  set(bytes, 0, kPlayerDigitOffset, 4);
  // The cell is filled twice over but counted once: 81 - 1 = 80.
  EXPECT_EQ(distanceFromBytes(bytes), 80);
}

TEST(PuzzleState, ValidityCheck) {
  // A plain valid state: box groups, cell 0 a given 5, cell 1 a player's 7 with marks.
  auto valid = [] {
    auto bytes = emptyState();
    // Box number from the cell index: cell 40 gives (40 / 27) * 3 + (40 % 9) / 3 = 3 + 1 = 4.
    for (int i = 0; i < 81; ++i)
      set(bytes, i, kGroupOffset, static_cast<uint32_t>((i / 27) * 3 + (i % 9) / 3));
    set(bytes, 0, kClueOffset, 5);
    set(bytes, 0, kGivenOffset, 1);
    set(bytes, 1, kPlayerDigitOffset, 7);
    set(bytes, 1, kPencilMaskOffset, 0x3FE);
    return bytes;
  };
  struct Case {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> change;
    bool ok;
  };
  // Groups must lie in 0 to 8 with nine cells apiece, but need not be boxes: swapping cells 0 and
  // 80 keeps both groups at nine, while moving cell 80 alone leaves ten and eight. Marks may use
  // bits 1 to 9, which is 0x3FE; 0x3FF adds bit 0 and 0x400 is bit 10.
  const Case cases[] = {
      {"valid", [](auto &) {}, true},
      {"engine bytes are not looked at",
       [](auto &b) {
         b[64 * 4 + 20] = 0xFF;
         b[64 * 4 + 60] = 0xFF;
       },
       true},
      {"one byte short", [](auto &b) { b.pop_back(); }, false},
      {"one byte long", [](auto &b) { b.push_back(0); }, false},
      {"empty", [](auto &b) { b.clear(); }, false},
      {"group 9", [](auto &b) { set(b, 80, kGroupOffset, 9); }, false},
      {"a group of ten cells", [](auto &b) { set(b, 80, kGroupOffset, 0); }, false},
      {"two cells swap groups",
       [](auto &b) {
         set(b, 0, kGroupOffset, 8);
         set(b, 80, kGroupOffset, 0);
       },
       true},
      {"clue 10", [](auto &b) { set(b, 0, kClueOffset, 10); }, false},
      {"player digit 10", [](auto &b) { set(b, 1, kPlayerDigitOffset, 10); }, false},
      {"player digit 9", [](auto &b) { set(b, 1, kPlayerDigitOffset, 9); }, true},
      {"mark bit 0", [](auto &b) { set(b, 1, kPencilMaskOffset, 0x3FF); }, false},
      {"mark bit 10", [](auto &b) { set(b, 1, kPencilMaskOffset, 0x400); }, false},
      {"negative group", [](auto &b) { set(b, 3, kGroupOffset, 0xFFFFFFFF); }, false},
  };
  for (const Case &c : cases) {
    auto bytes = valid();
    c.change(bytes);
    EXPECT_EQ(models::isValidPuzzleState(bytes), c.ok) << c.name;
  }
}
