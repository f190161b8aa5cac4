/*
 * Holds the text an import starts with and shows it as the body line under the import title.
 */
#pragma once

#include <optional>

#include "screens/placeholder_page.h"

namespace screens {

// Brings puzzles in from text; `initialText` goes into the text box.
class ImportScreen : public PlaceholderPage {
 public:
  // The callback takes its copy of initialText before the member moves from the parameter, so both
  // hold the text.
  explicit ImportScreen(std::optional<QString> initialText = std::nullopt,
                        QWidget *parent = nullptr)
      : PlaceholderPage(
            [initialText](const AppLocalizations &catalog) {
              // Without a starting text the body is an empty string.
              return std::pair(catalog.importOpenPuzzle(), initialText.value_or(QString()));
            },
            false, parent),
        initialText_(std::move(initialText)) {}

  const std::optional<QString> &initialText() const { return initialText_; }

 private:
  std::optional<QString> initialText_;
};

}  // namespace screens
