#include <algorithm>
#include <array>
#include <optional>

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include "gui_app.h"
#include "grid_rectifier.h"
#include "phone_photo_set.h"
#include "photo_road.h"
#include "photo_set.h"
#include "sudoku_ocr.h"

namespace ocr = grivelle::ocr;

namespace {

using PrintedDigitsTest = fixture::GuiAppTest;

struct StartedPuzzle {
  const char *photo;
  int cell;  // a cell whose handwriting or candidate marks the cell cutter takes for a digit
  int held;  // what the cell holds: a handwritten digit or PhonePhotoCase::kCandidates
};

const PhonePhotoCase *phonePhoto(const std::vector<PhonePhotoCase> &photos, const char *name) {
  const auto at = std::find_if(photos.begin(), photos.end(),
                               [&](const PhonePhotoCase &p) { return p.name == name; });
  return at == photos.end() ? nullptr : &*at;
}

// Phone photos of puzzles the player has started, read from the grid's true corners: the
// reading is the printed puzzle, the player's digits and candidate marks left empty.
TEST_F(PrintedDigitsTest, HandwritingAndCandidateMarksAreNotReadAsGivens) {
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const StartedPuzzle cases[] = {
      {"01_01_iphone_14_0", 7, 3},                             // pencilled 3 in r1c8
      {"02_07_iphone_14_0", 65, PhonePhotoCase::kCandidates},  // small marks in r8c3
  };
  for (const StartedPuzzle &c : cases) {
    SCOPED_TRACE(c.photo);
    const PhonePhotoCase *photo = phonePhoto(photos, c.photo);
    ASSERT_NE(photo, nullptr);
    ASSERT_EQ(photo->givens[c.cell], 0);
    ASSERT_EQ(photo->cells[c.cell], c.held);
    const cv::Mat grid = rectifiedFromCorners(*photo);
    ASSERT_FALSE(grid.empty());
    // The mark is cut out of the cell as a digit would be.
    const ocr::GridMarks marks = ocr::readMarks(grid);
    ASSERT_TRUE(marks[c.cell].has_value());

    const ocr::CellValues read = ocr::readDigits(grid);
    EXPECT_EQ(read[c.cell], 0);
    int handwritten = 0, right = 0;
    for (int i = 0; i < 81; ++i) {
      handwritten += photo->handwritten(i);
      right += read[i] == photo->givens[i];
    }
    EXPECT_GT(handwritten, 0);
    EXPECT_EQ(right, 81);
  }
}

// A page whose print the reader takes twice in a row: a given's cell copied over the player's
// digit in another cell of its row. Both copies pass the print test alike; the puzzle's rules
// keep the one that leaves a puzzle with one solution.
TEST_F(PrintedDigitsTest, TwoEqualGivensInAHouseAreMendedByThePuzzlesRules) {
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const PhonePhotoCase *photo = phonePhoto(photos, "01_01_iphone_14_0");
  ASSERT_NE(photo, nullptr);
  constexpr int kGiven = 3, kCopy = 7;  // the printed 9 in r1c4 and the pencilled 3 in r1c8
  ASSERT_NE(photo->givens[kGiven], 0);
  ASSERT_TRUE(photo->handwritten(kCopy));
  cv::Mat grid = rectifiedFromCorners(*photo);
  ASSERT_FALSE(grid.empty());
  grid(ocr::cellRect(kGiven / 9, kGiven % 9)).copyTo(grid(ocr::cellRect(kCopy / 9, kCopy % 9)));

  const auto marks = ocr::readMarks(grid);
  const auto printed = ocr::printLikelihoods(marks);
  const float floor = ocr::compiledPrintTest().floor;
  ASSERT_GE(printed[kGiven], floor);
  ASSERT_GE(printed[kCopy], floor);
  const ocr::CellValues read = ocr::readDigits(grid);
  for (int c = 0; c < 81; ++c) EXPECT_EQ(read[c], photo->givens[c]) << "cell " << c;
}

struct PrintedCell {
  const char *photo;
  int cell;
  bool inShade;  // across a shadow's edge
  // Otherwise in pieces that paler ink joins: the least height and width of the whole digit,
  // shares of the cell, more than the larger piece's.
  double minHeight = 0, minWidth = 0;
};

// Printed digits that a shadow's edge runs across, or whose thin stroke between two parts
// prints paler than the parts, are read.
TEST_F(PrintedDigitsTest, PrintAcrossAShadowsEdgeOrInPiecesIsRead) {
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const PrintedCell cases[] = {
      {"01_13_iphone_14_0", 71, true},       // the 3 in r8c9
      {"01_06_honor_view_10_1", 72, true},   // the 8 in r9c1
      // The 5 in r6c1, its stem paler than its bowl.
      {"01_28_honor_view_10_0", 45, false, 0.6, 0},
      // The 5 in r8c3, its paler stem running on into a shadow to the cell's edge.
      {"01_06_honor_view_10_1", 65, false, 0.6, 0},
      // The 6 in r1c5, the halves of its bowl side by side.
      {"01_31_honor_view_10_1", 4, false, 0, 0.3},
  };
  for (const PrintedCell &c : cases) {
    SCOPED_TRACE(c.photo);
    const PhonePhotoCase *photo = phonePhoto(photos, c.photo);
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(photo->givens[c.cell], 0);
    const cv::Mat grid = rectifiedFromCorners(*photo);
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(ocr::readDigits(grid)[c.cell], photo->givens[c.cell]);
    if (c.inShade) {
      // Rectified and cut as photographed, the shadow's edge is taken for a line or for ink and
      // the digit is lost.
      const QImage rgba = loadStoredPixels(photo->path);
      const cv::Mat gray = ocr::grayFromRgba(rgba.constBits(), rgba.width(), rgba.height(), 4);
      ocr::Quad quad;
      for (int i = 0; i < 4; ++i)
        quad[i] = cv::Point2f(static_cast<float>(photo->corners[i].x()),
                              static_cast<float>(photo->corners[i].y()));
      const cv::Mat asTaken = ocr::rectifyGrid(gray, quad, {}, ocr::Light::asTaken);
      const auto marks =
          ocr::readMarks(asTaken, ocr::compiledFineDigitModel(), {}, ocr::Light::asTaken);
      EXPECT_NE(ocr::printedDigits(marks)[c.cell], photo->givens[c.cell]);
    } else {
      // The whole digit is the mark, not one of its pieces.
      const auto marks = ocr::readMarks(grid);
      ASSERT_TRUE(marks[c.cell].has_value());
      EXPECT_GT(marks[c.cell]->traits.height, c.minHeight);
      EXPECT_GT(marks[c.cell]->traits.width, c.minWidth);
    }
  }
}

struct PageAtSize {
  const char *photo;
  int side;  // the longer side the crop page scales the photo to
};

// A phone photo of the set as the crop page reads it: upright, scaled to at most `side` pixels
// a side, located and read from the 1.04 square around the box.
RoadResult readPage(const PhonePhotoCase &photo, int side) {
  QImageReader reader(photo.path);
  reader.setAutoTransform(true);
  double scale = 1.0;
  return runPhotoRoad(scaledToSide(reader.read(), side, scale));
}

// Pages the player has started, handwriting and candidate marks among the print, read through
// the crop page's road at the sizes phones of every kind give: every crop is read alike, so the
// reading is the printed puzzle whatever the photo's size.
TEST_F(PrintedDigitsTest, AStartedPageReadsItsPrintedGivensAtEverySize) {
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const PageAtSize cases[] = {
      {"01_01_iphone_14_0", 1280},
      {"02_07_iphone_14_0", 1280},
      // Digits written in a dark pen beside the print.
      {"03_03_honor_view_10_1", 2048},
      {"03_03_honor_view_10_1", 1280},
  };
  for (const PageAtSize &c : cases) {
    SCOPED_TRACE(testing::Message() << c.photo << " at " << c.side);
    const PhonePhotoCase *photo = phonePhoto(photos, c.photo);
    ASSERT_NE(photo, nullptr);
    int handwritten = 0;
    for (int i = 0; i < 81; ++i) handwritten += photo->handwritten(i);
    ASSERT_GT(handwritten, 0);
    const RoadResult road = readPage(*photo, c.side);
    ASSERT_TRUE(road.located);
    ASSERT_TRUE(road.digits.has_value());
    for (int i = 0; i < 81; ++i) {
      EXPECT_EQ((*road.digits)[i], photo->givens[i])
          << "r" << i / 9 + 1 << "c" << i % 9 + 1 << (photo->handwritten(i) ? " (handwriting)" : "");
    }
  }
}

// Newspaper photos whose printed digit the reader of finely drawn crops took for handwriting
// once the grid was drawn large enough to be read so: the grid reads alike at its own size and
// photographed close enough for it to stand 1000 pixels a side.
TEST_F(PrintedDigitsTest, PrintInANewspaperPhotoIsReadAtEverySize) {
  struct Page {
    const char *name;
    int cell;  // the printed digit once taken for handwriting
  };
  const auto photos =
      loadPhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/sudoku_photos", QString());
  // The 5 in r1c1, pale and hard against the grid's corner.
  for (const Page page : {Page{"image17", 0}}) {
    const auto truth = std::find_if(photos.begin(), photos.end(),
                                    [&](const PhotoCase &p) { return p.name == page.name; });
    ASSERT_NE(truth, photos.end());
    ASSERT_NE(truth->digits[page.cell], 0);
    const QImage photo = loadStoredPixels(truth->path);
    const RoadResult own = runPhotoRoad(photo);
    ASSERT_TRUE(own.located);
    const double close =
        1000.0 / std::min(own.box[2] - own.box[0], own.box[3] - own.box[1]);
    const QImage closer =
        photo.scaled(photo.size() * close, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const RoadResult &road : {own, runPhotoRoad(closer)}) {
      SCOPED_TRACE(testing::Message() << page.name << " grid " << road.box[2] - road.box[0]
                                      << " pixels wide");
      ASSERT_TRUE(road.digits.has_value());
      for (int c = 0; c < 81; ++c) EXPECT_EQ((*road.digits)[c], truth->digits[c]) << "cell " << c;
    }
  }
}

// A newspaper grid that prints three 4s of one face, read as the app cuts it.
struct PrintedCopies {
  std::array<int, 81> digits{};
  ocr::GridMarks marks;
  static constexpr int kDoubted = 11;  // the 4 in r2c3

