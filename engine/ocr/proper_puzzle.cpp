#include "proper_puzzle.h"

#include <algorithm>
#include <cmath>

#include "x_detector.h"

namespace grivelle::ocr {
namespace {

// The least sure marks weighed again, and the most of them turned at once: a handful of turns
// mends a misreading, and the counts stay within a few hundred.
constexpr int kDoubtful = 12;
constexpr int kMaxTurns = 3;
// Guesses after which a count is given up and its reading taken as no proper puzzle, and after
// which the whole search is, so a reading stays quick.
constexpr int64_t kMaxCountNodes = 20000;
constexpr int64_t kMaxSearchNodes = 200000;

bool clashes(const CellValues &digits, const puzzle::HouseLayout &houses, int cell) {
  if (digits[cell] == 0) return false;
  for (int other = 0; other < 81; ++other) {
    if (other != cell && digits[other] == digits[cell] && houses.sees(cell, other)) return true;
  }
  return false;
}

CellValues boxMap() {
  CellValues boxes{};
  for (int c = 0; c < 81; ++c) boxes[c] = puzzle::squareGroupOf(c);
  return boxes;
}

}  // namespace

const puzzle::HouseLayout &squareHouses() {
  static const puzzle::HouseLayout houses = *puzzle::HouseLayout::forBoard(boxMap(), false);
  return houses;
}

puzzle::HouseLayout housesOf(const cv::Mat &grid) {
  const CellValues groups = regionsFromBorders(measureBorders(grid)).value_or(boxMap());
  const bool isX = marksBothDiagonals(measureDiagonals(grid));
  return puzzle::HouseLayout::forBoard(groups, isX).value_or(squareHouses());
}

bool isProperPuzzle(const CellValues &digits, const puzzle::SolutionCounter &counter,
                    int64_t *nodes) {
  for (int c = 0; c < 81; ++c) {
    if (clashes(digits, counter.layout(), c)) return false;
  }
  puzzle::CountLimits limits;
  limits.maxNodes = kMaxCountNodes;
  const auto result = counter.count(std::span<const int>(digits), limits);
  if (nodes) *nodes += result.nodes;
  return !result.aborted && result.solutions == 1;
}

CellValues properReading(const WeighedMarks &marks, const puzzle::HouseLayout &houses,
                         double doubt) {
  CellValues read{};
  for (int c = 0; c < 81; ++c) read[c] = marks[c].margin >= 0 ? marks[c].digit : 0;
  const puzzle::SolutionCounter counter(houses);
  if (isProperPuzzle(read, counter)) return read;
  // The doubtful marks: every one that clashes, then the least sure of the rest within the doubt.
  std::vector<int> doubtful, rest;
  for (int c = 0; c < 81; ++c) {
    if (marks[c].digit == 0) continue;
    if (clashes(read, houses, c)) {
      doubtful.push_back(c);
    } else if (std::abs(marks[c].margin) <= doubt) {
      rest.push_back(c);
    }
  }
  if (static_cast<int>(doubtful.size()) > kDoubtful) return read;
  std::sort(rest.begin(), rest.end(), [&](int a, int b) {
    return std::abs(marks[a].margin) < std::abs(marks[b].margin);
  });
  rest.resize(std::min<std::size_t>(rest.size(), kDoubtful - doubtful.size()));
  doubtful.insert(doubtful.end(), rest.begin(), rest.end());
  // Every set of up to kMaxTurns doubtful marks, the likeliest misreading first: the smallest
  // sum of margins.
  struct Turn {
    std::vector<int> cells;
    double cost = 0;
  };
  std::vector<Turn> turns;
  auto extend = [&](auto &self, Turn turn, std::size_t from) -> void {
    for (std::size_t i = from; i < doubtful.size(); ++i) {
      Turn more = turn;
      more.cells.push_back(doubtful[i]);
      more.cost += std::abs(marks[doubtful[i]].margin);
      if (static_cast<int>(more.cells.size()) < kMaxTurns) self(self, more, i + 1);
      turns.push_back(std::move(more));
    }
  };
  extend(extend, Turn{}, 0);
  std::stable_sort(turns.begin(), turns.end(),
                   [](const Turn &x, const Turn &y) { return x.cost < y.cost; });
  int64_t nodes = 0;
  for (const Turn &turn : turns) {
    if (nodes > kMaxSearchNodes) break;
    CellValues tried = read;
    for (int c : turn.cells) tried[c] = tried[c] != 0 ? 0 : marks[c].digit;
    if (isProperPuzzle(tried, counter, &nodes)) return tried;
  }
  return read;
}

}  // namespace grivelle::ocr
