/*
 * Looks up and reads files under a root folder by relative path. The two are independent: has
 * compares the path with the manifest's lines and never opens the asset, while read checks the
 * path's form and never consults the manifest.
 */
#include "platform/asset_store.h"

#include <QCoreApplication>
#include <QFile>

namespace platform {

AssetStore::AssetStore(QString root) : root_(std::move(root)) {}

AssetStore AssetStore::besideExecutable() {
  return AssetStore(QCoreApplication::applicationDirPath());
}

bool AssetStore::isSafePath(const QString &path) {
  if (!path.startsWith(u"assets/") || path.contains(u'\\') || path.contains(u':')) return false;
  const auto parts = path.split(u'/');
  // Empty parts come from a doubled or trailing slash: "assets/" splits into "assets" and "".
  for (const QString &part : parts)
    if (part.isEmpty() || part == u"." || part == u"..") return false;
  return true;
}

bool AssetStore::has(const QString &path) const {
  // Read anew each time: the manifest is small and the asked paths are few.
  QFile file(root_ + u'/' + QString::fromLatin1(kManifestPath));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  while (!file.atEnd()) {
    // readLine keeps the line break, which would defeat the comparison; trimmed drops it.
    if (QString::fromUtf8(file.readLine()).trimmed() == path) return true;
  }
  return false;
}

std::optional<QByteArray> AssetStore::read(const QString &path) const {
  if (!isSafePath(path)) return std::nullopt;
  QFile file(root_ + u'/' + path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace platform
