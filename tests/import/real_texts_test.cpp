/*
 * Takes known puzzles, writes each one out in several text formats, and checks that the detector
 * reads the same clues, groups and variant back. Lines from data files or fixtures become Puzzle
 * values, the builders turn those into links, grids, CSV or a saved game, and expectImports
 * follows the text through parsing, classification, game building and loading into an engine. The
 * share link also feeds two other forms: the game file is built from its parsed result, and the
 * app links reuse its query.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <vector>

#include "game_fixture.h"
#include "import/importer.h"
#include "import/share_link.h"
#include "import/text_format_detector.h"
#include "import_test_util.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "sample_puzzles.h"

using namespace import;

namespace {

struct Puzzle {
  Cells clues{};
  Cells groups = standardBoxMap();
  puzzle::SudokuMapType map = puzzle::SudokuMapType::square;
  puzzle::SudokuAdjType adj = puzzle::SudokuAdjType::normal;
  QString line;
};

Puzzle fromLine(std::string_view text) {
  const puzzle::PuzzleLine line = fixtures::line(text);
  Puzzle p;
  for (int i = 0; i < 81; ++i) {
    p.clues[i] = line.clues[i];
    p.groups[i] = line.groups[i];
    // A clue becomes its digit and 0 becomes a dot, so the clues 5, 3, 0 give "53.". The grid, CSV
    // and one-line texts are made from this string, not from the clue array.
    p.line += line.clues[i] ? QChar(char16_t(u'0' + line.clues[i])) : QChar(u'.');
  }
  p.map = line.irregular ? puzzle::SudokuMapType::irregular : puzzle::SudokuMapType::square;
  p.adj = line.isX ? puzzle::SudokuAdjType::xSudoku : puzzle::SudokuAdjType::normal;
  return p;
}

std::vector<Puzzle> filePuzzles() {
  std::vector<Puzzle> puzzles;
  for (const char *name :
       {"classic_top1465.txt", "classic_17clue.txt", "classic_hardest_1106.txt"}) {
    QFile file(QStringLiteral(GRIVELLE_SHARED_DATA_DIR "/puzzles/") + name);
    // An unreadable file just adds no puzzles; the test that calls this notices through its count
    // of six, two lines from each of three files.
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (int i = 0; i < 2; ++i)
      puzzles.push_back(fromLine(file.readLine().trimmed().toStdString()));
  }
  return puzzles;
}

QString gridLines(const QString &cells) {
  QString text = "# from a book\r\n";
  for (int r = 0; r < 9; ++r) {
    // A row such as 53..7.... comes out as "5 3 . | . 7 . | . . . ", with a blank left before the
    // line end.
    for (int c = 0; c < 9; ++c)
      text += QString(cells[r * 9 + c]) + (c == 2 || c == 5 ? " | " : " ");
    text += "\r\n";
    if (r == 2 || r == 5) text += "------+-------+------\r\n";
  }
  return text;
}

QString plainGrid(const QString &cells) {
  QString text;
  // The row end is tested first because it is also a box end: cell 8 has 8 % 3 == 2 and would
  // otherwise get a bar. The line breaks then turn into pluses, leaving one line of 81 cells, 18
  // bars and 9 pluses.
  for (int i = 0; i < 81; ++i)
    text += QString(cells[i]) + (i % 9 == 8 ? "\n" : i % 3 == 2 ? "|" : "");
  return text.replace(u'\n', u'+');
}

QString csv(const QString &cells) {
  QString text;
  for (int i = 0; i < 81; ++i)
    text += (cells[i] == u'.' ? QString() : QString(cells[i])) + (i < 80 ? "," : "");
  return text;
}

QString webLink(const Puzzle &p) {
  return encodeSharePayload(p.clues, p.groups, p.map, p.adj, std::nullopt);
}

QString gameFile(const Puzzle &p) {
  // The game is built from the parsed share link, so this form works only while the detector can
  // read that link.
  const std::optional<ParsedPuzzle> parsed = TextFormatDetector().parse(webLink(p));
  const models::SavedGamePtr game =
      buildImportedGame(classifyParsed(*parsed), models::PuzzleOrigin::paste, webLink(p));
  return game ? QString::fromUtf8(game->toFileText()) : QString();
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with its next format.
// The trace tells which format and puzzle failed.
void expectImports(const Puzzle &p, const QString &text, const QString &format) {
  SCOPED_TRACE(format.toStdString() + " " + p.line.toStdString());
  const std::optional<ParsedPuzzle> parsed = TextFormatDetector().parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->format, format);
  EXPECT_EQ(parsed->clues, p.clues);
  EXPECT_EQ(parsed->groupMap, p.groups);
  EXPECT_EQ(parsed->mapType, p.map);
  EXPECT_EQ(parsed->adjType, p.adj);
  const std::vector<int> clues(p.clues.begin(), p.clues.end());
  const std::vector<int> groups(p.groups.begin(), p.groups.end());
  // Classifies the original arrays directly, so the difficulty reached through the text has an
  // independent value to agree with.
  const std::optional<puzzle::PuzzleClassification> bare =
      puzzle::classifyClues(p.map, p.adj, clues, groups);
  ASSERT_TRUE(bare && bare->difficulty);
  const ImportResult result = classifyParsed(*parsed);
  EXPECT_EQ(result.difficulty, bare->difficulty);
  const models::SavedGamePtr game = buildImportedGame(result, models::PuzzleOrigin::paste, text);
  ASSERT_TRUE(game);
  puzzle::PuzzleEngine engine;
  EXPECT_TRUE(puzzle::loadSavedGame(engine, *game));
  EXPECT_EQ(engine.clueCount(), parsed->nClues());
}

class RealTexts : public testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

TEST_F(RealTexts, EveryFormatGivesTheSamePuzzle) {
  const std::vector<Puzzle> puzzles = filePuzzles();
  ASSERT_EQ(puzzles.size(), 6u);
  const QString host = QStringLiteral("sudokucoach.com");
  for (const Puzzle &p : puzzles) {
    const QString query = webLink(p).mid(webLink(p).indexOf(u'?') + 1);
    expectImports(p, gameFile(p), "gvljson");
    expectImports(p, "grivelle:import?" + query, "grivelle-url");
    expectImports(p, "Try this: " + webLink(p) + "\n", "grivelle-web");
    // This address and the four texts below carry just the 81 cells, so the map and adjacency
    // checks can pass only for plain square puzzles.
    expectImports(p, "https://" + host + "/en/sudoku/" + p.line + "?ref=1", host);
    expectImports(p, gridLines(p.line), "grid-lines");
    expectImports(p, csv(p.line), "csv");
    expectImports(p, p.line, "81-string");
    expectImports(p, plainGrid(p.line), "plain-grid");
  }
}

TEST_F(RealTexts, VariantFixturesInTheirFormats) {
  const QString host = QStringLiteral("sudokucoach.com");
  const Puzzle x = fromLine(fixtures::kXLine);
  expectImports(x, "https://www." + host + "/x-sudoku/" + x.line, host);
  // Irregular puzzles go through the forms built from the share payload, which is given the group
  // map; the grid and CSV builders take nothing but cells.
  for (std::string_view line : {fixtures::kIrregularXLine, fixtures::kIrregularLine}) {
    const Puzzle p = fromLine(line);
    const QString query = webLink(p).mid(webLink(p).indexOf(u'?') + 1);
    expectImports(p, "grivelle://import?" + query, "grivelle-url");
    expectImports(p, webLink(p), "grivelle-web");
    expectImports(p, gameFile(p), "gvljson");
  }
}

}  // namespace
