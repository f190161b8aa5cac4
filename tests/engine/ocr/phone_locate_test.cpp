#include <algorithm>
#include <array>
#include <string>

#include <QImageReader>
#include <QTransform>
#include <gtest/gtest.h>

#include "gui_app.h"
#include "phone_photo_set.h"
#include "photo_road.h"
#include "sudoku_engine.h"

namespace {

struct LocateCase {
  const char *name;  // the photo's name, which names the case
  const char *was;   // how the grid used to be lost on it
  int side = 0;      // the longer side the photo is scaled down to, 0 for as stored
};

void PrintTo(const LocateCase &c, std::ostream *out) { *out << c.name; }

// Phone photos of puzzle pages, one of each way the grid was lost, located through the engine
// as the crop page locates them.
class PhoneLocateTest : public fixture::GuiAppTest,
                        public ::testing::WithParamInterface<LocateCase> {};

// A phone photo of the set as the crop page shows it, turned by quarter turns clockwise, with the
// grid's corners turned alike.
struct TurnedPage {
  QImage rgba;
  std::array<QPointF, 4> corners;
  std::array<int, 81> givens{};
};

TurnedPage turnedPage(const char *name, int quarterTurns, int side = 0) {
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const auto page = std::find_if(photos.begin(), photos.end(),
                                 [&](const PhonePhotoCase &p) { return p.name == name; });
  if (page == photos.end()) return {};
  QImageReader reader(page->path);
  reader.setAutoTransform(true);
  double scale = 1.0;
  const QImage upright = side > 0 ? scaledToSide(reader.read(), side, scale) : reader.read();
  const QTransform turn = QTransform().rotate(90.0 * quarterTurns);
  const QTransform onImage = QImage::trueMatrix(turn, upright.width(), upright.height());
  TurnedPage out{upright.transformed(turn).convertToFormat(QImage::Format_RGBA8888), {},
                 page->givens};
  for (int i = 0; i < 4; ++i) out.corners[i] = onImage.map(page->corners[i] * scale);
  return out;
}

// The box the engine locates lies on the grid's printed frame: every edge within 3% of the grid's
// side of the bounding box of its corners.
void expectBoxOnFrame(const TurnedPage &page) {
  ASSERT_FALSE(page.rgba.isNull());
  int32_t box[4] = {};
  ASSERT_NE(sudoku_ocr_locate(page.rgba.constBits(), page.rgba.width(), page.rgba.height(), 4, box),
            0);
  double truth[4] = {1e9, 1e9, -1e9, -1e9};
  for (const QPointF &p : page.corners) {
    truth[0] = std::min(truth[0], p.x());
    truth[1] = std::min(truth[1], p.y());
    truth[2] = std::max(truth[2], p.x());
    truth[3] = std::max(truth[3], p.y());
  }
  const double slack = 0.03 * std::max(truth[2] - truth[0], truth[3] - truth[1]);
  const char *edges[4] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], truth[i], slack) << edges[i];
}

TEST_P(PhoneLocateTest, TheBoxLiesOnTheGridsFrame) {
  const LocateCase &c = GetParam();
  SCOPED_TRACE(c.was);
  expectBoxOnFrame(turnedPage(c.name, 0));
}

INSTANTIATE_TEST_SUITE_P(
    LostGrids, PhoneLocateTest,
    ::testing::Values(
        // Filled in by hand; its outline runs into the page's edge.
        LocateCase{"01_04_honor_view_10_0", "nothing located"},
        // Partly filled; the page's edge runs into the grid's corner and one box stands alone.
        LocateCase{"01_27_iphone_14_0", "one box taken for the grid"},
        // Handwriting below the grid runs into its frame.
        LocateCase{"02_07_honor_view_10_0", "a box running past the frame"}),
    [](const ::testing::TestParamInfo<LocateCase> &param) {
      return "photo_" + std::string(param.param.name);
    });

// Pages whose grid was lost in some turns of the photo: found whole in every turn.
class TurnedLocateTest : public fixture::GuiAppTest,
                         public ::testing::WithParamInterface<LocateCase> {};

TEST_P(TurnedLocateTest, TheBoxLiesOnTheGridsFrameInEveryTurn) {
  const LocateCase &c = GetParam();
  SCOPED_TRACE(c.was);
  for (int turns = 0; turns < 4; ++turns) {
    SCOPED_TRACE("turned " + std::to_string(turns));
    expectBoxOnFrame(turnedPage(c.name, turns, c.side));
  }
}

INSTANTIATE_TEST_SUITE_P(
    TurnedPages, TurnedLocateTest,
    ::testing::Values(
        // Digits written up against the thin lines darken the paper just beside them.
        LocateCase{"01_01_honor_view_10_1", "nothing located upside down"},
        // Every cell written in, in dim light, with faint thin lines.
        LocateCase{"01_25_iphone_14_0", "nothing located upside down or turned left"},
        // Seen at a slant on a bending page, sent at 1024 pixels: the sides converge unevenly.
        LocateCase{"02_05_honor_view_10_0", "nothing located upside down", 1024}),
    [](const ::testing::TestParamInfo<LocateCase> &param) {
      return "photo_" + std::string(param.param.name);
    });

// A filled page under blur or the phone's shadow, whose whole lattice shows too faintly beside
// one box's: the whole grid is located however the photo is turned, and read as located.
TEST_F(PhoneLocateTest, AFaintlyRuledFilledPageIsLocatedWholeInEveryTurn) {
  struct Page {
    const char *name;
    int givensUnread;  // givens the rectifier loses where the page curls away at its edge
  };
  for (const Page page : {Page{"01_21_honor_view_10_0", 5}, Page{"01_21_honor_view_10_1", 0}}) {
    for (int turns = 0; turns < 4; ++turns) {
      SCOPED_TRACE(std::string(page.name) + " turned " + std::to_string(turns));
      expectBoxOnFrame(turnedPage(page.name, turns));
    }
    SCOPED_TRACE(page.name);
    const TurnedPage upright = turnedPage(page.name, 0);
    const RoadResult road = runPhotoRoad(upright.rgba);
    ASSERT_TRUE(road.digits.has_value());
    int unread = 0;
    for (int c = 0; c < 81; ++c) {
      if (upright.givens[c] != 0 && (*road.digits)[c] == 0) {
        ++unread;
      } else {
        EXPECT_EQ((*road.digits)[c], upright.givens[c]) << "cell " << c;
      }
    }
    EXPECT_LE(unread, page.givensUnread);

    // A box drawn by hand on the grid's corners reads too: the grid is found again in the crop.
    std::array<int, 4> drawn{1 << 30, 1 << 30, 0, 0};
    for (const QPointF &p : upright.corners) {
      drawn = {std::min(drawn[0], int(p.x())), std::min(drawn[1], int(p.y())),
               std::max(drawn[2], int(p.x())), std::max(drawn[3], int(p.y()))};
    }
    RoadResult byHand;
    readCrop(upright.rgba, drawn, byHand);
    ASSERT_TRUE(byHand.digits.has_value());
    int givens = 0, right = 0;
    for (int c = 0; c < 81; ++c) {
      givens += upright.givens[c] != 0;
      right += upright.givens[c] != 0 && (*byHand.digits)[c] == upright.givens[c];
    }
    EXPECT_GT(2 * right, givens);
  }
}

}  // namespace
