#pragma once

#include <optional>

#include "puzzle/core/puzzle_types.h"
#include "screens/placeholder_page.h"
#include "util/puzzle_labels.h"

namespace screens {

// The saved games of one kind, brought into view at `scrollTo` (a game's uuid).
class GameListScreen : public PlaceholderPage {
 public:
  GameListScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                 puzzle::SudokuDifficulty difficulty, std::optional<QString> scrollTo,
                 QWidget *parent = nullptr)
      : PlaceholderPage(
            [difficulty](const AppLocalizations &catalog) {
              return std::pair(util::localized(catalog, difficulty), QString());
            },
            true, parent),
        mapType_(mapType),
        adjType_(adjType),
        difficulty_(difficulty),
        scrollTo_(std::move(scrollTo)) {}

  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }
  puzzle::SudokuDifficulty difficulty() const { return difficulty_; }
  const std::optional<QString> &scrollTo() const { return scrollTo_; }
  // A kept page told of a new scroll target.
  void setScrollTo(std::optional<QString> uuid) { scrollTo_ = std::move(uuid); }

 private:
  puzzle::SudokuMapType mapType_;
  puzzle::SudokuAdjType adjType_;
  puzzle::SudokuDifficulty difficulty_;
  std::optional<QString> scrollTo_;
};

}  // namespace screens
