/*
 * Grades a puzzle by solving it with the easiest steps that work and keeping the highest level
 * needed. Each round places all naked singles, else all hidden singles, else applies the
 * eliminations of the lowest technique level that yields some, and then starts again from the
 * singles. The known solution is checked at each placement and elimination. When no technique
 * makes progress, the remaining cells count as solved by trial.
 */
#include "generation/puzzle_grader.h"
#include "generation/singles_contradiction.h"

#include <bit>
#include <bitset>
#include <string>

#include "puzzle/core/technique_ids.h"
#include "puzzle/solver/als.h"
#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/chains.h"
#include "puzzle/solver/empty_rectangle.h"
#include "puzzle/solver/finned_fish.h"
#include "puzzle/solver/fish.h"
#include "puzzle/solver/locked_candidates.h"
#include "puzzle/solver/move.h"
#include "puzzle/solver/subsets.h"
#include "puzzle/solver/wings.h"

namespace engine {

using namespace puzzle;
using namespace solver;

namespace {

// Singles, locked candidates and subsets keep the coarse codes; the rest take the ids the
// hint rendering gives.
constexpr int kNakedSingleCode = technique_id::elimination;
constexpr int kHiddenSingleCode = technique_id::hiddenSingle;

int techniqueCode(const Justification &why) {
  using namespace technique_id;
  // Chains of two or four nodes are the turbot family; a single strong link whose two ends
  // both see a cell (possible across diagonals and irregular groups) counts as a turbot.
  if (why.name == "X-Chain") {
    if (!why.chain || why.chain->size() > 4) return xChain;
    if (why.chain->size() != 4) return turbotFish;
    const std::vector<Literal> &chain = *why.chain;
    return fourNodeChainId(chain[0].cell, chain[1].cell, chain[2].cell, chain[3].cell);
  }
  const int id = techniqueIdOfName(why.name);
  // Pointing, claiming and naked pairs share one code, and the other subsets share a second, so
  // the codes alone cannot tell these techniques apart.
  switch (id) {
    case pointing:
    case claiming:
    case nakedPair: return lockedCandidateNakedPair;
    case nakedTriple:
    case nakedQuad:
    case hiddenPair:
    case hiddenTriple:
    case hiddenQuad: return hiddenNakedTripleQuad;
    default: return id;
  }
}

// Grids and group maps share one array type.
std::vector<int> toVector(const Grid &grid) { return {grid.begin(), grid.end()}; }

struct Placement {
  int cell, digit;
};

// Bit d of a mask stands for digit d, so an open cell with mask 32 has one candidate, the digit 5.
std::vector<Placement> nakedSingles(const CandidateGrid &grid) {
  std::vector<Placement> out;
  for (int cell = 0; cell < 81; ++cell) {
    int mask = grid.mask(cell);
    if (grid.isOpen(cell) && std::popcount(static_cast<unsigned>(mask)) == 1) {
      out.push_back({cell, std::countr_zero(static_cast<unsigned>(mask))});
    }
  }
  return out;
}

std::vector<Placement> hiddenSingles(const CandidateGrid &grid) {
  std::vector<Placement> out;
  std::bitset<81> taken;
  for (const std::vector<int> &unit : grid.units()) {
    int once = 0, twice = 0;
    for (int cell : unit) {
      if (!grid.isOpen(cell)) continue;
      // This must come before `once` is updated, or each digit would count as seen twice. Open
      // cells with {1,2} and {2,3} give once {1,2,3} and twice {2}, which leaves 1 and 3 as hidden
      // singles.
      twice |= once & grid.mask(cell);
      once |= grid.mask(cell);
    }
    int single = once & ~twice & CandidateGrid::kAllDigits;
    for (int digit = 1; digit <= 9; ++digit) {
      if (!(single >> digit & 1)) continue;
      for (int cell : unit) {
        // A cell can be a hidden single in its row, its column and its group at once; `taken` lets
        // it into the batch a single time.
        if (grid.isOpen(cell) && grid.has(cell, digit) && !taken[cell]) {
          taken[cell] = true;
          out.push_back({cell, digit});
        }
      }
    }
  }
  return out;
}

}  // namespace

PuzzleGrader::PuzzleGrader() {
  auto add = [&](int level, std::unique_ptr<Move> move, int chainNodes = 0) {
    // The raw pointer is read before the unique_ptr is moved. It stays valid because the move
    // hands over ownership to moves_ and leaves the object where it is.
    techniques_.push_back({level, move.get(), chainNodes});
    moves_.push_back(std::move(move));
  };
  // Entries must stand in rising order of level: grade handles neighbours of equal level as one
  // batch and gives up at the first level above its cap.
  add(2, std::make_unique<LockedCandidates>());
  add(2, std::make_unique<NakedSubset>(2));
  add(3, std::make_unique<HiddenSubset>(2));
  add(3, std::make_unique<NakedSubset>(3));
  add(3, std::make_unique<HiddenSubset>(3));
  add(3, std::make_unique<NakedSubset>(4));
  add(3, std::make_unique<HiddenSubset>(4));
  add(5, std::make_unique<Fish>(2));
  add(6, std::make_unique<Fish>(3));
  auto xChain = std::make_unique<XChain>();
  const Move *chains = xChain.get();
  add(7, std::move(xChain), 4);
  add(7, std::make_unique<EmptyRectangle>());
  add(7, std::make_unique<FinnedFish>(2));
  add(8, std::make_unique<XYWing>());
  add(8, std::make_unique<XYZWing>());
  add(9, std::make_unique<WWing>());
  add(10, std::make_unique<Fish>(4));
  add(10, std::make_unique<FinnedFish>(3));
  add(10, std::make_unique<FinnedFish>(4));
  // The same X-chain search serves twice. The entry with 4 accepts chains of up to four nodes at
  // level 7, and this one with -4 accepts only longer ones at level 11.
  techniques_.push_back({11, chains, -4});
  add(12, std::make_unique<XYChain>());
  add(13, std::make_unique<AlsXz>());
  // Forcing nets: a candidate whose singles run into a contradiction goes.
  techniques_.push_back({15, nullptr, 0});
}

PuzzleGrader::~PuzzleGrader() = default;

// One grader serves all callers. grade is const and keeps its working state in local variables.
const PuzzleGrader &PuzzleGrader::shared() {
  static const PuzzleGrader grader;
  return grader;
}

GradeResult PuzzleGrader::grade(const Grid &clues, const BoardHouses::GroupMap &groups, bool isX,
                                const Grid &solution, int levelCap,
                                const std::atomic<bool> *cancel) const {
  GradeResult result;
  CandidateGrid grid(toVector(clues), toVector(groups), isX);
  const BoardHouses houses(groups, isX);
  // Open cells start with the guess code and get another when a single fills them, so cells that
  // logic leaves open keep it.
  for (int cell = 0; cell < 81; ++cell)
    result.cellCodes[cell] = clues[cell] ? kGivenCode : kGuessCode;
  // Remembers the hardest elimination since the last placement. If a level 2 and then a level 5
  // step come before a single, the cells of that batch carry the level 5 code, because that step
  // opened the way to them.
  int pendingLevel = -1, pendingCode = -1;
  auto note = [&](int level, int code) {
    result.solveLevel = std::max(result.solveLevel, level);
    ++result.roundsByCode[code];
  };
  // Places a batch of singles; false when one disagrees with the solution.
  auto place = [&](const std::vector<Placement> &batch, int level, int code) {
    for (const Placement &p : batch) {
      // A mismatch makes the batch fail, which ends the loop below and leaves the open cells to
      // trial.
      if (p.digit != solution[p.cell] || !grid.confirm(p.cell, p.digit)) return false;
      result.cellCodes[p.cell] = pendingCode >= 0 ? pendingCode : code;
    }
    note(level, code);
    pendingLevel = pendingCode = -1;
    return true;
  };

  while (grid.openCount() > 0) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      result.cancelled = true;
      return result;
    }
    auto naked = nakedSingles(grid);
    if (!naked.empty()) {
      if (!place(naked, 0, kNakedSingleCode)) break;
      continue;
    }
    auto hidden = hiddenSingles(grid);
    if (!hidden.empty()) {
      if (levelCap < 1) return result.exceeded = true, result.solveLevel = 1, result;
      if (!place(hidden, 1, kHiddenSingleCode)) break;
      continue;
    }
    bool progressed = false;
    for (size_t t = 0; t < techniques_.size() && !progressed;) {
      const int level = techniques_[t].level;
      // Since levels rise, nothing within the cap is left to try here. The level returned is then
      // the least one the puzzle still needs, not its full grade.
      if (level > levelCap) return result.exceeded = true, result.solveLevel = level, result;
      // Eliminations are gathered first and applied after the whole level has run, so its
      // techniques all see the same candidates. `seen` drops a candidate that several moves find.
      std::vector<Elimination> live;
      std::bitset<kCandidateCodeCount> seen;
      int code = -1;
      for (; t < techniques_.size() && techniques_[t].level == level; ++t) {
        const Technique &technique = techniques_[t];
        if (!technique.move) {
          for (const auto &c :
               SinglesContradiction(houses).find(grid.candidates(), grid.values())) {
            // A candidate that is the cell's solution digit is kept, whatever the technique
            // concluded.
            if (solution[c.cell] == c.digit) continue;
            live.push_back({c.cell, c.digit, nullptr});
            if (code < 0) code = technique_id::forcingNet;
          }
          continue;
        }
        technique.move->find(grid, [&](const Elimination &e) {
          const size_t nodes = e.justification->chain ? e.justification->chain->size() : 0;
          // A positive chainNodes skips chains longer than four nodes, a negative one skips those
          // of four or fewer, and zero lets both through.
          if ((technique.chainNodes > 0 && nodes > 4) || (technique.chainNodes < 0 && nodes <= 4))
            return true;
          const int key = candidateCode(e.cell, e.digit);
          if (!grid.has(e.cell, e.digit) || seen[key] || solution[e.cell] == e.digit) return true;
          seen[key] = true;
          live.push_back(e);
          if (code < 0) code = techniqueCode(*e.justification);
          return true;
        });
      }
      // With nothing found, t already stands at the first entry of the next level, and the loop
      // goes on from there.
      if (live.empty()) continue;
      for (const Elimination &e : live) grid.eliminate(e.cell, e.digit);
      note(level, code);
      if (level > pendingLevel) pendingLevel = level, pendingCode = code;
      progressed = true;
    }
    if (!progressed) break;
  }
  // Open cells here mean that logic ran out. Under a lower cap this counts as exceeding it;
  // otherwise the puzzle gets the trial level, whatever techniques were used before.
  if (grid.openCount() > 0) {
    if (levelCap < kTrialLevel)
      return result.exceeded = true, result.solveLevel = kTrialLevel, result;
    result.usedTrial = true;
    result.solveLevel = kTrialLevel;
    ++result.roundsByCode[kGuessCode];
  }
  return result;
}

}  // namespace engine
