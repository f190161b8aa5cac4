/*
 * Reads digit network weights back from text files into memory, either one file or a numbered
 * series with one file per fold. A file must yield exactly the network's weight count, or the read
 * fails. The models handed out only point into the loaded weights, so those must outlive the
 * models and stay unresized.
 */
#include "fold_weights.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <QDir>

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
    // stof reports how many characters it took, and the inner loop then steps over suffix and
    // comma: "0.5f,-1f" gives 0.5 after three characters and resumes at the minus.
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

bool readFoldWeights(const QString &dir, int folds, std::vector<LoadedModel> &loaded,
                     std::vector<grivelle::ocr::DigitModel> &models) {
  loaded.resize(folds);
  for (int k = 0; k < folds; ++k) {
    const auto model = readWeights(QDir(dir).filePath(QString("fold%1.inc").arg(k)));
    if (!model) {
      std::fprintf(stderr, "no weights for fold %d in %s\n", k, qPrintable(dir));
      return false;
    }
    loaded[k] = *model;
    models[k] = {loaded[k].weights.data(), loaded[k].floor};
  }
  return true;
}
