/*
 * Passes photo pixels to the engine's recognition functions and turns their results into optionals
 * or a bool. Each call first checks the image size and buffer length, then hands the engine a
 * private copy of the pixels. The three calls that return integers share one template; the
 * diagonal check returns only a flag and repeats the same steps itself.
 */
#include "puzzle/binding/photo_recognition.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "puzzle/binding/engine_library.h"

namespace puzzle {

namespace {

constexpr int kMinSide = 27;
constexpr int32_t kBytesPerPixel = 4;

bool acceptable(const QByteArray &pixels, int width, int height) {
  // Widening before the multiplication keeps large sizes from overflowing int on 64-bit platforms:
  // 30000 x 30000 x 4 is 3,600,000,000. The smallest accepted image, 27 x 27, needs exactly 2916
  // bytes.
  return width >= kMinSide && height >= kMinSide &&
         pixels.size() == static_cast<qsizetype>(width) * height * kBytesPerPixel;
}

// The pixels copied into a buffer of exactly their length, released when it leaves scope.
std::vector<uint8_t> nativeCopy(const QByteArray &pixels) {
  std::vector<uint8_t> buffer(static_cast<std::size_t>(pixels.size()));
  std::copy(pixels.begin(), pixels.end(), buffer.begin());
  return buffer;
}

// A recognition call that fills N integers; the three share one C prototype.
template <EngineSymbol S, std::size_t N>
std::optional<std::array<int, N>> callFilling(const QByteArray &pixels, int width, int height) {
  if (!acceptable(pixels, width, height)) return std::nullopt;
  const std::vector<uint8_t> buffer = nativeCopy(pixels);
  // The engine writes int32_t values, so they land in an array of that type and are converted to
  // int afterwards. A return of 0 discards whatever was written.
  std::array<int32_t, N> result{};
  if (engine_library::call<S>(buffer.data(), width, height, kBytesPerPixel, result.data()) == 0)
    return std::nullopt;
  std::array<int, N> out{};
  std::copy(result.begin(), result.end(), out.begin());
  return out;
}

}  // namespace

std::optional<std::array<int, 4>> locateSudokuGridPixels(const QByteArray &pixels, int width,
                                                         int height) {
  return callFilling<EngineSymbol::ocrLocate, 4>(pixels, width, height);
}

std::optional<std::array<int, 81>> recognizeSudokuGridPixels(const QByteArray &pixels, int width,
                                                             int height) {
  auto digits = callFilling<EngineSymbol::ocrRecognize, 81>(pixels, width, height);
  // A grid without a single digit counts as nothing recognized. A failed call has no value, skips
  // this test and is returned as it is.
  if (digits && std::all_of(digits->begin(), digits->end(), [](int d) { return d == 0; }))
    return std::nullopt;
  return digits;
}

std::optional<std::array<int, 81>> detectSudokuRegionsPixels(const QByteArray &pixels, int width,
                                                             int height) {
  return callFilling<EngineSymbol::ocrRegions, 81>(pixels, width, height);
}

bool detectSudokuXPixels(const QByteArray &pixels, int width, int height) {
  // A rejected image gives false, the same answer as a grid without marked diagonals, so callers
  // cannot tell the two apart.
  if (!acceptable(pixels, width, height)) return false;
  const std::vector<uint8_t> buffer = nativeCopy(pixels);
  return engine_library::call<EngineSymbol::ocrDetectX>(buffer.data(), width, height,
                                                        kBytesPerPixel) != 0;
}

}  // namespace puzzle
