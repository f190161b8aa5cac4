#include <algorithm>

#include "puzzle/solver/forcing_net.h"
#include "puzzle/solver/solver_bits.h"

namespace solver {

namespace {

// Why a literal was queued: the assumption, a naked single, or a hidden single of a unit.
constexpr int kAssumed = -2;
constexpr int kNaked = -1;

struct Queued {
  Literal literal;
  int reason = kAssumed;
};

// Replays an assumption, recording for each cell the literal that last changed it, and for
// each candidate taken out the placement that took it, so that the moves a forced move
// rests on can be named afterwards.
class Replay {
 public:
  Replay(const CandidateGrid &grid, Literal assumption)
      : grid_(grid),
        start_(grid.candidates()),
        masks_(grid.candidates()),
        values_(grid.values()),
        current_(assumption) {
    placedAt_.fill(-1);
    for (auto &digits : removedBy_) digits.fill(-1);
    queue_.push_back({assumption, kAssumed});
  }

  std::optional<Literal> run() {
    while (!contradiction_) {
      if (head_ == queue_.size()) {
        if (!refill()) return std::nullopt;
        if (contradiction_) break;
      }
      const Queued next = queue_[head_++];
      const Literal lit = next.literal;
      if (values_[lit.cell] != 0) {
        if (values_[lit.cell] != lit.digit) {
          contradiction_ = lit;
          clashSupport_ = supportOf(lit, next.reason);
          clashSupport_.push_back(placedAt_[lit.cell]);
        }
        continue;
      }
      place(next);
    }
    return contradiction_;
  }

  const CauseMap &causes() const { return causes_; }

  // The placements that the contradiction rests on, with the given ones and all that they
  // rest on in turn, in the order made.
  std::vector<Literal> movesUnder(const std::vector<Literal> &also) const {
    std::vector<bool> needed(placed_.size(), false);
    std::vector<int> open = clashSupport_;
    for (const Literal &l : also) {
      const int at = placedAt_[l.cell];
      if (at >= 0 && placed_[static_cast<size_t>(at)].literal == l) open.push_back(at);
    }
    open.push_back(0);
    while (!open.empty()) {
      const int i = open.back();
      open.pop_back();
      if (i < 0 || needed[static_cast<size_t>(i)]) continue;
      needed[static_cast<size_t>(i)] = true;
      const Queued &made = placed_[static_cast<size_t>(i)];
      for (int s : supportOf(made.literal, made.reason)) open.push_back(s);
    }
    std::vector<Literal> moves;
    for (size_t i = 0; i < placed_.size(); ++i) {
      if (needed[i]) moves.push_back(placed_[i].literal);
    }
    return moves;
  }

 private:
  // With nothing queued: a contradiction the recorded steps explain, else a hidden single.
  bool refill() {
    if (auto found = detail::_globalContradiction(grid_, masks_, values_, causes_)) {
      contradiction_ = found;
      clashSupport_ = clashSupportOf(*found);
      return true;
    }
    std::optional<Literal> single = detail::_hiddenSingle(grid_, masks_, values_);
    if (!single) return false;
    if (!causes_[single->cell]) causes_[single->cell] = current_;
    queue_.push_back({*single, homelessUnit(single->cell, single->digit, single->cell)});
    return true;
  }

  void place(const Queued &next) {
    const Literal lit = next.literal;
    values_[lit.cell] = lit.digit;
    masks_[lit.cell] = 1 << lit.digit;
    current_ = lit;
    const int index = static_cast<int>(placed_.size());
    placedAt_[lit.cell] = index;
    placed_.push_back(next);
    for (int f : grid_.peers(lit.cell)) {
      if (values_[f] != 0 || !(masks_[f] >> lit.digit & 1)) continue;
      masks_[f] &= ~(1 << lit.digit);
      removedBy_[f][lit.digit] = index;
      causes_[f] = lit;
      if (masks_[f] == 0 || detail::_unitHasNoHome(grid_, masks_, values_, f, lit.digit)) {
        contradiction_ = Literal{f, lit.digit};
        clashSupport_ = clashSupportOf(*contradiction_);
        return;
      }
      if (solver::detail::_popcount(masks_[f]) == 1) {
        queue_.push_back({{f, solver::detail::_lowestDigit(masks_[f])}, kNaked});
      }
    }
  }

