/*
 * Assigns four colours to the groups so that groups sharing an edge differ, and checks such
 * assignments. Both directions rely on the edge table from groupAdjacency, so group numbers must
 * already be 0..8.
 */
#include "generation/group_colouring.h"

namespace engine {

namespace {

bool colourFrom(int group, const std::array<uint16_t, 9> &touches, GroupColours &colours) {
  if (group == 9) return true;
  for (int colour = 0; colour < kGroupColourCount; ++colour) {
    bool clash = false;
    for (int other = 0; other < group; ++other) {
      // Only lower-numbered groups have a colour at this depth; later ones compare themselves with
      // this group when their turn comes.
      clash = clash || ((touches[group] >> other & 1) && colours[other] == colour);
    }
    if (clash) continue;
    // No reset is needed after a failed try, since the next colour overwrites it and deeper
    // entries are not read.
    colours[group] = colour;
    if (colourFrom(group + 1, touches, colours)) return true;
  }
  return false;
}

}  // namespace

bool coloursFit(const BoardHouses::GroupMap &groups, const GroupColours &colours) {
  for (int colour : colours) {
    if (colour < 0 || colour >= kGroupColourCount) return false;
  }
  auto touches = groupAdjacency(groups);
  for (int g = 0; g < 9; ++g) {
    for (int h = g + 1; h < 9; ++h) {
      if ((touches[g] >> h & 1) && colours[g] == colours[h]) return false;
    }
  }
  return true;
}

GroupColours colourGroups(const BoardHouses::GroupMap &groups) {
  GroupColours colours{};
  if (groups == boxGroupMap()) {
    // With boxes numbered row by row, edge neighbours differ by 1 or 3, so their parity differs
    // and two colours suffice.
    for (int g = 0; g < 9; ++g) colours[g] = g % 2;
    return colours;
  }
  // Planar maps always have a four-colouring, so the search succeeds.
  colourFrom(0, groupAdjacency(groups), colours);
  return colours;
}

}  // namespace engine
