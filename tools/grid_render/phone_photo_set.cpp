/*
 * Reads a folder of phone photos described by comma-separated files and cuts their grids out at
 * known corners. loadPhonePhotoSet joins corners.csv with the per-puzzle rows by puzzle and opens
 * no picture. rectifiedFromCorners loads the pixels later, scales picture and corners by the same
 * factor and hands both to the rectifier.
 */
#include "phone_photo_set.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include "grid_rectifier.h"
#include "photo_set.h"

namespace {

// The rows of a comma-separated file after its header line.
std::vector<QStringList> csvRows(const QString &path) {
  std::vector<QStringList> rows;
  QFile file(path);
  // A file that cannot be opened gives no rows, just like one that holds only its header.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
  QTextStream in(&file);
  in.readLine();
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) rows.push_back(line.split(','));
  }
  return rows;
}

// The puzzle's 81-character row of one of the per-puzzle files, by puzzle.
std::map<QString, QString> puzzleRows(const QString &path) {
  std::map<QString, QString> rows;
  for (const QStringList &row : csvRows(path)) {
    // Rows of another shape are dropped, and a repeated puzzle keeps its last row. Lines were
    // trimmed, so an empty cell at the end must be written as a visible character or the row falls
    // short of 81.
    if (row.size() == 2 && row[1].size() == 81) rows[row[0]] = row[1];
  }
  return rows;
}

std::array<int, 81> cellValues(const QString &row) {
  std::array<int, 81> values{};
  for (int i = 0; i < 81 && i < row.size(); ++i) {
    const QChar c = row[i];
    if (c.isDigit())
      values[i] = c.digitValue();
    else if (c == u'c')
      values[i] = PhonePhotoCase::kCandidates;
  }
  return values;
}

}  // namespace

std::vector<PhonePhotoCase> loadPhonePhotoSet(const QString &folder) {
  const QDir dir(folder);
  const auto givens = puzzleRows(dir.filePath("givens.csv"));
  const auto cells = puzzleRows(dir.filePath("cells.csv"));
  std::vector<PhonePhotoCase> cases;
  for (const QStringList &row : csvRows(dir.filePath("corners.csv"))) {
    // Field 0 is the file name, 2 the puzzle and 5 to 12 the corners as x, y pairs, so the last
    // corner comes from fields 11 and 12.
    if (row.size() != 13) continue;
    const auto given = givens.find(row[2]);
    if (given == givens.end()) continue;
    PhonePhotoCase photo;
    photo.name = QString(row[0]).remove(QRegularExpression("\\.[^.]*$"));
    photo.path = dir.filePath(row[0]);
    photo.puzzle = row[2];
    for (int i = 0; i < 4; ++i)
      photo.corners[i] = {row[5 + 2 * i].toDouble(), row[6 + 2 * i].toDouble()};
    photo.givens = cellValues(given->second);
    const auto written = cells.find(row[2]);
    // Without a cells row the page counts as printed only, and handwritten() is then false for all
    // its cells.
    photo.cells = written == cells.end() ? photo.givens : cellValues(written->second);
    cases.push_back(std::move(photo));
  }
  std::sort(cases.begin(), cases.end(),
            [](const PhonePhotoCase &a, const PhonePhotoCase &b) { return a.name < b.name; });
  return cases;
}

QImage scaledToSide(const QImage &picture, int side, double &scale) {
  scale = 1.0;
  if (picture.isNull()) return picture;
  if (std::max(picture.width(), picture.height()) <= side)
    return picture.convertToFormat(QImage::Format_RGBA8888);
  const QImage scaled = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Taken from the width really produced, after rounding: a 4000 by 3000 picture with side 1600
  // becomes 1600 by 1200, and scale is 0.4.
  scale = static_cast<double>(scaled.width()) / picture.width();
  return scaled.convertToFormat(QImage::Format_RGBA8888);
}

grivelle::ocr::Quad cornersAt(const PhonePhotoCase &photo, double scale) {
  grivelle::ocr::Quad quad;
  for (int i = 0; i < 4; ++i)
    quad[i] = cv::Point2f(static_cast<float>(photo.corners[i].x() * scale),
                          static_cast<float>(photo.corners[i].y() * scale));
  return quad;
}

cv::Mat rectifiedFromCorners(const PhonePhotoCase &photo, int side) {
  namespace ocr = grivelle::ocr;
  double scale = 1.0;
  // The corners are applied to the pixels as stored, so they must be given without regard to the
  // orientation tag.
  const QImage rgba = scaledToSide(loadStoredPixels(photo.path), side, scale);
  const cv::Mat gray = ocr::grayFromRgba(rgba.constBits(), rgba.width(), rgba.height(), 4);
  if (gray.empty()) return {};
  return ocr::rectifyGrid(gray, cornersAt(photo, scale), {}, ocr::Light::evened);
}

// Sorts the distinct puzzles anew at each call: a, b, c and d among 3 folds get 0, 1, 2 and 0.
// folds must be above zero, and adding a puzzle shifts the folds of those sorted after it.
int puzzleFold(const std::vector<PhonePhotoCase> &photos, const PhonePhotoCase &photo, int folds) {
  std::vector<QString> puzzles;
  for (const PhonePhotoCase &p : photos) puzzles.push_back(p.puzzle);
  std::sort(puzzles.begin(), puzzles.end());
  puzzles.erase(std::unique(puzzles.begin(), puzzles.end()), puzzles.end());
  const auto at = std::lower_bound(puzzles.begin(), puzzles.end(), photo.puzzle);
  return static_cast<int>(at - puzzles.begin()) % folds;
}
