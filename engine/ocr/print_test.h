#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "digit_classifier.h"

// Telling typeset digits from the player's handwriting and candidate marks: two logistic
// stages over how a mark is drawn, the first on the mark alone, the second beside the marks
// of the same grid that the first takes for print.
namespace grivelle::ocr {

// What one cell of a rectified grid holds: the network's guess at its mark and how the mark is
// drawn.
struct CellMark {
  DigitGuess guess;
  MarkTraits traits;
  DigitPatch patch{};
};
using GridMarks = std::array<std::optional<CellMark>, 81>;

// A logistic model over standardised inputs.
template <int N>
struct PrintStage {
  static constexpr int kInputs = N;
  std::array<float, N> mean{}, scale{}, weight{};
  float bias = 0.0f;

  float likelihood(const std::array<float, N> &inputs) const {
    float sum = bias;
    for (int i = 0; i < N; ++i) sum += weight[i] * (inputs[i] - mean[i]) / scale[i];
    return 1.0f / (1.0f + std::exp(-sum));
  }
};

// The traits, how sure the network is of its guess, of the likeliest digit among the digits and
// of handwriting, with their squares so a stage can take a band.
inline constexpr int kMarkInputs = 2 * (MarkTraits::kCount + 3);
// ... and the mark's size, stroke, ink, fill and place against the grid's print, squared too:
// typeset digits share one height and one line.
inline constexpr int kAgainstPrint = 8;
// ... and how closely the mark matches the likeliest print of the same digit in the grid, and
// whether there is one: one typeface prints every copy of a digit alike, no hand writes so.
inline constexpr int kTwinInputs = 2;
inline constexpr int kGridInputs = kMarkInputs + 2 * kAgainstPrint + 2 * kTwinInputs;

// One hidden layer of tanh units over standardised inputs, then a logistic output.
template <int N, int H>
struct PrintNet {
  static constexpr int kInputs = N, kHidden = H;
  std::array<float, N> mean{}, scale{};
  std::array<float, N * H> hidden{};  // row by row, one row per hidden unit
  std::array<float, H> hiddenBias{}, weight{};
  float bias = 0.0f;

  float likelihood(const std::array<float, N> &inputs) const {
    std::array<float, N> z{};
    for (int i = 0; i < N; ++i) z[i] = (inputs[i] - mean[i]) / scale[i];
    float sum = bias;
    for (int h = 0; h < H; ++h) {
      float a = hiddenBias[h];
      for (int i = 0; i < N; ++i) a += hidden[h * N + i] * z[i];
      sum += weight[h] * std::tanh(a);
    }
    return 1.0f / (1.0f + std::exp(-sum));
  }
};

inline constexpr int kPrintHidden = 12;

struct PrintTest {
  PrintStage<kMarkInputs> mark;
  PrintNet<kGridInputs, kPrintHidden> grid;
  // Likelihood from which a mark reads as print. Above an even chance: a pen digit taken for a
  // given leaves a puzzle with no solution, where a given passed over leaves one the player
  // fills in by hand.
  float floor = 0.7f;
};

// Pearson's correlation of two patches, 0 where either is flat.
double patchCorrelation(const DigitPatch &a, const DigitPatch &b);

// The weights compiled into the library.
const PrintTest &compiledPrintTest();

// The typical print of a grid: the middle traits of the marks the first stage takes for print.
struct PrintReference {
  bool known = false;
  double height = 0, width = 0, stroke = 0, level = 0, depth = 0, fill = 0, top = 0, across = 0;
  // Every mark the first stage takes for print, surest first: pointers into the marks the
  // reference was made from, which must outlive it.
  std::vector<const CellMark *> print;
};

std::array<float, kMarkInputs> markInputs(const CellMark &mark);
PrintReference printReference(const GridMarks &marks, const PrintStage<kMarkInputs> &stage);
std::array<float, kGridInputs> gridInputs(const CellMark &mark, const PrintReference &reference);

// For each cell, how likely its mark is print (0 for a cell without a mark).
std::array<float, 81> printLikelihoods(const GridMarks &marks,
                                       const PrintTest &test = compiledPrintTest());

}  // namespace grivelle::ocr
