/*
 * Supplies a placeholder page with the localized name of one variant and keeps the two types that
 * define it.
 */
#pragma once

#include "puzzle/core/puzzle_types.h"
#include "screens/placeholder_page.h"
#include "util/puzzle_labels.h"

namespace screens {

// The ten difficulties of one variant.
class DifficultyScreen : public PlaceholderPage {
 public:
  DifficultyScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                   QWidget *parent = nullptr)
      : PlaceholderPage(
            [mapType, adjType](const AppLocalizations &catalog) {
              // A variant without a name gives an empty string. Both types are captured by value,
              // so the function can still run after the constructor ends.
              return std::pair(
                  util::localizedVariant(catalog, mapType, adjType).value_or(QString()), QString());
            },
            true, parent),
        mapType_(mapType),
        adjType_(adjType) {}

  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }

 private:
  puzzle::SudokuMapType mapType_;
  puzzle::SudokuAdjType adjType_;
};

}  // namespace screens
