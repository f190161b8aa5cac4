/*
 * Applies player digits and candidate marks to the board and judges it once it is full.
 * setUserAnswer stores the digit first, then, with the assistant on, edits the pencilMask of the
 * peers that sees links to the cell. Hiding candidates clears just the candidatesShown flag, so
 * showKeptCandidates can later trim the surviving masks and show them again.
 */
#include "play_rules.h"

#include "engine_instance.h"
#include "sudoku_state_layout.h"

namespace engine {

using namespace puzzle;

namespace {

bool hasSolution(const SudokuEngine &e) {
  for (const EngineCell &c : e.cells) {
    if (c.solution == 0) return false;
  }
  return true;
}

// Without a known solution, a full board is right when it fills every house and keeps the clues.
bool fullBoardIsValid(const SudokuEngine &e) {
  if (!e.layout) return false;
  std::array<int, 81> digits{};
  for (int i = 0; i < 81; ++i) digits[i] = e.cells[i].value();
  return isCompleteSolution(*e.layout, digits);
}

void removeFromPeers(SudokuEngine &e, int cell, int digit) {
  for (int other = 0; other < 81; ++other) {
    // Bit d of a mask stands for digit d, so digit 5 clears 0x20.
    if (sees(e, cell, other)) e.cells[other].pencilMask &= ~(1u << digit);
  }
}

void restoreToPeers(SudokuEngine &e, int cell, int digit) {
  for (int other = 0; other < 81; ++other) {
    EngineCell &peer = e.cells[other];
    if (!sees(e, cell, other) || peer.isGiven() || peer.value()) continue;
    if (freeCandidates(e, other) & (1u << digit)) peer.pencilMask |= 1u << digit;
  }
}

}  // namespace

void setupLoaded(SudokuEngine &e, int32_t mapType, int32_t adjType) {
  e.mapType = mapType;
  // A changed mapType alone does not rebuild the layout; a new adjType or a missing layout does.
  if (e.adjType != adjType || !e.layout) {
    e.adjType = adjType;
    refreshLayout(e);
  }
  settleSolution(e);
}

void setUserAnswer(SudokuEngine &e, int cell, int digit, bool assistant) {
  EngineCell &c = e.cells[cell];
  if (c.isGiven()) return;
  const int previous = c.value();
  c.playerDigit = static_cast<uint32_t>(digit);
  if (digit) c.candidatesShown = 0;
  if (!assistant) return;
  // The cell already holds its new digit here, so the old one no longer counts against the peers.
  // Changing 5 to 7 gives 5 back where freeCandidates allows it, then strikes 7; placing the same
  // digit again skips the first step.
  if (previous && previous != digit) restoreToPeers(e, cell, previous);
  if (digit) {
    removeFromPeers(e, cell, digit);
  } else {
    c.pencilMask = freeCandidates(e, cell);
    c.candidatesShown = 1;
  }
}

void fillAllCandidates(SudokuEngine &e) {
  for (int cell = 0; cell < 81; ++cell) {
    EngineCell &c = e.cells[cell];
    if (c.isGiven() || c.value()) continue;
    c.pencilMask = freeCandidates(e, cell);
    c.candidatesShown = 1;
  }
}

void hideCandidates(SudokuEngine &e) {
  for (EngineCell &c : e.cells) {
    if (!c.isGiven() && !c.value()) c.candidatesShown = 0;
  }
}

void showKeptCandidates(SudokuEngine &e) {
  for (int cell = 0; cell < 81; ++cell) {
    EngineCell &c = e.cells[cell];
    if (c.isGiven() || c.value() || !(c.pencilMask & puzzle_state::kPencilMaskBits)) continue;
    // Digits placed while the assistant was off never reached this mask.
    c.pencilMask &= freeCandidates(e, cell) | ~puzzle_state::kPencilMaskBits;
    c.candidatesShown = 1;
  }
}

int32_t boardVerdict(const SudokuEngine &e) {
  for (const EngineCell &c : e.cells) {
    if (!c.value()) return 0;
  }
  // One cell with solution 0 is enough to send the full board to the house check, since 0 matches
  // no placed digit.
  if (!hasSolution(e)) return fullBoardIsValid(e) ? 1 : 2;
  for (const EngineCell &c : e.cells) {
    if (c.value() != c.solution) return 2;
  }
  return 1;
}

}  // namespace engine
