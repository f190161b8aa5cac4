// bench_board_paint [repaints] [board side]: paints the whole game board into an image
// again and again, an irregular X puzzle with every other open cell showing candidates and
// the others holding digits, a cell selected and the answer check on. The default side,
// 602, is the board of a 1200 x 900 window in the landscape arrangement.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "models/puzzle_state.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"
#include "sample_puzzles.h"
#include "widgets/puzzle_grid.h"

using namespace puzzle;

namespace {

std::vector<uint8_t> halfInCandidates(const PuzzleLine &line) {
  using namespace puzzle_state;
  std::vector<uint8_t> bytes = fixtures::bareState(line);
  int open = 0;
  for (int cell = 0; cell < 81; ++cell) {
    if (line.clues[cell]) continue;
    const int at = cell * kCellStride;
    if (open++ % 2 == 0) {
      setCellField(bytes, at, kPencilMaskOffset, static_cast<uint32_t>(((cell * 37) % 511) << 1));
      bytes[static_cast<size_t>(at + kCandidatesShownOffset)] = 1;
    } else {
      setCellField(bytes, at, kPlayerDigitOffset, static_cast<uint32_t>(cell % 9 + 1));
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
  const int side = argc > 2 ? std::max(40, std::atoi(argv[2])) : 602;

  const PuzzleLine line = fixtures::line(fixtures::kIrregularXLine);
  PuzzleEngine engine;
  auto instance = std::make_shared<PuzzleFFI>();
  instance->restoreBytes(halfInCandidates(line));
  instance->setupLoaded(SudokuMapType::irregular, SudokuAdjType::xSudoku);
  engine.setPuzzleKind(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard);
  engine.loadFromFFI(instance, {0, 1, 2, 3, 0, 1, 2, 3, 0});
  engine.setCheckAnswer(true);
  engine.selectCell(40);

  widgets::PuzzleGrid board(engine);
  board.resize(side, side);
  board.show();
  QCoreApplication::processEvents();
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);

  std::vector<double> times;
  times.reserve(static_cast<size_t>(repaints));
  QElapsedTimer clock;
  for (int i = 0; i < repaints; ++i) {
    clock.start();
    {
      QPainter p(&image);
      board.render(&p);
    }
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  std::printf("%d repaints of a %d px board (irregular X, half the open cells in candidates)\n",
              repaints, side);
  std::printf("paint_ms median: %.3f max: %.3f\n", times[times.size() / 2], times.back());
  engine.dispose();
  return 0;
}