  // The first unit of the cell where the digit has no place but the excepted cell.
  int homelessUnit(int cell, int digit, int except) const {
    for (int u : grid_.unitsOf(cell)) {
      const std::vector<int> &unit = grid_.units()[u];
      if (std::none_of(unit.begin(), unit.end(), [&](int c) {
            return c != except &&
                   (values_[c] == digit || (values_[c] == 0 && (masks_[c] >> digit & 1)));
          })) {
        return u;
      }
    }
    return kAssumed;
  }

  // The moves that took the digits out of the cell.
  void removersOf(int cell, int digits, std::vector<int> &why) const {
    solver::forEachDigit(digits, [&](int d) {
      why.push_back(removedBy_[cell][d]);
      return true;
    });
  }

  // The moves that took the digit from the unit's other cells that held it: the placement
  // that took it out, or else the one that filled the cell.
  void unitSupport(int u, int digit, int except, std::vector<int> &why) const {
    for (int c : grid_.units()[u]) {
      if (c == except || !(start_[c] >> digit & 1) || grid_.values()[c] != 0) continue;
      why.push_back(removedBy_[c][digit] >= 0 ? removedBy_[c][digit] : placedAt_[c]);
    }
  }

  // A naked single rests on the moves that emptied its cell of the other digits, a hidden
  // single on those that took its digit's other places in its unit.
  std::vector<int> supportOf(Literal lit, int reason) const {
    std::vector<int> why;
    if (reason == kNaked) removersOf(lit.cell, start_[lit.cell] & ~(1 << lit.digit), why);
    if (reason >= 0) unitSupport(reason, lit.digit, lit.cell, why);
    return why;
  }

  // An emptied cell rests on what emptied it; a homeless digit on what took its places.
  std::vector<int> clashSupportOf(Literal lit) const {
    std::vector<int> why;
    if (values_[lit.cell] == 0 && masks_[lit.cell] == 0) {
      removersOf(lit.cell, start_[lit.cell], why);
    } else if (const int u = homelessUnit(lit.cell, lit.digit, -1); u >= 0) {
      unitSupport(u, lit.digit, -1, why);
    }
    return why;
  }

  const CandidateGrid &grid_;
  const ReplayMasks start_;
  ReplayMasks masks_;
  ReplayValues values_;
  std::vector<Queued> queue_;
  size_t head_ = 0;
  Literal current_;
  CauseMap causes_{};
  std::optional<Literal> contradiction_;
  std::vector<int> clashSupport_;
  // Placements in the order made, with why each was queued.
  std::vector<Queued> placed_;
  std::array<int, 81> placedAt_{};
  std::array<std::array<int, 10>, 81> removedBy_{};
};

std::vector<Literal> pathOf(const Replay &replay, Literal assumption, Literal end) {
  std::vector<Literal> path{end};
  std::array<bool, 81> visited{};
  visited[end.cell] = true;
  int at = end.cell;
  while (true) {
    const std::optional<Literal> &cause = replay.causes()[at];
    if (!cause || visited[cause->cell]) break;
    visited[cause->cell] = true;
    path.push_back(*cause);
    if (*cause == assumption) break;
    at = cause->cell;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

std::optional<ForcingReplay> detail::_forcingReplay(const CandidateGrid &grid, int cell,
                                                    int digit) {
  const Literal assumption{cell, digit};
  Replay replay(grid, assumption);
  const std::optional<Literal> end = replay.run();
  if (!end) return std::nullopt;
  ForcingReplay result;
  result.path = pathOf(replay, assumption, *end);
  result.moves = replay.movesUnder(result.path);
  return result;
}

std::optional<std::vector<Literal>> detail::_forcingPath(const CandidateGrid &grid, int cell,
                                                         int digit) {
  std::optional<ForcingReplay> replay = _forcingReplay(grid, cell, digit);
  if (!replay) return std::nullopt;
  return std::move(replay->path);
}

}  // namespace solver
