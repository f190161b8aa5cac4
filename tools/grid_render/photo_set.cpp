/*
 * Pairs newspaper photos with their digits and repeats the app's way from a whole photo to a
 * rectified grid. loadPhotoSet matches picture, .dat file and fold by base name, and leaves out a
 * picture whose digits cannot be read. It decodes no picture; the caller loads pixels separately
 * and passes them to rectifiedAsTheAppCuts.
 */
#include "photo_set.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "grid_rectifier.h"
#include "ocr_image.h"
#include "sudoku_ocr.h"

namespace {

std::optional<std::array<int, 81>> readDigits(const QString &path) {
  std::ifstream in(path.toStdString());
  std::string skip;
  // The first two lines are skipped unread. Then 81 numbers separated by white space must follow;
  // one that is missing or outside 0 to 9 rejects the whole file.
  if (!std::getline(in, skip) || !std::getline(in, skip)) return std::nullopt;
  std::array<int, 81> cells{};
  for (int &c : cells) {
    if (!(in >> c) || c < 0 || c > 9) return std::nullopt;
  }
  return cells;
}

std::map<QString, int> readFolds(const QString &path) {
  std::map<QString, int> folds;
  if (path.isEmpty()) return folds;
  std::ifstream in(path.toStdString());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    int fold = -1;
    // A line without a number after the name is passed over, names cannot hold spaces, and a
    // repeated name keeps its last fold.
    if (fields >> name >> fold) folds[QString::fromStdString(name)] = fold;
  }
  return folds;
}

}  // namespace

std::vector<PhotoCase> loadPhotoSet(const QString &folder, const QString &foldList) {
  const QDir dir(folder);
  const auto folds = readFolds(foldList);
  std::vector<PhotoCase> cases;
  for (const QString &file :
       dir.entryList({"*.jpg", "*.jpeg", "*.png", "*.JPG"}, QDir::Files, QDir::Name)) {
    const QString base = QFileInfo(file).completeBaseName();
    const auto digits = readDigits(dir.filePath(base + ".dat"));
    if (!digits) continue;
    const auto fold = folds.find(base);
    cases.push_back({base, dir.filePath(file), *digits, fold == folds.end() ? -1 : fold->second});
  }
  return cases;
}

QImage loadStoredPixels(const QString &path) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  return reader.read().convertToFormat(QImage::Format_RGBA8888);
}

std::optional<cv::Mat> rectifiedAsTheAppCuts(const QImage &rgba,
                                             const grivelle::ocr::ReadingTuning &tuning) {
  namespace ocr = grivelle::ocr;
  // A null picture has width 0 and ends here.
  if (rgba.width() < 27 || rgba.height() < 27) return std::nullopt;
  const cv::Mat gray = ocr::grayFromRgba(rgba.constBits(), rgba.width(), rgba.height(), 4);
  const auto box = ocr::locateGrid(gray, tuning);
  if (!box || box->right - box->left < 27 || box->bottom - box->top < 27) return std::nullopt;
  // A box from 100 to 500 across and 120 to 500 down gives side 416 around (300, 310), so the cut
  // runs from 92 to 508 and from 102 to 518. At the photo's border it is clipped and no longer
  // square.
  const double side = 1.04 * std::max(box->right - box->left, box->bottom - box->top);
  const double cx = (box->left + box->right) / 2.0, cy = (box->top + box->bottom) / 2.0;
  const int left = std::max(0, static_cast<int>(std::lround(cx - side / 2)));
  const int top = std::max(0, static_cast<int>(std::lround(cy - side / 2)));
  const int right = std::min(rgba.width(), static_cast<int>(std::lround(cx + side / 2)));
  const int bottom = std::min(rgba.height(), static_cast<int>(std::lround(cy + side / 2)));
  if (right - left < 27 || bottom - top < 27) return std::nullopt;
  // The cut is a view into gray, so no pixels are copied for it.
  return ocr::findAndRectify(gray(cv::Rect(left, top, right - left, bottom - top)), tuning);
}
