#pragma once

#include <QStringView>

#include <optional>
#include <span>

#include "import/parsed_puzzle.h"
#include "import/text_format_parser.h"

namespace import {

// Tries the eight parsers in their fixed order; the first puzzle one of them reads wins.
class TextFormatDetector {
 public:
  // One instance of each parser in order: game file, app link, web link, outside site,
  // grid lines, CSV, 81-character string, plain grid.
  static std::span<const TextFormatParser *const> parsers();

  std::optional<ParsedPuzzle> parse(QStringView text) const;
};

}  // namespace import
