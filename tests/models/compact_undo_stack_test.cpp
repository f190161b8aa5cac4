/*
 * Puts undo steps into a stack built against an anchor state and takes them out again with the
 * same anchor. The first test tries hand-made differences between neighbouring states. The second
 * plays out a long game, hands its steps to a SavedGame and compares the stacks, the memory held
 * and the file text with those of the full steps.
 */
#include "models/compact_undo_stack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "models/saved_game.h"
#include "storage_fixture.h"

using namespace models;
using storage_fixture::sampleState;

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the state by value, so the caller's copy stays as it was. Adding 1 wraps from 255 to 0, so
// a byte listed once is sure to differ; the indexes must lie within the state.
Bytes changed(Bytes bytes, std::initializer_list<size_t> at) {
  for (size_t i : at) bytes[i] = static_cast<uint8_t>(bytes[i] + 1);
  return bytes;
}

Bytes randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

}  // namespace

TEST(CompactUndoStack, EveryStateComesBackWhateverItsDifference) {
  const Bytes anchor = sampleState(30, 10);
  struct Case {
    const char *what;
    Bytes target;
  };
  const std::vector<Case> cases = {
      {"the same", anchor},
      {"one byte", changed(anchor, {700})},
      {"first and last", changed(anchor, {0, anchor.size() - 1})},
      {"near each other", changed(anchor, {100, 101, 103, 106, 110})},
      {"longer", [&] {
         Bytes b = anchor;
         b.insert(b.end(), {1, 2, 3});
         return b;
       }()},
      {"shorter", Bytes(anchor.begin(), anchor.begin() + 1000)},
      {"empty", {}},
      {"unrelated", randomBytes(anchor.size(), 3)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each as a step next to the anchor and as an older one behind it.
    const std::vector<UndoEntry> entries = {
        UndoEntry{c.target, 5, SudokuMarker::pencil, true, false},
        UndoEntry{anchor, -1, SudokuMarker::pen, false, true},
        UndoEntry{c.target, 80, static_cast<SudokuMarker>(3), false, true}};
    // The middle entry equals the anchor, so the steps on both sides of it differ from a neighbour
    // by the case's change. The marker cast from 3 has to come back unchanged too.
    const CompactUndoStack stack(entries, anchor);
    EXPECT_EQ(stack.size(), entries.size());
    EXPECT_EQ(stack.expand(anchor), entries);
  }
  EXPECT_TRUE(CompactUndoStack({}, anchor).expand(anchor).empty());
}

TEST(CompactUndoStack, APlayedGameHoldsAFractionOfItsStatesAndWritesTheSameFile) {
  // Each step changes one cell and a few candidates of its neighbours.
  SavedGameFields f = storage_fixture::sampleFields(4);
  Bytes state = f.puzzleBytes;
  std::mt19937 random(9);
  for (int i = 0; i < 120; ++i) {
    // The state is stored before it changes, so the undo stack runs from oldest to newest and ends
    // one step before the current state.
    f.undoStack.push_back(UndoEntry{state, i % 81, SudokuMarker::pen, false, false});
    const size_t cell = random() % 81 * 64;
    // With cell number 5 drawn, cell is 320 and bytes 328, 332 and 960 change; the third index
    // wraps at the end of the state.
    state = changed(state, {cell + 8, cell + 12, (cell + 640) % state.size()});
  }
  const Bytes current = state;
  for (int i = 0; i < 30; ++i) {
    state = changed(state, {static_cast<size_t>(random() % state.size())});
    // Inserting at the front leaves the step nearest to the current state at the back.
    f.redoStack.insert(f.redoStack.begin(), UndoEntry{state, 3, SudokuMarker::pencil, true, true});
  }
  f.puzzleBytes = current;
  const SavedGame game(f);
  EXPECT_EQ(game.undoStack(), f.undoStack);
  EXPECT_EQ(game.redoStack(), f.redoStack);
  EXPECT_EQ(game.undoCount(), 120u);
  EXPECT_EQ(game.redoCount(), 30u);
  // The 150 full steps divided by 50 come to three states, so the held steps must take less room
  // than that.
  const size_t full = (f.undoStack.size() + f.redoStack.size()) * current.size();
  EXPECT_LT(game.heldStepBytes(), full / 50) << game.heldStepBytes();

  // The file is that of the full stacks, and reads back to the same record.
  SavedGameFields expanded = game.fields();
  EXPECT_EQ(expanded.undoStack, f.undoStack);
  const QByteArray text = game.toFileText();
  EXPECT_EQ(text, compactJson(game.toJson()));
  auto back = SavedGame::fromFileText(text.toStdString());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ((*back.value)->toFileText(), text);
  EXPECT_EQ((*back.value)->redoStack(), f.redoStack);
}
