#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "game_fixture.h"
#include "puzzle/game/puzzle_engine.h"

using namespace puzzle;
using namespace solver;

namespace {

// What the board shows of its candidates: per cell whether they are on show, and the mask.
struct Shown {
  std::array<bool, kCellCount> smallMode{};
  std::array<int, kCellCount> candidates{};
  bool operator==(const Shown &) const = default;
};

Shown shownOf(const PuzzleEngine &engine) {
  Shown shown;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const CellData data = *engine.cell(cell);
    shown.smallMode[cell] = data.smallMode;
    shown.candidates[cell] = data.candidates;
  }
  return shown;
}

class DigitAssistant : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

TEST_F(DigitAssistant, OffHidesTheCandidatesAndOnShowsTheKeptOnesAgain) {
  PuzzleEngine engine;
  fixture::loadClassic(engine);
  engine.toggleDigitAssistant();
  engine.setUserAnswer(2, 4);
  // Cell 3 keeps a candidate less than the assistant worked out.
  const int erased = std::countr_zero(static_cast<unsigned>(engine.cell(3)->candidates));
  engine.toggleElimBit(3, erased);
  ASSERT_GT(std::popcount(static_cast<unsigned>(engine.cell(3)->candidates)), 0);
  const Shown on = shownOf(engine);
  ASSERT_TRUE(on.smallMode[3]);
  ASSERT_FALSE(on.smallMode[2]);
  ASSERT_NE(on.candidates[2], 0);  // a placed digit's cell keeps its mask unseen

  engine.toggleDigitAssistant();
  const Shown off = shownOf(engine);
  EXPECT_EQ(off.candidates, on.candidates);
  for (int cell = 0; cell < kCellCount; ++cell) EXPECT_FALSE(off.smallMode[cell]) << cell;

  engine.toggleDigitAssistant();
  EXPECT_EQ(shownOf(engine), on);
  EXPECT_FALSE(engine.cell(3)->candidates >> erased & 1);

  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(shownOf(engine), off);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(shownOf(engine), on);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(shownOf(engine), off);
}
