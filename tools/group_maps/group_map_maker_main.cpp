// Writes the fifteen group-map files into the given folder. The output depends only on
// the fixed seed, so running it again reproduces the committed files.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "generation/group_map_file.h"
#include "generation/group_map_maker.h"

using namespace puzzle;
using namespace engine;

namespace {

struct FilePlan {
  std::string name;
  LayoutSymmetry symmetry;
  bool keepGroupOfCentre;
  int layouts;
};

// mir: mirrored left to right (01-05) or about the main diagonal (06-10); rot_2grp: half-turn
// symmetric around the fixed centre box; rot_3grp: half-turn symmetric, every group reshaped.
std::vector<FilePlan> plans() {
  std::vector<FilePlan> out;
  for (int i = 1; i <= 10; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "mir%02d.z", i);
    out.push_back(
        {name, i <= 5 ? LayoutSymmetry::mirrorColumns : LayoutSymmetry::mirrorDiagonal, false, 30});
  }
  out.push_back({"rot_2grp01.z", LayoutSymmetry::halfTurn, true, 60});
  for (int i = 1; i <= 4; ++i)
    out.push_back({"rot_3grp0" + std::to_string(i) + ".z", LayoutSymmetry::halfTurn, false, 40});
  return out;
}

int boxesKept(const BoardHouses::GroupMap &layout) {
  const auto boxes = boxGroupMap();
  int kept = 0;
  for (int g = 0; g < 9; ++g) {
    int box = -1;
    bool same = true;
    for (int cell = 0; cell < 81 && same; ++cell) {
      if (layout[cell] != g) continue;
      if (box < 0) box = boxes[cell];
      same = boxes[cell] == box;
    }
    kept += same;
  }
  return kept;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  RandomSource rng(0x6A7E11Eull);
  std::set<BoardHouses::GroupMap> seen;
  int total = 0;
  for (const FilePlan &plan : plans()) {
    std::vector<BoardHouses::GroupMap> layouts;
    while (static_cast<int>(layouts.size()) < plan.layouts) {
      auto layout = reshapeLayout(boxGroupMap(), plan.symmetry, rng, 120, plan.keepGroupOfCentre);
      if (!layout || boxesKept(*layout) > (plan.keepGroupOfCentre ? 1 : 0)) continue;
      if (!admitsSolutions(*layout, rng) || !seen.insert(canonicalLayout(*layout)).second) continue;
      layouts.push_back(*layout);
    }
    std::ofstream out(std::string(argv[1]) + "/" + plan.name, std::ios::binary | std::ios::trunc);
    auto bytes = group_map_file::encode(layouts);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", plan.name.c_str());
      return 1;
    }
    total += plan.layouts;
    std::printf("%s: %d layouts\n", plan.name.c_str(), plan.layouts);
  }
  std::printf("layouts: %d\n", total);
  return 0;
}
