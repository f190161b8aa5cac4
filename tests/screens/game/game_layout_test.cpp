/*
 * Checks the layout arithmetic of the game screen on plain sizes and numbers, with no widget
 * involved. One group of tests compares the rectangles for chosen body sizes with values worked
 * out by hand; the last two sweep many sizes and check only general rules, such as pieces staying
 * inside the body. The landscape result feeds the draggable keypad: its keypad area and keypad
 * width are the input from which the board box, handle and keypad are placed. Position runs from 0
 * (keypad left) to 1 (keypad right) in the drag and snap tests. The tests share no mutable state,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screens/game/game_layout.h"

using namespace screens;
using namespace screens::detail;

namespace {

// The four checks are non-fatal, so one run reports every wrong side. A failure is reported at the
// lines below and not at the caller, which is why the piece's name is passed along.
void expectRect(const QRectF &actual, double left, double top, double width, double height,
                const char *what) {
  EXPECT_NEAR(actual.left(), left, 1e-9) << what;
  EXPECT_NEAR(actual.top(), top, 1e-9) << what;
  EXPECT_NEAR(actual.width(), width, 1e-9) << what;
  EXPECT_NEAR(actual.height(), height, 1e-9) << what;
}

// Shared edges count as inside, and the tolerance absorbs rounding where a piece fills the body
// exactly.
bool inside(const QRectF &outer, const QRectF &inner) {
  constexpr double e = 1e-9;
  return inner.left() >= outer.left() - e && inner.top() >= outer.top() - e &&
         inner.right() <= outer.right() + e && inner.bottom() <= outer.bottom() + e;
}

// The finite test is needed besides the sign test because infinity would pass a check for >= 0.
// Position is not looked at.
bool nonNegative(const QRectF &r) {
  return std::isfinite(r.width()) && std::isfinite(r.height()) && r.width() >= 0 && r.height() >= 0;
}

}  // namespace

TEST(GameLayout, ChoosesTheArrangementThatGivesTheLargerBoard) {
  struct Case {
    bool panel;
    double w, h;
    bool portrait;
  };
  // For 500 x 1000 the width is the limit: portrait gives 500 - 16 = 484, landscape 0.55 (500 -
  // 90) = 225.5.
  const std::vector<Case> cases = {
      {true, 1000, 800, true},                             // 567 against 500.5
      {true, 1200, 600, false},                            // 417 against 600
      {false, 1200, 600, false},                           // no panel: 417 against 600
      {true, 500, 1000, true},   {false, 800, 800, true},  // 567 against 440
  };
  for (const auto &c : cases)
    EXPECT_EQ(preferPortraitKeypad(c.panel, c.w, c.h), c.portrait) << c.w << "x" << c.h;
}

TEST(GameLayout, SidePanelWidthCountsInTheChoiceOnlyWithThePanel) {
  // 900 x 700: portrait 492 against landscape min(700, 0.55 (900 - side)).
  // With the panel side = 90 gives 445.5 (portrait); without it 495 (landscape).
  EXPECT_TRUE(preferPortraitKeypad(true, 900, 700));
  EXPECT_FALSE(preferPortraitKeypad(false, 900, 700));
  // The three heights fit 0.22 h held between 50 and 90: 22 is raised to 50, 66 stays, 220 is cut
  // to 90.
  EXPECT_DOUBLE_EQ(sidePanelWidth(true, 100), 50);
  EXPECT_NEAR(sidePanelWidth(true, 300), 66, 1e-9);
  EXPECT_DOUBLE_EQ(sidePanelWidth(true, 1000), 90);
  EXPECT_DOUBLE_EQ(sidePanelWidth(false, 1000), 0);
}

TEST(GameLayout, PortraitPlacesStripBoardAndKeypad) {
  struct Case {
    double w, h;
    double board, keypad, spare;
  };
  // In the first case the 756 left below the strip is shared 3 to 1: board 567, keypad 189,
  // nothing spare.
  const std::vector<Case> cases = {
      {1000, 800, 567, 189, 0},
      // Narrow: b/3 < 80, so the keypad is 80 and the board h - 80 (rest 300).
      {300, 344, 220, 80, 0},
      // Narrow and tall: b = w - 16 = 184, c = 80, spare (756 - 264) / 2.
      {200, 800, 184, 80, 246},
  };
  for (const auto &c : cases) {
    const auto layout = buildPortrait(QSizeF(c.w, c.h));
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    expectRect(layout.strip, 0, 0, c.w, 44, "strip");
    const double left = (c.w - c.board) / 2;
    // The spare height goes above the board as well as below the keypad, so board and keypad stay
    // together, centred under the strip.
    const double top = 44 + c.spare;
    expectRect(layout.board, left, top, c.board, c.board, "board");
    expectRect(layout.keypad, left, top + c.board, c.board, c.keypad, "keypad");
    EXPECT_DOUBLE_EQ(layout.keypadScale, c.keypad / 100);
    EXPECT_DOUBLE_EQ(layout.spare, c.spare);
  }
}

TEST(GameLayout, LandscapePlacesPanelAndKeypadArea) {
  struct Case {
    double w, h;
    bool panel, leftHanded;
    double g, kw;
    double panelLeft;  // negative: no panel
    double areaLeft;
  };
  // The left side of a row is half of what the body has over: (1200 - 1158) / 2 = 21.
  // Right-handed, the area follows the 90 wide panel at 111; left-handed, the area comes first and
  // the panel starts at 21 + 1068 = 1089.
  const std::vector<Case> cases = {
      // a = 1110, g = 600, kw = clamp(462, 100, 420); the row 1158 wide is centred.
      {1200, 600, true, false, 600, 420, 21, 111},
      {1200, 600, true, true, 600, 420, 1089, 21},
      // No panel: a = 1200, the area 1068 wide centred.
      {1200, 600, false, false, 600, 420, -1, 66},
      // A wide short body: g = h = 300, kw = 0.7 g = 210.
      {1500, 300, true, false, 300, 210, (1500 - 624.0) / 2, (1500 - 624.0) / 2 + 66},
      // g + kw + 48 would not fit: a = 410, g = 225.5, kw = 136.5 fits exactly.
      {500, 700, true, false, 225.5, 136.5, 0, 90},
  };
  for (const auto &c : cases) {
    const auto layout = buildLandscape(QSizeF(c.w, c.h), c.panel, c.leftHanded);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " panel " << c.panel);
    EXPECT_NEAR(layout.boardSide, c.g, 1e-9);
    EXPECT_NEAR(layout.keypadWidth, c.kw, 1e-9);
    const double top = (c.h - c.g) / 2;
    // The 48 is the 40 wide drag handle plus a margin of 4 on each side of the board.
    expectRect(layout.keypadArea, c.areaLeft, top, c.g + c.kw + 48, c.g, "area");
    if (c.panelLeft < 0) {
      EXPECT_TRUE(layout.sidePanel.isNull());
    } else {
      expectRect(layout.sidePanel, c.panelLeft, top, sidePanelWidth(true, c.h), c.g, "panel");
    }
  }
}

TEST(GameLayout, DraggableKeypadPlacesBoardAndBlockOnEitherSide) {
  const QSizeF area(1068, 600);
  // Keypad right, handle on its left: the board box spans 4..604.
  auto right = draggableKeypad(area, 420, 1, false);
  // The track is the distance the block can travel: 1068 - (420 + 40) = 608.
  EXPECT_DOUBLE_EQ(right.track, 608);
  expectRect(right.boardBox, 4, 0, 600, 600, "board right");
  expectRect(right.block, 608, 0, 460, 600, "block right");
  expectRect(right.handle, 608, 0, 40, 600, "handle right");
  expectRect(right.keypad, 648, 0, 420, 600, "keypad right");
  // Keypad left, handle on its right: the board box spans 464..1064.
  auto left = draggableKeypad(area, 420, 0, true);
  expectRect(left.boardBox, 464, 0, 600, 600, "board left");
  expectRect(left.keypad, 0, 0, 420, 600, "keypad left");
  expectRect(left.handle, 420, 0, 40, 600, "handle left");
  // Halfway the board box and the block share their centre.
  auto half = draggableKeypad(area, 420, 0.5, false);
  // The board box moves against the block, from 464 back to 4 as the position goes from 0 to 1. At
  // 0.5 both centres are 304 + 230 = 234 + 300 = 534.
  EXPECT_DOUBLE_EQ(half.block.left(), 304);
  EXPECT_DOUBLE_EQ(half.boardBox.left(), 234);
}

TEST(GameLayout, DragMovesAlongTheTrackAndSnapsToTheNearerSide) {
  struct Drag {
    double pos, dx, track, expected;
  };
  // A drag adds dx / track, so 1 - 304 / 608 = 0.5, and the result is held to 0..1. With a track
  // of zero or less there is nowhere to move and the position comes back unchanged, which also
  // avoids dividing by zero.
  const std::vector<Drag> drags = {
      {1, -304, 608, 0.5}, {1, 100, 608, 1},   {0.2, -500, 608, 0},
      {1, -304, 0, 1},     {0.4, 50, -3, 0.4},
  };
  for (const auto &d : drags)
    EXPECT_DOUBLE_EQ(dragPosition(d.pos, d.dx, d.track), d.expected) << d.pos << " " << d.dx;

  struct Snap {
    double pos, target;
  };
  // Exactly halfway goes to 0; only a position above 0.5 snaps to 1.
  const std::vector<Snap> snaps = {{0, 0}, {0.5, 0}, {0.5001, 1}, {0.49, 0}, {1, 1}};
  for (const auto &s : snaps) EXPECT_EQ(snapTarget(s.pos), s.target) << s.pos;
}

TEST(GameLayout, EaseOutRisesFromZeroToOneAheadOfTheLine) {
  EXPECT_DOUBLE_EQ(easeOut(0), 0);
  EXPECT_DOUBLE_EQ(easeOut(1), 1);
  // Time outside 0..1 is held to the ends, so a late animation tick cannot overshoot.
  EXPECT_DOUBLE_EQ(easeOut(-1), 0);
  EXPECT_DOUBLE_EQ(easeOut(2), 1);
  double last = 0;
  // The ends are left out because there the curve meets the line and the strict comparison with t
  // would fail.
  for (int i = 1; i < 100; ++i) {
    const double t = i / 100.0;
    const double v = easeOut(t);
    EXPECT_GT(v, last) << t;
    EXPECT_GT(v, t) << t;
    last = v;
  }
  // The curve starts steeper than linear and ends flat.
  EXPECT_GT(easeOut(0.1) / 0.1, 1.5);
  EXPECT_LT((1 - easeOut(0.99)) / 0.01, 0.2);
}

TEST(GameLayout, FormatsPlayTime) {
  struct Case {
    int seconds;
    const char *text;
  };
  // The hours part appears from 3600 seconds on and may grow past two digits; a negative time
  // reads as zero.
  const std::vector<Case> cases = {
      {0, "00:00"},       {307, "05:07"},           {3599, "59:59"},
      {3600, "01:00:00"}, {3723, "01:02:03"},       {100 * 3600, "100:00:00"},
      {-5, "00:00"},      {36000 + 59, "10:00:59"},
  };
  for (const auto &c : cases) EXPECT_EQ(formatTime(c.seconds), QString(c.text)) << c.seconds;
}

TEST(GameLayout, FromTheMinimumBodyUpEveryPieceFitsTheBody) {
  // The sweep starts at the minimum itself, so the tightest permitted size is among those tested.
  for (double w = minimumGameBody.width(); w <= 2400; w += 37) {
    for (double h = minimumGameBody.height(); h <= 1600; h += 29) {
      const QRectF body(0, 0, w, h);
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const auto p = buildPortrait(body.size());
      EXPECT_TRUE(inside(body, p.board) && inside(body, p.keypad));
      EXPECT_GE(p.board.width(), 100);
      EXPECT_GE(p.keypad.height(), 80);
      EXPECT_LE(p.board.bottom(), p.keypad.top() + 1e-9);
      for (bool panel : {false, true}) {
        // The keypad's width range is not empty: 0.7 g reaches the smallest keypad.
        const double a = w - sidePanelWidth(panel, h);
        EXPECT_GE(0.7 * std::min(h, 0.55 * a), 100);
        const auto l = buildLandscape(body.size(), panel, false);
        EXPECT_TRUE(inside(body, l.keypadArea));
        EXPECT_GE(l.keypadWidth, 100);
        EXPECT_GT(l.boardSide, 100);
        if (panel) {
          EXPECT_TRUE(inside(body, l.sidePanel));
          // Rectangles that merely share an edge do not intersect, so the area may begin right
          // where the panel ends.
          EXPECT_FALSE(l.sidePanel.intersects(l.keypadArea));
        }
      }
    }
  }
}

TEST(GameLayout, BelowTheMinimumBodyNothingGoesNegative) {
  for (double w = 0; w <= minimumGameBody.width(); w += 7) {
    for (double h = 0; h <= minimumGameBody.height(); h += 7) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const auto p = buildPortrait(QSizeF(w, h));
      EXPECT_TRUE(nonNegative(p.board) && nonNegative(p.keypad));
      for (bool panel : {false, true}) {
        // The flag also serves as the left-handed argument, so the two rounds cover right-handed
        // without a panel and left-handed with one.
        const auto l = buildLandscape(QSizeF(w, h), panel, panel);
        EXPECT_TRUE(nonNegative(l.keypadArea)) << l.keypadArea.width();
        EXPECT_GE(l.boardSide, 0);
        EXPECT_GE(l.keypadWidth, 0);
        // Even an area too small for its keypad must give usable sizes here, down to a body of 0 x
        // 0.
        const auto d = draggableKeypad(l.keypadArea.size(), l.keypadWidth, 1, false);
        EXPECT_TRUE(nonNegative(d.boardBox) && nonNegative(d.keypad));
      }
    }
  }
}
