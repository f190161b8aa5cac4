#pragma once

#include "screens/placeholder_page.h"

namespace screens {

// The page on which the player changes the settings.
class SettingsScreen : public PlaceholderPage {
 public:
  explicit SettingsScreen(bool fromHelp = false, QWidget *parent = nullptr)
      : PlaceholderPage(
            [](const AppLocalizations &catalog) {
              return std::pair(catalog.tooltipSettings(), QString());
            },
            false, parent),
        fromHelp_(fromHelp) {}

  bool fromHelp() const { return fromHelp_; }

 private:
  bool fromHelp_;
};

}  // namespace screens
