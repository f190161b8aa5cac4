#pragma once

#include <QString>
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

  // For a text that no parser read: the format id of ours that it plainly begins (an app
  // link, a share link of our web domain, a game file), as when it was cut off; nothing
  // for any other text.
  static std::optional<QString> incompleteFormat(QStringView text);
};

}  // namespace import
