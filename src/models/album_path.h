#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

#include "puzzle/core/puzzle_types.h"

namespace models {

using namespace puzzle;

// How deep the album shows, from the top.
enum class AlbumLevel { home, variant, difficulty, slide };

std::string_view name(AlbumLevel level);
// "AlbumLevel." and the value's name.
QString toString(AlbumLevel level);

// A position in the album: a variant, a difficulty list within it, a game shown as a
// slide. The fields are filled from the top; the first one missing fixes the level.
class AlbumPath {
 public:
  AlbumPath() = default;
  AlbumPath(std::optional<SudokuMapType> mapType, std::optional<SudokuAdjType> adjType,
            std::optional<SudokuDifficulty> difficulty = std::nullopt,
            std::optional<QString> slide = std::nullopt);

  const std::optional<SudokuMapType> &mapType() const { return mapType_; }
  const std::optional<SudokuAdjType> &adjType() const { return adjType_; }
  const std::optional<SudokuDifficulty> &difficulty() const { return difficulty_; }
  const std::optional<QString> &slide() const { return slide_; }

  AlbumLevel level() const;
  // The same path when level is at or below its own; else the levels down to it, never
  // the slide.
  AlbumPath upTo(AlbumLevel level) const;
  AlbumPath withSlide(const QString &uuid) const;

  bool operator==(const AlbumPath &) const = default;
  // "AlbumPath(" + the four fields, each absent one as "null", + ")".
  QString toString() const;

 private:
  std::optional<SudokuMapType> mapType_;
  std::optional<SudokuAdjType> adjType_;
  std::optional<SudokuDifficulty> difficulty_;
  std::optional<QString> slide_;
};

size_t qHash(const AlbumPath &path, size_t seed = 0);

}  // namespace models

template <>
struct std::hash<models::AlbumPath> {
  size_t operator()(const models::AlbumPath &path) const { return models::qHash(path); }
};
