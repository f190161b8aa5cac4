/*
 * Scores how likely each mark in a grid is to be print, in two passes. The first pass scores the
 * marks alone, and those it takes for print yield a reference of middle traits and possible twins.
 * The second scores every mark again from its own inputs and its differences from that reference.
 * The trained weights fix the order of the inputs, so the functions that build them and the
 * weights must change together. The floor is carried with the weights but not applied here.
 */
#include "print_test.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "ocr_image.h"

namespace grivelle::ocr {
namespace {

// A grid's print is judged beside others only when the first stage finds this many marks.
constexpr int kMinReferenceMarks = 3;

#include "print_weights.inc"

// Each trained list must fill its array exactly: a short one would leave zeros (a scale of 0
// makes every likelihood NaN).
template <std::size_t N, std::size_t M>
constexpr void assign(std::array<float, N> &to, const float (&from)[M]) {
  static_assert(N == M, "trained print weights do not match the print test's shape");
  std::copy(std::begin(from), std::end(from), to.begin());
}

PrintTest compiledTest() {
  PrintTest test;
  assign(test.mark.mean, kPrintMarkMean);
  assign(test.mark.scale, kPrintMarkScale);
  assign(test.mark.weight, kPrintMarkWeight);
  test.mark.bias = kPrintMarkBias;
  assign(test.grid.mean, kPrintGridMean);
  assign(test.grid.scale, kPrintGridScale);
  assign(test.grid.hidden, kPrintGridHidden);
  assign(test.grid.hiddenBias, kPrintGridHiddenBias);
  assign(test.grid.weight, kPrintGridWeight);
  test.grid.bias = kPrintGridBias;
  test.floor = kPrintFloor;
  return test;
}

// Writes N values from `at`, then their N squares, so a block takes 2N slots: two values at 0 fill
// slots 0 and 1, their squares 2 and 3.
template <std::size_t N, std::size_t M>
void withSquares(const std::array<double, N> &values, std::array<float, M> &out, int at) {
  for (std::size_t i = 0; i < N; ++i) {
    out[at + i] = static_cast<float>(values[i]);
    out[at + N + i] = static_cast<float>(values[i] * values[i]);
  }
}

}  // namespace

double patchCorrelation(const DigitPatch &a, const DigitPatch &b) {
  const double n = static_cast<double>(a.size());
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sa += a[i];
    sb += b[i];
    saa += a[i] * a[i];
    sbb += b[i] * b[i];
    sab += a[i] * b[i];
  }
  // Both are sums of squared deviations, not yet divided by n; the factor cancels in the ratio.
  const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return va > 1e-9 && vb > 1e-9 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0.0;
}

// Built on the first call and shared afterwards, so the reference stays valid for later callers.
const PrintTest &compiledPrintTest() {
  static const PrintTest test = compiledTest();
  return test;
}

std::array<float, kMarkInputs> markInputs(const CellMark &mark) {
  std::array<double, MarkTraits::kCount + 3> values{};
  const auto traits = mark.traits.values();
  std::copy(traits.begin(), traits.end(), values.begin());
  // The sign folds the kind of guess into its confidence: 0.9 for digit 0 enters as -0.9. The
  // square loses that sign, so the plain value must stay beside it.
  values[MarkTraits::kCount] = mark.guess.digit == 0 ? -mark.guess.confidence
                                                     : mark.guess.confidence;
  values[MarkTraits::kCount + 1] = mark.guess.digitShare;
  values[MarkTraits::kCount + 2] = mark.guess.handwriting;
  std::array<float, kMarkInputs> out{};
  withSquares(values, out, 0);
  return out;
}

PrintReference printReference(const GridMarks &marks, const PrintStage<kMarkInputs> &stage) {
  // The surer half of the marks the first stage takes for print: where handwriting in a dark
  // pen passes it too, the print is still the likelier.
  std::vector<std::pair<float, const CellMark *>> taken;
  for (const auto &m : marks) {
    if (!m) continue;
    const float p = stage.likelihood(markInputs(*m));
    if (p >= 0.5f) taken.emplace_back(p, &*m);
  }
  PrintReference r;
  std::sort(taken.begin(), taken.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
  // Filled before the count is checked: a grid with too few marks for middle traits can still
  // offer twins.
  for (const auto &t : taken) r.print.push_back(t.second);
  if (static_cast<int>(taken.size()) < kMinReferenceMarks) return r;
  // Seven marks leave the surest four; three or four leave three, since the minimum outweighs the
  // half.
  taken.resize(std::max<std::size_t>(kMinReferenceMarks, (taken.size() + 1) / 2));
  auto middle = [&taken](double MarkTraits::*field) {
    std::vector<double> values;
    for (const auto &t : taken) values.push_back(t.second->traits.*field);
    return median(values);
  };
  r.known = true;
  r.height = middle(&MarkTraits::height);
  r.width = middle(&MarkTraits::width);
  r.stroke = middle(&MarkTraits::stroke);
  r.level = middle(&MarkTraits::level);
  r.depth = middle(&MarkTraits::depth);
  r.fill = middle(&MarkTraits::fill);
  r.top = middle(&MarkTraits::top);
  r.across = middle(&MarkTraits::across);
  return r;
}

std::array<float, kGridInputs> gridInputs(const CellMark &mark, const PrintReference &reference) {
  const auto own = markInputs(mark);
  std::array<float, kGridInputs> out{};
  std::copy(own.begin(), own.end(), out.begin());
  double twin = 0;
  bool hasTwin = false;
  for (const CellMark *other : reference.print) {
    // A mark is told from itself by address, so it must be the very object the reference points
    // to. A copy would meet its original and pass for its own perfect twin.
    if (other == &mark || other->guess.likeliestDigit != mark.guess.likeliestDigit) continue;
    // Starting from 0, a negative correlation counts as no likeness; the flag beside it still
    // tells a poor twin from none.
    twin = std::max(twin, patchCorrelation(mark.patch, other->patch));
    hasTwin = true;
  }
  // The twin block sits last and is written before the early return, so it holds with or without a
  // known reference.
  withSquares(std::array<double, kTwinInputs>{twin, hasTwin ? 1.0 : 0.0}, out,
              kMarkInputs + 2 * kAgainstPrint);
  // The comparison slots then stay 0, the same inputs as a mark that equals the reference in every
  // trait.
  if (!reference.known) return out;
  const MarkTraits &t = mark.traits;
  // Stroke is compared as a ratio, the rest as differences: a stroke of 4 against 2 gives log 2,
  // about 0.69. The lower bound keeps a zero stroke out of the logarithm and the division.
  const std::array<double, kAgainstPrint> against = {
      t.height - reference.height,
      t.width - reference.width,
      std::log(std::max(1e-3, t.stroke) / std::max(1e-3, reference.stroke)),
      t.level - reference.level,
      t.depth - reference.depth,
      t.fill - reference.fill,
      t.top - reference.top,
      t.across - reference.across};
  withSquares(against, out, kMarkInputs);
  return out;
}

std::array<float, 81> printLikelihoods(const GridMarks &marks, const PrintTest &test) {
  // The reference points into `marks`, which outlives it here.
  const PrintReference reference = printReference(marks, test.mark);
  std::array<float, 81> out{};
  for (int c = 0; c < 81; ++c) {
    if (marks[c]) out[c] = test.grid.likelihood(gridInputs(*marks[c], reference));
  }
  return out;
}

}  // namespace grivelle::ocr
