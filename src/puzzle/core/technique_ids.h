#pragma once

#include <optional>
#include <string_view>

namespace puzzle {

// The numbering of techniques (ids 0..52; 15 and 28 are empty) that the hint rendering,
// labels, prose, the bug report and the engine's per-cell codes share, and the table from
// the solver's technique names to their base ids.

inline constexpr int kTechniqueIdCount = 53;

namespace technique_id {
inline constexpr int elimination = 0;
inline constexpr int hiddenSingle = 1;
inline constexpr int lockedCandidateNakedPair = 2;
inline constexpr int hiddenNakedTripleQuad = 3;
inline constexpr int doubleRestriction = 4;
inline constexpr int almostLockedSet = 5;
inline constexpr int singleDigitFish = 6;
inline constexpr int xWing = 7;
inline constexpr int swordfish = 8;
inline constexpr int jellyfish = 9;
inline constexpr int xChain = 10;
inline constexpr int xyChain = 11;
inline constexpr int xyWingOrXyzWing = 12;
inline constexpr int xyWing = 13;
inline constexpr int xyzWing = 14;
inline constexpr int frankenXWing = 16;
inline constexpr int frankenFish = 17;
inline constexpr int finnedFish = 18;
inline constexpr int doubleFinnedFish = 19;
inline constexpr int alsXzSingle = 20;
inline constexpr int alsXzDouble = 21;
inline constexpr int alsXyWingSingle = 22;
inline constexpr int alsXyWingDouble = 23;
inline constexpr int mutantFish = 24;
inline constexpr int chains = 25;
inline constexpr int forcingNet = 26;  // also every name the table lacks
inline constexpr int bruteForce = 27;  // in the engine's per-cell codes: a guess was needed
inline constexpr int givenClue = 29;
inline constexpr int fullHouse = 30;
inline constexpr int nakedSingle = 31;
inline constexpr int hiddenSingleBox = 32;
inline constexpr int hiddenSingleLine = 33;
inline constexpr int pointing = 34;
inline constexpr int claiming = 35;
inline constexpr int nakedPair = 36;
inline constexpr int nakedTriple = 37;
inline constexpr int nakedQuad = 38;
inline constexpr int hiddenPair = 39;
inline constexpr int hiddenTriple = 40;
inline constexpr int hiddenQuad = 41;
inline constexpr int skyscraper = 42;
inline constexpr int twoStringKite = 43;
inline constexpr int turbotFish = 44;
inline constexpr int emptyRectangle = 45;
inline constexpr int finnedXWing = 46;
inline constexpr int finnedSwordfish = 47;
inline constexpr int finnedJellyfish = 48;
inline constexpr int frankenSwordfish = 49;
inline constexpr int frankenJellyfish = 50;
inline constexpr int wWing = 51;
inline constexpr int wxyzWing = 52;
}  // namespace technique_id

// The base id of a solver technique name (compared exactly); none for a name the table lacks.
std::optional<int> knownTechniqueId(std::string_view name);

// The base id of a solver technique name; forcingNet for a name the table lacks.
int techniqueIdOfName(std::string_view name);

// An X-Chain of four nodes from the cells of its strong links, nodes 0-1 and 2-3: skyscraper
// when both links lie in rows or both in columns, 2-string kite when one lies in a row and
// one in a column, turbot fish when a link lies in neither.
int fourNodeChainId(int firstFrom, int firstTo, int secondFrom, int secondTo);

}  // namespace puzzle
