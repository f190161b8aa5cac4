#pragma once

#include <array>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QString>
#include <opencv2/core.hpp>

#include "ocr_image.h"

// One phone photo of a puzzle page: the grid's outer corners, the printed givens of its puzzle
// and what each cell holds (printed or handwritten digit, candidate marks, nothing).
struct PhonePhotoCase {
  QString name;  // the file's name without its extension
  QString path;
  QString puzzle;                  // shared by the photos of one page
  std::array<QPointF, 4> corners;  // clockwise from the top left
  std::array<int, 81> givens{};    // printed digits, 0 elsewhere
  // A digit where one is written (printed or by hand), kCandidates where only candidate marks
  // are, 0 where the cell is empty.
  std::array<int, 81> cells{};
  static constexpr int kCandidates = -1;

  bool handwritten(int cell) const { return givens[cell] == 0 && cells[cell] > 0; }
};

// The photos that corners.csv lists in a folder, in name order, with their puzzle's givens.csv
// and cells.csv rows; photos whose puzzle lacks a givens row are left out.
std::vector<PhonePhotoCase> loadPhonePhotoSet(const QString &folder);

// A picture as the crop page scales a photo: smoothly, so its longer side is at most `side`
// pixels (kept as it is when already that small), as RGBA; `scale` receives its size against
// the picture's, by which the photo's corners are scaled too.
QImage scaledToSide(const QImage &picture, int side, double &scale);

// The grid of a phone photo rectified from its true corners, as the reader sees it, the photo
// and its corners scaled first so its longer side is at most `side` pixels.
inline constexpr int kFullSize = 1 << 30;
cv::Mat rectifiedFromCorners(const PhonePhotoCase &photo, int side = kFullSize);

// The sizes (longer side, pixels) at which the trainer and the photo bench cut phone photos, as
// the crop page scales photos of phones of every kind.
inline constexpr std::array<int, 4> kPhoneSizes = {2048, 1600, 1280, 1024};

// The photo's corners scaled by `scale`.
grivelle::ocr::Quad cornersAt(const PhonePhotoCase &photo, double scale = 1.0);

// The fold of a photo among `folds`: the puzzles in name order dealt round, so a puzzle's
// photos share one fold.
int puzzleFold(const std::vector<PhonePhotoCase> &photos, const PhonePhotoCase &photo, int folds);
