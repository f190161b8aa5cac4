#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/solver_records.h"

namespace solver {

// Receives the eliminations of a search in order; returning false stops the search.
using EliminationSink = std::function<bool(const Elimination &)>;

// One solving technique. It holds no state and never changes the grid it searches.
class Move {
 public:
  virtual ~Move() = default;
  virtual std::string name() const = 0;
  virtual int difficulty() const = 0;
  // Yields the eliminations in the technique's search order; false when the sink stopped it.
  virtual bool find(const CandidateGrid &grid, const EliminationSink &sink) const = 0;

  // The whole sequence at once.
  std::vector<Elimination> findAll(const CandidateGrid &grid) const;
};

inline std::shared_ptr<const Justification> makeJustification(
    std::string name, std::vector<Literal> pattern,
    std::optional<std::vector<Literal>> chain = std::nullopt, std::vector<int> baseUnits = {},
    std::vector<int> coverUnits = {}) {
  return std::make_shared<const Justification>(Justification{std::move(name), std::move(pattern),
                                                             std::move(chain), std::move(baseUnits),
                                                             std::move(coverUnits)});
}

}  // namespace solver
