#include "puzzle/binding/photo_recognition.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "puzzle/binding/engine_library.h"

namespace {

constexpr int kMinSide = 27;
constexpr int32_t kBytesPerPixel = 4;

using FillingCall = int32_t (*)(const uint8_t *, int32_t, int32_t, int32_t, int32_t *);
using TestCall = int32_t (*)(const uint8_t *, int32_t, int32_t, int32_t);

bool acceptable(const QByteArray &pixels, int width, int height) {
  return width >= kMinSide && height >= kMinSide &&
         pixels.size() == static_cast<qsizetype>(width) * height * kBytesPerPixel;
}

// The pixels copied into a buffer of exactly their length, released when it leaves scope.
std::vector<uint8_t> nativeCopy(const QByteArray &pixels) {
  std::vector<uint8_t> buffer(static_cast<std::size_t>(pixels.size()));
  std::copy(pixels.begin(), pixels.end(), buffer.begin());
  return buffer;
}

template <std::size_t N>
std::optional<std::array<int, N>> callFilling(EngineSymbol symbol, const QByteArray &pixels, int width, int height) {
  if (!acceptable(pixels, width, height)) return std::nullopt;
  const auto fn = engine_library::function<FillingCall>(symbol);
  const std::vector<uint8_t> buffer = nativeCopy(pixels);
  std::array<int32_t, N> result{};
  if (fn(buffer.data(), width, height, kBytesPerPixel, result.data()) == 0) return std::nullopt;
  std::array<int, N> out{};
  std::copy(result.begin(), result.end(), out.begin());
  return out;
}

}  // namespace

std::optional<std::array<int, 4>> locateSudokuGridPixels(const QByteArray &pixels, int width, int height) {
  return callFilling<4>(EngineSymbol::ocrLocate, pixels, width, height);
}

std::optional<std::array<int, 81>> recognizeSudokuGridPixels(const QByteArray &pixels, int width, int height) {
  auto digits = callFilling<81>(EngineSymbol::ocrRecognize, pixels, width, height);
  if (digits && std::all_of(digits->begin(), digits->end(), [](int d) { return d == 0; })) return std::nullopt;
  return digits;
}

std::optional<std::array<int, 81>> detectSudokuRegionsPixels(const QByteArray &pixels, int width, int height) {
  return callFilling<81>(EngineSymbol::ocrRegions, pixels, width, height);
}

bool detectSudokuXPixels(const QByteArray &pixels, int width, int height) {
  if (!acceptable(pixels, width, height)) return false;
  const auto fn = engine_library::function<TestCall>(EngineSymbol::ocrDetectX);
  const std::vector<uint8_t> buffer = nativeCopy(pixels);
  return fn(buffer.data(), width, height, kBytesPerPixel) != 0;
}
