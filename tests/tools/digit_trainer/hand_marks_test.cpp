#include "hand_marks.h"

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "cell_patch.h"
#include "grid_rectifier.h"

namespace ocr = grivelle::ocr;

namespace {

class HandMarks : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  static void TearDownTestSuite() { app_.reset(); }

  // A face CI has, standing in for a hand.
  void SetUp() override {
    QFile file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    face_.data = file.readAll();
    faces_ = {&face_};
  }

  // A rectified grid of ruled paper, nothing written in it.
  static cv::Mat paper() {
    cv::Mat grid(ocr::kGridSide, ocr::kGridSide, CV_8UC1, cv::Scalar(225));
    for (int i = 0; i <= 9; ++i) {
      const int at = std::min(i * ocr::kCellSide, ocr::kGridSide - 1);
      const int width = i % 3 == 0 ? 2 : 1;
      cv::line(grid, {at, 0}, {at, ocr::kGridSide - 1}, cv::Scalar(40), width);
      cv::line(grid, {0, at}, {ocr::kGridSide - 1, at}, cv::Scalar(40), width);
    }
    return grid;
  }

  std::pair<cv::Mat, std::array<HandMark, 81>> drawn(unsigned seed,
                                                     const std::array<bool, 81> &empty) const {
    cv::Mat grid = paper();
    std::mt19937 rng(seed);
    const auto cells = drawHandMarks(grid, empty, faces_, rng);
    return {grid, cells};
  }

  static std::unique_ptr<QGuiApplication> app_;
  HandFace face_;
  std::vector<const HandFace *> faces_;
};

std::unique_ptr<QGuiApplication> HandMarks::app_;

std::array<bool, 81> everyOtherCell() {
  std::array<bool, 81> empty{};
  for (int c = 0; c < 81; ++c) empty[c] = c % 2 == 0;
  return empty;
}

// The weights regenerate byte for byte only if a seed draws the same marks on every run.
TEST_F(HandMarks, ASeedDrawsTheSameMarksAndAnotherSeedOthers) {
  const auto empty = everyOtherCell();
  const auto [first, firstCells] = drawn(7, empty);
  const auto [again, againCells] = drawn(7, empty);
  const auto [other, otherCells] = drawn(8, empty);
  EXPECT_EQ(firstCells, againCells);
  EXPECT_EQ(cv::countNonZero(first != again), 0);
  EXPECT_GT(cv::countNonZero(first != other), 0);
}

// Marks only in the cells named empty, only darkening the paper, and clear of the lines, so a
// cell labelled handwriting holds its own mark and the cells beside keep theirs.
TEST_F(HandMarks, MarksStayInsideTheEmptyCellsTheyAreDrawnInto) {
  const auto empty = everyOtherCell();
  const cv::Mat blank = paper();
  int marked = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const auto [grid, cells] = drawn(seed, empty);
    cv::Mat lighter = grid > blank;
    EXPECT_EQ(cv::countNonZero(lighter), 0);
    for (int c = 0; c < 81; ++c) {
      SCOPED_TRACE(c);
      if (cells[c] != HandMark::none) {
        EXPECT_TRUE(empty[c]);
        ++marked;
      }
      const cv::Rect cell = ocr::cellRect(c / 9, c % 9);
      const cv::Rect inner(cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 4);
      cv::Mat changed = grid(cell) != blank(cell);
      EXPECT_EQ(cv::countNonZero(changed), cv::countNonZero(changed(inner - cell.tl())));
      if (cells[c] == HandMark::none) {
        EXPECT_EQ(cv::countNonZero(changed), 0);
      }
    }
  }
  EXPECT_GT(marked, 12 * 41 / 4);
}

// A drawn answer the patch cutter finds empty gives the handwriting class nothing to learn (small
// candidate marks it may pass over, as on the photos).
TEST_F(HandMarks, TheCutterFindsTheDrawnAnswers) {
  std::array<bool, 81> empty{};
  empty.fill(true);
  int drawnCells = 0, found = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const auto [grid, cells] = drawn(seed, empty);
    const cv::Mat look = ocr::evenLight(grid);
    const ocr::InkLevels levels = ocr::measureInk(look);
    for (int c = 0; c < 81; ++c) {
      if (cells[c] != HandMark::answer) continue;
      ++drawnCells;
      found += ocr::extractDigitPatch(look(ocr::cellRect(c / 9, c % 9)), levels).has_value();
    }
  }
  ASSERT_GT(drawnCells, 0);
  EXPECT_GE(found, drawnCells * 9 / 10) << found << " of " << drawnCells;
}

// scripts/weights installs the tool packages before training; a hand whose package is not among
// them is missing on a clean machine.
TEST(HandCatalog, EveryPackageIsAmongTheToolPackages) {
  std::ifstream list(std::string(GRIVELLE_SOURCE_DIR) + "/scripts/packages-tools.txt");
  ASSERT_TRUE(list);
  std::set<std::string> packages;
  for (std::string line; std::getline(list, line);) packages.insert(line);
  std::set<std::string> named;
  for (const FontFile &file : handFontFiles()) {
    EXPECT_TRUE(packages.count(file.package)) << file.package;
    named.insert(file.package);
  }
  EXPECT_GE(named.size(), static_cast<std::size_t>(kHandGroups));
}

// The held-out faces of a fold are a group whole: a package's faces (one hand in its weights and
// slants) split over two groups would let a fold's weights meet the hand it is measured on.
TEST_F(HandMarks, EachGroupHoldsWholePackagesAndEveryGroupHasFaces) {
  std::vector<HandFace> faces;
  try {
    faces = loadHandFaces();
  } catch (const MissingFontError &e) {
    GTEST_SKIP() << e.what();
  }
  ASSERT_EQ(faces.size(), handFontFiles().size());
  std::map<std::string, int> groupOfPackage;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const auto [at, added] = groupOfPackage.emplace(handFontFiles()[i].package, faces[i].group);
    EXPECT_EQ(at->second, faces[i].group) << handFontFiles()[i].path;
  }
  for (int g = 0; g < kHandGroups; ++g) EXPECT_FALSE(handGroup(faces, g).empty()) << g;
}

}  // namespace
