#pragma once

#include <array>
#include <optional>
#include <vector>

#include "puzzle/solver/move.h"

namespace solver {

namespace detail {

// An open cell without candidates, or a unit with a digit that has no place left.
bool _hasContradiction(const CandidateGrid &grid);
// Places singles one at a time; true when a contradiction is reached, false when stuck.
bool _propagate(CandidateGrid &grid);

}  // namespace detail

// The replay's view of a board: its own masks and values beside the grid's units.
using ReplayMasks = std::array<int, 81>;
using ReplayValues = std::array<int, 81>;
using CauseMap = std::array<std::optional<Literal>, 81>;

namespace detail {

bool _unitHasNoHome(const CandidateGrid &grid, const ReplayMasks &masks, const ReplayValues &values,
                    int cell, int digit);
std::optional<Literal> _hiddenSingle(const CandidateGrid &grid, const ReplayMasks &masks,
                                     const ReplayValues &values);
std::optional<Literal> _globalContradiction(const CandidateGrid &grid, const ReplayMasks &masks,
                                            const ReplayValues &values, const CauseMap &causes);
// The literals from the assumption to the contradiction it leads to; null without one.
std::optional<std::vector<Literal>> _forcingPath(const CandidateGrid &grid, int cell, int digit);

}  // namespace detail

// What the replay of an assumption that fails shows: the path of causes from the assumption
// to the contradiction, and every forced placement that the contradiction and the path's
// placements rest on, in the order made (the assumption first), so that each placement
// follows from the grid and the placements before it.
struct ForcingReplay {
  std::vector<Literal> path;
  std::vector<Literal> moves;
};

namespace detail {

std::optional<ForcingReplay> _forcingReplay(const CandidateGrid &grid, int cell, int digit);

}  // namespace detail

// Assumes each candidate in turn and clears those whose singles run into a contradiction.
class CellForcingNet : public Move {
 public:
  std::string name() const override { return "Forcing Net"; }
  int difficulty() const override { return 20; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

}  // namespace solver
