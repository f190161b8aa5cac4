/*
 * Loads saved games into a PuzzleEngine and checks both what the engine then holds and what it
 * announces. Each test starts from classicFields(), changes the fields it is about and passes them
 * to loadSavedGame, whose result says whether the engine took them. The kSpoiled table serves two
 * tests, once as the board itself and once as the newest history step, so a row added there must
 * be refused in both places.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game_fixture.h"
#include "models/puzzle_state.h"
#include "models/saved_game.h"
#include "puzzle/game/puzzle_engine.h"

namespace {

using namespace puzzle_state;
using namespace puzzle;
using namespace models;

models::SavedGameFields classicFields() {
  models::SavedGameFields f;
  f.uuid = QStringLiteral("3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5b");
  f.puzzleBytes = fixture::stateFromClues(fixture::kClassicPuzzle);
  f.difficulty = SudokuDifficulty::easy;
  return f;
}

// Ways to spoil a state so that the engine must not be given it.
struct Spoiled {
  const char *name;
  std::function<void(std::vector<uint8_t> &)> spoil;
};
// Offsets advance by 64 per cell, so 64 * 80 is the last cell, 80. Putting it in group 0 uses a
// valid number but gives that group a tenth cell. The mask 0x401 sets bits 0 and 10, just either
// side of the digits.
const Spoiled kSpoiled[] = {
    {"one byte short", [](auto &b) { b.pop_back(); }},
    {"one byte long", [](auto &b) { b.push_back(0); }},
    {"group 9", [](auto &b) { setCellField(b, 64 * 80, kGroupOffset, 9); }},
    {"a group of ten", [](auto &b) { setCellField(b, 64 * 80, kGroupOffset, 0); }},
    {"clue 10", [](auto &b) { setCellField(b, 0, kClueOffset, 10); }},
    {"player digit 12", [](auto &b) { setCellField(b, 64 * 2, kPlayerDigitOffset, 12); }},
    {"mark outside 1..9", [](auto &b) { setCellField(b, 64 * 2, kPencilMaskOffset, 0x401); }},
};

class SavedGameLoad : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

TEST_F(SavedGameLoad, TheOneNotificationAlreadyShowsWhetherTheGameWasWon) {
  for (bool won : {true, false, true}) {
    SCOPED_TRACE(won);
    PuzzleEngine engine;
    ASSERT_TRUE(loadSavedGame(engine, classicFields()));
    engine.setUserAnswer(2, 4);
    std::vector<bool> seen;
    // Connected after the first load and the move, so only the second load is recorded. Reading
    // solved() inside the slot catches a flag that is set after the signal.
    QObject::connect(&engine, &PuzzleEngine::changed, [&] { seen.push_back(engine.solved()); });
    models::SavedGameFields game = classicFields();
    game.userHasWon = won;
    ASSERT_TRUE(loadSavedGame(engine, game));
    EXPECT_EQ(seen, std::vector<bool>{won});
    // Undo and redo leave it as it is.
    engine.setUserAnswer(2, 4);
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.solved(), won);
  }
}

TEST_F(SavedGameLoad, AStateTheEngineCannotTakeIsRefused) {
  for (const Spoiled &s : kSpoiled) {
    SCOPED_TRACE(s.name);
    PuzzleEngine engine;
    ASSERT_TRUE(loadSavedGame(engine, classicFields()));
    // Gives the engine a board and a history that differ from a fresh load, so a refused load that
    // resets either one shows.
    engine.setUserAnswer(2, 4);
    const auto before = engine.snapshotBytes();
    fixture::Counter counter(engine);

    models::SavedGameFields broken = classicFields();
    s.spoil(broken.puzzleBytes);
    // These two differ from the running game, so copying them before the bytes are checked would
    // show below.
    broken.mapType = SudokuMapType::irregular;
    broken.userHasWon = true;
    EXPECT_FALSE(loadSavedGame(engine, broken));
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(engine.snapshotBytes(), before);
    EXPECT_EQ(engine.mapType(), SudokuMapType::square);
    EXPECT_FALSE(engine.solved());
    EXPECT_TRUE(engine.hasUndo());
  }
}

TEST_F(SavedGameLoad, UndoAndRedoRefuseAStepTheEngineCannotTake) {
  const UndoEntry good{fixture::stateFromClues(fixture::kClassicPuzzle), 3, SudokuMarker::pen,
                       false, false};
  for (const Spoiled &s : kSpoiled) {
    SCOPED_TRACE(s.name);
    UndoEntry bad = good;
    s.spoil(bad.bytes);
    models::SavedGameFields game = classicFields();
    // The last entry is the newest, so undo and redo meet the bad step first.
    game.undoStack = {good, bad};
    game.redoStack = {good, bad};
    PuzzleEngine engine;
    ASSERT_TRUE(loadSavedGame(engine, game));
    const auto before = engine.snapshotBytes();
    fixture::Counter counter(engine);
    // The bad step is dropped like a short one: the board stays, the step below is reached.
    EXPECT_FALSE(engine.undo());
    EXPECT_FALSE(engine.redo());
    // Both calls return false, yet each notifies once, as each shortens its stack.
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(engine.snapshotBytes(), before);
    EXPECT_EQ(engine.undoStack(), std::vector<UndoEntry>{good});
    EXPECT_EQ(engine.redoStack(), std::vector<UndoEntry>{good});
    EXPECT_TRUE(engine.undo());
  }
}

TEST_F(SavedGameLoad, ColoursAreTakenAsNine) {
  models::SavedGameFields game = classicFields();
  game.mapType = SudokuMapType::irregular;
  game.colorMap = {1, 7};
  PuzzleEngine engine;
  ASSERT_TRUE(loadSavedGame(engine, game));
  // The 1 is kept, the 7 becomes 3, and the seven absent entries are filled with 0.
  EXPECT_EQ(engine.colorMap(), (std::vector<int>{1, 3, 0, 0, 0, 0, 0, 0, 0}));
}
