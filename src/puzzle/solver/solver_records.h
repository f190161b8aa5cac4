#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace solver {

// The values the solver's techniques and driver hand out.

// A digit standing in a cell.
struct Literal {
  int cell = 0;
  int digit = 0;

  bool operator==(const Literal &) const = default;
  std::string toString() const;
};

// Why one or more eliminations hold; shared by every elimination of one pattern instance.
struct Justification {
  std::string name;
  std::vector<Literal> pattern;
  std::optional<std::vector<Literal>> chain;
  std::vector<int> baseUnits;
  std::vector<int> coverUnits;
  // A forcing net's forced placements, in the order made; empty for other techniques.
  std::vector<Literal> forcedMoves;
};

struct Elimination {
  int cell = 0;
  int digit = 0;
  std::shared_ptr<const Justification> justification;

  std::string toString() const;
};

struct Confirmation {
  int cell = 0;
  int digit = 0;
  std::string name;
  std::vector<Literal> literals;
  std::vector<int> units;

  std::string toString() const;
};

struct SolveStep {
  std::optional<Confirmation> placement;
  std::vector<Elimination> eliminations;
};

// A step found but not applied.
struct ArrowHint {
  std::optional<Confirmation> placement;
  std::string name;
  std::vector<Elimination> eliminations;
  std::vector<Literal> pattern;
  std::optional<std::vector<Literal>> chain;
  std::vector<int> baseUnits;
  std::vector<int> coverUnits;
  std::vector<Literal> forcedMoves;

  static ArrowHint single(const Confirmation &confirmation,
                          const std::vector<Literal> &premises = {});
};

}  // namespace solver
