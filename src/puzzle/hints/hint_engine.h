#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/solver/arrow_engine.h"
#include "puzzle/solver/candidate_grid.h"

namespace puzzle {

using namespace solver;

// Hints kept by board signature; a hit hands out the same object again.
using HintCache = std::unordered_map<std::u16string, std::shared_ptr<const HintTechnique>>;

// Milliseconds of a monotonic clock; tests drive the look-ahead's budget with their own.
using HintClock = std::function<int64_t()>;
HintClock steadyHintClock();

// The player's earliest mistake: a wrong digit, or an erased solution digit.
struct EarliestMistake {
  int cell = 0;
  int digit = 0;
  bool erased = false;
};

// What the hint engine reads of the live game, and the game's cache it fills.
struct HintBoard {
  const GameCells &cells;
  SudokuAdjType adjType;
  bool digitAssistant;
  const std::vector<int> &committedEliminations;  // cell * 16 + digit
  HintCache &cache;
  std::function<std::optional<EarliestMistake>(const std::vector<int> &solution)> firstError;
};

inline constexpr int kLookAheadEntries = 24;
inline constexpr int64_t kLookAheadBudgetMs = 250;

// The player's earliest mistake, else the next logical step; placement mode (the digit
// assistant off) looks for the next digit to place first and uses no cache.
std::optional<Hint> computeHint(const HintBoard &board, const PuzzleClassification &classification,
                                bool placementMode, const HintClock &clock = steadyHintClock());

namespace detail {

std::shared_ptr<const HintTechnique> _arrowHint(const HintBoard &board, bool placementMode,
                                                const std::vector<int> &solution,
                                                const HintClock &clock = steadyHintClock());

// The solver's board of the live game.
CandidateGrid _buildGrid(const HintBoard &board);

// Value then candidate mask of every cell, one code unit each: 162 units.
std::u16string _gridSig(const CandidateGrid &grid);

// Solves ahead on a copy of the board and caches the hint of each state it reaches, up to
// 24 new entries and while the clock shows at most 250 ms since it started. firstStep, when
// known, is the solver's step on the board itself.
void _populateForward(const ArrowEngine &solver, const CandidateGrid &grid, HintCache &cache,
                      const HintClock &clock = steadyHintClock(),
                      std::optional<SolveStep> firstStep = std::nullopt);

}  // namespace detail

}  // namespace puzzle
