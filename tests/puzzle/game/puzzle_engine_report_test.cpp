/*
 * Checks the two texts the engine gives for describing a game: a readable grid and a JSON record
 * for reproducing a bug. The grid text holds clues, group map, current state and kind, may be
 * replaced by a describer function and may carry the scan note as a last line. The record joins
 * kind, assistant setting, current hint in words and the snapshot bytes in base64. Both are built
 * from the engine's state at the time of the call, so the tests change that state and ask again.
 */
#include <QByteArray>

#include <gtest/gtest.h>

#include <stdexcept>

#include "game_fixture.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;
using namespace solver;

namespace {

class PuzzleEngineReportTest : public ::testing::Test {
 protected:
  PuzzleEngine engine;

  // The extra 1 in cell 3 makes the state differ from the clues: the row that begins 53..7 in the
  // clues begins 53.17 in the state.
  void SetUp() override {
    fixture::ensureApplication();
    fixture::GameBuilder().digit(3, 1).loadInto(engine);
  }
};

std::shared_ptr<const Hint> techniqueHint(HintTechnique t) {
  return std::make_shared<const Hint>(
      Hint::ofTechnique(std::make_shared<const HintTechnique>(std::move(t))));
}

TEST_F(PuzzleEngineReportTest, GridTextOfAGameInPlay) {
  const QString text = engine.gridText();
  const QStringList lines = text.split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "clues " + QString::fromLatin1(fixture::kClassicPuzzle.data(), 81));
  EXPECT_EQ(
      lines[1],
      "map   000111222000111222000111222333444555333444555333444555666777888666777888666777888");
  EXPECT_TRUE(lines[2].startsWith("state 53.17"));
  // Six characters of label, then one for each cell. The labels are padded to the same width, so
  // the three grids line up.
  EXPECT_EQ(lines[2].size(), 6 + 81);
  EXPECT_EQ(lines[3], "in play: square, normal");

  engine.setPuzzleKind(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::easy);
  EXPECT_TRUE(engine.gridText().endsWith("\nin play: irregular, xSudoku"));
}

// A describer takes the place of the standard text. The note goes on a line of its own, but only
// if both it and the text are non-empty; a describer that throws counts as giving empty text.
TEST_F(PuzzleEngineReportTest, GridTextNoteAndDescriber) {
  // Taken before a note or describer is set, as the base for the first two cases.
  const QString plain = engine.gridText();
  const struct {
    const char *name;
    std::function<QString()> describer;
    std::optional<QString> note;
    QString expected;
  } cases[] = {
      {"note added", nullptr, QString("scan: 3 digits read"), plain + "\nscan: 3 digits read"},
      {"empty note", nullptr, QString(), plain},
      {"describer", [] { return QString("clues ..."); }, std::nullopt, "clues ..."},
      {"describer with note", [] { return QString("clues ..."); }, QString("n"), "clues ...\nn"},
      {"empty describer text takes no note", [] { return QString(); }, QString("n"), ""},
      {"describer that raises", []() -> QString { throw std::runtime_error("gone"); }, QString("n"),
       ""},
  };
  for (const auto &c : cases) {
    engine.setGridDescriber(c.describer);
    // Sets the note in each round, even to none, so that the previous case's note does not carry
    // over.
    engine.setScanImage(std::nullopt, c.note);
    EXPECT_EQ(engine.gridText(), c.expected) << c.name;
  }
}

// Without a game there is neither text nor record, yet a describer is still asked.
TEST_F(PuzzleEngineReportTest, WithoutAGame) {
  PuzzleEngine empty;
  EXPECT_EQ(empty.gridText(), "");
  EXPECT_FALSE(empty.bugRepro().has_value());
  empty.setGridDescriber([] { return QString("clues x"); });
  EXPECT_EQ(empty.gridText(), "clues x");
}

TEST_F(PuzzleEngineReportTest, GridTextIsEmptyWhileACellIsMissing) {
  // Cell 40 is the centre of the grid. One missing cell empties the whole text instead of leaving
  // a gap in it.
  fixture::forgetCell(engine, 40);
  EXPECT_EQ(engine.gridText(), "");
}

// Cells count from 0 by rows while the text names rows and columns from 1: cell 20 is 2 * 9 + 2,
// so it reads r3c3, and cell 80 reads r9c9.
TEST_F(PuzzleEngineReportTest, BugReproRecord) {
  HintTechnique erase;
  erase.atom = 36;
  // Each step carries one erased candidate as cell and digit, so {1, 4} becomes 4@r1c2.
  erase.steps = {HintStep{{}, {1, 4}}, HintStep{{}, {20, 7}}};
  HintTechnique place;
  place.atom = 30;
  place.placement = HintCandidate{8, 9};
  HintTechnique groupSingle;
  groupSingle.atom = 32;
  groupSingle.placement = HintCandidate{40, 2};
  const struct {
    std::shared_ptr<const Hint> hint;
    SudokuMapType map;
    const char *text;
  } cases[] = {
      {nullptr, SudokuMapType::square, "none"},
      {std::make_shared<const Hint>(Hint::ofMistake({80, 0})), SudokuMapType::square,
       "mistake at r9c9"},
      {techniqueHint(erase), SudokuMapType::square, "Naked Pair (atom 36): erase 4@r1c2, 7@r3c3"},
      {techniqueHint(place), SudokuMapType::square, "Full House (atom 30): place 9 at r1c9"},
      {techniqueHint(groupSingle), SudokuMapType::irregular,
       "Hidden Single in a Group (atom 32): place 2 at r5c5"},
  };
  // Encoded once for all cases, because neither showing a hint nor changing the kind may alter the
  // snapshot.
  const std::vector<uint8_t> bytes = *engine.snapshotBytes();
  const QString b64 =
      QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()))
          .toBase64();
  for (const auto &c : cases) {
    engine.showHint(c.hint);
    engine.setPuzzleKind(c.map, SudokuAdjType::normal, SudokuDifficulty::moderate);
    // The first arg call fills in the map code. The second fills the hint text and the bytes in
    // one pass, so inserted text is not itself searched for place markers.
    const QString expected = QString(
                                 "{\"mapType\":%1,\"adjType\":0,\"digitAssistant\":false,"
                                 "\"hint\":\"%2\",\"puzzleBytes_b64\":\"%3\"}")
                                 .arg(code(c.map))
                                 .arg(c.text, b64);
    EXPECT_EQ(engine.bugRepro(), expected) << c.text;
  }
  engine.dismissHint();
  engine.setPuzzleKind(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::moderate);
  engine.toggleDigitAssistant();
  EXPECT_TRUE(engine.bugRepro()->contains("\"adjType\":1,\"digitAssistant\":true,"));
}

}  // namespace
