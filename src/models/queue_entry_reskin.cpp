/*
 * Makes a queue entry look new by passing its puzzle bytes through a random symmetry and a random
 * relabelling of the digits, leaving the entry's other fields as copied.
 */
#include "models/queue_entry_reskin.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

#include "puzzle/binding/puzzle_ffi_generation.h"

namespace models {

PuzzleQueueEntry reskinned(const PuzzleQueueEntry &entry) {
  std::random_device device;
  std::mt19937 source(device());
  std::array<int, 9> digits{};
  std::iota(digits.begin(), digits.end(), 1);
  std::shuffle(digits.begin(), digits.end(), source);
  // Both bounds are inclusive, so eight symmetries can be drawn.
  const int symmetry = std::uniform_int_distribution<int>(0, 7)(source);
  PuzzleQueueEntry copy = entry;
  copy.puzzleBytes = sudokuTransformPuzzle(entry.puzzleBytes, symmetry, digits);
  return copy;
}

}  // namespace models
