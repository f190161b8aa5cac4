#pragma once

#include <QString>

class AppLocalizations;
class QWidget;

// Stand-ins for shell helpers that live outside this folder for now: the lead points these
// at the shell's own versions when both are in one tree.
namespace screens::stand_in {

// The version text: "2.15.7" and the build number from the configured version.
QString versionText();
QString buildNumber();
// The settings footer: title, version, build (or "?"), build time and the beta mark.
QString versionFooter(const AppLocalizations &catalog);
// The application title with its version, from the English catalog.
QString reportTitle();
// The catalog's text for a failure of the kind ("timeout", "offline", anything else).
QString failureMessage(const AppLocalizations &catalog, const QString &kind);
// A window whose shorter side is at least 600 logical pixels.
bool isTabletDevice(const QWidget *place);

}  // namespace screens::stand_in
