#pragma once

#include <random>
#include <vector>

#include "digit_network.h"

struct Sample {
  grivelle::ocr::DigitPatch patch;
  int label = 0;
};

// Mini-batch gradient descent with momentum on the digit network's cross-entropy.
class NetworkTrainer {
 public:
  explicit NetworkTrainer(std::mt19937 &rng);
  // Training carried on from earlier weights.
  explicit NetworkTrainer(std::vector<float> start);

  // One pass over the samples in random order; returns the mean loss.
  double epoch(std::vector<Sample> &samples, double rate, std::mt19937 &rng);

  const std::vector<float> &weights() const { return weights_; }

 private:
  void accumulate(const Sample &sample, double &loss);

  std::vector<float> weights_, gradient_, velocity_;
};
