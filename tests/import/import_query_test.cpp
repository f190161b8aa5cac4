/*
 * Feeds query strings to parseImportQuery and checks which ones yield a puzzle and what that
 * puzzle holds. A table row states only where it departs from the defaults in QueryRow, and one
 * shared test body compares clues, map type, adjacency type and the presence of progress. The
 * tests after the table look at what a row cannot express: the group map, single progress digits
 * and the percent decoder itself.
 */
#include <gtest/gtest.h>

#include <optional>

#include "import/import_query.h"
#include "import_test_util.h"

using namespace import;

namespace {

// Differs from kClues so that the RepeatedC row shows which of two c values counts.
const QString kOther = QStringLiteral(
    "52...6.........7.13...........4..8..6......5...........418.........3..2...87.....");

// Boxes, except that cell 0 moves from group 0 to group 4: group 4 holds ten cells.
QString tenCellGroup() {
  // Cell 40 shows the formula: (40 / 27) * 3 is 3 and (40 % 9) / 3 is 1, so it lies in group 4.
  // Overwriting cell 0 leaves group 0 with eight cells.
  QString groups;
  for (int i = 0; i < 81; ++i) groups += QString::number((i / 27) * 3 + (i % 9) / 3);
  groups[0] = u'4';
  return groups;
}

// The k value with candidate 5 in cell 1, as "-" / "_" or "+" / "/" spell it.
const QString kMarksUrl = QStringLiteral("AAEA") + repeated("A", 128) + QStringLiteral("A-_A");
// In base64 "+" and "/" carry the values 62 and 63, as "-" and "_" do in the URL alphabet, so both
// constants spell the same 102 bytes.
const QString kMarksStd = QStringLiteral("AAEA") + repeated("A", 128) + QStringLiteral("A+/A");

struct QueryRow {
  const char *name;
  QString query;
  bool parsed;
  QString clues = kClues;
  puzzle::SudokuMapType map = puzzle::SudokuMapType::square;
  puzzle::SudokuAdjType adj = puzzle::SudokuAdjType::normal;
  bool progress = false;
};

class QueryTable : public testing::TestWithParam<QueryRow> {};

TEST_P(QueryTable, ReadsTheQuery) {
  const QueryRow &row = GetParam();
  const std::optional<ParsedPuzzle> parsed =
      parseImportQuery(row.query, QStringLiteral("grivelle-web"), QStringLiteral("src"));
  ASSERT_EQ(parsed.has_value(), row.parsed);
  // A row that expects a refusal ends here, since there is no puzzle to compare.
  if (!parsed) return;
  EXPECT_EQ(parsed->clues, detail::cluesFrom81(row.clues).value());
  EXPECT_EQ(parsed->mapType, row.map);
  EXPECT_EQ(parsed->adjType, row.adj);
  EXPECT_EQ(parsed->progress.has_value(), row.progress);
  EXPECT_EQ(parsed->format, "grivelle-web");
  EXPECT_EQ(parsed->sourceUri, "src");
}

using M = puzzle::SudokuMapType;
using A = puzzle::SudokuAdjType;

// The last of two c values counts, and a malformed one does not stop a later good one. The text 01
// is not read as 1, but the escaped %31 is. With m=1, a g that cannot be decoded or fills a group
// with ten cells refuses the query, while a malformed m, a, p or k only loses its own effect.
// Lengths count after decoding: in EscapedP %2E becomes one dot, giving 80 dots and a 5, while
// ShortP has just 80 characters and yields no progress.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTable,
    testing::Values(QueryRow{"Plain", "m=0&a=0&c=" + kClues, true},
                    QueryRow{"RepeatedC", "c=" + kClues + "&c=" + kOther, true, kOther},
                    QueryRow{"BadThenGoodC", "c=%zz&c=" + kClues, true},
                    QueryRow{"CapitalC", "C=" + kClues, false}, QueryRow{"NoC", "m=1&a=1", false},
                    QueryRow{"MIsOne", "m=1&c=" + kClues, true, kClues, M::irregular},
                    QueryRow{"MIsZeroOne", "m=01&c=" + kClues, true},
                    QueryRow{"MEscaped", "m=%31&a=%31&c=" + kClues, true, kClues, M::irregular,
                             A::xSudoku},
                    QueryRow{"GroupOfTen", "m=1&c=" + kClues + "&g=" + tenCellGroup(), false},
                    QueryRow{"MalformedC", "c=" + kClues.left(80) + "%4", false},
                    QueryRow{"MalformedG", "m=1&c=" + kClues + "&g=%G0", false},
                    QueryRow{"InvalidUtf8G", "m=1&c=" + kClues + "&g=%C3", false},
                    QueryRow{"MalformedM", "m=%1&c=" + kClues, true},
                    QueryRow{"MalformedA", "a=%&c=" + kClues, true},
                    QueryRow{"MalformedP", "c=" + kClues + "&p=%" + repeated(".", 80), true},
                    QueryRow{"InvalidUtf8K", "c=" + kClues + "&k=%FF" + kMarksUrl.mid(1), true},
                    QueryRow{"MalformedOtherKey", "x=%&c=" + kClues + "&y", true},
                    QueryRow{"MarksUrlSafe", "c=" + kClues + "&k=" + kMarksUrl, true, kClues,
                             M::square, A::normal, true},
                    QueryRow{"PlusKept", "c=" + kClues + "&k=" + kMarksStd, true, kClues, M::square,
                             A::normal, true},
                    QueryRow{"ShortP", "c=" + kClues + "&p=" + repeated(".", 79) + "5", true},
                    QueryRow{"EscapedP", "c=" + kClues + "&p=%2E" + repeated(".", 79) + "5", true,
                             kClues, M::square, A::normal, true}),
    [](const testing::TestParamInfo<QueryRow> &row) { return std::string(row.param.name); });

