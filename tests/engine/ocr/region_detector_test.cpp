#include "region_detector.h"

#include <vector>

#include <gtest/gtest.h>

namespace ocr = grivelle::ocr;

namespace {

ocr::CellValues boxMap() {
  ocr::CellValues map{};
  for (int c = 0; c < 81; ++c) map[c] = (c / 27) * 3 + (c % 9) / 3;
  return map;
}

// Nine connected regions of nine cells, numbered in order of their first cell.
const ocr::CellValues kIrregular = {
    0, 0, 0, 1, 1, 1, 1, 2, 2,  //
    0, 0, 3, 3, 1, 1, 1, 2, 2,  //
    0, 0, 3, 3, 1, 1, 2, 2, 2,  //
    0, 3, 3, 3, 4, 4, 4, 2, 2,  //
    0, 3, 3, 4, 4, 4, 4, 5, 5,  //
    6, 6, 4, 4, 7, 7, 5, 5, 5,  //
    6, 6, 6, 7, 7, 7, 5, 5, 5,  //
    6, 6, 7, 7, 7, 8, 8, 8, 5,  //
    6, 6, 7, 8, 8, 8, 8, 8, 8,  //
};

// Border widths drawn thick between regions and thin inside them, each scaled by `light` of
// its column (a photo lit unevenly from one side) and nudged by a fixed ripple.
ocr::BorderWidths bordersOf(const ocr::CellValues &map, double thick, double thin, bool uneven) {
  ocr::BorderWidths widths{};
  auto light = [&](int col) { return uneven ? 0.4 + 0.6 * col / 8.0 : 1.0; };
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 8; ++c) {
      const double ripple = 0.1 * ((r * 5 + c * 3) % 4);
      widths[r * 8 + c] = (map[r * 9 + c] == map[r * 9 + c + 1] ? thin : thick) * light(c) + ripple;
    }
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 9; ++c) {
      const double ripple = 0.1 * ((r * 3 + c * 7) % 4);
      widths[72 + r * 9 + c] =
          (map[r * 9 + c] == map[r * 9 + c + 9] ? thin : thick) * light(c) + ripple;
    }
  }
  return widths;
}

struct RegionCase {
  const char *name;
  ocr::CellValues map;
  double thick, thin;
  bool uneven;
  // Thin borders under a digit's stroke or a diagonal, so they read thicker than any border.
  std::vector<int> inked = {};
};

TEST(RegionsFromBorders, ThickBordersGiveTheirRegions) {
  const RegionCase cases[] = {
      {"box map", boxMap(), 3.0, 1.0, false},
      {"box map, uneven light", boxMap(), 3.0, 1.0, true},
      {"irregular", kIrregular, 2.5, 1.0, false},
      {"irregular, uneven light", kIrregular, 2.5, 1.0, true},
      {"box map, ink on two thin borders", boxMap(), 3.0, 1.0, false, {0, 72 + 4 * 9 + 4}},
      {"irregular, ink on two thin borders", kIrregular, 2.5, 1.0, true, {0, 6 * 8 + 3}},
  };
  for (const RegionCase &c : cases) {
    SCOPED_TRACE(c.name);
    ocr::BorderWidths widths = bordersOf(c.map, c.thick, c.thin, c.uneven);
    for (const int border : c.inked) widths[border] = 4.0 * c.thick;
    const auto regions = ocr::regionsFromBorders(widths);
    ASSERT_TRUE(regions.has_value());
    EXPECT_EQ(*regions, c.map);
  }
}

TEST(RegionsFromBorders, NoValidSplitFails) {
  ocr::BorderWidths same{};
  same.fill(1.0);
  EXPECT_FALSE(ocr::regionsFromBorders(same));

  // The border between the first two boxes drawn thin: only eight regions remain.
  ocr::BorderWidths merged = bordersOf(boxMap(), 3.0, 1.0, false);
  for (int r = 0; r < 3; ++r) merged[r * 8 + 2] = 1.0;
  EXPECT_FALSE(ocr::regionsFromBorders(merged));

  // Thick columns without thick rows: three bands of 27 cells.
  ocr::BorderWidths bands{};
  bands.fill(1.0);
  for (int r = 0; r < 9; ++r) bands[r * 8 + 2] = bands[r * 8 + 5] = 3.0;
  EXPECT_FALSE(ocr::regionsFromBorders(bands));
}

}  // namespace
