/*
 * Makes, tests and compares layouts of nine groups on 81 cells. reshapeLayout applies random swaps
 * to a copy of its start, and trySwap keeps a swap only when the result is still connected and has
 * the same symmetry. randomIrregularLayout runs this from the box layout and accepts a result once
 * both board kinds can be filled. transformedLayout and canonicalLayout work over the eight
 * symmetries of the square.
 */
#include "generation/group_map_maker.h"

#include <algorithm>

#include "generation/grid_filler.h"

namespace engine {

namespace {

// Finds for each group the one group its cells are mirrored into. Gives nothing as soon as two
// cells of a group land in different groups, which is what makes a layout asymmetric.
std::optional<std::array<int8_t, 9>> groupImages(const BoardHouses::GroupMap &groups,
                                                 LayoutSymmetry symmetry) {
  std::array<int8_t, 9> image;
  image.fill(-1);
  for (int cell = 0; cell < 81; ++cell) {
    int8_t &target = image[groups[cell]];
    int8_t mirrored = groups[symmetricCell(symmetry, cell)];
    if (target >= 0 && target != mirrored) return std::nullopt;
    target = mirrored;
  }
  return image;
}

int neighbourOf(int cell, int direction) {
  int r = cell / 9, c = cell % 9;
  switch (direction) {
    case 0: return r > 0 ? cell - 9 : -1;
    case 1: return r < 8 ? cell + 9 : -1;
    case 2: return c > 0 ? cell - 1 : -1;
    default: return c < 8 ? cell + 1 : -1;
  }
}

bool touchesGroup(const BoardHouses::GroupMap &groups, int cell, int group) {
  for (int d = 0; d < 4; ++d) {
    int n = neighbourOf(cell, d);
    if (n >= 0 && groups[n] == group) return true;
  }
  return false;
}

// One mirrored swap; false when the result breaks a rule.
bool trySwap(BoardHouses::GroupMap &groups, LayoutSymmetry symmetry,
             const std::array<int8_t, 9> &image, RandomSource &rng, bool keepGroupOfCentre) {
  int a = rng.below(81);
  int n = neighbourOf(a, rng.below(4));
  if (n < 0 || groups[n] == groups[a]) return false;
  int groupA = groups[a], groupB = groups[n];
  int candidates[81], count = 0;
  for (int cell = 0; cell < 81; ++cell) {
    if (groups[cell] == groupB && touchesGroup(groups, cell, groupA)) candidates[count++] = cell;
  }
  // The list holds at least n, which lies in groupB and touches a in groupA, so the draw has a
  // positive range.
  int b = candidates[rng.below(count)];
  BoardHouses::GroupMap next = groups;
  std::array<int8_t, 81> set{};
  // The flags catch a cell that is asked to take two groups. If b is the mirror of a, it gets
  // groupA first and image[groupB] next, and the swap stands only when the two agree.
  auto assign = [&](int cell, int group) {
    if (set[cell] && next[cell] != group) return false;
    set[cell] = 1;
    next[cell] = static_cast<int8_t>(group);
    return true;
  };
  if (!assign(a, groupB) || !assign(b, groupA)) return false;
  if (!assign(symmetricCell(symmetry, a), image[groupB]) ||
      !assign(symmetricCell(symmetry, b), image[groupA])) {
    return false;
  }
  // Cell 40 is its own image under each symmetry, so its group is too. Barring that group from the
  // swap therefore bars it from the mirrored swap as well.
  if (keepGroupOfCentre && (next[40] != groups[40] || groupA == groups[40] || groupB == groups[40]))
    return false;
  if (!isConnectedGroupMap(next)) return false;
  auto nextImage = groupImages(next, symmetry);
  // The caller reuses one image table for all swaps, so a result that is symmetric but pairs the
  // groups differently is refused.
  if (!nextImage || *nextImage != image) return false;
  groups = next;
  return true;
}

}  // namespace

int symmetricCell(LayoutSymmetry symmetry, int cell) {
  int r = cell / 9, c = cell % 9;
  switch (symmetry) {
    case LayoutSymmetry::none: return cell;
    case LayoutSymmetry::mirrorColumns: return r * 9 + (8 - c);
    case LayoutSymmetry::mirrorDiagonal: return c * 9 + r;
    case LayoutSymmetry::halfTurn: return 80 - cell;
  }
  return cell;
}

BoardHouses::GroupMap transformedLayout(const BoardHouses::GroupMap &groups, int symmetry) {
  BoardHouses::GroupMap image{};
  for (int cell = 0; cell < 81; ++cell) image[cell] = groups[dihedralCell(symmetry & 7, cell)];
  return image;
}

bool isSymmetricLayout(const BoardHouses::GroupMap &groups, LayoutSymmetry symmetry) {
  return groupImages(groups, symmetry).has_value();
}

std::optional<BoardHouses::GroupMap> reshapeLayout(const BoardHouses::GroupMap &start,
                                                   LayoutSymmetry symmetry, RandomSource &rng,
                                                   int moves, bool keepGroupOfCentre) {
  auto image = groupImages(start, symmetry);
  if (!image || !isConnectedGroupMap(start)) return std::nullopt;
  BoardHouses::GroupMap groups = start;
  int accepted = 0;
  // Many tries fail, so each wanted move allows 200 of them: 150 moves stop after 30,000 tries at
  // the latest, and then nothing is returned.
  for (int tries = 0; accepted < moves && tries < moves * 200; ++tries) {
    if (trySwap(groups, symmetry, *image, rng, keepGroupOfCentre)) ++accepted;
  }
  if (accepted < moves) return std::nullopt;
  return groups;
}

bool admitsSolutions(const BoardHouses::GroupMap &groups, RandomSource &rng,
                     const std::atomic<bool> *cancel) {
  for (bool x : {false, true}) {
    if (!randomSolutionGrid(BoardHouses(groups, x), rng, cancel)) return false;
  }
  return true;
}

BoardHouses::GroupMap canonicalLayout(const BoardHouses::GroupMap &groups) {
  BoardHouses::GroupMap best{};
  // Labels run from 0 to 8, so a fill of 9 loses to the first image. Groups that begin 4, 4, 7 are
  // relabelled 0, 0, 1, and the smallest of the eight relabelled maps in array order wins.
  best.fill(9);
  for (int s = 0; s < 8; ++s) {
    std::array<int8_t, 9> label;
    label.fill(-1);
    int8_t nextLabel = 0;
    BoardHouses::GroupMap image{};
    for (int cell = 0; cell < 81; ++cell) {
      int8_t g = groups[dihedralCell(s, cell)];
      if (label[g] < 0) label[g] = nextLabel++;
      image[cell] = label[g];
    }
    best = std::min(best, image);
  }
  return best;
}

std::optional<BoardHouses::GroupMap> randomIrregularLayout(RandomSource &rng,
                                                           const std::atomic<bool> *cancel) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    auto layout = reshapeLayout(boxGroupMap(), LayoutSymmetry::none, rng, 150, false);
    if (layout && admitsSolutions(*layout, rng, cancel)) return layout;
  }
  return std::nullopt;
}

}  // namespace engine
