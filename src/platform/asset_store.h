#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace platform {

// The packaged assets: a folder holding "assets/" and the manifest the build writes there,
// one asset path a line ("assets/help/index.html"). Paths are relative to the folder and
// never climb out of "assets/".
class AssetStore {
 public:
  static constexpr const char *kManifestPath = "assets/manifest.txt";

  explicit AssetStore(QString root = {});
  // The assets beside the executable.
  static AssetStore besideExecutable();

  const QString &root() const { return root_; }
  // True when the manifest lists the path; false when it does not or cannot be read.
  bool has(const QString &path) const;
  // The asset's bytes; nothing when the path is unsafe or the file cannot be read.
  std::optional<QByteArray> read(const QString &path) const;

  bool operator==(const AssetStore &other) const { return root_ == other.root_; }

  // Whether the path stays inside "assets/": no "..", no absolute path, no empty parts.
  static bool isSafePath(const QString &path);

 private:
  QString root_;
};

}  // namespace platform
