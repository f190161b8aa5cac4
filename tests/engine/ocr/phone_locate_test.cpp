#include <algorithm>

#include <QImageReader>
#include <gtest/gtest.h>

#include "gui_app.h"
#include "phone_photo_set.h"
#include "sudoku_engine.h"

namespace {

struct LocateCase {
  const char *name;  // the photo's name, which names the case
  const char *was;   // how the grid used to be lost on it
};

void PrintTo(const LocateCase &c, std::ostream *out) { *out << c.name; }

// Phone photos of puzzle pages, one of each way the grid was lost, located through the engine
// as the crop page locates them.
class PhoneLocateTest : public fixture::GuiAppTest,
                        public ::testing::WithParamInterface<LocateCase> {};

// The box lies on the grid's printed frame: every edge within 3% of the grid's side of the
// bounding box of its corners.
TEST_P(PhoneLocateTest, TheBoxLiesOnTheGridsFrame) {
  const LocateCase &c = GetParam();
  SCOPED_TRACE(c.was);
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const auto page = std::find_if(photos.begin(), photos.end(),
                                 [&](const PhonePhotoCase &p) { return p.name == c.name; });
  ASSERT_NE(page, photos.end());
  QImageReader reader(page->path);
  reader.setAutoTransform(true);
  const QImage rgba = reader.read().convertToFormat(QImage::Format_RGBA8888);
  ASSERT_FALSE(rgba.isNull());
  int32_t box[4] = {};
  ASSERT_NE(sudoku_ocr_locate(rgba.constBits(), rgba.width(), rgba.height(), 4, box), 0);
  double truth[4] = {1e9, 1e9, -1e9, -1e9};
  for (const QPointF &p : page->corners) {
    truth[0] = std::min(truth[0], p.x());
    truth[1] = std::min(truth[1], p.y());
    truth[2] = std::max(truth[2], p.x());
    truth[3] = std::max(truth[3], p.y());
  }
  const double slack = 0.03 * std::max(truth[2] - truth[0], truth[3] - truth[1]);
  const char *edges[4] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], truth[i], slack) << edges[i];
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

}  // namespace
