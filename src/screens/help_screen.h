#pragma once

#include <optional>

#include "puzzle/core/puzzle_types.h"
#include "screens/placeholder_page.h"
#include "widgets/page_stack.h"

namespace screens {

// The help pages; with a map type they show only what concerns it.
class HelpScreen : public PlaceholderPage {
 public:
  explicit HelpScreen(std::optional<puzzle::SudokuMapType> mapType = std::nullopt,
                      QWidget *parent = nullptr)
      : PlaceholderPage(
            [](const AppLocalizations &catalog) {
              return std::pair(catalog.tooltipHelp(), QString());
            },
            false, parent),
        mapType_(mapType) {}

  const std::optional<puzzle::SudokuMapType> &mapType() const { return mapType_; }

 private:
  std::optional<puzzle::SudokuMapType> mapType_;
};

// Opens the help on the root page stack above the place.
inline void pushHelpScreen(QWidget *place,
                           std::optional<puzzle::SudokuMapType> mapType = std::nullopt) {
  if (widgets::PageStack *root = widgets::PageStack::rootOf(place)) {
    root->push(new HelpScreen(mapType), QStringLiteral("help"));
  }
}

}  // namespace screens
