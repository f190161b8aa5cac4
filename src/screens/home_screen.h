#pragma once

#include "app_version.h"
#include "screens/placeholder_page.h"

namespace screens {

// The album's first page: the four variants.
class HomeScreen : public PlaceholderPage {
 public:
  explicit HomeScreen(QWidget *parent = nullptr)
      : PlaceholderPage(
            [](const AppLocalizations &catalog) {
              return std::pair(appBarTitle(catalog), QString());
            },
            true, parent) {}
};

}  // namespace screens
