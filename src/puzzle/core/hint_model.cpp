/*
 * Merges a technique's base and cover houses by linear search, which keeps first-seen order and
 * drops repeats within either list too.
 */
#include "puzzle/core/hint_model.h"

#include <algorithm>

namespace puzzle {

std::vector<HintHouse> HintTechnique::allHouses() const {
  std::vector<HintHouse> result;
  auto add = [&](const std::vector<HintHouse> &houses) {
    for (const HintHouse &h : houses) {
      if (std::find(result.begin(), result.end(), h) == result.end()) result.push_back(h);
    }
  };
  add(baseHouses);
  add(coverHouses);
  return result;
}

}  // namespace puzzle
