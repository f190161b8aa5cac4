/*
 * Settles on one folder for the group maps, fills it where needed and passes it to a callback. The
 * process's surroundings are gathered into an Environment first, and initGroupMaps works from that
 * value, so it can be run with other folders. It stops at the first failing step; files already
 * copied stay, and the next run goes on with the missing ones.
 */
#include "platform/group_map_installer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

const QStringList &GroupMapInstaller::fileNames() {
  static const QStringList names = {"mir01.z",      "mir02.z",      "mir03.z",      "mir04.z",
                                    "mir05.z",      "mir06.z",      "mir07.z",      "mir08.z",
                                    "mir09.z",      "mir10.z",      "rot_2grp01.z", "rot_3grp01.z",
                                    "rot_3grp02.z", "rot_3grp03.z", "rot_3grp04.z"};
  return names;
}

// Empty stays empty, since appending to it would give "/group_maps" at the root of the file
// system.
QString GroupMapInstaller::installFolder(const QString &supportFolder) {
  return supportFolder.isEmpty() ? QString() : supportFolder + QStringLiteral("/group_maps");
}

QString GroupMapInstaller::defaultInstallFolder() {
  // Only the folder is wanted here, so the callback is left empty.
  return installFolder(processEnvironment({}).supportFolder);
}

// The QCoreApplication must exist by now, because applicationDirPath depends on it.
GroupMapInstaller::Environment GroupMapInstaller::processEnvironment(
    std::function<void(const QString &)> tellEngine) {
  Environment env;
  env.variableValue = qEnvironmentVariable(kFolderVariable);
  env.supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  env.assetRoot = QCoreApplication::applicationDirPath();
  env.tellEngine = std::move(tellEngine);
  return env;
}

std::optional<QString> GroupMapInstaller::initGroupMaps(const Environment &environment) {
  QString folder = environment.variableValue;
  // A folder named by the variable is used as it stands: nothing is created, copied or checked
  // there.
  if (folder.isEmpty()) {
    if (environment.supportFolder.isEmpty()) return QStringLiteral("no application-support folder");
    folder = installFolder(environment.supportFolder);
    if (!QDir().mkpath(folder)) return QStringLiteral("cannot create %1").arg(folder);
    for (const QString &name : fileNames()) {
      const QString target = folder + "/" + name;
      // Presence alone decides; the content is not compared, so a changed asset does not replace a
      // copy installed earlier.
      if (QFileInfo::exists(target)) continue;
      QFile asset(environment.assetRoot + "/" + kAssetFolder + name);
      if (!asset.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read asset %1: %2").arg(name, asset.errorString());
      const QByteArray bytes = asset.readAll();
      // Whole or not at all: a cut file would count as installed at the next start.
      QSaveFile out(target);
      // With the fallback, QSaveFile could write straight into the target when it cannot make its
      // temporary file, and a failure could then leave a cut file.
      out.setDirectWriteFallback(false);
      if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() ||
          out.error() != QFileDevice::NoError) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(target, reason);
      }
      // Only the commit puts the file under its final name, so it can still fail after every byte
      // was written.
      if (!out.commit()) return QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
    }
  }
  // Reached only once the folder is settled; the test matters because calling an empty
  // std::function throws.
  if (environment.tellEngine) environment.tellEngine(folder);
  return std::nullopt;
}

}  // namespace platform
