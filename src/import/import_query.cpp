/*
 * Reads a puzzle from a link's query string. The query is split at ampersands, the values of six
 * known keys are percent-decoded, and the 81-character clue and group texts become cell arrays. A
 * missing or malformed clue text, or a group map that is present but malformed, rejects the whole
 * link, while unreadable progress costs only the progress. The same clue reader serves
 * squareFrom81, which puts bare clue text on standard boxes.
 */
#include "import/import_query.h"

#include <QStringDecoder>

namespace import {

namespace detail {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Escapes become bytes first and the bytes become text afterwards, because one character can span
// several escapes: "%C3%A9" gives the bytes C3 A9 and then a single letter.
std::optional<QString> percentDecoded(QStringView value) {
  const QByteArray utf8 = value.toUtf8();
  QByteArray bytes;
  bytes.reserve(utf8.size());
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '%') {
      bytes += utf8[i];
      continue;
    }
    // Both hex digits have to exist. In "ab%4" the percent sign is at index 2, and 2 + 2 reaches
    // the size 4, so the value is refused.
    if (i + 2 >= utf8.size()) return std::nullopt;
    const int high = hexValue(utf8[i + 1]);
    const int low = hexValue(utf8[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

std::optional<Cells> cluesFrom81(QStringView text) {
  if (text.size() != 81) return std::nullopt;
  Cells clues{};
  int count = 0;
  for (int i = 0; i < 81; ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'1' && c <= u'9') {
      clues[i] = c - u'0';
      ++count;
    } else if (c != u'.' && c != u'0' && c != u'_' && c != u'*') {
      return std::nullopt;
    }
  }
  // An empty grid and a full one are both refused.
  if (count < 1 || count > 80) return std::nullopt;
  return clues;
}

std::optional<Cells> groupMapFrom81(QStringView text) {
  if (text.size() != 81) return std::nullopt;
  Cells groups{};
  int sizes[9] = {};
  for (int i = 0; i < 81; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'8') return std::nullopt;
    groups[i] = c - u'0';
    ++sizes[groups[i]];
  }
  // With 81 cells in nine groups, each of the digits 0 to 8 has to occur exactly nine times.
  for (int size : sizes) {
    if (size != 9) return std::nullopt;
  }
  return groups;
}

std::optional<ParsedPuzzle> squareFrom81(QStringView text, const QString &format,
                                         puzzle::SudokuAdjType adjType,
                                         const std::optional<QString> &sourceUri) {
  std::optional<Cells> clues = cluesFrom81(text);
  if (!clues) return std::nullopt;
  ParsedPuzzle parsed;
  parsed.clues = *clues;
  parsed.groupMap = standardBoxMap();
  parsed.adjType = adjType;
  parsed.format = format;
  parsed.sourceUri = sourceUri;
  return parsed;
}

}  // namespace detail

namespace {

// A key's last value: absent, present, or present but unreadable (nothing inside).
struct QueryValue {
  bool present = false;
  std::optional<QString> text;
};

bool isOne(const QueryValue &value) { return value.text && *value.text == u"1"; }

}  // namespace

std::optional<ParsedPuzzle> parseImportQuery(QStringView query, const QString &format,
                                             const std::optional<QString> &sourceUri) {
  QueryValue c, m, a, g, p, k;
  // A repeated key overwrites its slot, so the last one counts even when it is unreadable and an
  // earlier one was not.
  for (QStringView piece : query.tokenize(u'&')) {
    const qsizetype eq = piece.indexOf(u'=');
    // Pieces without an equals sign are skipped. Only the first sign splits a piece, so later ones
    // stay in the value.
    if (eq < 0) continue;
    const QStringView key = piece.first(eq);
    QueryValue *slot = key == u"c"   ? &c
                       : key == u"m" ? &m
                       : key == u"a" ? &a
                       : key == u"g" ? &g
                       : key == u"p" ? &p
                       : key == u"k" ? &k
                                     : nullptr;
    if (!slot) continue;
    slot->present = true;
    slot->text = detail::percentDecoded(piece.sliced(eq + 1));
  }
  if (!c.text) return std::nullopt;
  std::optional<Cells> clues = detail::cluesFrom81(*c.text);
  if (!clues) return std::nullopt;
  ParsedPuzzle parsed;
  parsed.clues = *clues;
  // Anything but exactly "1", an unreadable value included, selects the default. The map type
  // follows m alone, whether or not a group map is given.
  parsed.mapType = isOne(m) ? puzzle::SudokuMapType::irregular : puzzle::SudokuMapType::square;
  parsed.adjType = isOne(a) ? puzzle::SudokuAdjType::xSudoku : puzzle::SudokuAdjType::normal;
  // Only an absent group map means standard boxes. Falling back to them for a malformed one would
  // present a different puzzle under the same clues.
  if (!g.present) {
    parsed.groupMap = standardBoxMap();
  } else {
    if (!g.text) return std::nullopt;
    std::optional<Cells> groups = detail::groupMapFrom81(*g.text);
    if (!groups) return std::nullopt;
    parsed.groupMap = *groups;
  }
  // One unreadable value drops digits and marks together, and the clues are still imported.
  const bool progressUnreadable = (p.present && !p.text) || (k.present && !k.text);
  if (!progressUnreadable)
    parsed.progress = PuzzleProgress::fromQuery(parsed.clues, k.text, p.text);
  parsed.format = format;
  parsed.sourceUri = sourceUri;
  return parsed;
}

}  // namespace import
