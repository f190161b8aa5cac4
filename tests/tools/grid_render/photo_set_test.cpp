/*
 * Checks the stored photos against their fold list, then the in-process grid cut against the app's
 * whole road. The first two tests need only the loader: one groups the photos by their digits and
 * by fold, the other asks what comes back without a list or a folder. The last needs an
 * application object and compares the digits read by both roads rather than pixels.
 */
#include "photo_set.h"

#include <map>
#include <memory>
#include <set>

#include <QGuiApplication>
#include <gtest/gtest.h>

#include "photo_road.h"
#include "sudoku_ocr.h"

namespace {

const QString kPhotos = QString(GRIVELLE_SHARED_DATA_DIR) + "/sudoku_photos";
const QString kFolds = QString(GRIVELLE_SOURCE_DIR) + "/tools/digit_trainer/photo_folds.txt";

// Repeat shots of one grid in two folds would let a fold's weights learn the photos it is
// measured on.
TEST(PhotoSet, FoldListKeepsEachGridInOneFoldAndCoversEveryPhoto) {
  const auto photos = loadPhotoSet(kPhotos, kFolds);
  ASSERT_EQ(photos.size(), 160u);
  std::map<std::array<int, 81>, int> foldOfGrid;
  std::map<int, int> photosInFold;
  std::map<int, std::set<std::array<int, 81>>> gridsInFold;
  for (const PhotoCase &photo : photos) {
    SCOPED_TRACE(photo.name.toStdString());
    ASSERT_GE(photo.fold, 0);
    ASSERT_LT(photo.fold, 5);
    // emplace leaves an entry already there alone, so at->second is the fold first seen for this
    // grid and a repeat shot is held to it.
    const auto [at, added] = foldOfGrid.emplace(photo.digits, photo.fold);
    EXPECT_EQ(at->second, photo.fold);
    ++photosInFold[photo.fold];
    gridsInFold[photo.fold].insert(photo.digits);
  }
  EXPECT_EQ(foldOfGrid.size(), 63u);
  for (const auto &[fold, count] : photosInFold) {
    // A fold without photos has no entry here, yet it still fails the test: 160 photos over four
    // folds cannot be 32 in each.
    EXPECT_EQ(count, 32) << "fold " << fold;
    EXPECT_GE(gridsInFold[fold].size(), 10u) << "fold " << fold;
  }
}

TEST(PhotoSet, UnlistedPhotosAndMissingListsGiveNoFold) {
  for (const PhotoCase &photo : loadPhotoSet(kPhotos, QString())) EXPECT_EQ(photo.fold, -1);
  EXPECT_TRUE(loadPhotoSet(kPhotos + "/no such folder", kFolds).empty());
}

// The cross-validation reads grids cut in-process; they must be the grids the app's road reads
// through the engine library.
TEST(PhotoSet, CutsTheGridTheAppReads) {
  static int argc = 1;
  static char name[] = "test";
  static char *argv[] = {name, nullptr};
  const auto app = std::make_unique<QGuiApplication>(argc, argv);
  const auto photos = loadPhotoSet(kPhotos, kFolds);
  ASSERT_FALSE(photos.empty());
  // Samples both ends and a point a third of the way in: with 160 photos, indices 0, 53 and 159.
  for (const std::size_t i : {std::size_t{0}, photos.size() / 3, photos.size() - 1}) {
    SCOPED_TRACE(photos[i].name.toStdString());
    const QImage rgba = loadStoredPixels(photos[i].path);
    ASSERT_FALSE(rgba.isNull());
    const auto grid = rectifiedAsTheAppCuts(rgba);
    ASSERT_TRUE(grid.has_value());
    const RoadResult road = runPhotoRoad(rgba);
    ASSERT_TRUE(road.digits.has_value());
    const auto read = grivelle::ocr::readDigits(*grid);
    EXPECT_EQ(std::vector<int>(read.begin(), read.end()),
              std::vector<int>(road.digits->begin(), road.digits->end()));
  }
  EXPECT_FALSE(rectifiedAsTheAppCuts(QImage(20, 20, QImage::Format_RGBA8888)).has_value());
}

}  // namespace
