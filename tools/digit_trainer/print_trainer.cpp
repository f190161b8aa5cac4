#include "print_trainer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "font_catalog.h"
#include "photo_set.h"
#include "sudoku_ocr.h"
#include "synthetic_grid.h"
#include "work_queue.h"

namespace ocr = grivelle::ocr;

namespace {

constexpr int kSteps = 3000;
constexpr double kRate = 0.3;
constexpr double kDecay = 1e-4;

// Logistic regression by full-batch gradient descent with momentum on standardised inputs.
template <int N>
ocr::PrintStage<N> fitStage(const std::vector<std::array<float, N>> &inputs,
                            const std::vector<int> &labels) {
  ocr::PrintStage<N> stage;
  const double n = std::max<std::size_t>(1, inputs.size());
  for (int i = 0; i < N; ++i) {
    double sum = 0, squares = 0;
    for (const auto &x : inputs) sum += x[i];
    const double mean = sum / n;
    for (const auto &x : inputs) squares += (x[i] - mean) * (x[i] - mean);
    const double spread = std::sqrt(squares / n);
    stage.mean[i] = static_cast<float>(mean);
    stage.scale[i] = spread > 1e-6 ? static_cast<float>(spread) : 1.0f;
  }
  std::vector<std::array<double, N>> z(inputs.size());
  for (std::size_t s = 0; s < inputs.size(); ++s) {
    for (int i = 0; i < N; ++i) z[s][i] = (inputs[s][i] - stage.mean[i]) / stage.scale[i];
  }
  std::array<double, N> w{}, vw{};
  double b = 0, vb = 0;
  for (int step = 0; step < kSteps; ++step) {
    std::array<double, N> gw{};
    double gb = 0;
    for (std::size_t s = 0; s < z.size(); ++s) {
      double sum = b;
      for (int i = 0; i < N; ++i) sum += w[i] * z[s][i];
      const double err = 1.0 / (1.0 + std::exp(-sum)) - labels[s];
      for (int i = 0; i < N; ++i) gw[i] += err * z[s][i];
      gb += err;
    }
    for (int i = 0; i < N; ++i) {
      vw[i] = 0.9 * vw[i] - kRate * (gw[i] / n + kDecay * w[i]);
      w[i] += vw[i];
    }
    vb = 0.9 * vb - kRate * gb / n;
    b += vb;
  }
  for (int i = 0; i < N; ++i) stage.weight[i] = static_cast<float>(w[i]);
  stage.bias = static_cast<float>(b);
  return stage;
}

// The same inputs through one hidden layer, by full-batch Adam on the cross-entropy.
template <int N, int H>
ocr::PrintNet<N, H> fitNet(const std::vector<std::array<float, N>> &inputs,
                           const std::vector<int> &labels) {
  constexpr int kNetSteps = 1500;
  constexpr double kNetRate = 0.02;
  ocr::PrintNet<N, H> net;
  const ocr::PrintStage<N> linear = fitStage<N>(inputs, labels);
  net.mean = linear.mean;
  net.scale = linear.scale;
  std::vector<std::array<float, N>> z(inputs.size());
  for (std::size_t s = 0; s < inputs.size(); ++s) {
    for (int i = 0; i < N; ++i) z[s][i] = (inputs[s][i] - net.mean[i]) / net.scale[i];
  }
  // Parameters in one list: hidden rows, hidden biases, output weights, output bias.
  constexpr int kCount = N * H + H + H + 1;
  std::vector<double> w(kCount), m(kCount, 0), v(kCount, 0), g(kCount);
  std::mt19937 rng(7);
  std::normal_distribution<double> init(0.0, 1.0 / std::sqrt(static_cast<double>(N)));
  for (int i = 0; i < N * H; ++i) w[i] = init(rng);
  for (int h = 0; h < H; ++h) w[N * H + H + h] = init(rng);
  const double n = std::max<std::size_t>(1, z.size());
  std::array<double, H> act{};
  for (int step = 1; step <= kNetSteps; ++step) {
    std::fill(g.begin(), g.end(), 0.0);
    for (std::size_t s = 0; s < z.size(); ++s) {
      double sum = w[kCount - 1];
      for (int h = 0; h < H; ++h) {
        double a = w[N * H + h];
        for (int i = 0; i < N; ++i) a += w[h * N + i] * z[s][i];
        act[h] = std::tanh(a);
        sum += w[N * H + H + h] * act[h];
      }
      const double err = 1.0 / (1.0 + std::exp(-sum)) - labels[s];
      g[kCount - 1] += err;
      for (int h = 0; h < H; ++h) {
        g[N * H + H + h] += err * act[h];
        const double back = err * w[N * H + H + h] * (1 - act[h] * act[h]);
        g[N * H + h] += back;
        for (int i = 0; i < N; ++i) g[h * N + i] += back * z[s][i];
      }
    }
    for (int i = 0; i < kCount; ++i) {
      const double grad = g[i] / n + kDecay * w[i];
      m[i] = 0.9 * m[i] + 0.1 * grad;
      v[i] = 0.999 * v[i] + 0.001 * grad * grad;
      const double mh = m[i] / (1 - std::pow(0.9, step)), vh = v[i] / (1 - std::pow(0.999, step));
      w[i] -= kNetRate * mh / (std::sqrt(vh) + 1e-8);
    }
  }
  for (int i = 0; i < N * H; ++i) net.hidden[i] = static_cast<float>(w[i]);
  for (int h = 0; h < H; ++h) {
    net.hiddenBias[h] = static_cast<float>(w[N * H + h]);
    net.weight[h] = static_cast<float>(w[N * H + H + h]);
  }
  net.bias = static_cast<float>(w[kCount - 1]);
  return net;
}

// A float literal: a point or an exponent before its suffix.
std::string floatLiteral(float value, const char *format = "%.7g") {
  char number[32];
  std::snprintf(number, sizeof number, format, static_cast<double>(value));
  return number + std::string(std::strpbrk(number, ".e") ? "f" : ".0f");
}

// One constant of print_weights.inc: an array of exactly the values given, or one value.
template <std::size_t N>
void appendArray(std::string &out, const char *name, const std::array<float, N> &values) {
  out += std::string("constexpr float ") + name + "[] = {";
  for (std::size_t i = 0; i < N; ++i) out += (i ? ", " : "") + floatLiteral(values[i]);
  out += "};\n";
}

void appendValue(std::string &out, const char *name, const std::string &literal) {
  out += std::string("constexpr float ") + name + " = " + literal + ";\n";
}

}  // namespace

