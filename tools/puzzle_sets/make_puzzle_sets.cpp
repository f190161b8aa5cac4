// Writes minimal puzzles with one solution for test and benchmark sets, one puzzle line
// each: irregular boards, X boards or both.
// Usage: make_puzzle_sets <irregular|x|irregular-x> <count> <seed>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "puzzle/core/board_geometry.h"
#include "puzzle/core/puzzle_line.h"
#include "puzzle/core/solution_counter.h"

using namespace puzzle;

namespace {

using Rng = std::mt19937;

// Flood-fills from the last cell found in the group and compares the cells reached with the cells
// counted. A group with no cells gives false.
bool connected(const std::vector<int> &groups, int group) {
  int start = -1, size = 0;
  for (int cell = 0; cell < 81; ++cell) {
    if (groups[cell] == group) {
      start = cell;
      ++size;
    }
  }
  if (start < 0) return false;
  std::vector<int> stack{start};
  std::vector<bool> seen(81, false);
  seen[start] = true;
  int reached = 0;
  while (!stack.empty()) {
    const int cell = stack.back();
    stack.pop_back();
    ++reached;
    const int row = cell / 9, col = cell % 9;
    const int next[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto &rc : next) {
      // Neighbours are checked as row and column because a plain index would wrap: cell 8 plus 1
      // is cell 9, which lies at the start of row 1.
      if (rc[0] < 0 || rc[0] > 8 || rc[1] < 0 || rc[1] > 8) continue;
      const int other = rc[0] * 9 + rc[1];
      if (!seen[other] && groups[other] == group) {
        // Marking on push, not on pop, lets a cell enter the stack only once, so reached cannot
        // overshoot size.
        seen[other] = true;
        stack.push_back(other);
      }
    }
  }
  return reached == size;
}

// Looks at the edge neighbours only; the group of the cell itself plays no part.
bool touches(const std::vector<int> &groups, int cell, int group) {
  const int row = cell / 9, col = cell % 9;
  return (row > 0 && groups[cell - 9] == group) || (row < 8 && groups[cell + 9] == group) ||
         (col > 0 && groups[cell - 1] == group) || (col < 8 && groups[cell + 1] == group);
}

// Random connected groups of nine, reached by trading border cells between groups.
std::vector<int> randomGroups(Rng &rng) {
  std::vector<int> groups = squareGroupMap();
  std::uniform_int_distribution<int> anyCell(0, 80);
  // Counts accepted trades only. A trade swaps two labels, so group sizes stay the same
  // throughout.
  for (int trades = 0; trades < 400;) {
    const int a = anyCell(rng), b = anyCell(rng);
    const int ga = groups[a], gb = groups[b];
    // Each cell must border the group it is about to join. This is a cheap filter and not enough
    // alone: when a and b are adjacent, the only link may be the partner that leaves, so both
    // groups are flood-filled after the swap.
    if (ga == gb || !touches(groups, a, gb) || !touches(groups, b, ga)) continue;
    groups[a] = gb;
    groups[b] = ga;
    if (connected(groups, ga) && connected(groups, gb)) {
      ++trades;
    } else {
      groups[a] = ga;
      groups[b] = gb;
    }
  }
  return groups;
}

// A random solution grid: a few random clues, then the counter's first completion.
std::vector<int> randomSolution(const SolutionCounter &counter, Rng &rng) {
  std::uniform_int_distribution<int> anyCell(0, 80), anyDigit(1, 9);
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::vector<int> clues(81, 0);
    // Up to eleven clues, since a repeated cell overwrites its earlier digit. The digits may
    // contradict each other, hence the repeated attempts.
    for (int i = 0; i < 11; ++i) clues[anyCell(rng)] = anyDigit(rng);
    CountLimits limits;
    limits.maxSolutions = 1;
    limits.maxNodes = 20000;
    const CountResult result = counter.count(clues, limits);
    // With maxSolutions at 1 this means that a completion was found, not that it is the only one.
    if (result.solutions == 1) return std::vector<int>(result.first.begin(), result.first.end());
  }
  return {};
}

// One pass is enough for minimality: taking away further clues can only add solutions, so a clue
// that was needed once stays needed.
std::vector<int> minimalPuzzle(const SolutionCounter &counter, const std::vector<int> &solution,
                               Rng &rng) {
  std::vector<int> clues = solution;
  std::vector<int> order(81);
  for (int i = 0; i < 81; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (const int cell : order) {
    const int digit = clues[cell];
    clues[cell] = 0;
    if (counter.count(clues).solutions != 1) clues[cell] = digit;
  }
  return clues;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <irregular|x|irregular-x> <count> <seed>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const int count = std::atoi(argv[2]);
  Rng rng(static_cast<unsigned>(std::atoi(argv[3])));
  PuzzleLine line;
  // The two flags are independent: "irregular-x" sets both, "x" only isX.
  line.irregular = kind.find("irregular") != std::string::npos;
  line.isX = kind == "x" || kind == "irregular-x";
  // Only a printed puzzle counts; a board without a layout or solution is replaced by a new draw
  // from the same generator.
  for (int made = 0; made < count;) {
    line.groups = line.irregular ? randomGroups(rng) : squareGroupMap();
    const auto layout = HouseLayout::forBoard(line.groups, line.isX);
    if (!layout) continue;
    const SolutionCounter counter(*layout);
    const std::vector<int> solution = randomSolution(counter, rng);
    if (solution.empty()) continue;
    line.clues = minimalPuzzle(counter, solution, rng);
    std::printf("%s\n", formatPuzzleLine(line).c_str());
    ++made;
  }
  return 0;
}
