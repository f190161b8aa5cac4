// The import page on the first line of the file, meant as a text the engine's count cannot
// settle: handed over as a link, pasted and scanned, the time until its verdict shows (the
// refusal, as a rule) and the longest stall of the UI thread meanwhile. A line that no import
// format reads but that holds 81 clues, optionally followed by 81 region digits and "x" (the
// bench data's own lines), is brought as the share link of that puzzle. A verdict other than
// a refusal is named on its road's line.
//
//   bench_import_refusal <text file> [runs=5]
//
// With --long, the page on long texts made from the file's first puzzle (10 MB on one line,
// 1 MB of digits, game files on one line, 200 KB of brackets), brought by the paste button,
// the paste keys in the box, a link and a scan: the longest stall of the UI thread until the
// verdict shows. Texts over the given size in MB are left out, and so are the game files
// when the first puzzle cannot make a game.
//
//   bench_import_refusal --long <text file> [runs=3] [largest MB=10]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "picture_bench_support.h"

#include "import/importer.h"
#include "import/share_link.h"
#include "import/text_format_detector.h"
#include "models/saved_game.h"
#include "screens/sharing/import_screen.h"

using namespace screens;

using bench::median;
using bench::StallMeter;
using bench::waitFor;

namespace {

// The text a line of the file brings: the line when an import format reads it, else the
// share link of the puzzle it lists (81 clues, then 81 region digits for an irregular map
// and "x" for X-Sudoku, in any order after the clues); empty, with what it lacks, when it
// is neither.
struct LineText {
  QString text;
  QString lacks;
};

LineText textOfLine(const QString &line) {
  if (import::TextFormatDetector().parse(line)) return {line, {}};
  const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  const auto isCells = [](const QString &word, bool dotsToo) {
    return word.size() == 81 && std::all_of(word.begin(), word.end(), [&](QChar c) {
             return c.isDigit() || (dotsToo && (c == u'.' || c == u'0'));
           });
  };
  if (words.isEmpty() || !isCells(words.front(), true))
    return {{}, QStringLiteral("no import format reads it and it does not start with 81 clues")};
  import::Cells clues{};
  for (int i = 0; i < 81; ++i)
    clues[i] = words.front()[i].isDigit() ? words.front()[i].digitValue() : 0;
  import::Cells groups = import::standardBoxMap();
  auto map = puzzle::SudokuMapType::square;
  auto adj = puzzle::SudokuAdjType::normal;
  for (qsizetype w = 1; w < words.size(); ++w) {
    if (words[w].compare(QStringLiteral("x"), Qt::CaseInsensitive) == 0) {
      adj = puzzle::SudokuAdjType::xSudoku;
    } else if (isCells(words[w], false)) {
      for (int i = 0; i < 81; ++i) groups[i] = words[w][i].digitValue();
      map = puzzle::SudokuMapType::irregular;
    } else {
      return {{},
              QStringLiteral("after its clues it holds \"%1\", neither 81 region digits nor x")
                  .arg(words[w].left(20))};
    }
  }
  const QString link = import::encodeSharePayload(clues, groups, map, adj, std::nullopt);
  if (!import::TextFormatDetector().parse(link))
    return {{}, QStringLiteral("its clues and regions make no puzzle a link can carry")};
  return {link, {}};
}

// A valid game file of the puzzle with an undo history that brings it to about `size` bytes,
// on one line; empty when the puzzle is refused and so makes no game.
QString gameFileOfSize(const QString &line, qsizetype size, bool oneLine) {
  import::Cells clues{};
  for (int i = 0; i < 81; ++i) clues[i] = line[i].isDigit() ? line[i].digitValue() : 0;
  const QString link =
      import::encodeSharePayload(clues, import::standardBoxMap(), puzzle::SudokuMapType::square,
                                 puzzle::SudokuAdjType::normal, std::nullopt);
  const import::ImportResult result =
      import::classifyParsed(*import::TextFormatDetector().parse(link));
  const models::SavedGamePtr game =
      import::buildImportedGame(result, models::PuzzleOrigin::paste, link);
  if (!game) return {};
  models::SavedGameFields fields = game->fields();
  const auto textOf = [&](size_t steps) {
    fields.undoStack.assign(steps, models::UndoEntry{fields.puzzleBytes, 3});
    QString text = QString::fromUtf8(models::SavedGame(fields).toFileText());
    if (oneLine) text.replace(u'\n', u' ');
    return text;
  };
  const qsizetype one = textOf(1).size() - textOf(0).size();
  return textOf(static_cast<size_t>(std::max<qsizetype>(0, size - textOf(0).size()) / one));
}

// The page shows its verdict on the whole text: a preview, or a row saying that nothing
// reads it.
bool verdictShown(ImportScreen &page) {
  if (page.reparsePending() || page.checking()) return false;
  if (page.findChild<QWidget *>(QStringLiteral("previewCard"))) return true;
  return !page.result() && !page.findChildren<QWidget *>(QStringLiteral("verdictRow")).isEmpty();
}

// What the page made of the text, when it is not the refusal the bench is for.
QString verdictName(const ImportScreen &page) {
  if (!page.result()) return QStringLiteral("no import format reads the text");
  if (page.result()->accepted()) return QStringLiteral("accepted, not refused");
  return {};
}

int longTexts(const QString &line, int runs, double largestMB) {
  constexpr qsizetype kMB = 1000 * 1000;
  struct Text {
    const char *name;
    std::function<QString()> make;
    qsizetype size;
    bool headline;
  };
  const bool gameFiles = !gameFileOfSize(line, 0, true).isEmpty();
  if (!gameFiles)
    std::printf("the first puzzle is refused, so it makes no game: game files left out\n");
  const std::vector<Text> texts = {
      {"10 MB digits, one line", [] { return QString(10 * kMB, u'7'); }, 10 * kMB, true},
      {"10 MB game file, one line", [&] { return gameFileOfSize(line, 10 * kMB, true); }, 10 * kMB,
       true},
      {"1 MB digits, one line", [] { return QString(kMB, u'7'); }, kMB, false},
      {"1 MB game file, one line", [&] { return gameFileOfSize(line, kMB, true); }, kMB, false},
      {"600 KB game file", [&] { return gameFileOfSize(line, 600 * 1000, false); }, 600 * 1000,
       false},
      {"200 KB brackets", [] { return QString(100 * 1000, u'[') + QString(100 * 1000, u']'); },
       200 * 1000, false},
  };
  struct Road {
    const char *name;
    std::function<void(ImportScreen &, const QString &)> bring;
  };
  const std::vector<Road> roads = {
      {"paste button",
       [](ImportScreen &page, const QString &) {
         page.findChild<QPushButton *>(QStringLiteral("pasteButton"))->click();
       }},
      {"paste keys",
       [](ImportScreen &page, const QString &) {
         QPlainTextEdit *box = page.findChild<QPlainTextEdit *>(QStringLiteral("textBox"));
         box->setFocus();
         QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
         QApplication::sendEvent(box, &press);
       }},
      {"link", [](ImportScreen &, const QString &) {}},
      {"scan",
       [](ImportScreen &page, const QString &) {
         page.findChild<QPushButton *>(QStringLiteral("scanButton"))->click();
       }},
  };
  double headline = 0, worst = 0;
  for (const Text &t : texts) {
    if (double(t.size) / kMB > largestMB) continue;
    if (!gameFiles && std::string_view(t.name).find("game file") != std::string_view::npos)
      continue;
    const QString text = t.make();
    for (const Road &road : roads) {
      double roadWorst = 0;
      std::vector<double> shown;
      for (int run = 0; run < runs; ++run) {
        bench::AppWindow shell(QSize(720, 900));
        shell.window.show();
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->setText(text);
        QCoreApplication::processEvents();
        ImportScreenHooks hooks;
        hooks.scan = [&](QWidget *, std::function<void(std::optional<QString>)> done) {
          done(text);
        };
        const bool link = road.name == std::string_view("link");
        // A link opens the page with its text; the other roads bring it to an open page.
        ImportScreen *page = nullptr;
        if (!link) {
          page = new ImportScreen(std::nullopt, nullptr, std::move(hooks));
          shell.layout->addWidget(page);
          QCoreApplication::processEvents();
        }
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        if (link) {
          page = new ImportScreen(text, nullptr, std::move(hooks));
          shell.layout->addWidget(page);
        }
        road.bring(*page, text);
        if (!waitFor([&] { return verdictShown(*page); })) {
          std::fprintf(stderr, "%s by %s: no verdict within a minute\n", t.name, road.name);
          return 1;
        }
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A few more turns, for a layout that comes after the verdict.
        waitFor([&] { return clock.elapsed() > shown.back() + 100; });
        roadWorst = std::max(roadWorst, stalls.worst());
        shell.scope->dispose();
      }
      std::printf("%-26s %-12s shown_ms median %6.0f  max_stall_ms %6.0f\n", t.name, road.name,
                  median(shown), roadWorst);
      std::fflush(stdout);
      worst = std::max(worst, roadWorst);
      if (t.headline) headline = std::max(headline, roadWorst);
    }
  }
  QGuiApplication::clipboard()->clear();
  std::printf("max_stall_ms_10mb_one_line: %.0f max_stall_ms: %.0f\n", headline, worst);
  return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 2 && argv[1] == std::string_view("--long")) {
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.size() < 81) {
      std::fprintf(stderr, "no puzzle on the first line of %s\n", argv[2]);
      return 2;
    }
    return longTexts(line, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3,
                     argc > 4 ? std::atof(argv[4]) : 10.0);
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <text file> [runs] | --long <text file> [runs] [largest MB]\n",
                 argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const LineText brought = textOfLine(QString::fromUtf8(file.readLine()).trimmed());
  if (brought.text.isEmpty()) {
    std::fprintf(stderr, "%s: the first line is no puzzle: %s\n", argv[1],
                 brought.lacks.toUtf8().constData());
    return 2;
  }
  const QString &text = brought.text;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  struct Road {
    const char *name;
    std::function<void(ImportScreen &)> bring;
  };
  const std::vector<Road> roads = {
      {"link", [&](ImportScreen &) {}},
      {"paste",
       [&](ImportScreen &page) {
         QGuiApplication::clipboard()->setText(text);
         page.findChild<QPushButton *>(QStringLiteral("pasteButton"))->click();
       }},
      {"scan",
       [&](ImportScreen &page) {
         page.findChild<QPushButton *>(QStringLiteral("scanButton"))->click();
       }},
  };
  double slowest = 0, worst = 0, slowestRefusal = -1;
  for (const Road &road : roads) {
    std::vector<double> refused;
    double roadWorst = 0;
    QString other;
    for (int run = 0; run < runs; ++run) {
      bench::AppWindow shell(QSize(720, 900));
      shell.window.show();
      QCoreApplication::processEvents();
      StallMeter stalls;
      QElapsedTimer clock;
      clock.start();
      // A link handed to the app opens a page that reads it after its first frame.
      ImportScreenHooks hooks;
      hooks.scan = [&](QWidget *, std::function<void(std::optional<QString>)> done) { done(text); };
      const bool link = road.name == std::string_view("link");
      auto *page =
          new ImportScreen(link ? std::optional(text) : std::nullopt, nullptr, std::move(hooks));
      shell.layout->addWidget(page);
      road.bring(*page);
      if (!waitFor([&] { return verdictShown(*page); })) {
        std::fprintf(stderr, "%s: no verdict within a minute\n", road.name);
        return 1;
      }
      refused.push_back(double(clock.nsecsElapsed()) / 1e6);
      if (run == 0) other = verdictName(*page);
      waitFor([&] { return clock.elapsed() > refused.back() + 20; });
      roadWorst = std::max(roadWorst, stalls.worst());
      shell.scope->dispose();
    }
    std::printf("%s: %s_ms median %.0f max %.0f  max_stall_ms %.0f%s\n", road.name,
                other.isEmpty() ? "refused" : "verdict", median(refused),
                *std::max_element(refused.begin(), refused.end()), roadWorst,
                other.isEmpty() ? "" : qPrintable(QStringLiteral("  (%1)").arg(other)));
    const double roadSlowest = *std::max_element(refused.begin(), refused.end());
    if (other.isEmpty()) slowestRefusal = std::max(slowestRefusal, roadSlowest);
    slowest = std::max(slowest, roadSlowest);
    worst = std::max(worst, roadWorst);
  }
  // No refusal at all: the refusal figure is left empty.
  const QString refusal =
      slowestRefusal < 0 ? QStringLiteral("-") : QString::number(slowestRefusal, 'f', 0);
  std::printf("refused_max_ms: %s verdict_max_ms: %.0f max_stall_ms: %.0f\n", qPrintable(refusal),
              slowest, worst);
  return 0;
}
