#pragma once

#include <QString>

#include "import/importer.h"

class AppLocalizations;

namespace import {

// The player's sentence for a refused puzzle.
QString localized(const AppLocalizations &catalog, ImportRefusal refusal);

}  // namespace import
