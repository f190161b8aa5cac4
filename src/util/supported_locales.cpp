/*
 * Builds the locale list once, on the first call, and skips "en" among the catalog's codes because
 * English already heads the list.
 */
#include "util/supported_locales.h"

#include "l10n/app_localizations.h"

namespace util {

const QList<QLocale> &appSupportedLocales() {
  static const QList<QLocale> locales = [] {
    QList<QLocale> out{QLocale(QLocale::English)};
    for (const QString &code : AppLocalizations::languageCodes())
      if (code != u"en") out.append(QLocale(QLocale::codeToLanguage(code)));
    return out;
  }();
  return locales;
}

}  // namespace util
