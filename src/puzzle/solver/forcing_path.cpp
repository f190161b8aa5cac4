#include <algorithm>

#include "puzzle/solver/forcing_net.h"
#include "puzzle/solver/solver_bits.h"

namespace solver {

namespace {

// Replays an assumption, recording for each cell the literal that last changed it.
class Replay {
 public:
  Replay(const CandidateGrid &grid, Literal assumption)
      : grid_(grid), masks_(grid.candidates()), values_(grid.values()), current_(assumption) {
    queue_.push_back(assumption);
  }

  std::optional<Literal> run() {
    while (!contradiction_) {
      if (head_ == queue_.size()) {
        if (!refill()) return std::nullopt;
        if (contradiction_) break;
      }
      const Literal next = queue_[head_++];
      if (values_[next.cell] != 0) {
        if (values_[next.cell] != next.digit) contradiction_ = next;
        continue;
      }
      place(next);
    }
    return contradiction_;
  }

  const CauseMap &causes() const { return causes_; }

 private:
  // With nothing queued: a contradiction the recorded steps explain, else a hidden single.
  bool refill() {
    if (auto found = detail::_globalContradiction(grid_, masks_, values_, causes_)) {
      contradiction_ = found;
      return true;
    }
    std::optional<Literal> single = detail::_hiddenSingle(grid_, masks_, values_);
    if (!single) return false;
    if (!causes_[single->cell]) causes_[single->cell] = current_;
    queue_.push_back(*single);
    return true;
  }

  void place(Literal lit) {
    values_[lit.cell] = lit.digit;
    masks_[lit.cell] = 1 << lit.digit;
    current_ = lit;
    for (int f : grid_.peers(lit.cell)) {
      if (values_[f] != 0 || !(masks_[f] >> lit.digit & 1)) continue;
      masks_[f] &= ~(1 << lit.digit);
      causes_[f] = lit;
      if (masks_[f] == 0 || detail::_unitHasNoHome(grid_, masks_, values_, f, lit.digit)) {
        contradiction_ = Literal{f, lit.digit};
        return;
      }
      if (solver::detail::_popcount(masks_[f]) == 1) {
        queue_.push_back({f, solver::detail::_lowestDigit(masks_[f])});
      }
    }
  }

  const CandidateGrid &grid_;
  ReplayMasks masks_;
  ReplayValues values_;
  std::vector<Literal> queue_;
  size_t head_ = 0;
  Literal current_;
  CauseMap causes_{};
  std::optional<Literal> contradiction_;
};

}  // namespace

std::optional<std::vector<Literal>> detail::_forcingPath(const CandidateGrid &grid, int cell,
                                                         int digit) {
  const Literal assumption{cell, digit};
  Replay replay(grid, assumption);
  const std::optional<Literal> end = replay.run();
  if (!end) return std::nullopt;
  std::vector<Literal> path{*end};
  std::array<bool, 81> visited{};
  visited[end->cell] = true;
  int at = end->cell;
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

}  // namespace solver
