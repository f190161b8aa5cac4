#pragma once

#include "catalog.h"

#include <string>

namespace l10n_gen {

// Class name of a language, e.g. "AppLocalizationsDe" for "de".
std::string className(const std::string &languageCode);

// The abstract interface with one pure virtual operation per key.
std::string interfaceHeader(const Catalog &catalog);

// Header and source of one language class.
std::string languageHeader(const Catalog &catalog, const Language &language);
std::string languageSource(const Catalog &catalog, const Language &language);

}  // namespace l10n_gen
