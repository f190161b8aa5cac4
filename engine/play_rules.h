#pragma once

#include <cstdint>

struct SudokuEngine;

namespace engine {

// Takes the map and adjacency types of the state just loaded; a solution that does not
// fit the houses of that board is worked out again.
void setupLoaded(SudokuEngine &e, int32_t mapType, int32_t adjType);

// Places (digit 1..9) or clears (0) the player's digit of an open cell. With the assistant
// on, a placed digit leaves the candidates of the cell's peers, a digit taken away comes
// back to the peers that no other placed digit rules it out of, and a cleared cell shows
// its candidates worked out from the board.
void setUserAnswer(SudokuEngine &e, int cell, int digit, bool assistant);

// Every open cell without a digit shows its candidates, worked out from the placed digits.
void fillAllCandidates(SudokuEngine &e);

// The assistant switched off: open cells without a digit stop showing candidates; their
// masks are kept for when it comes back.
void hideCandidates(SudokuEngine &e);

// The assistant switched on over the masks already there: open cells without a digit whose
// mask holds a candidate show them again, less those a placed digit of a peer rules out.
void showKeptCandidates(SudokuEngine &e);

// 0 while a cell is empty; 1 when every cell holds its solution digit; 2 otherwise.
int32_t boardVerdict(const SudokuEngine &e);

}  // namespace engine
