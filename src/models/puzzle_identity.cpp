/*
 * Gives a puzzle a text that stays the same when its grid is turned, mirrored or relabelled, and
 * tells whether a saved game shows signs of play. The identity comes from the clues and region
 * numbers alone: the eight symmetries are tried in turn, labels are handed out afresh in reading
 * order, and the smallest result is kept. The play check looks at the other part of the state, the
 * entries in open cells, along with the game's own flags.
 */
#include "models/puzzle_identity.h"

#include <array>

#include "models/puzzle_state.h"
#include "sudoku_state_layout.h"

namespace models {

namespace {

using namespace puzzle_state;

// For each symmetry, the source cell shown at each position of the transformed grid.
const std::array<std::array<int, 81>, 8> &sourceCell() {
  // Built once, on first use. Table 6 is a quarter turn clockwise: position 0 shows cell (8 - 0) *
  // 9 + 0 = 72, the old bottom left corner.
  static const std::array<std::array<int, 81>, 8> tables = [] {
    std::array<std::array<int, 81>, 8> t{};
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 9; ++c) {
        const int p = r * 9 + c;
        t[0][p] = r * 9 + c;
        t[1][p] = (8 - r) * 9 + c;
        t[2][p] = r * 9 + (8 - c);
        t[3][p] = (8 - r) * 9 + (8 - c);
        t[4][p] = c * 9 + r;
        t[5][p] = (8 - c) * 9 + (8 - r);
        t[6][p] = (8 - c) * 9 + r;
        t[7][p] = c * 9 + (8 - r);
      }
    }
    return t;
  }();
  return tables;
}

}  // namespace

std::optional<QString> puzzleIdentity(std::span<const uint8_t> bytes) {
  if (bytes.size() != static_cast<size_t>(kByteSize)) return std::nullopt;
  std::array<int, 81> clue{}, region{};
  bool anyClue = false;
  for (int i = 0; i < 81; ++i) {
    const int at = i * kCellStride;
    const uint32_t group = cellField(bytes, at, kGroupOffset);
    if (group > 8) return std::nullopt;
    region[static_cast<size_t>(i)] = static_cast<int>(group);
    if (cellField(bytes, at, kGivenOffset) != 0) {
      const uint32_t digit = cellField(bytes, at, kClueOffset);
      if (digit < 1 || digit > 9) return std::nullopt;
      clue[static_cast<size_t>(i)] = static_cast<int>(digit);
      anyClue = true;
    }
  }
  if (!anyClue) return std::nullopt;

  std::array<uint8_t, 162> best{};
  bool haveBest = false;
  for (const std::array<int, 81> &table : sourceCell()) {
    std::array<uint8_t, 162> candidate{};
    std::array<int, 10> digitLabel{};
    std::array<int, 9> regionLabel;
    regionLabel.fill(-1);
    int nextDigit = 1, nextRegion = 0;
    // Labels follow first appearance, so clues 7, 3, 7 read as 1, 2, 1. Open cells keep 0, which
    // is why digit labels start at 1; region labels start at 0, so -1 marks a region not yet met.
    for (size_t p = 0; p < 81; ++p) {
      const size_t source = static_cast<size_t>(table[p]);
      if (const int d = clue[source]; d != 0) {
        if (digitLabel[static_cast<size_t>(d)] == 0)
          digitLabel[static_cast<size_t>(d)] = nextDigit++;
        candidate[p] = static_cast<uint8_t>(digitLabel[static_cast<size_t>(d)]);
      }
      int &label = regionLabel[static_cast<size_t>(region[source])];
      if (label < 0) label = nextRegion++;
      candidate[81 + p] = static_cast<uint8_t>(label);
    }
    if (!haveBest || candidate < best) {
      best = candidate;
      haveBest = true;
    }
  }
  // No label is above 9, so each takes one character.
  QString text(162, QLatin1Char('0'));
  for (size_t i = 0; i < best.size(); ++i)
    text[static_cast<qsizetype>(i)] = QLatin1Char(static_cast<char>('0' + best[i]));
  return text;
}

namespace detail {

bool boardHasEntries(std::span<const uint8_t> bytes) {
  if (bytes.size() != static_cast<size_t>(kByteSize)) return true;
  for (int i = 0; i < 81; ++i) {
    const int at = i * kCellStride;
    // Clue cells are passed over, as only the open ones count as played.
    if (cellField(bytes, at, kGivenOffset) != 0) continue;
    if (cellField(bytes, at, kPlayerDigitOffset) != 0 ||
        cellField(bytes, at, kPencilMaskOffset) != 0 ||
        bytes[static_cast<size_t>(at + kCandidatesShownOffset)] != 0)
      return true;
  }
  return false;
}

}  // namespace detail

bool hasPlayerHistory(const SavedGame &game) {
  return game.origin.has_value() || game.undoCount() > 0 || game.redoCount() > 0 ||
         game.userHasWon || game.hintsUsed || game.hadCheckError ||
         detail::boardHasEntries(game.puzzleBytes);
}

}  // namespace models
