#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

#include "import/text_format_parser.h"

namespace import {

// A game file pasted as text.
class GvlJsonParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// grivelle:import?... and grivelle://import?...
class GrivelleUrlParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// Share links on any host: a query holding c= and 81 clue characters.
class GrivelleWebUrlParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// Links of the outside puzzle site: a kind segment and 81 digits or dots.
class SudokuCoachUrlParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// Nine lines of nine cells, with separators and "#" comment lines.
class GridLinesParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// 81 cells separated by commas, semicolons or line feeds.
class CsvParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// 81 cell characters, whitespace ignored.
class EightyOneStringParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

// 81 cell characters among whitespace, bars, pluses and hyphens.
class PlainGridParser : public TextFormatParser {
 public:
  bool detect(QStringView text) const override;
  std::optional<ParsedPuzzle> parse(QStringView text) const override;
};

namespace detail {

// The leftmost match of the share-link pattern
//   (?:https?://)?[^\s?]*\?([^#\s]*\bc=[0-9._*]{81}[^#\s]*)   (letter case ignored)
// found in time linear in the text: the whole match and its capture.
struct WebLinkMatch {
  QStringView whole;
  QStringView query;
};
std::optional<WebLinkMatch> findWebLink(QStringView text);

// A state the engine can take from a game file: the store's check, given flags 0 or 1 and
// clues 1..9 in given cells.
bool isValidGameFileState(std::span<const uint8_t> bytes);

}  // namespace detail

}  // namespace import
