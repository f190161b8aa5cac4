/*
 * Checks which format the detector assigns to a text, which source address it keeps, and which
 * near misses it refuses. Small builders lay out one shared clue string in different ways, and a
 * parameter table pairs each text with its expected result. Separate tests cover adjacency taken
 * from a site path, blank CSV cells and the switch to X-Sudoku. The last test compares the
 * hand-written link search with a regular expression that serves as its specification.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>

#include "import/import_query.h"
#include "import/text_format_detector.h"
#include "import/text_format_parsers.h"
#include "import/text_whitespace.h"
#include "import_test_util.h"
#include "models/saved_game.h"

using namespace import;

namespace {

QString rows(const QString &cells, const QString &between, const QString &end) {
  QString text;
  // The first eight rows are followed by the between text and the ninth by the end text, so the
  // two can use different kinds of white space.
  for (int r = 0; r < 9; ++r) text += cells.mid(r * 9, 9) + (r < 8 ? between : end);
  return text;
}

// Rows with bars between the stacks, separator lines between the bands and comments.
QString boxedGrid(const QString &cells, const QString &newline) {
  QString text = QStringLiteral("# a comment") + newline;
  for (int r = 0; r < 9; ++r) {
    const QString row = cells.mid(r * 9, 9);
    text += row.mid(0, 3) + " | " + row.mid(3, 3) + " | " + row.mid(6, 3) + newline;
    if (r == 2 || r == 5) text += QStringLiteral("------+-------+------") + newline;
  }
  return text;
}

QString barsAndPluses(const QString &cells) {
  QString text;
  for (int i = 0; i < 81; ++i) {
    text += cells[i];
    // Cells 26, 53 and 80 close a band and get a plus, the other box ends a bar: 24 bars and 3
    // pluses on a single line.
    if (i % 3 == 2) text += i % 27 == 26 ? u'+' : u'|';
  }
  return text;
}

QString gameFileText() {
  models::SavedGameFields fields;
  fields.uuid = QStringLiteral("0b7f3c1e-9d2a-4c5b-8e6f-1a2b3c4d5e6f");
  // The creation time is the current one, so two calls may give different texts; compare parsed
  // values, not the text itself.
  fields.created = models::Timestamp::now();
  fields.puzzleBytes = stateOf(kClues, standardBoxMap());
  fields.colorMap = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  return QString::fromUtf8(models::SavedGame(fields).toFileText());
}

const QString kHost = QStringLiteral("sudokucoach.com");
const QString kWeb = QStringLiteral("https://grivelle.example/p?m=0&a=0&c=") + kClues;

struct DetectRow {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char *name;
  QString text;
  QString format;  // empty: nothing parsed
  // Compared even when empty: a row without a source demands that the parser reports none.
  std::optional<QString> source;
};

class DetectorTable : public testing::TestWithParam<DetectRow> {};

TEST_P(DetectorTable, GivesFormatAndSource) {
  const DetectRow &row = GetParam();
  const std::optional<ParsedPuzzle> parsed = TextFormatDetector().parse(row.text);
  if (row.format.isEmpty()) {
    // The streamed part runs only when the check fails, which is when parsed holds a value, so
    // reading its format there is valid.
    EXPECT_FALSE(parsed.has_value()) << parsed->format.toStdString();
    return;
  }
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->format, row.format);
  EXPECT_EQ(parsed->sourceUri, row.source);
  EXPECT_EQ(parsed->clues, detail::cluesFrom81(kClues).value());
  // Tied to the shared clue string: changing kClues means changing this count too.
  EXPECT_EQ(parsed->nClues(), 18);
}

// The cells separated, an empty cell written as empty; "44" stays one cell.
QString separated(const QString &cells, const char *separator, const char *empty) {
  QString text;
  qsizetype i = 0;
  for (int cell = 0; cell < 81; ++cell) {
    // A leading "44" is taken as one value, so such a text needs 82 characters to fill 81 cells.
    // In the row CsvCellOfTwo, i moves to 2 after the first cell and reaches 82 after the last.
    const qsizetype length = cells.startsWith(QStringLiteral("44")) && cell == 0 ? 2 : 1;
    const QString value = cells.mid(i, length);
    text += (value == "." ? QString::fromLatin1(empty) : value) + (cell < 80 ? separator : "");
    i += length;
  }
  return text;
}

// Takes the cells by value, so the shared constants passed in stay unchanged.
QString withCell(QString cells, int at, QChar c) {
  cells[at] = c;
  return cells;
}

// Has no empty cell; the table expects the detector to refuse it although it has the length of a
// one-line puzzle.
const QString kSolved = QStringLiteral(
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179");

// The web link rows show where a source ends: at a blank, including no-break and ideographic ones,
// or before a fragment. App links with a fragment or three slashes are expected as web links,
// whose https prefix is optional in the search. The capital C row expects nothing although that
// search ignores case. ShortLine loses one cell and has 80, and the trailing comma row makes the
// game file invalid JSON.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectorTable,
    testing::Values(
        DetectRow{"WhitespaceOnly", QStringLiteral(" \n\t\u00a0\ufeff\u3000"), {}, {}},
        DetectRow{"BoxedGridLines", boxedGrid(kClues, "\n"), "grid-lines", {}},
        DetectRow{"CrlfGridLines", boxedGrid(kClues, "\r\n"), "grid-lines", {}},
        DetectRow{"OneLine", QStringLiteral("  ") + kClues + "\n", "81-string", {}},
        DetectRow{"SpacedOverLines", rows(kClues, "\u00a0\n", "\u3000"), "grid-lines", {}},
        DetectRow{"OneLineWithBars", barsAndPluses(kClues), "plain-grid", {}},
        DetectRow{"ShortLine", rows(kClues, "\n", "").remove(5, 1), {}, {}},
        DetectRow{"SemicolonsWithEmpty", separated(kClues, ";", ""), "csv", {}},
        DetectRow{"CsvCellOfTwo", separated("44" + kClues.mid(1), ",", "."), {}, {}},
        DetectRow{"Solved", kSolved, {}, {}},
        DetectRow{"QuestionMarkCell", withCell(kClues, 1, u'?'), {}, {}},
        DetectRow{"LetterCell", withCell(kClues, 1, u'x'), {}, {}},
        DetectRow{"WebLink", kWeb, "grivelle-web", kWeb},
        DetectRow{"WebLinkInText", "see " + kWeb + " now", "grivelle-web", kWeb},
        DetectRow{"WebLinkFragment", kWeb + "#top", "grivelle-web", kWeb},
        DetectRow{"WebLinkNoBreakSpace", kWeb + "\u00a0more", "grivelle-web", kWeb},
        DetectRow{"WebLinkIdeographicSpace", kWeb + "\u3000more", "grivelle-web", kWeb},
        DetectRow{"WebLinkCapitalKey", QString(kWeb).replace("&c=", "&C="), {}, {}},
        DetectRow{"AppLink", "  grivelle://import?c=" + kClues + "\n", "grivelle-url",
                  "grivelle://import?c=" + kClues},
        DetectRow{"AppLinkCapitals", "GRIVELLE:IMPORT?c=" + kClues, "grivelle-url",
                  "GRIVELLE:IMPORT?c=" + kClues},
        DetectRow{"AppLinkFragment", "grivelle:/import?c=" + kClues + "#x", "grivelle-web",
                  "grivelle:/import?c=" + kClues},
        DetectRow{"AppLinkThreeSlashes", "grivelle:///import?c=" + kClues, "grivelle-web",
                  "grivelle:///import?c=" + kClues},
        DetectRow{"OutsideSite", "https://" + kHost + "/en/classic/" + kClues + "/", kHost,
                  "https://" + kHost + "/en/classic/" + kClues + "/"},
        DetectRow{"OutsideSiteEnd", "https://www." + kHost + "/x-sudoku/" + kClues, kHost,
                  "https://www." + kHost + "/x-sudoku/" + kClues},
        DetectRow{"OutsideSiteCapital", "https://" + kHost + "/Classic/" + kClues, {}, {}},
        DetectRow{"GameFile", gameFileText(), "gvljson", {}},
        DetectRow{"GameFileTrailingComma", gameFileText().chopped(1) + ",}", {}, {}}),
    [](const testing::TestParamInfo<DetectRow> &row) { return std::string(row.param.name); });

TEST(Detector, OutsideSiteKindSetsAdjacency) {
  // The path here has a region in its language part, while the table uses "en" or no language at
  // all; the part after it decides the adjacency.
  const QString base = "https://" + kHost + "/en-us/";
  EXPECT_EQ(TextFormatDetector().parse(base + "x-sudoku/" + kClues)->adjType,
            puzzle::SudokuAdjType::xSudoku);
  EXPECT_EQ(TextFormatDetector().parse(base + "classic/" + kClues)->adjType,
            puzzle::SudokuAdjType::normal);
}

TEST(Detector, CsvKeepsEmptyCells) {
  const std::optional<ParsedPuzzle> parsed =
      TextFormatDetector().parse(separated(kClues, ";", " "));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->format, "csv");
  EXPECT_EQ(parsed->clues, detail::cluesFrom81(kClues).value());
}

TEST(Detector, AsXSudokuKeepsProgressAndSourceAndDropsTheGame) {
  const ParsedPuzzle game = *TextFormatDetector().parse(gameFileText());
  ASSERT_TRUE(game.savedGame);
  EXPECT_FALSE(game.asXSudoku().savedGame);
  const ParsedPuzzle link =
      *TextFormatDetector().parse(kWeb + "&p=" + withCell(repeated(".", 81), 1, u'5'));
  const ParsedPuzzle x = link.asXSudoku();
  EXPECT_EQ(x.adjType, puzzle::SudokuAdjType::xSudoku);
  EXPECT_EQ(x.sourceUri, link.sourceUri);
  EXPECT_EQ(x.progress, link.progress);
  // Two missing values would also compare equal above, so this makes sure there was progress to
  // keep.
  EXPECT_TRUE(x.progress);
}

// The hand-written search finds what the pattern finds, on texts that trip it up.
TEST(WebLinkSearch, MatchesThePattern) {
  // The class text is put inside square brackets at all three %1 places, so it has to be the
  // inside of a character class without brackets of its own.
  const QString space = QString::fromLatin1(detail::kTextSpaceClass);
  const QRegularExpression re(
      QStringLiteral("(?:https?://)?[^%1?]*\\?([^#%1]*\\bc=[0-9._*]{81}[^#%1]*)").arg(space),
      QRegularExpression::CaseInsensitiveOption);
  ASSERT_TRUE(re.isValid());
  // The texts depend on fine points of the pattern. In "a?b?c=..." the query starts after the
  // first question mark and is "b?c=...". In "h?_c=... h?-c=..." the second link is found, because
  // an underscore is a word character and leaves no word boundary before c. After "?#?" the match
  // begins at the hash, which may stand before the question mark but not in the query. A run of 80
  // cells is one too few.
  const QString c = "c=" + kClues;
  const QString texts[] = {
      "a?b?" + c,
      "x " + c + "?" + c,
      "ab?x" + c + " h?" + c + "&z=1",
      "?#?" + c,
      "http://h/p?x=1#?" + c + "#y",
      "  HTTPS://h/p?q=a?b&" + c + "&d",
      "h?_" + c + " h?-" + c,
      "h?C=" + kClues.left(80) + "?" + c,
      "h/p?c=" + kClues.left(80) + "\u2028h/q?" + c + "\ufeff",
      "no link here ? c = " + kClues,
  };
  for (const QString &text : texts) {
    const QRegularExpressionMatch expected = re.match(text);
    const std::optional<detail::WebLinkMatch> found = detail::findWebLink(text);
    // Presence is compared first, so the text without a link also counts as agreement, and both
    // captures are read only when there is a match.
    ASSERT_EQ(found.has_value(), expected.hasMatch()) << text.toStdString();
    if (!found) continue;
    EXPECT_EQ(found->whole.toString(), expected.captured(0)) << text.toStdString();
    EXPECT_EQ(found->query.toString(), expected.captured(1)) << text.toStdString();
  }
}

}  // namespace
