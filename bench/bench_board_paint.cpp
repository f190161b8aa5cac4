// bench_board_paint [repaints] [board side] [chain]: paints the whole game board into an
// image again and again, an irregular X puzzle with every other open cell showing
// candidates and the others holding digits, a cell selected and the answer check on. The
// default side, 602, is the board of a 1200 x 900 window in the landscape arrangement.
// With "chain" the board also shows a chain hint of 24 links and six eliminations with
// hint arrows on: 36 arrows over the cells.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <QTemporaryDir>

#include "models/app_settings.h"
#include "models/puzzle_state.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"
#include "sample_puzzles.h"
#include "widgets/board/hint_highlight_painter.h"
#include "widgets/board/puzzle_grid.h"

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

// A chain snaking through the open cells of the board's rows, alternating links, and
// eliminations each justified by two chain candidates.
std::shared_ptr<const Hint> chainHint(const PuzzleLine &line, int links) {
  auto technique = std::make_shared<HintTechnique>();
  technique->atom = 11;
  for (int cell = 0; cell < 81 && static_cast<int>(technique->chain.size()) <= links; ++cell) {
    const int row = cell / 9, column = row % 2 == 0 ? cell % 9 : 8 - cell % 9;
    const int at = row * 9 + column;
    if (line.clues[at]) continue;
    technique->chain.push_back({at, at % 9 + 1});
  }
  const auto &chain = technique->chain;
  for (int i = 0; i < 6 && i + 2 < static_cast<int>(chain.size()); ++i) {
    const HintCandidate target{chain[static_cast<size_t>(i) * 3 + 1].cell,
                               chain[static_cast<size_t>(i) * 3].digit};
    technique->steps.push_back(
        {{chain[static_cast<size_t>(i) * 3], chain[static_cast<size_t>(i) * 3 + 2]}, target});
  }
  technique->pattern = chain;
  return std::make_shared<const Hint>(Hint::ofTechnique(technique));
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
  const int side = argc > 2 ? std::max(40, std::atoi(argv[2])) : 602;
  const bool withChain = argc > 3 && std::string_view(argv[3]) == "chain";

  const PuzzleLine line = fixtures::line(fixtures::kIrregularXLine);
  PuzzleEngine engine;
  auto instance = std::make_shared<PuzzleFFI>();
  instance->restoreBytes(halfInCandidates(line));
  instance->setupLoaded(SudokuMapType::irregular, SudokuAdjType::xSudoku);
  engine.setPuzzleKind(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard);
  engine.loadFromFFI(instance, {0, 1, 2, 3, 0, 1, 2, 3, 0});
  engine.setCheckAnswer(true);
  engine.selectCell(40);

  QTemporaryDir folder;
  models::AppSettings settings(folder.path());
  settings.setHintArrows(true);
  widgets::PuzzleGrid board(engine, &settings);
  if (withChain) {
    widgets::attachHintLayer(board, engine, &settings);
    engine.showHint(chainHint(line, 24));
  }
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
  std::printf("%d repaints of a %d px board (irregular X, half the open cells in candidates%s)\n",
              repaints, side, withChain ? ", a chain hint of 36 arrows" : "");
  std::printf("paint_ms median: %.3f max: %.3f\n", times[times.size() / 2], times.back());
  engine.dispose();
  return 0;
}
