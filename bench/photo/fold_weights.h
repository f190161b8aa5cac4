#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "digit_classifier.h"

// Weights as the digit trainer writes them, with the confidence floor from its "// floor" line.
struct LoadedModel {
  std::vector<float> weights;
  float floor = 0.5f;
};

std::optional<LoadedModel> readWeights(const QString &path);

// The trainer's fold models fold0.inc .. of a folder as models[0 .. folds - 1], whose weights
// `loaded` keeps; false, said on stderr, when one is missing.
bool readFoldWeights(const QString &dir, int folds, std::vector<LoadedModel> &loaded,
                     std::vector<grivelle::ocr::DigitModel> &models);
