#include <fstream>
#include <random>

#include <QImageReader>
#include <gtest/gtest.h>

#include "grid_finder.h"
#include "gui_app.h"
#include "ocr_image.h"
#include "photo_road.h"
#include "sudoku_engine.h"
#include "synthetic_grid.h"

namespace ocr = grivelle::ocr;

namespace {

using Cells = std::array<int, 81>;

class OcrApiTest : public fixture::GuiAppTest {
 protected:
  static void SetUpTestSuite() {
    GuiAppTest::SetUpTestSuite();
    // Only the faces every build machine installs (fonts-dejavu-core), so renders do not
    // depend on the machine.
    fonts_ = new QStringList{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
    GuiAppTest::TearDownTestSuite();
  }

  static SyntheticGrid render(unsigned seed, bool irregular, bool x, bool secondGrid = false,
                              bool secondGridCut = false) {
    std::mt19937 rng(seed);
    SyntheticStyle style;
    style.irregular = irregular;
    style.x = x;
    style.secondGrid = secondGrid;
    style.secondGridCut = secondGridCut;
    style.distortion = 0.4;
    return renderSyntheticGrid(rng, *fonts_, style);
  }

  static inline QStringList *fonts_ = nullptr;
};

int cellsRight(const Cells &truth, const std::optional<Cells> &read) {
  int right = 0;
  for (int c = 0; c < 81; ++c) right += truth[c] == (read ? (*read)[c] : 0);
  return right;
}

// Images with no grid in them: every call reports failure and writes nothing.
TEST_F(OcrApiTest, ImagesWithoutAGridFail) {
  std::mt19937 rng(7);
  std::vector<std::pair<const char *, QImage>> images;
  QImage white(300, 240, QImage::Format_RGBA8888);
  white.fill(Qt::white);
  QImage black(300, 240, QImage::Format_RGBA8888);
  black.fill(Qt::black);
  QImage noise(320, 320, QImage::Format_RGBA8888);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgba(rng() % 256, rng() % 256, rng() % 256, 255));
  }
  QImage blocks(400, 300, QImage::Format_RGBA8888);
  for (int y = 0; y < blocks.height(); ++y) {
    for (int x = 0; x < blocks.width(); ++x)
      blocks.setPixel(x, y, ((x / 37 + y / 23) % 3) ? 0xffffffff : 0xff202020);
  }
  images = {{"white", white}, {"black", black}, {"noise", noise}, {"blocks", blocks}};
  for (const auto &[name, image] : images) {
    SCOPED_TRACE(name);
    std::array<int32_t, 81> out{};
    out.fill(-7);
    const uint8_t *px = image.constBits();
    EXPECT_EQ(sudoku_ocr_locate(px, image.width(), image.height(), 4, out.data()), 0);
    EXPECT_EQ(sudoku_ocr_recognize(px, image.width(), image.height(), 4, out.data()), 0);
    EXPECT_EQ(sudoku_ocr_regions(px, image.width(), image.height(), 4, out.data()), 0);
    EXPECT_EQ(sudoku_ocr_detect_x(px, image.width(), image.height(), 4), 0);
    EXPECT_EQ(out[0], -7);
  }
}

TEST_F(OcrApiTest, BadArgumentsFail) {
  const SyntheticGrid grid = render(3, false, false);
  const uint8_t *px = grid.photo.constBits();
  const int w = grid.photo.width(), h = grid.photo.height();
  std::array<int32_t, 81> out{};
  EXPECT_EQ(sudoku_ocr_recognize(nullptr, w, h, 4, out.data()), 0);
  EXPECT_EQ(sudoku_ocr_recognize(px, w, h, 4, nullptr), 0);
  EXPECT_EQ(sudoku_ocr_recognize(px, w, h, 3, out.data()), 0);
  EXPECT_EQ(sudoku_ocr_recognize(px, 26, h, 4, out.data()), 0);
  EXPECT_EQ(sudoku_ocr_locate(px, w, -1, 4, out.data()), 0);
  EXPECT_EQ(sudoku_ocr_detect_x(nullptr, w, h, 4), 0);
  // The same pixels read well once the arguments are right.
  EXPECT_EQ(sudoku_ocr_locate(px, w, h, 4, out.data()), 1);
}

