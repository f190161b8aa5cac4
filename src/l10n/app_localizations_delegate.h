#pragma once

#include "l10n/app_localizations.h"

#include <QLocale>

#include <memory>

// The language code of a locale, as the locale object normalises it ("iw" reads "he").
QString localeLanguageCode(const QLocale &locale);

// How the localization mechanism loads the catalog. Stateless.
class AppLocalizationsDelegate {
 public:
  bool isSupported(const QLocale &locale) const;
  // Complete at once: nothing is read and nothing waits.
  std::unique_ptr<AppLocalizations> load(const QLocale &locale) const {
    return lookupAppLocalizations(locale);
  }
  // A catalog stays in use until the locale changes.
  bool shouldReload(const AppLocalizationsDelegate & /*old*/) const { return false; }
};

inline constexpr AppLocalizationsDelegate appLocalizationsDelegate{};
