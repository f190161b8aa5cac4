#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "import/importer.h"
#include "import/text_format_detector.h"

namespace {

// One second of processor time for an input, whatever else runs on the machine.
constexpr double kSecondsPerInput = 1.0;

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void judge(const QString &text) {
  const std::optional<import::ParsedPuzzle> parsed = import::TextFormatDetector().parse(text);
  if (!parsed) return;
  const import::ImportResult verdict = import::classifyParsed(*parsed);
  if (verdict.accepted() == verdict.refusal.has_value()) __builtin_trap();
  if (parsed->savedGame || !verdict.accepted()) return;
  // An accepted clue puzzle has one settled solution that keeps every clue.
  const auto &c = verdict.classification;
  if (!c || !c->unique || !c->complete || c->searchStopped || c->solution.size() != 81)
    __builtin_trap();
  for (size_t cell = 0; cell < 81; ++cell) {
    const int clue = parsed->clues[cell];
    const int digit = c->solution[cell];
    if (digit < 1 || digit > 9 || (clue && clue != digit)) __builtin_trap();
  }
}

}  // namespace

// Text as pasted, typed, scanned or handed over as a link, read and judged as the import
// page does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const double start = threadCpuSeconds();
  judge(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
  const double spent = threadCpuSeconds() - start;
  if (spent > kSecondsPerInput) {
    std::fprintf(stderr, "the verdict took %.2f s of processor time\n", spent);
    __builtin_trap();
  }
  return 0;
}
