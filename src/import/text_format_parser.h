#pragma once

#include <QStringView>

#include <optional>

#include "import/parsed_puzzle.h"

namespace import {

// One text format: detect says whether the text looks like it, parse reads it. Both are
// safe on any text and hold no state.
class TextFormatParser {
 public:
  virtual ~TextFormatParser() = default;
  virtual bool detect(QStringView text) const = 0;
  virtual std::optional<ParsedPuzzle> parse(QStringView text) const = 0;
};

}  // namespace import
