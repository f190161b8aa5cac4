#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// Makes sure the engine's group-map files are in a folder it can read, then names that
// folder to the engine. Runs once at start-up, before anything else uses the engine.
class GroupMapInstaller {
 public:
  // The environment variable that names the folder instead of the default.
  static constexpr const char *kFolderVariable = "SUDOKU_GROUP_MAPS_DIR";
  static constexpr const char *kAssetFolder = "assets/group_maps/";

  struct Environment {
    QString variableValue;  // the variable's text, empty when unset
    QString supportFolder;  // the per-user application-support folder
    QString assetRoot;      // the folder that holds "assets/"
    std::function<void(const QString &)> tellEngine;
  };

  // The fifteen files, in copying order.
  static const QStringList &fileNames();
  static bool ownsFileName(const QString &name) { return fileNames().contains(name); }
  // The folder the files are copied into, inside the application-support folder; empty
  // when there is none.
  static QString installFolder(const QString &supportFolder);
  // That folder of this process.
  static QString defaultInstallFolder();

  // The environment of this process: the variable, the app-support folder and the
  // assets beside the executable; `tellEngine` passes the folder to the engine.
  static Environment processEnvironment(std::function<void(const QString &)> tellEngine);

  // Copies every file missing from the default folder (an existing file is never
  // overwritten) unless the variable names a folder, then tells the engine the folder.
  // Returns the error text of the step that failed; the engine is then not told.
  static std::optional<QString> initGroupMaps(const Environment &environment);
};

}  // namespace platform
