#pragma once

#include <array>
#include <optional>

#include <QByteArray>

namespace puzzle {

// Photo grid recognition through the native engine. Each call takes tightly packed RGBA pixels
// (4 bytes per pixel, rows top to bottom). An image narrower or lower than 27 pixels, or a buffer
// whose length is not width * height * 4, never reaches the engine. A missing engine library or
// function throws EngineLibraryError, as every engine binding does.

// Left, top, right and bottom of the grid in pixels of the image.
std::optional<std::array<int, 4>> locateSudokuGridPixels(const QByteArray &pixels, int width,
                                                         int height);

// The 81 digits (0 = empty); none on failure and when every digit is 0.
std::optional<std::array<int, 81>> recognizeSudokuGridPixels(const QByteArray &pixels, int width,
                                                             int height);

// The region index of each cell; cells with the same index form one region.
std::optional<std::array<int, 81>> detectSudokuRegionsPixels(const QByteArray &pixels, int width,
                                                             int height);

// Whether the grid marks both diagonals.
bool detectSudokuXPixels(const QByteArray &pixels, int width, int height);

}  // namespace puzzle
