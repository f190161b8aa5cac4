/*
 * Chooses a catalog by language code alone, so de_AT and de_CH both get the German one. The
 * support test and the lookup share the same code normalisation, but the lookup throws for an
 * unsupported language, so isSupported should be asked before load.
 */
#include "l10n/app_localizations_delegate.h"

#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/app_localizations_fr.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_uk.h"

#include <stdexcept>

QString localeLanguageCode(const QLocale &locale) {
  return QLocale::languageToCode(locale.language());
}

// Must name the same languages as the branches of lookupAppLocalizations: a code listed only here
// would pass isSupported and then throw on loading.
const QStringList &AppLocalizations::languageCodes() {
  static const QStringList codes = {QStringLiteral("de"), QStringLiteral("en"),
                                    QStringLiteral("es"), QStringLiteral("fr"),
                                    QStringLiteral("ja"), QStringLiteral("uk")};
  return codes;
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const {
  return AppLocalizations::languageCodes().contains(localeLanguageCode(locale));
}

// Makes a new catalog on each call and hands its ownership to the caller.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale) {
  const QString code = localeLanguageCode(locale);
  if (code == u"de") return std::make_unique<AppLocalizationsDe>();
  if (code == u"en") return std::make_unique<AppLocalizationsEn>();
  if (code == u"es") return std::make_unique<AppLocalizationsEs>();
  if (code == u"fr") return std::make_unique<AppLocalizationsFr>();
  if (code == u"ja") return std::make_unique<AppLocalizationsJa>();
  if (code == u"uk") return std::make_unique<AppLocalizationsUk>();
  throw std::invalid_argument(
      "AppLocalizations.delegate failed to load unsupported locale \"" +
      locale.bcp47Name().toStdString() +
      "\". This is likely an issue with the localizations generation tool. Please file an issue "
      "with a "
      "reproducible sample app and the configuration of the catalog generator that was used.");
}
