/*
 * Checks the stored group-map format and the shipped asset files, then the colouring used on such
 * maps. Files are zlib-compressed: decode inflates them and returns the layouts that pass its
 * rules, or nothing when the data as a whole is unusable. Because bad layouts are dropped
 * silently, the asset test compares the decoded count with the count implied by the raw size.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "generation/group_colouring.h"
#include "generation/group_map_file.h"
#include "generation/group_map_maker.h"
#include "generation/zlib_bytes.h"

using namespace puzzle;
using namespace engine;

namespace {

const std::string kAssetFolder = std::string(GRIVELLE_SOURCE_DIR) + "/assets/group_maps";

// A file that cannot be opened yields an empty vector, which the caller must check for.
std::vector<uint8_t> readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LayoutSymmetry symmetryOfFile(const std::string &name) {
  if (name.rfind("rot_", 0) == 0) return LayoutSymmetry::halfTurn;
  // Compares names as text, so it relies on zero-padded numbers: names starting with "mir05" sort
  // before "mir06", while "mir06" and later ones are diagonal.
  return name < "mir06" ? LayoutSymmetry::mirrorColumns : LayoutSymmetry::mirrorDiagonal;
}

TEST(GroupMapFile, RoundTripsAndRejectsDamagedBytes) {
  RandomSource rng(4);
  std::vector<BoardHouses::GroupMap> layouts = {boxGroupMap(), *randomIrregularLayout(rng)};
  auto bytes = group_map_file::encode(layouts);
  EXPECT_EQ(group_map_file::decode(bytes), layouts);

  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
  std::vector<uint8_t> junk(200, 0x5A);
  EXPECT_TRUE(group_map_file::decode(cut).empty());
  EXPECT_TRUE(group_map_file::decode(junk).empty());
  EXPECT_TRUE(group_map_file::decode({}).empty());

  // A layout that breaks the rules is dropped, the rest are kept.
  auto raw = *zlibInflate(bytes);
  // Byte 12 is the first cell after the 12-byte header. Moving it from group 0 to group 8 leaves
  // eight and ten cells, so only the first layout becomes invalid.
  raw[12] = 8;
  EXPECT_EQ(group_map_file::decode(zlibCompress(raw)), std::vector{layouts[1]});
  raw[4] = 2;  // unknown version
  EXPECT_TRUE(group_map_file::decode(zlibCompress(raw)).empty());
}

TEST(GroupMapAssets, FifteenFilesOfSoundDistinctSymmetricLayouts) {
  std::set<BoardHouses::GroupMap> seen;
  size_t total = 0;
  RandomSource rng(1);
  for (const std::string &name : group_map_file::fileNames()) {
    auto bytes = readBytes(kAssetFolder + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    auto raw = zlibInflate(bytes);
    ASSERT_TRUE(raw) << name;
    // Each layout takes 81 bytes after the header: 1632 raw bytes mean (1632 - 12) / 81 = 20
    // layouts.
    size_t stored = (raw->size() - 12) / 81;
    auto layouts = group_map_file::decode(bytes);
    EXPECT_EQ(layouts.size(), stored) << name << ": every stored layout must be valid";
    EXPECT_GE(layouts.size(), 20u) << name;
    for (const auto &layout : layouts) {
      EXPECT_TRUE(isSymmetricLayout(layout, symmetryOfFile(name))) << name;
      EXPECT_NE(layout, boxGroupMap()) << name;
      // The set spans all files and holds canonical forms, so a turned, mirrored or renumbered
      // copy in another file also counts as a repeat.
      EXPECT_TRUE(seen.insert(canonicalLayout(layout)).second) << name << ": a layout repeats";
      EXPECT_TRUE(coloursFit(layout, colourGroups(layout))) << name;
    }
    // Finding grids takes a while on irregular X boards; a sample of each file is enough.
    for (size_t i = 0; i < layouts.size(); i += 8)
      EXPECT_TRUE(admitsSolutions(layouts[i], rng)) << name << " " << i;
    total += layouts.size();
  }
  EXPECT_GE(total, 300u);
  EXPECT_EQ(group_map_file::readFolder(kAssetFolder).size(), total);
  EXPECT_TRUE(group_map_file::readFolder(kAssetFolder + "/missing").empty());
}

TEST(GroupColouring, BoxLayoutAlternatesAndIrregularLayoutsGetFourColours) {
  EXPECT_EQ(colourGroups(boxGroupMap()), (GroupColours{0, 1, 0, 1, 0, 1, 0, 1, 0}));
  GroupColours clash = {0, 0, 1, 1, 2, 2, 3, 3, 0};  // boxes 0 and 1 touch
  EXPECT_FALSE(coloursFit(boxGroupMap(), clash));
  // Touching boxes all differ here, so the colour 4, outside the range 0 to 3, is the only reason
  // to refuse.
  GroupColours outOfRange = {0, 1, 0, 1, 4, 1, 0, 1, 0};
  EXPECT_FALSE(coloursFit(boxGroupMap(), outOfRange));
  EXPECT_TRUE(coloursFit(boxGroupMap(), GroupColours{0, 1, 0, 2, 3, 2, 0, 1, 0}));
}

}  // namespace
