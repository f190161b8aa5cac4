#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "import/parsed_puzzle.h"
#include "models/puzzle_state.h"
#include "sudoku_state_layout.h"

// A classic puzzle with one solution.
inline const QString kClues = QStringLiteral(
    "4...3.......6..8..........1....5..9..8....6...7.2........1.27..5.3....4.9........");

inline QString repeated(const char *piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += QString::fromLatin1(piece);
  return text;
}

// A state holding the clues as given cells of the groups, nothing else set.
inline std::vector<uint8_t> stateOf(const QString &clues, const import::Cells &groups) {
  using namespace puzzle_state;
  std::vector<uint8_t> bytes(kByteSize, 0);
  for (int i = 0; i < 81; ++i) {
    const int cell = kCellStride * i;
    setCellField(bytes, cell, kGroupOffset, static_cast<uint32_t>(groups[i]));
    const char16_t c = clues[i].unicode();
    if (c >= u'1' && c <= u'9') {
      setCellField(bytes, cell, kClueOffset, c - u'0');
      setCellField(bytes, cell, kGivenOffset, 1);
    }
  }
  return bytes;
}
