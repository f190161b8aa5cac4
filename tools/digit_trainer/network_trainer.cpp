/*
 * Trains a fully connected network of three layers by mini-batch gradient descent with momentum,
 * all weights in one flat vector that the gradient and velocity vectors mirror index for index. An
 * epoch shuffles the samples, then for each batch clears the gradient, adds up the samples' shares
 * through accumulate, and moves velocity and weights once.
 */
#include "network_trainer.h"

#include <algorithm>
#include <cmath>
#include <utility>

using grivelle::ocr::DigitNetworkShape;

namespace {

constexpr int kBatch = 32;
constexpr float kMomentum = 0.9f;
constexpr float kDecay = 1e-4f;

struct Layer {
  int in, out;
  std::size_t offset;
};

// A layer's block is `out` rows of `in` weights, then `out` biases, hence the inputs + 1 in each
// size; an offset is the sum of the blocks before it.
constexpr Layer kLayers[3] = {
    {DigitNetworkShape::kInputs, DigitNetworkShape::kHidden1, 0},
    {DigitNetworkShape::kHidden1, DigitNetworkShape::kHidden2,
     std::size_t{DigitNetworkShape::kHidden1} * (DigitNetworkShape::kInputs + 1)},
    {DigitNetworkShape::kHidden2, DigitNetworkShape::kClasses,
     std::size_t{DigitNetworkShape::kHidden1} * (DigitNetworkShape::kInputs + 1) +
         std::size_t{DigitNetworkShape::kHidden2} * (DigitNetworkShape::kHidden1 + 1)}};

}  // namespace

NetworkTrainer::NetworkTrainer(std::mt19937 &rng)
    : weights_(DigitNetworkShape::kWeightCount),
      gradient_(weights_.size()),
      velocity_(weights_.size()) {
  // Weights start with variance 2 / in, which suits rectified layers; the biases keep the zero the
  // vector was filled with.
  for (const Layer &l : kLayers) {
    std::normal_distribution<float> init(0.0f, std::sqrt(2.0f / l.in));
    for (std::size_t i = 0; i < std::size_t(l.in) * l.out; ++i) weights_[l.offset + i] = init(rng);
  }
}

// `start` must follow the layout of kLayers. The velocity begins at zero, so no momentum carries
// over from the earlier training.
NetworkTrainer::NetworkTrainer(std::vector<float> start)
    : weights_(std::move(start)),
      gradient_(weights_.size()),
      velocity_(weights_.size()) {}

void NetworkTrainer::accumulate(const Sample &sample, double &loss) {
  std::vector<float> act[4];
  act[0].assign(sample.patch.begin(), sample.patch.end());
  for (int k = 0; k < 3; ++k) {
    const Layer &l = kLayers[k];
    act[k + 1].assign(l.out, 0.0f);
    const float *w = weights_.data() + l.offset, *b = w + std::size_t(l.in) * l.out;
    for (int o = 0; o < l.out; ++o) {
      float s = b[o];
      for (int i = 0; i < l.in; ++i) s += w[std::size_t(o) * l.in + i] * act[k][i];
      act[k + 1][o] = (k < 2) ? std::max(0.0f, s) : s;
    }
  }
  std::vector<float> &logits = act[3];
  const float top = *std::max_element(logits.begin(), logits.end());
  float total = 0.0f;
  std::vector<float> delta(logits.size());
  // Subtracting the largest logit keeps every exponential at most 1, so none overflows: logits 100
  // and 98 give 1 and about 0.135.
  for (std::size_t c = 0; c < logits.size(); ++c) total += delta[c] = std::exp(logits[c] - top);
  for (std::size_t c = 0; c < logits.size(); ++c) delta[c] /= total;
  loss -= std::log(std::max(1e-9f, delta[sample.label]));
  // Softmax with cross-entropy has the gradient probability minus target: a label given 0.7 gets
  // -0.3.
  delta[sample.label] -= 1.0f;
  for (int k = 2; k >= 0; --k) {
    const Layer &l = kLayers[k];
    const float *w = weights_.data() + l.offset;
    float *gw = gradient_.data() + l.offset, *gb = gw + std::size_t(l.in) * l.out;
    std::vector<float> back(l.in, 0.0f);
    for (int o = 0; o < l.out; ++o) {
      const float d = delta[o];
      if (d == 0.0f) continue;
      gb[o] += d;
      for (int i = 0; i < l.in; ++i) {
        gw[std::size_t(o) * l.in + i] += d * act[k][i];
        back[i] += d * w[std::size_t(o) * l.in + i];
      }
    }
    if (k > 0) {
      // A rectified unit that put out zero passes no gradient to the layer below.
      for (int i = 0; i < l.in; ++i) back[i] = act[k][i] > 0.0f ? back[i] : 0.0f;
    }
    delta = std::move(back);
  }
}

double NetworkTrainer::epoch(std::vector<Sample> &samples, double rate, std::mt19937 &rng) {
  std::shuffle(samples.begin(), samples.end(), rng);
  double loss = 0.0;
  for (std::size_t start = 0; start < samples.size(); start += kBatch) {
    std::fill(gradient_.begin(), gradient_.end(), 0.0f);
    const std::size_t end = std::min(samples.size(), start + kBatch);
    for (std::size_t i = start; i < end; ++i) accumulate(samples[i], loss);
    // Divides by the batch's true size, as the last may be short: 70 samples make batches of 32,
    // 32 and 6.
    const float scale = static_cast<float>(rate) / static_cast<float>(end - start);
    for (std::size_t i = 0; i < weights_.size(); ++i) {
      velocity_[i] = kMomentum * velocity_[i] - scale * gradient_[i] -
                     static_cast<float>(rate) * kDecay * weights_[i];
      weights_[i] += velocity_[i];
    }
  }
  return loss / std::max<std::size_t>(1, samples.size());
}
