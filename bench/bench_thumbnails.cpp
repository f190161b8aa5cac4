// bench_thumbnails <puzzle file>...: renders 60 distinct games of all four variants, with
// player's digits and candidates, from a cold thumbnail cache through get(), and watches
// the UI thread's event loop meanwhile.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "models/puzzle_state.h"
#include "models/thumbnail_cache.h"
#include "puzzle_file.h"
#include "sample_puzzles.h"
#include "sudoku_state_layout.h"

using namespace puzzle;

namespace {

// Works on its own copy, so the caller's order survives the sort. An even count yields the upper
// middle value: 60 entries give index 30, the 31st smallest.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Builds the saved game numbered n on the clues of the line. The number shifts digits and
// candidates, picks the id and alternates answer checking, so games sharing a puzzle still differ.
models::SavedGamePtr gameFrom(const PuzzleLine &line, int n, SudokuAdjType adj) {
  using namespace puzzle_state;
  std::vector<uint8_t> bytes = fixtures::bareState(line);
  int open = 0;
  for (int cell = 0; cell < 81; ++cell) {
    if (line.clues[cell]) continue;
    const int at = cell * kCellStride;
    // Only cells without a clue advance the counter, so the first, fourth, seventh and so on get a
    // digit and the rest candidates. The digit stays in 1 to 9 (cell 10 of game 5 gets 15 % 9 + 1
    // = 7) and need not fit the puzzle.
    if (open++ % 3 == 0) {
      setCellField(bytes, at, kPlayerDigitOffset, static_cast<uint32_t>((cell + n) % 9 + 1));
    } else {
      // The remainder is at most 510, so the shift leaves bit 0 clear and fills bits 1 to 9, never
      // all nine at once. Cell 2 of game 1 gives 75, stored as 150: bits 1, 2, 4 and 7.
      setCellField(bytes, at, kPencilMaskOffset,
                   static_cast<uint32_t>(((cell * 37 + n) % 511) << 1));
      bytes[static_cast<size_t>(at + kCandidatesShownOffset)] = 1;
    }
  }
  models::SavedGameFields f;
  f.uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
  f.mapType = line.irregular ? SudokuMapType::irregular : SudokuMapType::square;
  f.adjType = adj;
  f.puzzleBytes = std::move(bytes);
  f.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
  f.checkAnswer = n % 2 == 0;
  return models::SavedGame::make(std::move(f));
}

}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  std::vector<PuzzleLine> square, irregular;
  for (int i = 1; i < argc; ++i) {
    for (const PuzzleLine &line : corpus::readPuzzleFile(argv[i]))
      (line.irregular ? irregular : square).push_back(line);
  }
  // Puzzles are sorted by their own shape, not by file position, and both pools must be filled
  // because the modulo below divides by their sizes.
  if (square.empty() || irregular.empty()) {
    std::fprintf(stderr, "usage: bench_thumbnails <square puzzles> <irregular puzzles>...\n");
    return 2;
  }
  constexpr int kGames = 60;
  std::vector<models::SavedGamePtr> games;
  for (int n = 0; n < kGames; ++n) {
    // Four games in a row share one pool index: game 13 is variant 1, a square X game on puzzle 3,
    // wrapping round in a smaller pool.
    const int variant = n % 4;
    const auto &pool = variant < 2 ? square : irregular;
    games.push_back(gameFrom(pool[static_cast<size_t>(n / 4) % pool.size()], n,
                             variant % 2 ? SudokuAdjType::xSudoku : SudokuAdjType::normal));
  }

  // Declared before the cache, which is therefore destroyed first, since its render callback holds
  // references to both.
  std::mutex mutex;
  std::vector<double> renders;
  models::ThumbnailCache cache(
      [&](const models::SavedGame &game, const theme::AppScheme &scheme, const QString &family) {
        QElapsedTimer clock;
        clock.start();
        QImage image = models::detail::renderGame(game, scheme, family);
        // Taken only after the drawing, so renders on different threads can overlap.
        std::lock_guard lock(mutex);
        renders.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        return image;
      });

  // The longest gap between turns of the UI thread's event loop.
  QElapsedTimer tick;
  double stall = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    stall = std::max(stall, static_cast<double>(tick.nsecsElapsed()) / 1e6);
    tick.restart();
  });

  QElapsedTimer total;
  total.start();
  tick.start();
  ticker.start();
  std::vector<QFuture<QImage>> pictures;
  // These calls run before the event loop turns, so time spent in them counts towards the first
  // gap.
  for (const auto &game : games) pictures.push_back(cache.get(game));
  // Polled between event turns, because blocking on the futures would keep the ticker from firing.
  const auto allDone = [&] {
    return std::all_of(pictures.begin(), pictures.end(),
                       [](const QFuture<QImage> &f) { return f.isFinished(); });
  };
  while (!allDone()) app.processEvents(QEventLoop::AllEvents, 1);
  const double totalMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
  ticker.stop();
  // Counts the gap still open since the last tick.
  stall = std::max(stall, static_cast<double>(tick.nsecsElapsed()) / 1e6);
  const int drawn = static_cast<int>(
      std::count_if(pictures.begin(), pictures.end(),
                    [](const QFuture<QImage> &f) { return !f.result().isNull(); }));
  if (drawn != kGames) {
    std::fprintf(stderr, "only %d of %d pictures drawn\n", drawn, kGames);
    return 1;
  }
  std::printf("threads: %d renders: %d slowest_ms: %.1f\n", QThread::idealThreadCount(),
              cache.rendersStarted(), *std::max_element(renders.begin(), renders.end()));
  std::printf("thumbnails: %d total_ms: %.1f median_ms: %.1f ui_stall_ms: %.1f\n", drawn, totalMs,
              median(renders), stall);
  return 0;
}
