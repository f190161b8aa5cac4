/*
 * Colours every layout in the packaged group map folder and requires different colours wherever
 * cells of two groups share an edge.
 */
#include <gtest/gtest.h>

#include <string>

#include "generation/group_map_file.h"
#include "import/importer.h"

using namespace import;

namespace {

TEST(Colouring, EveryPackagedLayoutIsProper) {
  const auto layouts =
      engine::group_map_file::readFolder(std::string(GRIVELLE_SOURCE_DIR) + "/assets/group_maps");
  // The lower bound keeps the test from passing on an empty or partly read folder.
  ASSERT_GE(layouts.size(), 300u);
  for (const auto &layout : layouts) {
    Cells map{};
    for (int i = 0; i < 81; ++i) map[i] = layout[i];
    const std::vector<int> colours = colorMapFromGroupMap(map);
    for (int cell = 0; cell < 81; ++cell) {
      const int right = cell % 9 < 8 ? cell + 1 : -1;
      const int below = cell < 72 ? cell + 9 : -1;
      for (int other : {right, below}) {
        if (other < 0 || map[cell] == map[other]) continue;
        ASSERT_NE(colours[map[cell]], colours[map[other]]) << "cells " << cell << " and " << other;
      }
    }
  }
}

}  // namespace
