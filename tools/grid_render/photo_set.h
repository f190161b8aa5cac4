#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <opencv2/core.hpp>

#include "reading_tuning.h"

// One photo of a folder of newspaper photos, with the digits its .dat file gives.
struct PhotoCase {
  QString name;  // the file's name without its extension
  QString path;
  std::array<int, 81> digits{};
  int fold = -1;  // -1 when the fold list does not name it
};

// The photos of a folder that have readable .dat files, in name order, each with its fold from
// a list of "name fold" lines ('#' starts a comment); an empty list path gives no folds.
std::vector<PhotoCase> loadPhotoSet(const QString &folder, const QString &foldList);

// The pixels as stored, whatever orientation tag the file carries (the .dat files describe
// those), as RGBA8888; null when the file does not decode.
QImage loadStoredPixels(const QString &path);

// The grid the app reads from a whole photo: located, cut as a square 1.04 times the box, then
// found again in the cut and rectified; nothing when either step finds no grid.
std::optional<cv::Mat> rectifiedAsTheAppCuts(const QImage &rgba,
                                             const grivelle::ocr::ReadingTuning &tuning = {});
