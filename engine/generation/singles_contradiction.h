#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "generation/board_houses.h"

namespace engine {

using namespace puzzle;

// Candidates that lead to a contradiction by singles alone: assume the digit, then place
// naked and hidden singles until a cell has no candidate or a house loses a digit.
class SinglesContradiction {
 public:
  explicit SinglesContradiction(const BoardHouses &houses);

  struct Candidate {
    int cell, digit;
  };
  // masks: candidate bits 1..9 per cell; values: placed digits, 0 for open cells.
  std::vector<Candidate> find(const std::array<int, 81> &masks,
                              const std::array<int, 81> &values) const;

 private:
  struct State {
    std::array<uint16_t, 81> masks;
    std::array<int8_t, 81> values;
  };
  bool contradicts(State state, int cell, int digit) const;
  bool place(State &state, int cell, int digit) const;

  const BoardHouses &houses_;
  std::array<std::vector<int8_t>, 81> peers_;
};

}  // namespace engine
