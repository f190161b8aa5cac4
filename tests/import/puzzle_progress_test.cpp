/*
 * Checks the three forms PuzzleProgress takes: base64 marks, the p and k values of a query, and
 * the cells of a saved state. The marks are 81 fields of ten bits, 810 bits in all, which fill 102
 * bytes or 136 characters and leave six spare bits at the end. Reading a query or applying
 * progress to a state leaves clue cells alone, and the tests place values over clues to show it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "import/puzzle_progress.h"
#include "import_test_util.h"

using namespace import;
using namespace puzzle_state;

namespace {

// In the mask, bit d stands for candidate d, so bit 0 is unused.
PuzzleProgress withCell(int cell, bool flag, int mask) {
  PuzzleProgress progress;
  progress.showMarks[cell] = flag;
  progress.marks[cell] = mask;
  return progress;
}

PuzzleProgress everyCellFull() {
  PuzzleProgress progress;
  progress.showMarks.fill(true);
  // Bits 1 to 9 set: all nine candidates.
  progress.marks.fill(0x3FE);
  return progress;
}

struct MarksRow {
  const char *name;
  PuzzleProgress progress;
  QString k;
};

class MarksTable : public testing::TestWithParam<MarksRow> {};

// Worked out from the bit layout: ten bits a cell, flag first, then candidates 9..1.
TEST_P(MarksTable, EncodesAndDecodes) {
  const MarksRow &row = GetParam();
  EXPECT_EQ(detail::encodeMarks(row.progress), row.k);
  const std::optional<std::array<int, 81>> fields = detail::decodeMarks(row.k);
  ASSERT_TRUE(fields);
  for (int i = 0; i < 81; ++i) {
    // The decoded field keeps the flag in bit 9 and candidate 1 in bit 0, one place lower than the
    // mask, hence the division by 2. The mask 0x202 gives 257, or 769 with the flag.
    EXPECT_EQ((*fields)[i], (row.progress.showMarks[i] ? 512 : 0) | row.progress.marks[i] / 2) << i;
  }
}

// In Cell1Five the field of cell 1 covers bits 10 to 19, and candidate 5 is bit 15. The third
// character covers bits 12 to 17, so it reads 000100, which is 4 or "E". With every cell full, 810
// bits make 135 underscores, and the spare bits make the final "A".
INSTANTIATE_TEST_SUITE_P(
    Cells, MarksTable,
    testing::Values(
        MarksRow{"Cell0OneAndNine", withCell(0, false, 0x202), "QEAA" + repeated("A", 132)},
        MarksRow{"Cell0OneAndNineShown", withCell(0, true, 0x202), "wEAA" + repeated("A", 132)},
        MarksRow{"Cell1Five", withCell(1, false, 1 << 5), "AAEA" + repeated("A", 132)},
        MarksRow{"Cell80Full", withCell(80, true, 0x3FE), repeated("A", 132) + "AP_A"},
        MarksRow{"EveryCellFull", everyCellFull(), repeated("_", 135) + "A"}),
    [](const testing::TestParamInfo<MarksRow> &row) { return std::string(row.param.name); });

// Several refused texts are also 136 characters long, such as the one with a space in the middle,
// so checking the length alone would not catch them.
TEST(MarksDecoder, RefusesAnythingButExactBase64Of102Bytes) {
  const QString good = repeated("A", 136);
  ASSERT_TRUE(detail::decodeMarks(good));
  const QString refused[] = {
      repeated("A", 135),
      repeated("A", 137),
      good + "==",
      good + "=",
      repeated("A", 135) + "=",  // 101 bytes, padded right
      repeated("A", 68) + " " + repeated("A", 67),
      repeated("A", 68) + "\n" + repeated("A", 68),
      repeated("A", 135) + QChar(u'\u00e9'),
      repeated("A", 135) + "!",
      repeated("A", 135) + ".",
      repeated("A", 134) + "=A",
  };
  for (const QString &k : refused) EXPECT_FALSE(detail::decodeMarks(k)) << k.toStdString();
  // Padding present and right is read.
  EXPECT_EQ(detail::decodeLinkBase64(u"QQ==")->size(), 1u);
  // Padding may be left out entirely, but half of it, as in the next case, is refused.
  EXPECT_EQ(detail::decodeLinkBase64(u"QQ")->size(), 1u);
  EXPECT_FALSE(detail::decodeLinkBase64(u"QQ="));
}

// Both texts end in a character worth 63, so this also shows that set spare bits do not make the
// marks invalid.
TEST(MarksDecoder, PlusAndSlashReadLikeDashAndUnderscore) {
  const QString url = repeated("-_", 68);
  const QString standard = repeated("+/", 68);
  ASSERT_TRUE(detail::decodeMarks(url));
  EXPECT_EQ(detail::decodeMarks(url), detail::decodeMarks(standard));
}

// Only cell 0 holds a clue; the other cells are open to progress.
const std::vector<int32_t> kClueCells = [] {
  std::vector<int32_t> clues(81, 0);
  clues[0] = 4;
  return clues;
}();

// The arguments are the clues, then k, then p. Values that place nothing count as no progress, and
// a zero is not a valid character in p. A k one character short refuses even a good p beside it.
TEST(ProgressQuery, ReadsPAndKAndRefusesMalformedOnes) {
  EXPECT_FALSE(PuzzleProgress::fromQuery(kClueCells, std::nullopt, std::nullopt));
  EXPECT_FALSE(PuzzleProgress::fromQuery(kClueCells, std::nullopt, repeated(".", 81)));
  EXPECT_FALSE(PuzzleProgress::fromQuery(kClueCells, repeated("A", 136), std::nullopt));
  EXPECT_FALSE(PuzzleProgress::fromQuery(kClueCells, std::nullopt, repeated(".", 80) + "0"));
  EXPECT_FALSE(PuzzleProgress::fromQuery(kClueCells, repeated("A", 135), repeated(".", 80) + "5"));
  // Marks over the clue in cell 0 are dropped; the fields of open cells are kept.
  const std::optional<PuzzleProgress> marks =
      PuzzleProgress::fromQuery(kClueCells, repeated("_", 135) + "A", std::nullopt);
  ASSERT_TRUE(marks);
  EXPECT_FALSE(marks->showMarks[0]);
  EXPECT_EQ(marks->marks[0], 0);
  EXPECT_TRUE(marks->showMarks[1]);
  EXPECT_EQ(marks->marks[80], 0x3FE);
  EXPECT_EQ(marks->digitsPlaced(), 0);
}

// p comes before k. A set flag is enough to write k even without candidates: only bit 0 is set, so
// the first character is 100000, which is 32 or "g".
TEST(ProgressQuery, ToQueryAddsOnlyWhatIsThere) {
  PuzzleProgress digits;
  digits.digits[2] = 7;
  EXPECT_EQ(digits.toQuery(), "&p=..7" + repeated(".", 78));
  EXPECT_EQ(withCell(1, false, 1 << 5).toQuery(), "&k=AAEA" + repeated("A", 132));
  PuzzleProgress both = withCell(0, true, 0);
  both.digits[80] = 9;
  EXPECT_EQ(both.toQuery(), "&p=" + repeated(".", 80) + "9&k=gAAA" + repeated("A", 132));
  EXPECT_EQ(PuzzleProgress().toQuery(), "");
}

TEST(ProgressBytes, ReadsAndWritesOpenCellsOnly) {
  std::vector<uint8_t> state =
      stateOf(QStringLiteral("4") + repeated(".", 80), import::standardBoxMap());
  // A state one byte short is refused rather than read in part.
  EXPECT_FALSE(PuzzleProgress::fromBytes(std::span(state).first(state.size() - 1)));
  const std::optional<PuzzleProgress> fresh = PuzzleProgress::fromBytes(state);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->isEmpty());

  PuzzleProgress progress;
  progress.digits[0] = 5;  // a given cell: left alone
  progress.digits[3] = 6;
  progress.marks[4] = 0x3FF;  // bit 0 is not a candidate
  progress.showMarks[4] = true;
  state[kCellStride * 3 + 60] = 0xAB;  // an engine byte
  const std::vector<uint8_t> applied = progress.applyTo(state);
  EXPECT_EQ(cellField(applied, 0, kPlayerDigitOffset), 0u);
  EXPECT_EQ(cellField(applied, kCellStride * 3, kPlayerDigitOffset), 6u);
  EXPECT_EQ(cellField(applied, kCellStride * 4, kPencilMaskOffset), 0x3FEu);
  EXPECT_EQ(applied[kCellStride * 4 + kCandidatesShownOffset], 1);
  EXPECT_EQ(applied[kCellStride * 3 + 60], 0xAB);
  // Takes cells 3 and 4 from the result and everything else from the untouched input, so equality
  // proves that no byte outside those two cells changed.
  std::vector<uint8_t> expected = state;
  std::copy(applied.begin() + kCellStride * 3, applied.begin() + kCellStride * 5,
            expected.begin() + kCellStride * 3);
  EXPECT_EQ(applied, expected);

  PuzzleProgress read = *PuzzleProgress::fromBytes(applied);
  EXPECT_EQ(read.digits[3], 6);
  EXPECT_EQ(read.marks[4], 0x3FE);
  EXPECT_TRUE(read.showMarks[4]);
  EXPECT_EQ(read.digits[0], 0);
}

}  // namespace