std::array<bool, 81> printedCells(const std::array<int, 81> &digits) {
  std::array<bool, 81> out{};
  for (int c = 0; c < 81; ++c) out[c] = digits[c] != 0;
  return out;
}

std::vector<PrintGrid> renderedPrintGrids(int count, unsigned seed, int threads) {
  const QStringList fonts = digitFontFamilies();
  // Rendered in order from one generator, so the pages do not hang on the threads.
  std::mt19937 rng(seed);
  std::vector<SyntheticGrid> pages;
  for (int i = 0; i < count; ++i) {
    SyntheticStyle style;
    style.irregular = i % 4 == 1 || i % 4 == 3;
    style.x = i % 4 >= 2;
    style.secondGrid = i % 5 == 4;
    pages.push_back(renderSyntheticGrid(rng, fonts, style));
  }
  std::vector<PrintGrid> out(pages.size());
  eachIndexOnThreads(pages.size(), threads, [&](std::size_t i, int) {
    if (const auto grid = rectifiedAsTheAppCuts(pages[i].photo)) out[i].grid = *grid;
    out[i].printed = printedCells(pages[i].digits);
  });
  return out;
}

std::vector<PrintExample> printExamples(const std::vector<PrintGrid> &grids,
                                        const ocr::DigitModel &model) {
  std::vector<PrintExample> out(grids.size());
  for (std::size_t i = 0; i < grids.size(); ++i) {
    if (!grids[i].grid.empty()) out[i].marks = ocr::readMarks(grids[i].grid, model);
    out[i].printed = grids[i].printed;
  }
  return out;
}

std::vector<PrintExample> renderedPrintExamples(int count, unsigned seed, int threads) {
  return printExamples(renderedPrintGrids(count, seed, threads));
}

ocr::PrintTest trainPrintTest(const std::vector<PrintExample> &examples) {
  std::vector<std::array<float, ocr::kMarkInputs>> marks;
  std::vector<int> labels;
  for (const PrintExample &e : examples) {
    for (int c = 0; c < 81; ++c) {
      if (!e.marks[c]) continue;
      marks.push_back(ocr::markInputs(*e.marks[c]));
      labels.push_back(e.printed[c]);
    }
  }
  ocr::PrintTest test;
  test.mark = fitStage<ocr::kMarkInputs>(marks, labels);
  std::vector<std::array<float, ocr::kGridInputs>> inGrid;
  for (const PrintExample &e : examples) {
    const ocr::PrintReference reference = ocr::printReference(e.marks, test.mark);
    for (int c = 0; c < 81; ++c) {
      if (e.marks[c]) inGrid.push_back(ocr::gridInputs(*e.marks[c], reference));
    }
  }
  test.grid = fitNet<ocr::kGridInputs, ocr::kPrintHidden>(inGrid, labels);
  return test;
}

std::string printTestSource(const ocr::PrintTest &test) {
  std::string out = "// Generated by tools/digit_trainer; do not edit.\n";
  appendArray(out, "kPrintMarkMean", test.mark.mean);
  appendArray(out, "kPrintMarkScale", test.mark.scale);
  appendArray(out, "kPrintMarkWeight", test.mark.weight);
  appendValue(out, "kPrintMarkBias", floatLiteral(test.mark.bias));
  appendArray(out, "kPrintGridMean", test.grid.mean);
  appendArray(out, "kPrintGridScale", test.grid.scale);
  appendArray(out, "kPrintGridHidden", test.grid.hidden);
  appendArray(out, "kPrintGridHiddenBias", test.grid.hiddenBias);
  appendArray(out, "kPrintGridWeight", test.grid.weight);
  appendValue(out, "kPrintGridBias", floatLiteral(test.grid.bias));
  appendValue(out, "kPrintFloor", floatLiteral(test.floor, "%.3f"));
  return out;
}
