/*
 * Runs arbitrary bytes, read as UTF-8 text, through the format detector and traps when a puzzle it
 * returns has no clue, has all 81 cells filled, or names a group outside 0 to 8.
 */
#include <QString>

#include <cstddef>
#include <cstdint>

#include "import/text_format_detector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const std::optional<import::ParsedPuzzle> parsed = import::TextFormatDetector().parse(text);
  if (parsed) {
    // Whatever is read is a puzzle the importer can take.
    if (parsed->nClues() < 1 || parsed->nClues() > 80) __builtin_trap();
    for (int32_t group : parsed->groupMap) {
      if (group < 0 || group > 8) __builtin_trap();
    }
  }
  return 0;
}
