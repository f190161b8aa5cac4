#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/move.h"
#include "puzzle/solver/solver_records.h"

namespace solver {

// A step found but not applied: its hint (one pattern instance) and the whole step that
// `step` would apply on the same grid.
struct StepPreview {
  ArrowHint hint;
  SolveStep step;
};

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
  // hintStep and step from one search, without changing the grid.
  std::optional<StepPreview> preview(const CandidateGrid &grid) const;
  // Applies a previewed step to the grid it was found on.
  static void apply(CandidateGrid &grid, const SolveStep &step);
  // The next placement, with the eliminations needed before it as premises.
  std::optional<ArrowHint> hintPlacement(const CandidateGrid &grid) const;

  // Pattern literals "cell.digit" joined by ",", then "|", then the chain the same way.
  static std::string stepSignature(const Justification &justification);

 private:
  std::vector<std::unique_ptr<Move>> moves_;
};

}  // namespace solver
