#include <algorithm>

#include "puzzle/solver/forcing_net.h"
#include "puzzle/solver/solver_bits.h"

namespace solver {

namespace {

// Indices into the replay's placements: the moves one step rests on.
using Support = std::vector<int>;

// Replays an assumption, recording for each cell the literal that last changed it, and for
// each forced move the earlier moves that force it.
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
    enqueue(assumption, {});
  }

  std::optional<Literal> run() {
    while (!contradiction_) {
      if (head_ == queue_.size()) {
        if (!refill()) return std::nullopt;
        if (contradiction_) break;
      }
      const size_t at = head_++;
      const Literal next = queue_[at];
      if (values_[next.cell] != 0) {
        if (values_[next.cell] != next.digit) {
          Support clash = queued_[at];
          clash.push_back(placedAt_[next.cell]);
          contradiction_ = next;
          clash_ = {next, std::move(clash)};
        }
        continue;
      }
      place(next, std::move(queued_[at]));
    }
    return contradiction_;
  }

  const CauseMap &causes() const { return causes_; }

  // The placements that the contradiction rests on, with the given ones and all that they
  // rest on in turn, in the order made.
  std::vector<Literal> movesUnder(const std::vector<Literal> &also) const {
    std::vector<bool> needed(placed_.size(), false);
    std::vector<int> open = clash_.second;
    for (const Literal &l : also) {
      if (placedAt_[l.cell] >= 0 && placed_[placedAt_[l.cell]] == l) open.push_back(placedAt_[l.cell]);
    }
    open.push_back(0);
    while (!open.empty()) {
      const int i = open.back();
      open.pop_back();
      if (i < 0 || needed[i]) continue;
      needed[i] = true;
      open.insert(open.end(), support_[i].begin(), support_[i].end());
    }
    std::vector<Literal> moves;
    for (size_t i = 0; i < placed_.size(); ++i) {
      if (needed[i]) moves.push_back(placed_[i]);
    }
    return moves;
  }

 private:
  // With nothing queued: a contradiction the recorded steps explain, else a hidden single.
  bool refill() {
    if (auto found = detail::_globalContradiction(grid_, masks_, values_, causes_)) {
      contradiction_ = found;
      clash_ = {*found, clashSupport(*found)};
      return true;
    }
    std::optional<Literal> single = detail::_hiddenSingle(grid_, masks_, values_);
    if (!single) return false;
    if (!causes_[single->cell]) causes_[single->cell] = current_;
    enqueue(*single, hiddenSupport(*single));
    return true;
  }

  void place(Literal lit, Support why) {
    values_[lit.cell] = lit.digit;
    masks_[lit.cell] = 1 << lit.digit;
    current_ = lit;
    const int index = static_cast<int>(placed_.size());
    placedAt_[lit.cell] = index;
    placed_.push_back(lit);
    support_.push_back(std::move(why));
    for (int f : grid_.peers(lit.cell)) {
      if (values_[f] != 0 || !(masks_[f] >> lit.digit & 1)) continue;
      masks_[f] &= ~(1 << lit.digit);
      removedBy_[f][lit.digit] = index;
      causes_[f] = lit;
      if (masks_[f] == 0 || detail::_unitHasNoHome(grid_, masks_, values_, f, lit.digit)) {
        contradiction_ = Literal{f, lit.digit};
        clash_ = {*contradiction_, clashSupport(*contradiction_)};
        return;
      }
      if (solver::detail::_popcount(masks_[f]) == 1) {
        const Literal single{f, solver::detail::_lowestDigit(masks_[f])};
        enqueue(single, nakedSupport(single));
      }
    }
  }

  void enqueue(Literal lit, Support why) {
    queue_.push_back(lit);
    queued_.push_back(std::move(why));
  }

  // The moves that took every other candidate out of the cell.
  Support nakedSupport(Literal lit) const {
    Support why;
    solver::forEachDigit(start_[lit.cell], [&](int d) {
      if (d != lit.digit) why.push_back(removedBy_[lit.cell][d]);
      return true;
    });
    return why;
  }

  // The moves that took the digit out of the unit's other cells, or filled them.
  Support unitSupport(const std::vector<int> &unit, int digit, int except) const {
    Support why;
    for (int c : unit) {
      if (c == except || grid_.values()[c] != 0) continue;
      if (placedAt_[c] >= 0) {
        why.push_back(placedAt_[c]);
      } else if (start_[c] >> digit & 1) {
        why.push_back(removedBy_[c][digit]);
      }
    }
    return why;
  }

  bool homeless(const std::vector<int> &unit, int digit, int except) const {
    return std::none_of(unit.begin(), unit.end(), [&](int c) {
      return c != except &&
             (values_[c] == digit || (values_[c] == 0 && (masks_[c] >> digit & 1)));
    });
  }

  Support hiddenSupport(Literal lit) const {
    for (int u : grid_.unitsOf(lit.cell)) {
      const std::vector<int> &unit = grid_.units()[u];
      if (homeless(unit, lit.digit, lit.cell)) return unitSupport(unit, lit.digit, lit.cell);
    }
    return {};
  }

  // An emptied cell rests on what emptied it; a homeless digit on what took its places.
  Support clashSupport(Literal lit) const {
    if (values_[lit.cell] == 0 && masks_[lit.cell] == 0) {
      Support why;
      solver::forEachDigit(start_[lit.cell], [&](int d) {
        why.push_back(removedBy_[lit.cell][d]);
        return true;
      });
      return why;
    }
    for (int u : grid_.unitsOf(lit.cell)) {
      const std::vector<int> &unit = grid_.units()[u];
      if (homeless(unit, lit.digit, -1)) return unitSupport(unit, lit.digit, -1);
    }
    return {};
  }

  const CandidateGrid &grid_;
  const ReplayMasks start_;
  ReplayMasks masks_;
  ReplayValues values_;
  std::vector<Literal> queue_;
  std::vector<Support> queued_;
  size_t head_ = 0;
  Literal current_;
  CauseMap causes_{};
  std::optional<Literal> contradiction_;
  std::pair<Literal, Support> clash_;
  // Placements in the order made, each with the moves it rests on.
  std::vector<Literal> placed_;
  std::vector<Support> support_;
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
