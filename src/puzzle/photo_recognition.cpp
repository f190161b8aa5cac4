/*
 * Passes photo pixels to the recognition functions of a native library and turns their raw results
 * into optionals. The function pointers are looked up once and shared by later calls, though a
 * caller can hand in its own set. Each wrapper checks the image and the pointer, copies the
 * pixels, makes the call and reads a return of 0 as failure or, for the X check, as no.
 */
#include "puzzle/photo_recognition.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

constexpr int kMinSide = 27;
constexpr int32_t kBytesPerPixel = 4;

// The pixels copied into a buffer of exactly their length, released when it leaves scope.
std::vector<uint8_t> nativeCopy(const QByteArray &pixels) {
  std::vector<uint8_t> buffer(static_cast<std::size_t>(pixels.size()));
  std::copy(pixels.begin(), pixels.end(), buffer.begin());
  return buffer;
}

template <std::size_t N>
std::array<int, N> toInts(const std::array<int32_t, N> &values) {
  std::array<int, N> out{};
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// Too small an image, or a buffer that does not hold exactly its pixels, never reaches the engine.
bool acceptable(const QByteArray &pixels, int width, int height) {
  // The product is formed in qsizetype, not int, so that large dimensions don't overflow int where
  // qsizetype is wider. The smallest accepted image, 27 by 27, needs exactly 2916 bytes.
  return width >= kMinSide && height >= kMinSide &&
         pixels.size() == static_cast<qsizetype>(width) * height * kBytesPerPixel;
}

// N must be at least the number of values fn writes, because fn receives only a bare pointer and
// no length. The checks come before the copy, so a rejected image costs no allocation.
template <std::size_t N>
std::optional<std::array<int, N>> callFilling(int32_t (*fn)(const uint8_t *, int32_t, int32_t, int32_t, int32_t *),
                                              const QByteArray &pixels, int width, int height) {
  if (!acceptable(pixels, width, height) || fn == nullptr) return std::nullopt;
  const std::vector<uint8_t> buffer = nativeCopy(pixels);
  std::array<int32_t, N> result{};
  if (fn(buffer.data(), width, height, kBytesPerPixel, result.data()) == 0) return std::nullopt;
  return toInts(result);
}

}  // namespace

const PhotoRecognitionCalls &enginePhotoRecognitionCalls() {
  // Initialised once, even with several threads calling. A failed load is remembered too and is
  // not tried again in this process.
  static const PhotoRecognitionCalls calls = [] {
    PhotoRecognitionCalls found;
    // applicationDirPath needs an application object; without one the current directory is
    // searched.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // Destroying a QLibrary does not unload the library, so the resolved pointers stay valid after
    // this local is gone.
    QLibrary library(QDir(dir).filePath("sudoku_engine"));
    if (!library.load()) return found;
    found.locate = reinterpret_cast<decltype(found.locate)>(library.resolve("sudoku_ocr_locate"));
    found.recognize = reinterpret_cast<decltype(found.recognize)>(library.resolve("sudoku_ocr_recognize"));
    found.regions = reinterpret_cast<decltype(found.regions)>(library.resolve("sudoku_ocr_regions"));
    found.detectX = reinterpret_cast<decltype(found.detectX)>(library.resolve("sudoku_ocr_detect_x"));
    return found;
  }();
  return calls;
}

std::optional<std::array<int, 4>> locateSudokuGridPixels(const QByteArray &pixels, int width, int height,
                                                         const PhotoRecognitionCalls &calls) {
  return callFilling<4>(calls.locate, pixels, width, height);
}

std::optional<std::array<int, 81>> recognizeSudokuGridPixels(const QByteArray &pixels, int width, int height,
                                                             const PhotoRecognitionCalls &calls) {
  auto digits = callFilling<81>(calls.recognize, pixels, width, height);
  // A successful call that read no digit at all counts as no result; a single non-zero digit is
  // enough to keep the grid.
  if (digits && std::all_of(digits->begin(), digits->end(), [](int d) { return d == 0; })) return std::nullopt;
  return digits;
}

std::optional<std::array<int, 81>> detectSudokuRegionsPixels(const QByteArray &pixels, int width, int height,
                                                             const PhotoRecognitionCalls &calls) {
  return callFilling<81>(calls.regions, pixels, width, height);
}

bool detectSudokuXPixels(const QByteArray &pixels, int width, int height, const PhotoRecognitionCalls &calls) {
  // This call fills no array, so it can't go through callFilling and repeats the checks. False
  // covers a rejected image, a missing function and a negative answer alike.
  if (!acceptable(pixels, width, height) || calls.detectX == nullptr) return false;
  const std::vector<uint8_t> buffer = nativeCopy(pixels);
  return calls.detectX(buffer.data(), width, height, kBytesPerPixel) != 0;
}
