/*
 * Writes saved games out as file text and checks that the parser takes back only those with a
 * sound state. A good set of fields is built once per case, one thing in it is changed, and the
 * result goes through the real writer before it is parsed. Further tests edit the text itself, to
 * show that the distance is recomputed from the puzzle bytes and that malformed or mistyped JSON
 * gives no puzzle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "import/text_format_parsers.h"
#include "import_test_util.h"
#include "models/saved_game.h"

using namespace import;
using namespace puzzle_state;

namespace {

const QString kSolved = QStringLiteral(
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179");

models::SavedGameFields goodFields() {
  models::SavedGameFields fields;
  fields.uuid = QStringLiteral("0b7f3c1e-9d2a-4c5b-8e6f-1a2b3c4d5e6f");
  fields.created = models::Timestamp::now();
  fields.puzzleBytes = stateOf(kClues, standardBoxMap());
  // Puts one player digit in the open cell 1. The expected distances subtract 1 for it.
  setCellField(fields.puzzleBytes, kCellStride * 1, kPlayerDigitOffset, 3);
  fields.colorMap = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  // The selected cells 80 and -1 are the outermost values accepted; the cases with 81 and -2 go
  // one step past them.
  fields.undoStack = {models::UndoEntry{fields.puzzleBytes, 80}};
  fields.redoStack = {models::UndoEntry{fields.puzzleBytes, -1}};
  return fields;
}

using Change = std::function<void(models::SavedGameFields &)>;

// Takes a cell number and turns it into the byte position that setCellField expects, so cell 5
// starts at 5 * kCellStride.
void setField(std::vector<uint8_t> &bytes, int cell, int offset, uint32_t value) {
  setCellField(bytes, kCellStride * cell, offset, value);
}

// One case: change is applied to fresh good fields, and parsed tells whether the parser should
// still accept the file. Undo and redo states are held to the same rules as the current one, so
// some cases damage only those. Moving cell 0 to group 1 leaves ten cells there and eight in group
// 0, although both numbers are in range.
struct GameFileRow {
  const char *name;
  Change change;
  bool parsed;
};

class GameFileChecks : public testing::TestWithParam<GameFileRow> {};

TEST_P(GameFileChecks, TakeOnlyStatesTheEngineCanOpen) {
  models::SavedGameFields fields = goodFields();
  GetParam().change(fields);
  const QString text = QString::fromUtf8(models::SavedGame(fields).toFileText());
  const GvlJsonParser parser;
  // Detection must succeed for the damaged files too: it recognises the format, and judging the
  // contents is left to parse.
  ASSERT_TRUE(parser.detect(text));
  const std::optional<ParsedPuzzle> parsed = parser.parse(text);
  ASSERT_EQ(parsed.has_value(), GetParam().parsed);
  // Refused cases end here, as there is no puzzle to look into.
  if (!parsed) return;
  EXPECT_EQ(parsed->format, "gvljson");
  // The distance is the number of cells still to fill: 81 less the clues less the one player
  // digit.
  EXPECT_EQ(parsed->savedGame->distance, 81 - parsed->nClues() - 1);
}

// Cell 0 holds the clue 4; cell 1 is open.
INSTANTIATE_TEST_SUITE_P(
    OneFieldChanged, GameFileChecks,
    testing::Values(
        GameFileRow{"Good", [](models::SavedGameFields &) {}, true},
        GameFileRow{"ShortState", [](models::SavedGameFields &f) { f.puzzleBytes.pop_back(); },
                    false},
        GameFileRow{"LongState", [](models::SavedGameFields &f) { f.puzzleBytes.push_back(0); },
                    false},
        GameFileRow{"GroupNine",
                    [](models::SavedGameFields &f) { setField(f.puzzleBytes, 0, kGroupOffset, 9); },
                    false},
        GameFileRow{"GroupOfTen",
                    [](models::SavedGameFields &f) { setField(f.puzzleBytes, 0, kGroupOffset, 1); },
                    false},
        GameFileRow{"GivenFlagTwo",
                    [](models::SavedGameFields &f) { setField(f.puzzleBytes, 0, kGivenOffset, 2); },
                    false},
        GameFileRow{"GivenWithoutClue",
                    [](models::SavedGameFields &f) { setField(f.puzzleBytes, 1, kGivenOffset, 1); },
                    false},
        GameFileRow{"ClueTen",
                    [](models::SavedGameFields &f) { setField(f.puzzleBytes, 0, kClueOffset, 10); },
                    false},
        GameFileRow{
            "PlayerDigitTen",
            [](models::SavedGameFields &f) { setField(f.puzzleBytes, 1, kPlayerDigitOffset, 10); },
            false},
        GameFileRow{"EightColours", [](models::SavedGameFields &f) { f.colorMap.pop_back(); },
                    false},
        GameFileRow{"TenColours", [](models::SavedGameFields &f) { f.colorMap.push_back(0); },
                    false},
        GameFileRow{"ShortUndoState",
                    [](models::SavedGameFields &f) { f.undoStack[0].bytes.pop_back(); }, false},
        GameFileRow{
            "UndoGivenFlagTwo",
            [](models::SavedGameFields &f) { setField(f.undoStack[0].bytes, 0, kGivenOffset, 2); },
            false},
        GameFileRow{
            "RedoGroupNine",
            [](models::SavedGameFields &f) { setField(f.redoStack[0].bytes, 5, kGroupOffset, 9); },
            false},
        GameFileRow{"UndoCell81",
                    [](models::SavedGameFields &f) { f.undoStack[0].selectedCell = 81; }, false},
        GameFileRow{"RedoCellMinus2",
                    [](models::SavedGameFields &f) { f.redoStack[0].selectedCell = -2; }, false}),
    [](const testing::TestParamInfo<GameFileRow> &row) { return std::string(row.param.name); });

TEST(GameFileParser, DistanceComesFromTheBytes) {
  models::SavedGameFields fields = goodFields();
  QString text = QString::fromUtf8(models::SavedGame(fields).toFileText());
  text.replace(QStringLiteral("\"distance\":81"), QStringLiteral("\"distance\":3"));
  // A replace that finds nothing leaves the text unchanged without complaint, so this confirms
  // that the false distance really is in the file.
  ASSERT_TRUE(text.contains(QStringLiteral("\"distance\":3")));
  const std::optional<ParsedPuzzle> parsed = GvlJsonParser().parse(text);
  ASSERT_TRUE(parsed);
  // With 18 clues and one player digit the bytes give 62, whatever the 3 in the text says.
  EXPECT_EQ(parsed->savedGame->distance, 81 - 18 - 1);
}

TEST(GameFileParser, UnreadableJsonGivesNothing) {
  const QString good = QString::fromUtf8(models::SavedGame(goodFields()).toFileText());
  // In turn: a stray comma before the closing brace, an array around the object, a text cut in
  // half, and a number written as a string. The second and fourth are still valid JSON, so the
  // parser has to check shape and types as well as syntax. The last works on a copy because
  // replace edits the string it is called on.
  const QString texts[] = {good.chopped(1) + ",}", "[" + good + "]", good.left(good.size() / 2),
                           QString(good).replace("\"mapType\":0", "\"mapType\":\"0\"")};
  for (const QString &text : texts)
    EXPECT_FALSE(GvlJsonParser().parse(text)) << text.left(80).toStdString();
}

}  // namespace
