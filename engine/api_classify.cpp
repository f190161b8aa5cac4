// Classification on an instance or from bare clues.
#include <algorithm>
#include <cstring>

#include "engine_instance.h"
#include "generation/puzzle_classifier.h"

using namespace puzzle;
using namespace engine;

namespace {

// Clearing the record first leaves zeros after a short method name. A name that fills the field or
// is longer is cut to its size and has no closing zero.
void fillRecord(const Classification &c, SudokuClassifyResultNative *out) {
  std::memset(out, 0, sizeof *out);
  out->difficulty = c.difficulty;
  out->solveLevel = c.solveLevel;
  out->hasSolution = c.hasSolution;
  out->unique = c.unique;
  out->complete = c.complete;
  out->searchStopped = c.searchStopped;
  for (int cell = 0; cell < 81; ++cell) {
    out->cellTechniques[cell] = c.cellCodes[cell];
    out->solution[cell] = c.solution[cell];
    out->cellFlags[cell] = c.givenFlags[cell];
  }
  std::memcpy(out->method, c.method.data(), std::min(c.method.size(), sizeof out->method));
}

// Returns 1 only when the record was filled. Without a record to fill, or when classifyPuzzle
// gives no result, it returns 0 and writes nothing.
int32_t classifyInto(const int32_t *clues, const int32_t *groups, int32_t mapType, int32_t adjType,
                     SudokuClassifyResultNative *out) {
  if (!out) return 0;
  auto c = classifyPuzzle(clues, groups, mapType, adjType);
  if (!c) return 0;
  fillRecord(*c, out);
  return 1;
}

}  // namespace

extern "C" {

int32_t sudoku_classify_handle(SudokuEngine *h, int32_t mapType, int32_t adjType,
                               SudokuClassifyResultNative *out) {
  return engine::guarded<int32_t>(0, [&]() -> int32_t {
    if (!h) return 0;
    int32_t clues[81], groups[81];
    // Only givens count as clues: a given 7 is passed as 7, while a digit in any other cell is
    // passed as 0. The result is thus about the puzzle as set, not the state of play.
    for (int cell = 0; cell < 81; ++cell) {
      const EngineCell &c = h->cells[cell];
      clues[cell] = c.isGiven() ? static_cast<int32_t>(c.clue) : 0;
      groups[cell] = static_cast<int32_t>(c.group);
    }
    return classifyInto(clues, groups, mapType, adjType, out);
  });
}

// Needs no engine instance; the caller's arrays go to the classifier as they are.
int32_t sudoku_classify_clues(const int32_t *clues81, const int32_t *groups81, int32_t mapType,
                              int32_t adjType, SudokuClassifyResultNative *out) {
  return engine::guarded<int32_t>(
      0, [&] { return classifyInto(clues81, groups81, mapType, adjType, out); });
}

}  // extern "C"
