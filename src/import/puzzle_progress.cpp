/*
 * Moves a player's digits and pencil marks between puzzle state bytes, the p and k values of a
 * link, and a per-cell record. Cells holding a clue are skipped when state bytes are read or
 * written and when a query is read, so progress cannot replace a clue. Marks travel as 81 ten-bit
 * fields, a shown flag followed by nine mark bits, packed highest bit first and written as
 * URL-safe Base64. In memory the nine mark bits sit one place higher than in the field.
 */
#include "import/puzzle_progress.h"

#include <algorithm>

#include "sudoku_state_layout.h"

using namespace puzzle_state;

namespace import {

namespace {

// 81 fields of 10 bits make 810 bits, which take 102 bytes with six bits left zero. As 102 divides
// by three, they give exactly 136 Base64 characters and no padding.
constexpr int kMarkBytes = 102;
constexpr int kMarkChars = 136;

// Put together lowest byte first, so the result does not depend on the machine's byte order. The
// casts come before the shifts to keep a top byte above 127 out of an int's sign bit.
uint32_t readU32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void writeU32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Takes the URL-safe and the standard alphabet alike, even mixed in one text.
int base64Value(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'-' || c == u'+') return 62;
  if (c == u'_' || c == u'/') return 63;
  return -1;
}

}  // namespace

int PuzzleProgress::digitsPlaced() const {
  return static_cast<int>(
      std::count_if(digits.begin(), digits.end(), [](int d) { return d != 0; }));
}

bool PuzzleProgress::hasPencilMarks() const {
  return std::find(showMarks.begin(), showMarks.end(), true) != showMarks.end();
}

// Marks that are stored but not shown also count, as does a shown flag without marks.
bool PuzzleProgress::isEmpty() const {
  return digitsPlaced() == 0 && !hasPencilMarks() &&
         std::all_of(marks.begin(), marks.end(), [](int m) { return m == 0; });
}

std::optional<PuzzleProgress> PuzzleProgress::fromBytes(std::span<const uint8_t> state) {
  if (state.size() != static_cast<size_t>(kByteSize)) return std::nullopt;
  PuzzleProgress progress;
  for (int i = 0; i < 81; ++i) {
    const size_t at = static_cast<size_t>(kCellStride) * i;
    if (readU32(state, at + kGivenOffset) != 0) continue;
    const uint32_t digit = readU32(state, at + kPlayerDigitOffset);
    // A stored value outside 1 to 9 is read as no digit and does not fail the whole state.
    progress.digits[i] = digit >= 1 && digit <= 9 ? static_cast<int>(digit) : 0;
    progress.showMarks[i] = state[at + kCandidatesShownOffset] != 0;
    progress.marks[i] = static_cast<int>(readU32(state, at + kPencilMaskOffset) & kPencilMaskBits);
  }
  return progress;
}

std::vector<uint8_t> PuzzleProgress::applyTo(std::span<const uint8_t> state) const {
  std::vector<uint8_t> out(state.begin(), state.end());
  // A state of another size comes back as an unchanged copy, since the cell offsets would not fit
  // it.
  if (out.size() != static_cast<size_t>(kByteSize)) return out;
  for (int i = 0; i < 81; ++i) {
    const size_t at = static_cast<size_t>(kCellStride) * i;
    if (readU32(out, at + kGivenOffset) != 0) continue;
    writeU32(out, at + kPlayerDigitOffset, static_cast<uint32_t>(digits[i]));
    writeU32(out, at + kPencilMaskOffset, static_cast<uint32_t>(marks[i]) & kPencilMaskBits);
    out[at + kCandidatesShownOffset] = showMarks[i] ? 1 : 0;
  }
  return out;
}

