/*
 * Checks how a PuzzleQueueEntry is read from JSON and written back, and what reskinned may change
 * in one. The first part is driven by a table: a case's text is parsed and passed to fromJson,
 * then either the failing key or the kind and the rewritten text are compared. The second part
 * compares re-skinned copies with their source, and expects bytes that are no whole state to come
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "models/puzzle_queue_entry.h"
#include "models/queue_entry_reskin.h"
#include "storage_fixture.h"

using namespace models;
using namespace puzzle;

namespace {

// The text must be valid JSON, because the value is taken without a check. The cases therefore
// probe what an entry accepts, not JSON syntax.
Json parsed(const std::string &text) { return *parseJsonText(text).value; }

struct ReadCase {
  const char *name;
  std::string json;
  bool ok;
  // For a successful read: the expected kind and the text written back.
  SudokuMapType map = SudokuMapType::square;
  SudokuAdjType adj = SudokuAdjType::normal;
  SudokuDifficulty difficulty = SudokuDifficulty::quickie;
  // Compared as exact compact text, so the order of the keys and the added schemaVersion count
  // too.
  std::string written = {};
  // Empty when the fault lies in the value as a whole, as with an array in place of an object.
  std::string failingKey = {};
};

class QueueEntryJson : public ::testing::TestWithParam<ReadCase> {};

TEST_P(QueueEntryJson, ReadsAndWritesBack) {
  const ReadCase &c = GetParam();
  ReadResult<PuzzleQueueEntry> read = PuzzleQueueEntry::fromJson(parsed(c.json));
  ASSERT_EQ(read.ok(), c.ok) << read.error.text().toStdString();
  // A refusal must name the key at fault. Base64 is read strictly: "AA" fails for its missing
  // padding, "A-_=" for characters outside the standard alphabet. A colour of 2.5 fails the whole
  // colorMap.
  if (!c.ok) {
    EXPECT_EQ(read.error.key, c.failingKey);
    return;
  }
  EXPECT_EQ(read.value->mapType, c.map);
  EXPECT_EQ(read.value->adjType, c.adj);
  EXPECT_EQ(read.value->difficulty, c.difficulty);
  EXPECT_EQ(compactJson(read.value->toJson()).toStdString(), c.written);
}

// A missing or null schemaVersion means version one, whose difficulties are renumbered on reading:
// 4 becomes 7 and 2 becomes 3. Numbers outside the range are accepted and moved to a valid value:
// map type 5 becomes 1, adjacency -3 becomes 0, difficulty 12 becomes 9. Unknown keys such as
// "extra" are not written back. In the failing cases the four empty braces merely fill the places
// before failingKey and are not compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueEntryJson,
    ::testing::Values(
        ReadCase{
            "VersionOneDifficultyFour",
            R"({"puzzleBytes":"AQID","colorMap":[0,1],"mapType":0,"adjType":1,"difficulty":4})",
            true, SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::fiendish,
            R"({"puzzleBytes":"AQID","colorMap":[0,1],"mapType":0,"adjType":1,"difficulty":7,"schemaVersion":2})"},
        ReadCase{
            "MapTypeFiveIsIrregular",
            R"({"puzzleBytes":"","colorMap":[],"mapType":5,"adjType":-3,"difficulty":12,"schemaVersion":2,"extra":true})",
            true, SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::beyondHell,
            R"({"puzzleBytes":"","colorMap":[],"mapType":1,"adjType":0,"difficulty":9,"schemaVersion":2})"},
        ReadCase{
            "NullSchemaIsVersionOne",
            R"({"puzzleBytes":"AA==","colorMap":[3],"mapType":1,"adjType":0,"difficulty":2,"schemaVersion":null})",
            true, SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::moderate,
            R"({"puzzleBytes":"AA==","colorMap":[3],"mapType":1,"adjType":0,"difficulty":3,"schemaVersion":2})"},
        ReadCase{"MissingColorMap",
                 R"({"puzzleBytes":"AA==","mapType":0,"adjType":0,"difficulty":2})",
                 false,
                 {},
                 {},
                 {},
                 {},
                 "colorMap"},
        ReadCase{"DifficultyAsText",
                 R"({"puzzleBytes":"AA==","colorMap":[],"mapType":0,"adjType":0,"difficulty":"2"})",
                 false,
                 {},
                 {},
                 {},
                 {},
                 "difficulty"},
        ReadCase{
            "ColourNotInteger",
            R"({"puzzleBytes":"AA==","colorMap":[1,2.5],"mapType":0,"adjType":0,"difficulty":2})",
            false,
            {},
            {},
            {},
            {},
            "colorMap"},
        ReadCase{
            "SchemaAsText",
            R"({"puzzleBytes":"AA==","colorMap":[],"mapType":0,"adjType":0,"difficulty":2,"schemaVersion":"2"})",
            false,
            {},
            {},
            {},
            {},
            "schemaVersion"},
        ReadCase{"BytesNotPadded",
                 R"({"puzzleBytes":"AA","colorMap":[],"mapType":0,"adjType":0,"difficulty":2})",
                 false,
                 {},
                 {},
                 {},
                 {},
                 "puzzleBytes"},
        ReadCase{"BytesWithForeignCharacters",
                 R"({"puzzleBytes":"A-_=","colorMap":[],"mapType":0,"adjType":0,"difficulty":2})",
                 false,
                 {},
                 {},
                 {},
                 {},
                 "puzzleBytes"},
        ReadCase{"NotAnObject", R"([1,2])", false, {}, {}, {}, {}, ""}),
    [](const ::testing::TestParamInfo<ReadCase> &param) { return std::string(param.param.name); });

TEST(QueueEntryReskin, KeepsTheKindAndColoursAndMovesTheClues) {
  PuzzleQueueEntry entry{storage_fixture::sampleState(30),
                         {0, 1, 2, 3, 0, 1, 2, 3, 0},
                         SudokuMapType::irregular,
                         SudokuAdjType::xSudoku,
                         SudokuDifficulty::hell};
  // Holds the distinct byte strings. Random draws may coincide, so the test asks for at least two
  // different results, not twenty.
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const PuzzleQueueEntry copy = reskinned(entry);
    EXPECT_EQ(copy.colorMap, entry.colorMap);
    EXPECT_EQ(copy.kindKey(), entry.kindKey());
    ASSERT_EQ(copy.puzzleBytes.size(), entry.puzzleBytes.size());
    EXPECT_EQ(distanceFromBytes(copy.puzzleBytes), distanceFromBytes(entry.puzzleBytes));
    seen.insert(std::string(copy.puzzleBytes.begin(), copy.puzzleBytes.end()));
  }
  // Each call draws anew: twenty copies are not all one.
  EXPECT_GT(seen.size(), 1u);
}

// Three bytes cannot be a whole state. The full entry is compared, so the colours and the kind
// must survive as well as the bytes.
TEST(QueueEntryReskin, LeavesBytesThatAreNotAWholeState) {
  const PuzzleQueueEntry entry{
      {1, 2, 3}, {0}, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy};
  EXPECT_EQ(reskinned(entry), entry);
}

}  // namespace
