#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace import {

// Another player's digits and pencil marks, one entry per cell; given cells hold 0, false, 0.
struct PuzzleProgress {
  std::array<int, 81> digits{};
  std::array<bool, 81> showMarks{};
  // Candidate d in bit d, d = 1..9.
  std::array<int, 81> marks{};

  bool operator==(const PuzzleProgress &) const = default;

  int digitsPlaced() const;
  bool hasPencilMarks() const;
  bool isEmpty() const;

  // Nothing unless the state is a whole 5184-byte state; the result may be empty.
  static std::optional<PuzzleProgress> fromBytes(std::span<const uint8_t> state);
  // A copy of a whole state with the open cells' digits, masks and shown-marks flags set.
  std::vector<uint8_t> applyTo(std::span<const uint8_t> state) const;
  // From the k and p values of a link; nothing when both are absent, either is malformed
  // or the result is empty.
  static std::optional<PuzzleProgress> fromQuery(std::span<const int32_t> clues,
                                                 const std::optional<QString> &k,
                                                 const std::optional<QString> &p);
  // "&p=..." when a digit is placed, then "&k=..." when a flag or mask is set.
  QString toQuery() const;
};

namespace detail {

// The 136-character URL-safe Base64 text of 81 ten-bit fields (flag, candidates 9..1).
QString encodeMarks(const PuzzleProgress &progress);
// 81 fields, or nothing unless the text is Base64 of exactly 102 bytes: the URL-safe
// alphabet with "+" and "/", padding absent or exactly right, no other character.
std::optional<std::array<int, 81>> decodeMarks(QStringView text);
// Strict Base64 decoding as decodeMarks reads it.
std::optional<std::vector<uint8_t>> decodeLinkBase64(QStringView text);

}  // namespace detail

}  // namespace import
