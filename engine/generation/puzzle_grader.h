#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "generation/board_houses.h"
#include "generation/grid_filler.h"
#include "puzzle/core/technique_ids.h"

namespace solver {
class Move;
}  // namespace solver

namespace engine {

using namespace puzzle;
using namespace solver;

// Per-cell technique codes for the cells the grader did not solve by logic.
inline constexpr int kGuessCode = technique_id::bruteForce;
inline constexpr int kGivenCode = technique_id::givenClue;
inline constexpr int kTrialLevel = 16;

struct GradeResult {
  int solveLevel = 0;     // the hardest level needed, 16 when trial was needed
  bool exceeded = false;  // stopped because the puzzle needs more than the level cap
  bool cancelled = false;
  bool usedTrial = false;
  std::array<int, 81> cellCodes{};
  // How many rounds each technique code carried, for calibration.
  std::array<int, kTechniqueIdCount> roundsByCode{};
};

// Solves with the logical techniques in order of solve level, cheapest first and back to
// the start after every productive round; each round applies all that its level finds.
// The puzzle must have exactly one solution, which the caller passes.
class PuzzleGrader {
 public:
  PuzzleGrader();
  ~PuzzleGrader();

  GradeResult grade(const Grid &clues, const BoardHouses::GroupMap &groups, bool isX,
                    const Grid &solution, int levelCap = kTrialLevel,
                    const std::atomic<bool> *cancel = nullptr) const;

  // The grader all threads share; its techniques hold no state.
  static const PuzzleGrader &shared();

 private:
  struct Technique {
    int level;
    const Move *move;
    int chainNodes;  // X-Chains: 4 keeps chains of up to four nodes, -4 only longer ones
  };
  std::vector<std::unique_ptr<Move>> moves_;
  std::vector<Technique> techniques_;
};

}  // namespace engine
