#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/solver_records.h"

// Turns a solver step into the hint the game state keeps and the board draws, and owns
// the numbering of techniques (ids 0..52; 15 and 28 are empty) that labels, prose, the
// bug report and the engine's per-cell codes share.

inline constexpr int kTechniqueIdCount = 53;

// Ids the rendering assigns or refines to.
namespace technique_id {
inline constexpr int alsXz = 5, xWing = 7, swordfish = 8, jellyfish = 9, xChain = 10,
                     xyChain = 11, xyWing = 13, xyzWing = 14, forcingNet = 26, bruteForce = 27,
                     fullHouse = 30, nakedSingle = 31, hiddenSingleBox = 32,
                     hiddenSingleLine = 33, pointing = 34, claiming = 35, nakedPair = 36,
                     nakedQuad = 38, hiddenPair = 39, hiddenQuad = 41, skyscraper = 42,
                     twoStringKite = 43, turbotFish = 44, emptyRectangle = 45, wWing = 51;
}

// A new hint from a step found on the given board.
std::shared_ptr<const HintTechnique> _renderArrowHint(const CandidateGrid &grid,
                                                      const ArrowHint &hint);

// The base id of a solver technique name; 26 for a name the table lacks.
int _arrowAtomId(std::string_view name);

// The English name of an id; "Unknown technique" for an id without one.
std::string techniqueDisplayName(int id, SudokuMapType mapType);

bool isSubsetAtom(int id);
bool isNakedSubsetAtom(int id);
