#include "fold_weights.h"

#include <fstream>
#include <string>

#include "digit_network.h"

std::optional<LoadedModel> readWeights(const QString &path) {
  std::ifstream in(path.toStdString());
  if (!in) return std::nullopt;
  LoadedModel model;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("// floor ", 0) == 0) model.floor = std::stof(line.substr(9));
    if (line.empty() || line[0] == '/' || line.find('{') != std::string::npos || line[0] == '}')
      continue;
    std::size_t at = 0;
    while (at < line.size()) {
      std::size_t used = 0;
      model.weights.push_back(std::stof(line.substr(at), &used));
      at += used;
      while (at < line.size() && (line[at] == 'f' || line[at] == ',')) ++at;
    }
  }
  // Weights from before the handwriting class read as they did.
  model.weights = grivelle::ocr::withHandwritingClass(model.weights);
  if (model.weights.size() != grivelle::ocr::DigitNetworkShape::kWeightCount) return std::nullopt;
  return model;
}
