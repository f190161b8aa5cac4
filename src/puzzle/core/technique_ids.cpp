/*
 * Finds technique ids in two ways: by an exact, linear search of a fixed name table, and for
 * four-node chains by the lines their two strong links lie in.
 */
#include "puzzle/core/technique_ids.h"

#include <utility>

namespace puzzle {

namespace {

using namespace technique_id;

// Two names cover several ids: Hidden Single yields the line id and Locked Candidates the pointing
// id, while no name here yields hiddenSingleBox or claiming.
constexpr std::pair<std::string_view, int> kNameIds[] = {
    {"Naked Single", nakedSingle},
    {"Hidden Single", hiddenSingleLine},
    {"Locked Candidates", pointing},
    {"Naked Pair", nakedPair},
    {"Naked Triple", nakedTriple},
    {"Naked Quad", nakedQuad},
    {"Hidden Pair", hiddenPair},
    {"Hidden Triple", hiddenTriple},
    {"Hidden Quad", hiddenQuad},
    {"X-Wing", xWing},
    {"Swordfish", swordfish},
    {"Jellyfish", jellyfish},
    {"X-Chain", xChain},
    {"XY-Chain", xyChain},
    {"XY-Wing", xyWing},
    {"XYZ-Wing", xyzWing},
    {"W-Wing", wWing},
    {"Empty Rectangle", emptyRectangle},
    {"Finned X-Wing", finnedXWing},
    {"Finned Swordfish", finnedSwordfish},
    {"Finned Jellyfish", finnedJellyfish},
    {"Almost Locked Set", almostLockedSet},
    {"Brute Force", bruteForce},
    {"Forcing Net", forcingNet},
};

// A link of two cells: 'r' in a row, 'c' in a column, 0 in neither.
char lineOfLink(int a, int b) {
  // Cells count row by row: 4 and 13 lie in rows 0 and 1 but both in column 4, which gives 'c'.
  if (a / 9 == b / 9) return 'r';
  if (a % 9 == b % 9) return 'c';
  return 0;
}

}  // namespace

std::optional<int> knownTechniqueId(std::string_view name) {
  for (const auto &[known, id] : kNameIds) {
    if (known == name) return id;
  }
  return std::nullopt;
}

int techniqueIdOfName(std::string_view name) {
  // An unknown name and Forcing Net look the same here; knownTechniqueId() tells them apart.
  return knownTechniqueId(name).value_or(technique_id::forcingNet);
}

int fourNodeChainId(int firstFrom, int firstTo, int secondFrom, int secondTo) {
  const char first = lineOfLink(firstFrom, firstTo);
  const char second = lineOfLink(secondFrom, secondTo);
  // Must come first, because two zeros would compare equal below and pass for a skyscraper.
  if (!first || !second) return technique_id::turbotFish;
  return first == second ? technique_id::skyscraper : technique_id::twoStringKite;
}

}  // namespace puzzle
