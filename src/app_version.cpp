/*
 * Splits the compiled-in version at its first plus sign into a release and a build, and composes
 * the title and footer texts. Both halves live in function-local statics that start from the
 * compiled-in text. Settling overwrites them for the whole process and the title functions read
 * what is there at the time, so initAppVersion has to run before a title is composed if package
 * information is to show in it.
 */
#include "app_version.h"

#include <QLocale>

#include "app_config.h"
#include "l10n/app_localizations.h"

namespace {

QString compiledVersion() { return QString::fromLatin1(grivelle::config::kAppVersion); }

// Returned by reference so that settleAppVersion can replace the value. A compiled-in "1.2.0+34"
// starts as "1.2.0" here and as "34" in settledBuild.
QString &settledVersion() {
  static QString version = detail::releaseNumberOf(compiledVersion());
  return version;
}

QString &settledBuild() {
  static QString build = detail::buildNumberOf(compiledVersion());
  return build;
}

}  // namespace

QString appVersionText() { return compiledVersion(); }

namespace detail {

QString releaseNumberOf(QStringView version) {
  const qsizetype plus = version.indexOf(u'+');
  return (plus < 0 ? version : version.left(plus)).toString();
}

QString buildNumberOf(QStringView version) {
  const qsizetype plus = version.indexOf(u'+');
  return plus < 0 ? QString() : version.mid(plus + 1).toString();
}

void settleAppVersion(QStringView version, const PackageInfoSource &packageInfo) {
  QString build = buildNumberOf(version);
  QString release = releaseNumberOf(version);
  // A build number in the version text wins outright and the package source is not called. An
  // empty source is tested for because calling an empty std::function throws.
  if (build.isEmpty() && packageInfo) {
    try {
      if (std::optional<PackageInfo> info = packageInfo()) {
        build = info->buildNumber;
        // An empty package version leaves the release as it was, while the build is taken over
        // even when empty.
        if (!info->version.isEmpty()) release = info->version;
      }
    } catch (...) {
      // The compiled-in values stay.
    }
  }
  settledVersion() = release;
  settledBuild() = build;
}

}  // namespace detail

void initAppVersion(const PackageInfoSource &packageInfo) {
  detail::settleAppVersion(compiledVersion(), packageInfo);
}

QString titleVersion() { return settledVersion(); }
QString titleBuild() { return settledBuild(); }

QString appBarTitle(const AppLocalizations &catalog, bool shortTitle) {
  QString version = QStringLiteral("v") + settledVersion();
  if (!shortTitle && !settledBuild().isEmpty()) {
    version = catalog.appTitleBuild(version, settledBuild());
  }
  return catalog.appTitleVersion(catalog.appTitle(), version);
}

QString reportTitle() {
  const std::unique_ptr<AppLocalizations> english =
      lookupAppLocalizations(QLocale(QStringLiteral("en")));
  return appBarTitle(*english);
}

QString versionFooter(const AppLocalizations &catalog) {
  const QString build = settledBuild().isEmpty() ? QStringLiteral("?") : settledBuild();
  return catalog.settingsVersionFooter(
      catalog.appTitle(), QString::fromLatin1(grivelle::config::kReleaseText), build,
      QStringLiteral("yes"), QString::fromLatin1(grivelle::config::kBuildTime),
      QStringLiteral("yes"));
}
