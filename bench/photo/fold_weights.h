#pragma once

#include <optional>
#include <vector>

#include <QString>

// Weights as the digit trainer writes them, with the confidence floor from its "// floor" line.
struct LoadedModel {
  std::vector<float> weights;
  float floor = 0.5f;
};

std::optional<LoadedModel> readWeights(const QString &path);
