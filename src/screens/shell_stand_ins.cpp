/*
 * Splits one configured version string at its plus sign for the version texts, and picks a failure
 * text by kind and a size class by window size.
 */
#include "screens/shell_stand_ins.h"

#include <QLocale>
#include <QWidget>

#include "app_config.h"
#include "l10n/app_localizations.h"

namespace screens::stand_in {

namespace {

constexpr char kBuildTime[] = "2026-10-13T15:05+0000";

}  // namespace

QString versionText() {
  return QString::fromLatin1(grivelle::config::kAppVersion).section(u'+', 0, 0);
}

QString buildNumber() {
  // "1.2.3+45" gives "45" here and "1.2.3" above; without a plus the result is empty, which
  // versionFooter shows as "?".
  return QString::fromLatin1(grivelle::config::kAppVersion).section(u'+', 1, 1);
}

QString versionFooter(const AppLocalizations &catalog) {
  const QString build = buildNumber();
  return catalog.settingsVersionFooter(
      catalog.appTitle(), u'v' + versionText(), build.isEmpty() ? QStringLiteral("?") : build,
      QStringLiteral("yes"), QString::fromLatin1(kBuildTime), QStringLiteral("yes"));
}

QString reportTitle() {
  // Looked up by locale, so the title does not follow the language of the interface.
  const auto english = lookupAppLocalizations(QLocale(QLocale::English));
  return english->appTitleVersion(english->appTitle(), u'v' + versionText());
}

QString failureMessage(const AppLocalizations &catalog, const QString &kind) {
  if (kind == u"timeout") return catalog.failureTimeout();
  if (kind == u"offline") return catalog.failureOffline();
  return catalog.failureOther();
}

bool isTabletDevice(const QWidget *place) {
  const QWidget *window = place->window();
  // The window is measured, not the screen, so resizing can change the answer: 1000 by 599 is
  // false.
  const QSize size = window->size();
  return std::min(size.width(), size.height()) >= 600;
}

}  // namespace screens::stand_in