  // The marks without the other copies of the doubted cell's digit.
  ocr::GridMarks withoutCopies(ocr::GridMarks read) const {
    for (int c = 0; c < 81; ++c) {
      if (c != kDoubted && digits[c] == digits[kDoubted]) read[c].reset();
    }
    return read;
  }
};

std::optional<PrintedCopies> printedCopies() {
  const auto photos = loadPhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/sudoku_photos", QString());
  const auto truth = std::find_if(photos.begin(), photos.end(),
                                  [](const PhotoCase &p) { return p.name == "image93"; });
  if (truth == photos.end()) return std::nullopt;
  const auto grid = rectifiedAsTheAppCuts(loadStoredPixels(truth->path));
  if (!grid) return std::nullopt;
  return PrintedCopies{truth->digits, ocr::readMarks(*grid)};
}

// One typeface prints every copy of a digit alike: a printed 4 the network doubts (as a weaker
// model doubts the 4s of image93's face, or reads one as 5) reads as the 4 whose other copies
// in the grid it matches, and stays empty where no copy is there to match.
TEST_F(PrintedDigitsTest, ADoubtedPrintReadsAsTheDigitItsCopiesInTheGridShow) {
  const auto page = printedCopies();
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(ocr::printedDigits(page->marks), page->digits);
  ASSERT_EQ(page->digits[PrintedCopies::kDoubted], 4);
  const float floor = ocr::compiledFineDigitModel().minConfidence;
  for (const int misread : {4, 5}) {
    SCOPED_TRACE(testing::Message() << "doubted as " << misread);
    ocr::GridMarks doubted = page->marks;
    ocr::DigitGuess &guess = doubted[PrintedCopies::kDoubted]->guess;
    guess.likeliestDigit = misread;
    guess.digitShare = floor * 0.9f;
    guess.digitShares.fill((1 - guess.digitShare) / 8);
    guess.digitShares[misread] = guess.digitShare;
    EXPECT_EQ(ocr::printedDigits(doubted), page->digits);
    EXPECT_EQ(ocr::printedDigits(page->withoutCopies(doubted))[PrintedCopies::kDoubted], 0);
  }
}

// A printed digit whose ink reads far darker than the rest of the print (as a pen's would), so
// the print test doubts it, is print where the grid prints copies of its shape; without them it
// is left out.
TEST_F(PrintedDigitsTest, APrintTheTestDoubtsIsTakenWhereTheGridPrintsItsCopies) {
  const auto page = printedCopies();
  ASSERT_TRUE(page.has_value());
  ocr::GridMarks doubted = page->marks;
  doubted[PrintedCopies::kDoubted]->traits.depth *= 2.5;
  ASSERT_LT(ocr::printLikelihoods(doubted)[PrintedCopies::kDoubted],
            ocr::compiledPrintTest().floor);
  EXPECT_EQ(ocr::printedDigits(doubted), page->digits);
  EXPECT_EQ(ocr::printedDigits(page->withoutCopies(doubted))[PrintedCopies::kDoubted], 0);
}

// The compiled weights are read by the floor the trainer wrote beside them, the one the benchmark
// reads each fold's weights by.
TEST(CompiledDigitModel, ReadsByTheFloorWrittenWithItsWeights) {
  QFile weights(QString(GRIVELLE_SOURCE_DIR) + "/engine/ocr/fine_digit_weights.inc");
  ASSERT_TRUE(weights.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString text = QString::fromUtf8(weights.read(4096));
  const auto match = QRegularExpression(R"(// floor ([0-9.]+))").match(text);
  ASSERT_TRUE(match.hasMatch());
  EXPECT_FLOAT_EQ(ocr::compiledFineDigitModel().minConfidence, match.captured(1).toFloat());
}

}  // namespace
