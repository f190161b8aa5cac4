#pragma once

#include <optional>

#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/solver_records.h"

namespace solver {

namespace detail {

// The first naked single by cell, else the first hidden single by unit and digit.
std::optional<Confirmation> _findSingle(const CandidateGrid &grid);

}  // namespace detail

}  // namespace solver
