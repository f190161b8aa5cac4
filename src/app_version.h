#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class AppLocalizations;

// The version text shown in the settings footer and the bug report.
QString appVersionText();

// What the system's package records say of the installed application.
struct PackageInfo {
  QString version;
  QString buildNumber;
};
using PackageInfoSource = std::function<std::optional<PackageInfo>()>;

// Settles the version and build of the titles from the compiled-in version; only when it
// carries no build number is the package information asked (none by default).
void initAppVersion(const PackageInfoSource &packageInfo = {});

// The release and build of the titles as settled.
QString titleVersion();
QString titleBuild();

// The application title with the version in the catalog's language; a short title leaves
// out the build.
QString appBarTitle(const AppLocalizations &catalog, bool shortTitle = false);
// The title in English whatever the interface language.
QString reportTitle();
// The settings footer: name, release, build ("?" when none), build time and beta mark.
QString versionFooter(const AppLocalizations &catalog);

namespace detail {
// The text before the first "+", or the whole text.
QString releaseNumberOf(QStringView version);
// The text after the first "+", or nothing.
QString buildNumberOf(QStringView version);
// initAppVersion over another version text.
void settleAppVersion(QStringView version, const PackageInfoSource &packageInfo);
}  // namespace detail