// Without g the map type stays irregular and the groups fall back to the standard boxes.
TEST(Query, IrregularWithoutGroupsGetsBoxes) {
  const std::optional<ParsedPuzzle> parsed =
      parseImportQuery(QStringLiteral("m=1&c=") + kClues, "x", std::nullopt);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->mapType, puzzle::SudokuMapType::irregular);
  EXPECT_EQ(parsed->groupMap, standardBoxMap());
}

// A plus is not turned into a space as in form encoding, because it is a valid base64 character in
// k. The bytes C3 A9 decode together as one UTF-8 character, and an escape lacking a hex digit
// refuses the text.
TEST(Query, PlusStaysAPlus) {
  EXPECT_EQ(detail::percentDecoded(u"a+b%2B%20%C3%A9"), QString::fromUtf8("a+b+ \xc3\xa9"));
  EXPECT_EQ(detail::percentDecoded(u"%"), std::nullopt);
  EXPECT_EQ(detail::percentDecoded(u"%e"), std::nullopt);
  EXPECT_EQ(detail::percentDecoded(u"%ED%A0%80"), std::nullopt);  // an encoded surrogate
}

TEST(Query, ProgressDigitOverAClueIsDropped) {
  QString p = repeated(".", 81);
  p[0] = u'7';  // cell 0 holds the clue 4
  p[1] = u'2';
  const std::optional<ParsedPuzzle> parsed =
      parseImportQuery(QStringLiteral("c=") + kClues + "&p=" + p, "x", std::nullopt);
  ASSERT_TRUE(parsed && parsed->progress);
  EXPECT_EQ(parsed->progress->digits[0], 0);
  EXPECT_EQ(parsed->progress->digits[1], 2);
  // Only the 2 in cell 1 is counted; the 7 was removed, not merely hidden.
  EXPECT_EQ(parsed->progress->digitsPlaced(), 1);
}

}  // namespace
