/*
 * Feeds arbitrary bytes, read as UTF-8 text, to the decoder of packed pencil marks and to the
 * query reader of player progress. It traps when a result breaks a rule: a field wider than ten
 * bits, a progress that is empty, an entry on a clue cell, or a progress that writes no query
 * text.
 */
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/puzzle_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  if (const auto fields = import::detail::decodeMarks(text)) {
    for (int field : *fields) {
      if (field < 0 || field > 0x3FF) __builtin_trap();
    }
  }
  // The first line as p, the rest as k, over clues in every third cell.
  std::vector<int32_t> clues(81, 0);
  // Indexes 0, 3 and 6 of each row get clues 1, 4 and 7, so clue cells stand beside open ones.
  for (int i = 0; i < 81; i += 3) clues[static_cast<size_t>(i)] = 1 + i % 9;
  const qsizetype newline = text.indexOf(u'\n');
  const QString p = newline < 0 ? text : text.left(newline);
  const QString k = newline < 0 ? text : text.mid(newline + 1);
  for (const auto &progress : {import::PuzzleProgress::fromQuery(clues, k, p),
                               import::PuzzleProgress::fromQuery(clues, k, std::nullopt),
                               import::PuzzleProgress::fromQuery(clues, std::nullopt, p)}) {
    if (!progress) continue;
    if (progress->isEmpty()) __builtin_trap();
    const QString query = progress->toQuery();
    for (int i = 0; i < 81; i += 3) {
      if (progress->digits[static_cast<size_t>(i)] || progress->marks[static_cast<size_t>(i)])
        __builtin_trap();
    }
    if (query.isEmpty()) __builtin_trap();
  }
  return 0;
}
