/*
 * Represents a place in the album as a value of four optional fields and derives its depth from
 * the deepest one that is set. Moving up or onto a slide returns a new path and leaves the old one
 * as it was. Equality and qHash cover the same four fields, so paths can serve as keys.
 */
#include "models/album_path.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace models {

std::string_view name(AlbumLevel level) {
  // Indexed by the enumerator's value, so the order must follow AlbumLevel.
  static constexpr std::array<std::string_view, 4> kNames = {"home", "variant", "difficulty",
                                                             "slide"};
  return kNames[static_cast<size_t>(level)];
}

QString toString(AlbumLevel level) {
  return QStringLiteral("AlbumLevel.") +
         QString::fromUtf8(name(level).data(), static_cast<qsizetype>(name(level).size()));
}

AlbumPath::AlbumPath(std::optional<SudokuMapType> mapType, std::optional<SudokuAdjType> adjType,
                     std::optional<SudokuDifficulty> difficulty, std::optional<QString> slide)
    : mapType_(mapType), adjType_(adjType), difficulty_(difficulty), slide_(std::move(slide)) {}

// Tested from the deepest field up; adjType_ has no level of its own.
AlbumLevel AlbumPath::level() const {
  if (slide_) return AlbumLevel::slide;
  if (difficulty_) return AlbumLevel::difficulty;
  if (mapType_) return AlbumLevel::variant;
  return AlbumLevel::home;
}

AlbumPath AlbumPath::upTo(AlbumLevel target) const {
  // Levels compare by their order in the enum. From a slide, upTo(variant) keeps mapType_ and
  // adjType_ and drops the rest.
  if (target >= level()) return *this;
  AlbumPath up;
  if (target >= AlbumLevel::variant) {
    up.mapType_ = mapType_;
    up.adjType_ = adjType_;
  }
  if (target >= AlbumLevel::difficulty) up.difficulty_ = difficulty_;
  return up;
}

AlbumPath AlbumPath::withSlide(const QString &uuid) const {
  return AlbumPath(mapType_, adjType_, difficulty_, uuid);
}

namespace {

template <typename E>
QString nameOrNull(const std::optional<E> &value) {
  if (!value) return QStringLiteral("null");
  const std::string_view text = name(*value);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString AlbumPath::toString() const {
  return QStringLiteral("AlbumPath(%1, %2, %3, %4)")
      .arg(nameOrNull(mapType_), nameOrNull(adjType_), nameOrNull(difficulty_),
           slide_ ? *slide_ : QStringLiteral("null"));
}

size_t qHash(const AlbumPath &path, size_t seed) {
  // Absent counts as 0 and enumerator 0 as 1, so the two hash differently; has_value does the same
  // for a missing and an empty slide.
  const auto code = [](const auto &value) { return value ? static_cast<int>(*value) + 1 : 0; };
  return qHashMulti(seed, code(path.mapType()), code(path.adjType()), code(path.difficulty()),
                    path.slide() ? *path.slide() : QString(), path.slide().has_value());
}

}  // namespace models
