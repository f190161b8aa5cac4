#include "import/text_format_detector.h"

#include <array>

#include "import/text_format_parsers.h"
#include "import/text_whitespace.h"

namespace import {

std::span<const TextFormatParser *const> TextFormatDetector::parsers() {
  static const GvlJsonParser gameFile;
  static const GrivelleUrlParser appLink;
  static const GrivelleWebUrlParser webLink;
  static const SudokuCoachUrlParser outsideSite;
  static const GridLinesParser gridLines;
  static const CsvParser csv;
  static const EightyOneStringParser eightyOne;
  static const PlainGridParser plainGrid;
  static const std::array<const TextFormatParser *, 8> list = {
      &gameFile, &appLink, &webLink, &outsideSite, &gridLines, &csv, &eightyOne, &plainGrid};
  return list;
}

std::optional<ParsedPuzzle> TextFormatDetector::parse(QStringView text) const {
  if (detail::trimmedText(text).isEmpty()) return std::nullopt;
  for (const TextFormatParser *parser : parsers()) {
    if (!parser->detect(text)) continue;
    if (std::optional<ParsedPuzzle> parsed = parser->parse(text)) return parsed;
  }
  return std::nullopt;
}

}  // namespace import
