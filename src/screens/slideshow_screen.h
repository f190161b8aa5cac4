#pragma once

#include "puzzle/core/puzzle_types.h"
#include "screens/placeholder_page.h"
#include "util/puzzle_labels.h"

namespace screens {

// The games of one kind one at a time, starting at `slide` (a game's uuid).
class SlideshowScreen : public PlaceholderPage {
 public:
  SlideshowScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                  puzzle::SudokuDifficulty difficulty, QString slide, QWidget *parent = nullptr)
      : PlaceholderPage(
            [difficulty](const AppLocalizations &catalog) {
              return std::pair(util::localized(catalog, difficulty), QString());
            },
            true, parent),
        mapType_(mapType),
        adjType_(adjType),
        difficulty_(difficulty),
        slide_(std::move(slide)) {}

  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }
  puzzle::SudokuDifficulty difficulty() const { return difficulty_; }
  const QString &slide() const { return slide_; }
  // The path's slide changed while the page stays.
  void setSlide(QString uuid) { slide_ = std::move(uuid); }

 private:
  puzzle::SudokuMapType mapType_;
  puzzle::SudokuAdjType adjType_;
  puzzle::SudokuDifficulty difficulty_;
  QString slide_;
};

}  // namespace screens
