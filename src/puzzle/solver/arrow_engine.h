#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/move.h"
#include "puzzle/solver/solver_records.h"

// The solver's ladder: singles first, then the techniques in a fixed order.
class ArrowEngine {
 public:
  static constexpr int kPlacementStepLimit = 2000;

  ArrowEngine();

  const std::vector<std::unique_ptr<Move>> &moves() const { return moves_; }

  // Applies the next step: a single, or every live elimination of the first productive move.
  std::optional<SolveStep> step(CandidateGrid &grid) const;
  // The next step as one pattern instance, without changing the grid.
  std::optional<ArrowHint> hintStep(const CandidateGrid &grid) const;
  // The next placement, with the eliminations needed before it as premises.
  std::optional<ArrowHint> hintPlacement(const CandidateGrid &grid) const;

  // Pattern literals "cell.digit" joined by ",", then "|", then the chain the same way.
  static std::string stepSignature(const Justification &justification);

 private:
  std::vector<std::unique_ptr<Move>> moves_;
};