std::optional<PuzzleProgress> PuzzleProgress::fromQuery(std::span<const int32_t> clues,
                                                        const std::optional<QString> &k,
                                                        const std::optional<QString> &p) {
  if ((!k && !p) || clues.size() != 81) return std::nullopt;
  PuzzleProgress progress;
  if (p) {
    if (p->size() != 81) return std::nullopt;
    for (int i = 0; i < 81; ++i) {
      const char16_t c = (*p)[i].unicode();
      if (c == u'.') continue;
      if (c < u'1' || c > u'9') return std::nullopt;
      // A character on a clue cell still has to be a digit or a dot, but its digit is ignored.
      if (clues[i] == 0) progress.digits[i] = c - u'0';
    }
  }
  if (k) {
    std::optional<std::array<int, 81>> fields = detail::decodeMarks(*k);
    if (!fields) return std::nullopt;
    for (int i = 0; i < 81; ++i) {
      if (clues[i] != 0) continue;
      progress.showMarks[i] = ((*fields)[i] & 0x200) != 0;
      // A field of 0x205 has the shown flag and mark bits 0 and 2; 0x005 doubled gives the mask
      // 0x00A.
      progress.marks[i] = ((*fields)[i] & 0x1FF) * 2;
    }
  }
  // Well-formed values that carry nothing, such as 81 dots, also end as no progress.
  if (progress.isEmpty()) return std::nullopt;
  return progress;
}

// Each part begins with an ampersand, so the text continues a query and does not start one. A part
// with nothing to say is left out.
QString PuzzleProgress::toQuery() const {
  QString query;
  if (digitsPlaced() > 0) {
    query += QStringLiteral("&p=");
    for (int d : digits) query += d == 0 ? QChar(u'.') : QChar(char16_t(u'0' + d));
  }
  const bool anyMark = hasPencilMarks() || std::any_of(marks.begin(), marks.end(), [](int m) {
                         return (m & static_cast<int>(kPencilMaskBits)) != 0;
                       });
  if (anyMark) query += QStringLiteral("&k=") + detail::encodeMarks(*this);
  return query;
}

namespace detail {

QString encodeMarks(const PuzzleProgress &progress) {
  QByteArray bytes(kMarkBytes, '\0');
  int cursor = 0;
  for (int i = 0; i < 81; ++i) {
    const int value = (progress.showMarks[i] ? 512 : 0) | ((progress.marks[i] / 2) & 0x1FF);
    for (int bit = 9; bit >= 0; --bit, ++cursor) {
      if ((value >> bit) & 1)
        bytes[cursor / 8] = static_cast<char>(bytes[cursor / 8] | (0x80 >> (cursor % 8)));
    }
  }
  return QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<std::vector<uint8_t>> decodeLinkBase64(QStringView text) {
  qsizetype length = text.size();
  qsizetype padding = 0;
  while (length > 0 && text[length - 1] == u'=') {
    --length;
    ++padding;
  }
  // A single character left over holds six bits, too few for a byte.
  if (length % 4 == 1) return std::nullopt;
  // Padding may be left out, but where present it has to be one or two signs that complete a group
  // of four.
  if (padding > 0 && (padding > 2 || (length + padding) % 4 != 0)) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(length * 3 / 4));
  uint32_t buffer = 0;
  int bits = 0;
  for (qsizetype i = 0; i < length; ++i) {
    const int value = base64Value(text[i].unicode());
    if (value < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(buffer >> bits));
      // Keeps only the bits not yet written: after two characters 12 bits are in, one byte goes
      // out and 4 remain. Bits left at the end are dropped.
      buffer &= (1u << bits) - 1;
    }
  }
  return out;
}

std::optional<std::array<int, 81>> decodeMarks(QStringView text) {
  // Leaves room for two padding signs and turns longer text away before anything is decoded.
  if (text.size() > kMarkChars + 2) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = decodeLinkBase64(text);
  if (!bytes || bytes->size() != static_cast<size_t>(kMarkBytes)) return std::nullopt;
  std::array<int, 81> fields{};
  int cursor = 0;
  for (int i = 0; i < 81; ++i) {
    int value = 0;
    for (int bit = 0; bit < 10; ++bit, ++cursor) {
      // Reads the bits in the order encodeMarks writes them, so the shown flag arrives first and
      // ends up at 0x200.
      value = (value << 1) | (((*bytes)[cursor / 8] >> (7 - cursor % 8)) & 1);
    }
    fields[i] = value;
  }
  return fields;
}

}  // namespace detail

}  // namespace import
