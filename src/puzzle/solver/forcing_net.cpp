/*
 * Tests candidates by placing them on a copy of the grid and following singles until the copy
 * contradicts itself or gets stuck. A candidate that fails is passed to the sink with a
 * justification, for which a separate replay from the untouched grid supplies the causes. The
 * first half works on CandidateGrid itself; the later helpers read the replay's own masks and
 * values and tell it where a digit is forced or lost.
 */
#include "puzzle/solver/forcing_net.h"

#include "puzzle/solver/singles.h"
#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::detail::_lowestDigit;
using solver::detail::_popcount;

bool detail::_hasContradiction(const CandidateGrid &grid) {
  for (int cell = 0; cell < 81; ++cell) {
    if (grid.isOpen(cell) && grid.mask(cell) == 0) return true;
  }
  for (const std::vector<int> &unit : grid.units()) {
    int held = 0;
    // Filled cells are included, so their masks must still carry the placed digit or it would
    // count as missing.
    for (int cell : unit) held |= grid.mask(cell);
    if ((held & CandidateGrid::kAllDigits) != CandidateGrid::kAllDigits) return true;
  }
  return false;
}

namespace {

// Places every naked single it meets; false on a contradiction.
bool _placeNakedSingles(CandidateGrid &grid, bool &placed) {
  for (int cell = 0; cell < 81; ++cell) {
    if (!grid.isOpen(cell)) continue;
    // Read when the cell is reached, so the mask reflects placements made earlier in this sweep.
    const int mask = grid.mask(cell);
    if (mask == 0) return false;
    if (detail::_popcount(mask) != 1) continue;
    if (!grid.confirm(cell, detail::_lowestDigit(mask))) return false;
    placed = true;
  }
  return true;
}

// Places every hidden single it meets; false on a contradiction.
bool _placeHiddenSingles(CandidateGrid &grid, bool &placed) {
  for (const std::vector<int> &unit : grid.units()) {
    int once = 0, twice = 0, held = 0, fixed = 0;
    for (int cell : unit) {
      const int mask = grid.mask(cell);
      held |= mask;
      if (!grid.isOpen(cell)) {
        fixed |= mask;
        continue;
      }
      // This must come before once is updated, or every digit would count as seen twice. Open
      // cells with {1, 2} and {2, 3} give once {1, 2, 3} and twice {2}, leaving 1 and 3 as single.
      twice |= once & mask;
      once |= mask;
    }
    if ((held & CandidateGrid::kAllDigits) != CandidateGrid::kAllDigits) return false;
    bool ok = solver::forEachDigit(once & ~twice & ~fixed, [&](int d) {
      for (int cell : unit) {
        // The digit sets were taken before this loop placed anything. If two digits are single in
        // the same cell, the first fills it and the second finds no place here; since placed is
        // set, another pass follows and sees the missing digit.
        if (!grid.isOpen(cell) || !grid.has(cell, d)) continue;
        if (!grid.confirm(cell, d)) return false;
        placed = true;
        break;
      }
      return true;
    });
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Singles are placed a pass at a time rather than one by one: a single stays forced
// whatever is placed before it, so the outcome and the final grid are the same.
bool detail::_propagate(CandidateGrid &grid) {
  // The result is the reverse of the helpers': they return false on a contradiction, this returns
  // true. The loop ends because every repeated pass has filled at least one open cell.
  while (true) {
    bool placed = false;
    if (!_placeNakedSingles(grid, placed) || !_placeHiddenSingles(grid, placed)) return true;
    if (!placed) return detail::_hasContradiction(grid);
  }
}

bool CellForcingNet::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  for (int i = 0; i < 81; ++i) {
    if (!grid.isOpen(i)) continue;
    bool go = solver::forEachDigit(grid.mask(i), [&](int d) {
      // Each candidate gets a fresh copy, so nothing placed for one trial affects the next or the
      // caller's grid.
      CandidateGrid trial = grid.clone();
      // A candidate is reported only if its own placement succeeds and the singles after it then
      // fail.
      if (!trial.confirm(i, d) || !detail::_propagate(trial)) return true;
      std::optional<ForcingReplay> replay = detail::_forcingReplay(grid, i, d);
      Justification why{"Forcing Net", {{i, d}}, std::nullopt, {}, {}, {}};
      // The failed trial already justifies the elimination; without a replay the reason just names
      // the assumption, with no chain or forced moves.
      if (replay) {
        why.chain = std::move(replay->path);
        why.forcedMoves = std::move(replay->moves);
      }
      return sink({i, d, std::make_shared<const Justification>(std::move(why))});
    });
    if (!go) return false;
  }
  return true;
}

namespace {

// The digits placed in a unit, and those its open cells hold once and more than once.
struct UnitDigits {
  int placed = 0;
  int once = 0;
  int twice = 0;
};

UnitDigits _look(const std::vector<int> &unit, const ReplayMasks &masks,
                 const ReplayValues &values) {
  UnitDigits u;
  for (int cell : unit) {
    // The value decides whether a cell is filled, so whatever its mask holds is not counted as an
    // open place.
    if (values[cell] != 0) {
      u.placed |= 1 << values[cell];
    } else {
      u.twice |= u.once & masks[cell];
      u.once |= masks[cell];
    }
  }
  return u;
}

}  // namespace

// Meant for a cell that has just lost the digit: only that cell's units can have lost a place by
// it. A filled cell with the digit counts as a home.
bool detail::_unitHasNoHome(const CandidateGrid &grid, const ReplayMasks &masks,
                            const ReplayValues &values, int cell, int digit) {
  for (int u : grid.unitsOf(cell)) {
    bool home = false;
    for (int c : grid.units()[u]) {
      if (values[c] == digit || (values[c] == 0 && (masks[c] >> digit & 1))) {
        home = true;
        break;
      }
    }
    if (!home) return true;
  }
  return false;
}

std::optional<Literal> detail::_hiddenSingle(const CandidateGrid &grid, const ReplayMasks &masks,
                                             const ReplayValues &values) {
  for (const std::vector<int> &unit : grid.units()) {
    const UnitDigits look = _look(unit, masks, values);
    // Placed digits are masked out because an open cell may still list one, and that would look
    // like a hidden single.
    const int single = look.once & ~look.twice & ~look.placed & CandidateGrid::kAllDigits;
    if (!single) continue;
    const int d = detail::_lowestDigit(single);
    for (int cell : unit) {
      // The digit came from an open cell of this unit, so the loop always finds it.
      if (values[cell] == 0 && (masks[cell] >> d & 1)) return Literal{cell, d};
    }
  }
  return std::nullopt;
}

// The literal returned names a cell and a digit lost there, not a placement. Only contradictions
// at a cell or unit with a recorded cause count, because the path is traced back from that cell.
std::optional<Literal> detail::_globalContradiction(const CandidateGrid &grid,
                                                    const ReplayMasks &masks,
                                                    const ReplayValues &values,
                                                    const CauseMap &causes) {
  for (int cell = 0; cell < 81; ++cell) {
    if (values[cell] == 0 && masks[cell] == 0 && causes[cell]) {
      return Literal{cell, causes[cell]->digit};
    }
  }
  for (const std::vector<int> &unit : grid.units()) {
    int lastCaused = -1;
    for (int cell : unit) {
      // The last such cell in unit order, not the one changed most recently.
      if (values[cell] == 0 && causes[cell]) lastCaused = cell;
    }
    if (lastCaused < 0) continue;
    const UnitDigits look = _look(unit, masks, values);
    const int missing = CandidateGrid::kAllDigits & ~(look.placed | look.once);
    if (missing) return Literal{lastCaused, detail::_lowestDigit(missing)};
  }
  return std::nullopt;
}

}  // namespace solver
