/*
 * Checks what each player operation on PuzzleEngine leaves behind: undo steps, notifications, move
 * log entries, selection, candidates and the solved and error flags. A table runs the operations
 * one at a time on fresh engines, with and without a game, and the later tests play short
 * sequences where the order of calls matters. Most games use the classic puzzle, where cell 2 is
 * open with solution 4 and candidates 1, 2 and 4, cell 3 is open with solution 6, and cell 0 is a
 * given. Candidate masks use bit d for digit d.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "board_kinds.h"
#include "game_fixture.h"
#include "sample_puzzles.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;
using namespace solver;

namespace {

using fixture::Counter;
using fixture::loadClassic;

using Step = std::function<void(PuzzleEngine &)>;

class PlayOperations : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

// An operation that has no effect, such as placing on a given or acting without a game, must leave
// all three counts alone. Some effects notify without an undo step, such as the timer tick, the
// highlight and the answer check.
TEST_F(PlayOperations, EachOperationRecordsNotifiesAndLogs) {
  struct Case {
    const char *name;
    bool loaded;
    Step setup;
    Step operation;
    int undoChange;  // change in the number of undo steps
    int notifications;
    // What the operation appends to the move log: cell * 16 + digit for a placement, the negative
    // of that for an erased candidate. Placing 4 in cell 2 gives 36, erasing 1 there gives -33. A
    // candidate written back adds nothing.
    std::vector<int> logged;
  };
  const Step none = [](PuzzleEngine &) {};
  const Step placeFour = [](PuzzleEngine &e) { e.setUserAnswer(2, 4); };
  const Step assistantOn = [](PuzzleEngine &e) { e.toggleDigitAssistant(); };
  const Case cases[] = {
      {"select a cell", true, none, [](PuzzleEngine &e) { e.selectCell(2); }, 1, 1, {}},
      {"select the selected cell",
       true,
       [](PuzzleEngine &e) { e.selectCell(2); },
       [](PuzzleEngine &e) { e.selectCell(2); },
       0,
       0,
       {}},
      {"tap a cell in touch mode",
       true,
       none,
       [](PuzzleEngine &e) {
         // Cell 2 has no candidates yet, so the tap is a plain selection. The single undo step and
         // notification belong to it; changing the mode adds neither.
         e.setAutoAnswerMode(AutoAnswerMode::touch);
         e.selectCell(2, true);
       },
       1,
       1,
       {}},
      {"select without a game", false, none, [](PuzzleEngine &e) { e.selectCell(2); }, 0, 0, {}},
      {"place a digit", true, none, placeFour, 1, 1, {2 * 16 + 4}},
      {"place a wrong digit",
       true,
       none,
       [](PuzzleEngine &e) { e.setUserAnswer(2, 1); },
       1,
       1,
       {2 * 16 + 1}},
      {"place on a given", true, none, [](PuzzleEngine &e) { e.setUserAnswer(0, 1); }, 0, 0, {}},
      {"place without a game", false, none, placeFour, 0, 0, {}},
      {"clear a digit", true, placeFour, [](PuzzleEngine &e) { e.clearUserAnswer(2); }, 1, 1, {}},
      {"clear a given", true, none, [](PuzzleEngine &e) { e.clearUserAnswer(0); }, 0, 0, {}},
      {"show candidates", true, none, [](PuzzleEngine &e) { e.toggleSmallMode(2); }, 1, 1, {}},
      {"show candidates of a given",
       true,
       none,
       [](PuzzleEngine &e) { e.toggleSmallMode(0); },
       0,
       0,
       {}},
      {"show candidates without a game",
       false,
       none,
       [](PuzzleEngine &e) { e.toggleSmallMode(2); },
       0,
       0,
       {}},
      {"erase a candidate",
       true,
       assistantOn,
       [](PuzzleEngine &e) { e.toggleElimBit(2, 1); },
       1,
       1,
       {-(2 * 16 + 1)}},
      {"write a candidate back",
       true,
       none,
       [](PuzzleEngine &e) { e.toggleElimBit(2, 4); },
       1,
       1,
       {}},
      {"toggle a candidate without a game",
       false,
       none,
       [](PuzzleEngine &e) { e.toggleElimBit(2, 4); },
       0,
       0,
       {}},
      {"answer check on", true, none, [](PuzzleEngine &e) { e.setCheckAnswer(true); }, 0, 1, {}},
      {"answer check unchanged",
       true,
       none,
       [](PuzzleEngine &e) { e.setCheckAnswer(false); },
       0,
       0,
       {}},
      {"assistant on", true, none, assistantOn, 1, 1, {}},
      {"assistant off", true, assistantOn, assistantOn, 1, 1, {}},
      {"assistant without a game", false, none, assistantOn, 0, 0, {}},
      {"reset eliminations", true, none, [](PuzzleEngine &e) { e.resetElimination(); }, 1, 1, {}},
      {"reset without a game",
       false,
       none,
       [](PuzzleEngine &e) { e.resetElimination(); },
       0,
       0,
       {}},
      {"restart", true, placeFour, [](PuzzleEngine &e) { e.restart(); }, 1, 1, {}},
      {"restart without a game", false, none, [](PuzzleEngine &e) { e.restart(); }, 0, 0, {}},
      {"highlight a digit",
       true,
       none,
       [](PuzzleEngine &e) { e.setHighlightedDigit(5); },
       0,
       1,
       {}},
      {"tick", true, none, [](PuzzleEngine &e) { e.tickSecond(); }, 0, 1, {}},
      {"undo", true, placeFour, [](PuzzleEngine &e) { e.undo(); }, -1, 1, {}},
      {"undo with nothing to undo", true, none, [](PuzzleEngine &e) { e.undo(); }, 0, 0, {}},
      {"redo",
       true,
       [](PuzzleEngine &e) {
         // Leaves one step to redo and an empty undo list, so the redo brings the count from 0 to
         // 1. The log keeps its entry through the undo and the redo adds no second one.
         e.setUserAnswer(2, 4);
         e.undo();
       },
       [](PuzzleEngine &e) { e.redo(); },
       1,
       1,
       {}},
      {"redo with nothing to redo", true, none, [](PuzzleEngine &e) { e.redo(); }, 0, 0, {}},
      {"undo without a game", false, none, [](PuzzleEngine &e) { e.undo(); }, 0, 0, {}},
      {"deferred answer of a single",
       true,
       assistantOn,
       [](PuzzleEngine &e) {
         // Stops after the first single, as one fill must give one notification. If no cell
         // qualified, the expected count of 1 would fail the case.
         for (int cell = 0; cell < 81; ++cell) {
           if (e.canAutoAnswer(cell)) {
             EXPECT_TRUE(e.autoAnswerOneDeferred(cell));
             break;
           }
         }
       },
       0,
       1,
       {}},
      {"deferred answer of a cell without a single",
       true,
       none,
       [](PuzzleEngine &e) { e.autoAnswerOneDeferred(2); },
       0,
       0,
       {}},
      {"propagate", true, none, [](PuzzleEngine &e) { e.propagateCell(2); }, 0, 1, {}},
      {"propagate without a game",
       false,
       none,
       [](PuzzleEngine &e) { e.propagateCell(2); },
       0,
       0,
       {}},
      {"dry run",
       true,
       assistantOn,
       [](PuzzleEngine &e) { e.collectAutoAnswerOffsets(); },
       0,
       0,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleEngine engine;
    if (c.loaded) loadClassic(engine);
    c.setup(engine);
    // Signed, because an undo makes the difference -1, which would wrap around in size_t.
    const auto undoBefore = static_cast<int>(engine.undoList().size());
    // Starts from what the setup logged, so the case lists just the operation's own entries.
    std::vector<int> expectedLog = engine.moveLog();
    expectedLog.insert(expectedLog.end(), c.logged.begin(), c.logged.end());
    // Built after the setup, whose notifications must not be counted.
    Counter counter(engine);
    c.operation(engine);
    EXPECT_EQ(static_cast<int>(engine.undoList().size()) - undoBefore, c.undoChange);
    EXPECT_EQ(counter.count, c.notifications);
    EXPECT_EQ(engine.moveLog(), expectedLog);
  }
}

TEST_F(PlayOperations, UndoAndRedoRestoreTheWholeState) {
  // Only the pen is ever chosen in play; another marker comes with a loaded step.
  const UndoEntry pencilStep{fixture::stateFromClues(fixture::kClassicPuzzle), -1,
                             SudokuMarker::pencil, false, false};
  PuzzleEngine engine;
  fixture::GameBuilder().options({.undoStack = {pencilStep}}).loadInto(engine);
  // The marker travels with the step: pencil comes in with the undo and pen returns with the redo.
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.marker(), SudokuMarker::pencil);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.marker(), SudokuMarker::pen);
  // Back to pencil, so the undo of the placement further down can show that it keeps the marker of
  // its own step.
  ASSERT_TRUE(engine.undo());

  engine.selectCell(2);
  // Taken after the selection, which is an undo step of its own; the next undo has to stop here
  // and not before it.
  const auto beforePlace = engine.snapshotBytes();
  engine.setUserAnswer(2, 4);
  const auto afterPlace = engine.snapshotBytes();
  // Committing eliminations records no step, so the undo below takes back the placement itself and
  // clears the commitment along with it.
  engine.commitEliminations({33});

  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.snapshotBytes(), beforePlace);
  EXPECT_EQ(engine.cell(2)->userDigit, 0);
  EXPECT_EQ(engine.selectedCell(), 2);
  EXPECT_EQ(engine.marker(), SudokuMarker::pencil);
  EXPECT_TRUE(engine.committedEliminations().empty());
  // The log is a record of what was played and is not rolled back: the 36 stays after its digit is
  // gone.
  EXPECT_EQ(engine.moveLog(), (std::vector<int>{36}));

  // Gives the redo something to clear, and shows that a commitment does not cost the redo steps.
  engine.commitEliminations({34});
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(engine.snapshotBytes(), afterPlace);
  EXPECT_EQ(engine.cell(2)->userDigit, 4);
  EXPECT_TRUE(engine.committedEliminations().empty());

  // Selecting and undoing moves only the selection.
  engine.selectCell(3);
  // The undone selection becomes the redo step that the next placement drops.
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.selectedCell(), 2);
  EXPECT_EQ(engine.snapshotBytes(), afterPlace);

  // A new change after an undo drops the redo steps.
  ASSERT_TRUE(engine.hasRedo());
  engine.setUserAnswer(3, 6);
  EXPECT_FALSE(engine.hasRedo());
}

// Runs the same two steps once as the undo list and once as the redo list, since both must get
// past an entry they cannot restore.
TEST_F(PlayOperations, ShortUndoEntryIsDroppedSoThatTheNextOneIsReached) {
  UndoEntry good{fixture::stateFromClues(fixture::kClassicPuzzle), 4, SudokuMarker::pen, false,
                 false};
  // A copy that differs from the good entry in length alone, so nothing else can be the cause of
  // its refusal.
  UndoEntry shortEntry = good;
  shortEntry.bytes.resize(5183);
  const struct {
    const char *name;
    bool redo;
  } cases[] = {{"undo", false}, {"redo", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleEngine engine;
    // The last element is the next one taken, so the short entry comes up first and the good one
    // lies below it.
    const std::vector<UndoEntry> steps{good, shortEntry};
    engine.loadFromFFI(fixture::loadedInstance(fixture::kClassicPuzzle), std::vector<int>(9, 0),
                       {.undoStack = c.redo ? std::vector<UndoEntry>{} : steps,
                        .redoStack = c.redo ? steps : std::vector<UndoEntry>{}});
    const auto before = engine.snapshotBytes();
    const auto step = [&] { return c.redo ? engine.redo() : engine.undo(); };
    Counter counter(engine);
    EXPECT_FALSE(step());
    // The call returns false but still notifies, because the list has become shorter.
    EXPECT_EQ(counter.count, 1);
    // Dropped from its list; the current state went nowhere.
    EXPECT_EQ(engine.undoStack(), c.redo ? std::vector<UndoEntry>{} : std::vector<UndoEntry>{good});
    EXPECT_EQ(engine.redoStack(), c.redo ? std::vector<UndoEntry>{good} : std::vector<UndoEntry>{});
    EXPECT_EQ(engine.snapshotBytes(), before);
    EXPECT_EQ(engine.selectedCell(), -1);
    // The step below it is taken next.
    EXPECT_TRUE(step());
    // Selection 4 is stored in the good entry; the game itself was loaded with none, so the entry
    // has been applied.
    EXPECT_EQ(engine.selectedCell(), 4);
    EXPECT_EQ(counter.count, 2);
  }
}

// Digits 4 and 6 fill the two holes and win. The undo reopens cell 3 but leaves the solved flag,
// and restart clears both the flag and the digits.
TEST_F(PlayOperations, SolvedStaysAfterUndoUntilRestart) {
  PuzzleEngine engine;
  loadClassic(engine, fixture::solutionWithHoles({2, 3}));
  engine.setUserAnswer(2, 4);
  EXPECT_FALSE(engine.solved());
  engine.setUserAnswer(3, 6);
  EXPECT_TRUE(engine.solved());
  engine.undo();
  EXPECT_TRUE(engine.solved());
  EXPECT_EQ(engine.cell(3)->userDigit, 0);
  engine.restart();
  EXPECT_FALSE(engine.solved());
  EXPECT_EQ(engine.cell(2)->userDigit, 0);
}

TEST_F(PlayOperations, PlacingTheLastOfADigitClearsTheSelection) {
  // Cell 4 is the only open 7; cells 0 and 28 are the two open 5s.
  PuzzleEngine engine;
  loadClassic(engine, fixture::solutionWithHoles({4, 0, 28}));
  // Guards the premise: with other digits in the fixture the two cases below would test something
  // else.
  ASSERT_EQ(fixture::kClassicSolution[4], '7');
  ASSERT_EQ(fixture::kClassicSolution[28], '5');
  engine.selectCell(4);
  engine.setUserAnswer(4, 7);
  EXPECT_EQ(engine.selectedCell(), -1);
  engine.selectCell(0);
  engine.setUserAnswer(0, 5);
  // The 5 of cell 28 is still to be placed, so the selection stays on cell 0.
  EXPECT_EQ(engine.selectedCell(), 0);
}

// The first toggle shows the candidates of cell 2 and the second hides them. With mask 16 the lone
// 4 is placed on hiding, with 528 for 4 and 9 nothing is. A written-back candidate is held against
// automatic answers, yet leaving the display still places it, and without a log entry.
TEST_F(PlayOperations, LeavingCandidateDisplayPlacesASingle) {
  struct Case {
    std::vector<int> written;
    int placed;
  };
  const Case cases[] = {{{4}, 4}, {{4, 9}, 0}};
  for (const Case &c : cases) {
    PuzzleEngine engine;
    loadClassic(engine);
    engine.toggleSmallMode(2);
    for (int digit : c.written) engine.toggleElimBit(2, digit);
    engine.toggleSmallMode(2);
    EXPECT_EQ(engine.cell(2)->userDigit, c.placed);
    EXPECT_TRUE(engine.moveLog().empty());
  }
}

TEST_F(PlayOperations, DigitAssistantFillsOnlyWhenNoCandidatesExist) {
  // Cell 40 is held at its written-back candidate, then filled: no open cell has any.
  PuzzleEngine engine;
  fixture::GameBuilder().writeBack(40, 2).place(40, 5).loadInto(engine);
  ASSERT_EQ(engine.heldSingles().count(40), 1u);
  engine.toggleDigitAssistant();
  // Worked out afresh from the board, mask 22. The old hold on cell 40 goes with the refill.
  EXPECT_EQ(engine.cell(2)->candidates, 1 << 1 | 1 << 2 | 1 << 4);
  EXPECT_TRUE(engine.heldSingles().empty());

  PuzzleEngine kept;
  loadClassic(kept);
  kept.toggleSmallMode(2);
  kept.toggleElimBit(2, 4);
  // One written candidate is enough to stop the refill: cell 2 keeps its 4 and its hold, and cell
  // 3 stays without candidates.
  ASSERT_FALSE(kept.heldSingles().empty());
  kept.toggleDigitAssistant();
  EXPECT_TRUE(kept.digitAssistant());
  EXPECT_EQ(kept.cell(2)->candidates, 1 << 4);
  EXPECT_EQ(kept.cell(3)->candidates, 0);
  EXPECT_EQ(kept.heldSingles().count(2), 1u);
}

TEST_F(PlayOperations, CheckErrorIsNotedOnlyWithTheCheckOn) {
  PuzzleEngine engine;
  loadClassic(engine);
  engine.setUserAnswer(2, 1);
  EXPECT_FALSE(engine.hadCheckError());
  // Switching the check on looks at the digits already on the board, so the earlier wrong 1 is
  // noted now.
  engine.setCheckAnswer(true);
  EXPECT_TRUE(engine.hadCheckError());

  PuzzleEngine checked;
  loadClassic(checked);
  checked.setCheckAnswer(true);
  checked.setUserAnswer(2, 4);
  EXPECT_FALSE(checked.hadCheckError());
  // Cell 3 takes a 6, so this 1 is wrong and is noted as it is placed; the correct 4 before it was
  // not.
  checked.setUserAnswer(3, 1);
  EXPECT_TRUE(checked.hadCheckError());
}

// Highlight and selection exclude each other: setting a digit clears the selected cell, selecting
// a cell resets the digit to 0. Setting the same digit twice also turns it off.
TEST_F(PlayOperations, HighlightingTogglesAndDropsTheSelection) {
  PuzzleEngine engine;
  loadClassic(engine);
  engine.selectCell(2);
  engine.setHighlightedDigit(5);
  EXPECT_EQ(engine.highlightedDigit(), 5);
  EXPECT_EQ(engine.selectedCell(), -1);
  engine.setHighlightedDigit(5);
  EXPECT_EQ(engine.highlightedDigit(), 0);
  engine.setHighlightedDigit(3);
  engine.selectCell(4);
  EXPECT_EQ(engine.highlightedDigit(), 0);
}

TEST_F(PlayOperations, AssistantRefreshesThePeersOfAPlacement) {
  PuzzleEngine engine;
  loadClassic(engine);
  engine.toggleDigitAssistant();
  // The 4 has to be there first, or its absence after the placement would prove nothing.
  ASSERT_TRUE(engine.cell(1 * 9 + 2)->candidates >> 4 & 1);  // r2c3, same box
  engine.setUserAnswer(2, 4);
  EXPECT_FALSE(engine.cell(1 * 9 + 2)->candidates >> 4 & 1);
  // The engine's view of each cell must equal what its instance holds, also for cells the
  // placement did not touch.
  for (int i = 0; i < 81; ++i) EXPECT_EQ(*engine.cell(i), engine.ffi()->getCell(i)) << i;
}

TEST_F(PlayOperations, AssistantRefreshKeepsTheCacheTrueOnEveryBoardKind) {
  for (const board_kinds::BoardKind &c : board_kinds::all()) {
    SCOPED_TRACE(c.name);
    PuzzleEngine engine;
    // The engine plays on this same instance, so reading it directly shows whether the engine's
    // cells have gone stale.
    const std::shared_ptr<PuzzleFFI> instance = board_kinds::load(engine, c);
    engine.toggleDigitAssistant();
    // Cells on both diagonals first, then others: each placement prunes its peers.
    for (int cell : {40, 0, 80, 8, 72, 20, 13}) {
      const CellData data = *engine.cell(cell);
      // Earlier placements may have taken a cell's last candidate; a mask of 0 has no digit to
      // place.
      if (data.given == 1 || data.candidates == 0) continue;
      // Places the lowest candidate, for instance 1 from mask 22, whether or not it is the
      // solution. The refresh has to be right for wrong digits too.
      engine.setUserAnswer(cell, std::countr_zero(static_cast<unsigned>(data.candidates)));
      for (int i = 0; i < 81; ++i)
        ASSERT_EQ(*engine.cell(i), instance->getCell(i)) << cell << " " << i;
    }
  }
}
