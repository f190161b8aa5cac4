#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>

// The engine's four photo calls, as resolved from the engine library.
struct PhotoRecognitionCalls {
  int32_t (*locate)(const uint8_t *, int32_t, int32_t, int32_t, int32_t *) = nullptr;
  int32_t (*recognize)(const uint8_t *, int32_t, int32_t, int32_t, int32_t *) = nullptr;
  int32_t (*regions)(const uint8_t *, int32_t, int32_t, int32_t, int32_t *) = nullptr;
  int32_t (*detectX)(const uint8_t *, int32_t, int32_t, int32_t) = nullptr;
};

// The calls of the engine library beside the executable, resolved by name on first use; a
// missing library or symbol leaves the pointer null and the wrappers then give none or false.
const PhotoRecognitionCalls &enginePhotoRecognitionCalls();

// Each takes tightly packed RGBA pixels (4 bytes per pixel, rows top to bottom). An image
// narrower or lower than 27 pixels, or a buffer whose length is not width * height * 4, never
// reaches the engine.
std::optional<std::array<int, 4>> locateSudokuGridPixels(const QByteArray &pixels, int width, int height,
                                                         const PhotoRecognitionCalls &calls = enginePhotoRecognitionCalls());
// None also when every one of the 81 digits is 0.
std::optional<std::array<int, 81>> recognizeSudokuGridPixels(
    const QByteArray &pixels, int width, int height, const PhotoRecognitionCalls &calls = enginePhotoRecognitionCalls());
std::optional<std::array<int, 81>> detectSudokuRegionsPixels(
    const QByteArray &pixels, int width, int height, const PhotoRecognitionCalls &calls = enginePhotoRecognitionCalls());
bool detectSudokuXPixels(const QByteArray &pixels, int width, int height,
                         const PhotoRecognitionCalls &calls = enginePhotoRecognitionCalls());
