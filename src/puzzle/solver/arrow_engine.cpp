/*
 * Runs the solving techniques in order of the move list, after looking for a single. A move's find
 * reports eliminations through a callback, which drops dead and repeated ones; the first move with
 * any left supplies the step. The changing path applies that step at once, while the preview path
 * returns it beside a hint, and the placement hint repeats the changing path on a copy until a
 * digit can be placed.
 */
#include "puzzle/solver/arrow_engine.h"

#include <bitset>

#include "puzzle/core/hint_model.h"
#include "puzzle/solver/als.h"
#include "puzzle/solver/brute_force.h"
#include "puzzle/solver/chains.h"
#include "puzzle/solver/empty_rectangle.h"
#include "puzzle/solver/finned_fish.h"
#include "puzzle/solver/fish.h"
#include "puzzle/solver/forcing_net.h"
#include "puzzle/solver/locked_candidates.h"
#include "puzzle/solver/singles.h"
#include "puzzle/solver/subsets.h"
#include "puzzle/solver/wings.h"

namespace solver {

using namespace puzzle;

namespace {

using CandidateBits = std::bitset<kCandidateCodeCount>;

// Cell 3 with digit 5 and cell 12 with digit 5 give "3.5,12.5"; an empty list adds nothing.
void _appendLiterals(std::string &out, const std::vector<Literal> &literals) {
  for (size_t i = 0; i < literals.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(literals[i].cell);
    out += '.';
    out += std::to_string(literals[i].digit);
  }
}

}  // namespace

// The order decides which technique explains a step, since the search ends at the first move with
// a live elimination. Brute force comes last so that it is reached only when every pattern has
// failed.
ArrowEngine::ArrowEngine() {
  moves_.push_back(std::make_unique<LockedCandidates>());
  moves_.push_back(std::make_unique<NakedSubset>(2));
  moves_.push_back(std::make_unique<HiddenSubset>(2));
  moves_.push_back(std::make_unique<NakedSubset>(3));
  moves_.push_back(std::make_unique<HiddenSubset>(3));
  moves_.push_back(std::make_unique<Fish>(2));
  moves_.push_back(std::make_unique<NakedSubset>(4));
  moves_.push_back(std::make_unique<HiddenSubset>(4));
  moves_.push_back(std::make_unique<Fish>(3));
  moves_.push_back(std::make_unique<Fish>(4));
  moves_.push_back(std::make_unique<XYWing>());
  moves_.push_back(std::make_unique<XYZWing>());
  moves_.push_back(std::make_unique<WWing>());
  moves_.push_back(std::make_unique<EmptyRectangle>());
  moves_.push_back(std::make_unique<FinnedFish>(2));
  moves_.push_back(std::make_unique<FinnedFish>(3));
  moves_.push_back(std::make_unique<FinnedFish>(4));
  moves_.push_back(std::make_unique<XChain>());
  moves_.push_back(std::make_unique<XYChain>());
  moves_.push_back(std::make_unique<AlsXz>());
  moves_.push_back(std::make_unique<CellForcingNet>());
  moves_.push_back(std::make_unique<BruteForceElim>());
}

// The bar is written even without a chain, so pattern literals and chain literals can never be
// confused. Two justifications with equal signatures count as one pattern instance in preview.
std::string ArrowEngine::stepSignature(const Justification &justification) {
  std::string sig;
  _appendLiterals(sig, justification.pattern);
  sig += '|';
  if (justification.chain) _appendLiterals(sig, *justification.chain);
  return sig;
}

std::optional<SolveStep> ArrowEngine::step(CandidateGrid &grid) const {
  if (auto single = detail::_findSingle(grid)) {
    // A single that cannot be placed ends the solve with no step rather than falling through to
    // the moves.
    if (!grid.confirm(single->cell, single->digit)) return std::nullopt;
    return SolveStep{single, {}};
  }
  for (const auto &move : moves_) {
    std::vector<Elimination> live;
    // Moves may report the same candidate from several patterns; one bit per cell and digit keeps
    // it from entering the step twice.
    CandidateBits seen;
    move->find(grid, [&](const Elimination &e) {
      const int key = candidateCode(e.cell, e.digit);
      if (grid.has(e.cell, e.digit) && !seen[key]) {
        seen[key] = true;
        live.push_back(e);
      }
      // Returning true throughout lets the move run to its end, so the step gathers all of its
      // eliminations.
      return true;
    });
    if (live.empty()) continue;
    // The grid is changed only after find has returned, because the move reads it while searching.
    for (const Elimination &e : live) grid.eliminate(e.cell, e.digit);
    return SolveStep{std::nullopt, std::move(live)};
  }
  return std::nullopt;
}

std::optional<ArrowHint> ArrowEngine::hintStep(const CandidateGrid &grid) const {
  std::optional<StepPreview> found = preview(grid);
  if (!found) return std::nullopt;
  return std::move(found->hint);
}

std::optional<StepPreview> ArrowEngine::preview(const CandidateGrid &grid) const {
  if (auto single = detail::_findSingle(grid)) {
    return StepPreview{ArrowHint::single(*single), SolveStep{single, {}}};
  }
  for (const auto &move : moves_) {
    // Only the first group becomes the hint, so later signatures are only compared.
    std::optional<ArrowHint> group;
    std::string groupSig;
    // Held so that the address compared below cannot be reused by a later justification.
    std::shared_ptr<const Justification> lastWhy, joined;
    bool lastMatches = false;
    CandidateBits seen, inGroup;
    std::vector<Elimination> live;
    move->find(grid, [&](const Elimination &e) {
      if (!grid.has(e.cell, e.digit)) return true;
      const int key = candidateCode(e.cell, e.digit);
      if (!seen[key]) {
        seen[key] = true;
        live.push_back(e);
      }
      // Eliminations from one pattern share a justification object, so the signature is rebuilt
      // only when the pointer changes.
      if (e.justification != lastWhy) {
        lastWhy = e.justification;
        if (!group) {
          group.emplace();
          group->name = move->name();
          groupSig = stepSignature(*lastWhy);
          lastMatches = true;
        } else {
          lastMatches = stepSignature(*lastWhy) == groupSig;
        }
      }
      // An elimination from another pattern has already gone into live, but stays out of the hint.
      if (!lastMatches) return true;
      if (inGroup[key]) return true;
      inGroup[key] = true;
      group->eliminations.push_back(e);
      // Ends up as the last matching justification that added something to the group, and its
      // details fill the hint below.
      joined = e.justification;
      return true;
    });
    if (!group) continue;
    group->pattern = joined->pattern;
    group->chain = joined->chain;
    group->baseUnits = joined->baseUnits;
    group->coverUnits = joined->coverUnits;
    group->forcedMoves = joined->forcedMoves;
    return StepPreview{std::move(*group), SolveStep{std::nullopt, std::move(live)}};
  }
  return std::nullopt;
}

// Either part may be absent: a single carries no eliminations, and an elimination step carries no
// placement.
void ArrowEngine::apply(CandidateGrid &grid, const SolveStep &step) {
  if (step.placement) grid.confirm(step.placement->cell, step.placement->digit);
  for (const Elimination &e : step.eliminations) grid.eliminate(e.cell, e.digit);
}

std::optional<ArrowHint> ArrowEngine::hintPlacement(const CandidateGrid &grid) const {
  if (auto single = detail::_findSingle(grid)) return ArrowHint::single(*single);
  // The steps below change the grid, so they run on a copy and the caller's grid stays as it was.
  CandidateGrid copy = grid.clone();
  std::vector<Literal> premises;
  for (int i = 0; i < kPlacementStepLimit; ++i) {
    std::optional<SolveStep> next = step(copy);
    if (!next) return std::nullopt;
    // The premises are all eliminations made so far, in the order they were applied, and stay
    // empty when the single was there from the start.
    if (next->placement) return ArrowHint::single(*next->placement, premises);
    for (const Elimination &e : next->eliminations) premises.push_back({e.cell, e.digit});
  }
  return std::nullopt;
}

}  // namespace solver
