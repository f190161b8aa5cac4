// bench_share_qr <puzzle file> [runs]: the longest share link (an irregular X puzzle of the
// file, every open cell holding a digit or shown marks) encoded and drawn as a 420-pixel QR
// code, and read back from a 1280 x 720 frame that shows it.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "import/puzzle_progress.h"
#include "import/share_link.h"
#include "puzzle_file.h"
#include "widgets/common/qr_code.h"

namespace {

// Sorts its own copy, so callers keep their order. The list must not be empty. For an even count
// it takes the upper middle value: with 50 runs that is index 25.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// This thread's processor time: the figure a busy machine does not inflate.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(const QElapsedTimer &timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_share_qr <puzzle file> [runs]\n");
    return 2;
  }
  // Must be set before the application object is made, because that is when Qt picks its platform
  // plugin. It lets the program run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // atoi gives 0 for text that is no number, and max lifts that to 1, so the medians have a value
  // to work on.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

  QString link;
  for (const corpus::PuzzleLine &line : corpus::readPuzzleFile(argv[1])) {
    if (!line.irregular || !line.isX) continue;
    import::PuzzleProgress progress;
    for (size_t cell = 0; cell < 81; ++cell) {
      if (line.clues[cell]) continue;
      if (cell % 2 == 0) {
        // Gives digits from 1 to 9: cell 10 gets 10 % 9 + 1 = 2.
        progress.digits[cell] = static_cast<int>(cell % 9) + 1;
      } else {
        progress.showMarks[cell] = true;
        // Sets bits 1 to 9 and leaves bit 0 clear, the fullest marks for a cell.
        progress.marks[cell] = 0x3FE;
      }
    }
    const std::vector<int32_t> clues(line.clues.begin(), line.clues.end());
    const std::vector<int32_t> groups(line.groups.begin(), line.groups.end());
    const QString candidate = import::encodeSharePayload(
        clues, groups, puzzle::SudokuMapType::irregular, puzzle::SudokuAdjType::xSudoku, progress);
    // The length depends on the clues, so each matching puzzle is tried. The first of equally long
    // links stays.
    if (candidate.size() > link.size()) link = candidate;
  }
  if (link.isEmpty()) {
    std::fprintf(stderr, "no irregular X puzzle in %s\n", argv[1]);
    return 1;
  }

  std::vector<double> render;
  QImage code;
  // Each run times encoding and drawing together. The last image is kept for the frame below.
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    const std::optional<widgets::QrMatrix> matrix = widgets::encodeQr(link);
    code = widgets::renderQr(*matrix, 420);
    render.push_back(msSince(timer));
  }
  // Encoded once more outside the clock, just to report the module count.
  const int modules = widgets::encodeQr(link)->size;

  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(96, 96, 96));
  {
    QPainter painter(&frame);
    // Centres the code, with its top left corner at 430, 150.
    painter.drawImage(QPoint((1280 - 420) / 2, (720 - 420) / 2), code);
  }
  std::vector<double> decode;
  std::vector<double> decodeCpu;
  int read = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    // The processor span lies inside the wall-clock span, so both cover the same decode.
    const double cpuStart = threadCpuMs();
    const std::optional<QString> text = widgets::readQrCode(frame);
    decodeCpu.push_back(threadCpuMs() - cpuStart);
    decode.push_back(msSince(timer));
    // An empty result does not equal the link, so a failed read counts as a miss.
    if (text == link) ++read;
  }
  std::printf(
      "link: %lld characters, %d modules a side; read back %d of %d; decode processor "
      "time %.2f ms\n",
      static_cast<long long>(link.size()), modules, read, runs, median(decodeCpu));
  std::printf("qr_render_ms: %.2f qr_decode_ms: %.2f\n", median(render), median(decode));
  // One missed or wrong read is enough to make the exit status 1.
  return read == runs ? 0 : 1;
}
