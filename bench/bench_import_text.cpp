// bench_import_text <puzzle file>: the text detector on one text per format and on 1 MiB
// texts, and the importer over every puzzle of the file.

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "import/importer.h"
#include "import/share_link.h"
#include "import/text_format_detector.h"
#include "puzzle/binding/engine_library.h"

using namespace import;

namespace {

using Clock = std::chrono::steady_clock;

// Callers that want milliseconds divide the result by 1000. The call through std::function is part
// of the time.
double microsecondsOf(const std::function<void()> &work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Needs at least one value. An odd count gives the true middle, index 100 of 201 runs; an even
// count gives the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Takes the index share * n rounded down and held to the last value: 50 values at 0.99 give 49.5,
// so index 49. The list must not be empty, or size() - 1 would wrap around.
double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1,
                         static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// Anything but a digit becomes 0, an empty cell. The line must have 81 characters, which main
// ensures by dropping shorter lines and cutting longer ones.
Cells cellsOf(const QString &line) {
  Cells clues{};
  for (int i = 0; i < 81; ++i) clues[i] = line[i].isDigit() ? line[i].digitValue() : 0;
  return clues;
}

// A row 123456789 comes out as "123 | 456 | 789", with a rule after the third and sixth rows but
// none after the last.
QString gridLines(const QString &cells) {
  QString text;
  for (int r = 0; r < 9; ++r) {
    text += cells.mid(r * 9, 3) + " | " + cells.mid(r * 9 + 3, 3) + " | " +
            cells.mid(r * 9 + 6, 3) + "\n";
    if (r == 2 || r == 5) text += "------+-------+------\n";
  }
  return text;
}

// The separator stands only between cells, so 81 cells give 80 separators and 161 characters.
QString separated(const QString &cells, QChar separator) {
  QString text;
  for (int i = 0; i < 81; ++i)
    text += QString(cells[i]) + (i < 80 ? QString(separator) : QString());
  return text;
}

// Every third cell is followed by a bar, the last one too, and rows are not broken: 81 cells and
// 27 bars, 108 characters.
QString barred(const QString &cells) {
  QString text;
  for (int i = 0; i < 81; ++i) text += QString(cells[i]) + (i % 3 == 2 ? "|" : "");
  return text;
}

// A game file with a long undo history, broken by a comma before its closing brace.
QString brokenGameFile(const QString &line, qsizetype size) {
  const Cells clues = cellsOf(line);
  const QString link = encodeSharePayload(clues, standardBoxMap(), puzzle::SudokuMapType::square,
                                          puzzle::SudokuAdjType::normal, std::nullopt);
  const ImportResult result = classifyParsed(*TextFormatDetector().parse(link));
  // The built game is dereferenced unchecked, so the line must hold a puzzle the importer accepts.
  models::SavedGameFields fields =
      buildImportedGame(result, models::PuzzleOrigin::paste, link)->fields();
  const models::UndoEntry step{fields.puzzleBytes, 3};
  // The extra 1 is for the comma between entries: an entry of 99 characters would count as 100,
  // and a size of 4000 would ask for 40. The rest of the game file comes on top of that.
  const qsizetype stepSize = static_cast<qsizetype>(step.toJson().dump().size()) + 1;
  fields.undoStack.assign(static_cast<size_t>(size / stepSize), step);
  return QString::fromUtf8(models::SavedGame(fields).toFileText()).chopped(1) + ",}";
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_import_text <puzzle file>\n");
    return 2;
  }
  // Done before the first measurement, so its cost falls outside every time printed.
  puzzle::engine_library::resolveAll();
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<QString> lines;
  while (!file.atEnd()) {
    const QString line = QString::fromLatin1(file.readLine().trimmed());
    if (line.size() >= 81) lines.push_back(line.left(81));
  }
  if (lines.empty()) return 1;

  const TextFormatDetector detector;
  const QString &first = lines.front();
  const Cells clues = cellsOf(first);
  const QString web = encodeSharePayload(clues, standardBoxMap(), puzzle::SudokuMapType::square,
                                         puzzle::SudokuAdjType::normal, std::nullopt);
  // The first text undoes the damage of brokenGameFile: chopping two characters removes the added
  // ",}" and one brace goes back. The second keeps only what follows the question mark of the
  // share link and puts another prefix before it.
  const QString texts[] = {
      brokenGameFile(first, 4000).chopped(2) + "}",
      "grivelle:import?" + web.mid(web.indexOf(u'?') + 1),
      "Have a go: " + web,
      "https://www.sudokucoach.com/en/sudoku/" + first,
      gridLines(first),
      separated(first, u';'),
      first,
      barred(first),
  };
  std::vector<double> perFormat;
  for (const QString &text : texts) {
    std::vector<double> runs;
    for (int i = 0; i < 201; ++i) {
      // A text that is not recognized aborts the bench, so a quick failure cannot pass for a fast
      // parse.
      runs.push_back(microsecondsOf([&] {
        if (!detector.parse(text)) std::abort();
      }));
    }
    perFormat.push_back(median(runs));
    std::printf("detect %-14s %8.2f us\n", qPrintable(detector.parse(text)->format),
                perFormat.back());
  }

  constexpr qsizetype kMiB = 1 << 20;
  // The tail takes 7 + 81 + 2 = 90 of the 200 characters left free, and the next line fills the
  // other 110, which makes exactly 1 MiB.
  QString unbroken = QString(kMiB - 200, u'a') + "?x=1&c=" + first + "&z";
  unbroken += QString(kMiB - unbroken.size(), u'b');
  QString questions;
  while (questions.size() < kMiB) questions += "?c=12?";
  // Six characters at a time overshoot 1 MiB by two, so the question marks are cut back to size.
  const QString large[] = {unbroken, questions.left(kMiB), brokenGameFile(first, kMiB)};
  const char *largeNames[] = {"unbroken line", "question marks", "broken game file"};
  double worst = 0;
  for (int t = 0; t < 3; ++t) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
      runs.push_back(microsecondsOf([&] { (void)detector.parse(large[t]); }) / 1000);
    std::printf("detect 1 MiB %-18s %8.2f ms\n", largeNames[t], median(runs));
    // Keeps the slowest single run of all three texts, while the lines above print medians.
    worst = std::max(worst, *std::max_element(runs.begin(), runs.end()));
  }

  std::vector<double> imports;
  int built = 0;
  for (const QString &line : lines) {
    // Parsed outside the clock, so the import time covers only classifying and building. A line
    // that does not parse adds no time but still counts in the total printed.
    const std::optional<ParsedPuzzle> parsed = detector.parse(line);
    if (!parsed) continue;
    imports.push_back(microsecondsOf([&] {
                        const ImportResult result = classifyParsed(*parsed);
                        if (buildImportedGame(result, models::PuzzleOrigin::paste, line)) ++built;
                      }) /
                      1000);
  }
  std::printf("imported %d of %zu puzzles\n", built, lines.size());
  std::printf("detect_us: %.2f detect_1mib_ms: %.2f import_ms: %.3f import_p99_ms: %.3f\n",
              median(perFormat), worst, median(imports), percentile(imports, 0.99));
  return 0;
}
