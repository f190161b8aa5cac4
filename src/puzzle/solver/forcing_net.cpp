#include "puzzle/solver/forcing_net.h"

#include "puzzle/solver/singles.h"
#include "puzzle/solver/solver_bits.h"

using solver::_lowestDigit;
using solver::_popcount;

bool _hasContradiction(const CandidateGrid &grid) {
  for (int cell = 0; cell < 81; ++cell) {
    if (grid.isOpen(cell) && grid.mask(cell) == 0) return true;
  }
  for (const std::vector<int> &unit : grid.units()) {
    int held = 0;
    for (int cell : unit) held |= grid.mask(cell);
    if ((held & CandidateGrid::kAllDigits) != CandidateGrid::kAllDigits) return true;
  }
  return false;
}

bool _propagate(CandidateGrid &grid) {
  while (true) {
    if (_hasContradiction(grid)) return true;
    std::optional<Confirmation> single = _findSingle(grid);
    if (!single) return false;
    if (!grid.confirm(single->cell, single->digit)) return true;
  }
}

bool CellForcingNet::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  for (int i = 0; i < 81; ++i) {
    if (!grid.isOpen(i)) continue;
    bool go = solver::forEachDigit(grid.mask(i), [&](int d) {
      CandidateGrid trial = grid.clone();
      if (!trial.confirm(i, d) || !_propagate(trial)) return true;
      auto why = makeJustification("Forcing Net", {{i, d}}, _forcingPath(grid, i, d));
      return sink({i, d, why});
    });
    if (!go) return false;
  }
  return true;
}

namespace {

// Where a unit stands for one digit in the replay.
struct _UnitDigit {
  bool placed = false;
  bool held = false;
};

_UnitDigit _look(const std::vector<int> &unit, const ReplayMasks &masks,
                 const ReplayValues &values, int digit) {
  _UnitDigit u;
  for (int cell : unit) {
    if (values[cell] == digit) u.placed = true;
    else if (values[cell] == 0 && (masks[cell] >> digit & 1)) u.held = true;
  }
  return u;
}

}  // namespace

bool _unitHasNoHome(const CandidateGrid &grid, const ReplayMasks &masks,
                    const ReplayValues &values, int cell, int digit) {
  for (int u : grid.unitsOf(cell)) {
    const _UnitDigit look = _look(grid.units()[u], masks, values, digit);
    if (!look.placed && !look.held) return true;
  }
  return false;
}

std::optional<Literal> _hiddenSingle(const CandidateGrid &grid, const ReplayMasks &masks,
                                     const ReplayValues &values) {
  for (const std::vector<int> &unit : grid.units()) {
    for (int d = 1; d <= 9; ++d) {
      int found = -1, count = 0;
      bool placed = false;
      for (int cell : unit) {
        if (values[cell] == d) placed = true;
        else if (values[cell] == 0 && (masks[cell] >> d & 1) && ++count == 1) found = cell;
      }
      if (!placed && count == 1) return Literal{found, d};
    }
  }
  return std::nullopt;
}

std::optional<Literal> _globalContradiction(const CandidateGrid &grid, const ReplayMasks &masks,
                                            const ReplayValues &values, const CauseMap &causes) {
  for (int cell = 0; cell < 81; ++cell) {
    if (values[cell] == 0 && masks[cell] == 0 && causes[cell]) {
      return Literal{cell, causes[cell]->digit};
    }
  }
  for (const std::vector<int> &unit : grid.units()) {
    int lastCaused = -1;
    for (int cell : unit) {
      if (values[cell] == 0 && causes[cell]) lastCaused = cell;
    }
    if (lastCaused < 0) continue;
    for (int d = 1; d <= 9; ++d) {
      const _UnitDigit look = _look(unit, masks, values, d);
      if (!look.placed && !look.held) return Literal{lastCaused, d};
    }
  }
  return std::nullopt;
}
