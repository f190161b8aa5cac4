#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/core/technique_ids.h"
#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/solver_records.h"

namespace puzzle {

using namespace solver;

// Turns a solver step into the hint the game state keeps and the board draws, with its
// technique id (puzzle/core/technique_ids.h).

namespace detail {

// A new hint from a step found on the given board.
std::shared_ptr<const HintTechnique> _renderArrowHint(const CandidateGrid &grid,
                                                      const ArrowHint &hint);

// The base id of a solver technique name; forcing net for a name the table lacks.
int _arrowAtomId(std::string_view name);

}  // namespace detail

// The English name of an id; "Unknown technique" for an id without one.
std::string techniqueDisplayName(int id, SudokuMapType mapType);

bool isSubsetAtom(int id);
bool isNakedSubsetAtom(int id);

}  // namespace puzzle