struct SyntheticCase {
  unsigned seed;
  bool irregular, x;
};

// Synthetic photos through the app's road: digits, regions and the X flag.
TEST_F(OcrApiTest, ReadsSyntheticPhotos) {
  ASSERT_FALSE(fonts_->isEmpty());
  const SyntheticCase cases[] = {{11, false, false}, {12, true, false},  {13, false, true},
                                 {14, true, true},   {15, false, false}, {16, true, false}};
  int right = 0;
  for (const SyntheticCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    const SyntheticGrid grid = render(c.seed, c.irregular, c.x);
    const RoadResult road = runPhotoRoad(grid.photo);
    ASSERT_TRUE(road.located);
    right += cellsRight(grid.digits, road.digits);
    EXPECT_EQ(road.regions, std::optional<Cells>(grid.regions));
    EXPECT_EQ(road.isX, c.x);
  }
  // A few misread cells in all are within what the classifier does on unseen faces.
  EXPECT_GE(right, 81 * 6 - 6);
}

// A grid in the middle of the photo with one of about its size beside it: locate takes the
// middle one, and a box moved onto the other grid reads that one.
TEST_F(OcrApiTest, TwoGridsInViewReadTheOneMeant) {
  int right = 0, otherRight = 0;
  const unsigned seeds[] = {21, 22, 23, 24};
  for (const unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const SyntheticGrid grid = render(seed, seed % 2 == 1, seed == 24, true);
    ASSERT_TRUE(grid.otherDigits.has_value());
    const RoadResult road = runPhotoRoad(grid.photo);
    ASSERT_TRUE(road.located);
    const auto truth = boundingBox(grid.corners);
    const double slack = 0.03 * (truth[2] - truth[0]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(road.box[i], truth[i], slack);
    right += cellsRight(grid.digits, road.digits);
    EXPECT_EQ(road.regions, std::optional<Cells>(grid.regions));
    EXPECT_EQ(road.isX, seed == 24);

    RoadResult moved;
    readCrop(grid.photo, boundingBox(grid.otherCorners), moved);
    otherRight += cellsRight(*grid.otherDigits, moved.digits);
    EXPECT_EQ(moved.regions, std::optional<Cells>(boxRegions()));
    EXPECT_FALSE(moved.isX);
  }
  EXPECT_GE(right, 81 * 4 - 4);
  EXPECT_GE(otherRight, 81 * 4 - 4);
}

// The photo's edge cuts off the grid beside the one meant, on the left or on the right: locate
// takes the complete grid, never joined to the cut one, and the crop reads it alone.
TEST_F(OcrApiTest, AGridCutOffByThePhotosEdgeIsPassedOver) {
  int right = 0, cutOnLeft = 0;
  const unsigned seeds[] = {31, 32, 33, 34, 35, 36};
  for (const unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const SyntheticGrid grid = render(seed, seed % 2 == 1, seed == 34, true, true);
    const auto other = boundingBox(grid.otherCorners);
    ASSERT_TRUE(other[0] < 0 || other[2] >= grid.photo.width());
    cutOnLeft += other[0] < 0;
    const RoadResult road = runPhotoRoad(grid.photo);
    ASSERT_TRUE(road.located);
    const auto truth = boundingBox(grid.corners);
    const double slack = 0.03 * (truth[2] - truth[0]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(road.box[i], truth[i], slack);
    right += cellsRight(grid.digits, road.digits);
    EXPECT_EQ(road.regions, std::optional<Cells>(grid.regions));
    EXPECT_EQ(road.isX, seed == 34);
  }
  EXPECT_GT(cutOnLeft, 0);
  EXPECT_LT(cutOnLeft, static_cast<int>(std::size(seeds)));
  EXPECT_GE(right, 81 * static_cast<int>(std::size(seeds)) - 6);
}

// Phone photos whose grid lies against the top edge, its outline on the edge or a few pixels
// below it, with a second grid beside or below that another edge cuts: locate proposes the whole
// grid alone, never joined with the cut one, and its crop reads it.
TEST_F(OcrApiTest, AGridAgainstThePhotosEdgeIsTakenApartFromACutOne) {
  struct Case {
    unsigned seed;
    bool irregular, x;
  };
  const Case cases[] = {
      {20, true, false},  // the cut grid beside, a few pixels away
      {8, true, false},   // the cut grid below
      {20, true, true},   // the outline on the edge
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    std::mt19937 rng(c.seed);
    SyntheticStyle style;
    style.irregular = c.irregular;
    style.x = c.x;
    const SyntheticGrid grid = renderGridAtEdge(rng, *fonts_, style, PhotoEdge::top);
    ASSERT_EQ(grid.photo.size(), QSize(640, 480));
    const auto truth = boundingBox(grid.corners), other = boundingBox(grid.otherCorners);
    ASSERT_LE(truth[1], 20);
    ASSERT_TRUE(other[0] < 0 || other[2] >= 640 || other[3] >= 480);
    const RoadResult road = runPhotoRoad(grid.photo);
    ASSERT_TRUE(road.located);
    const double slack = 0.03 * (truth[2] - truth[0]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(road.box[i], truth[i], slack);
    EXPECT_EQ(cellsRight(grid.digits, road.digits), 81);
    EXPECT_EQ(road.regions, std::optional<Cells>(grid.regions));
    EXPECT_EQ(road.isX, c.x);
  }
}

std::optional<Cells> readTruth(const std::string &path) {
  std::ifstream in(path);
  std::string skip;
  if (!std::getline(in, skip) || !std::getline(in, skip)) return std::nullopt;
  Cells cells{};
  for (int &c : cells) {
    if (!(in >> c)) return std::nullopt;
  }
  return cells;
}

// A few newspaper photos of different cameras and sizes.
TEST_F(OcrApiTest, ReadsNewspaperPhotos) {
  for (const char *name : {"image1", "image100", "image1020", "image1000", "image195", "image71",
                           "image70", "image79", "image199", "image1087"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(GRIVELLE_SHARED_DATA_DIR) + "/sudoku_photos/" + name;
    const auto truth = readTruth(base + ".dat");
    ASSERT_TRUE(truth.has_value());
    QImageReader reader(QString::fromStdString(base + ".jpg"));
    const QImage photo = reader.read();
    ASSERT_FALSE(photo.isNull());
    const RoadResult road = runPhotoRoad(photo);
    ASSERT_TRUE(road.located);
    EXPECT_EQ(cellsRight(*truth, road.digits), 81);
    EXPECT_EQ(road.regions, std::optional<Cells>(boxRegions()));
    EXPECT_FALSE(road.isX);
  }
}

// A grey panel around a newspaper grid whose thin lines print faintly rules nearly as plainly as
// one box of the grid. At the lowest grid score a tuning may choose, the panel is not taken for
// the grid.
TEST_F(OcrApiTest, APanelAroundAGridIsNotTakenForIt) {
  QImageReader reader(QString(GRIVELLE_SHARED_DATA_DIR) + "/sudoku_photos/image1049.jpg");
  reader.setAutoTransform(false);
  const QImage photo = reader.read().convertToFormat(QImage::Format_RGBA8888);
  ASSERT_FALSE(photo.isNull());
  const cv::Mat gray = ocr::grayFromRgba(photo.constBits(), photo.width(), photo.height(), 4);
  ocr::ReadingTuning tuning;
  tuning.minGridScore = 0.08;
  const auto quad = ocr::findGridQuad(gray, ocr::GridChoice::likeliest, tuning);
  ASSERT_TRUE(quad.has_value());
  // The grid's printed box in the photo.
  const std::array<int, 4> grid = {50, 283, 720, 940};
  const auto box = boundingBox(*quad);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], grid[i], 0.04 * (grid[2] - grid[0]));
}

}  // namespace
