/*
 * Loads two remembered values from a small JSON file when constructed and writes both back
 * whenever one of them changes. The getters answer from memory, so the file is read only once.
 */
#include "models/desktop_memory.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "models/folder_writer.h"

namespace models {

namespace {

constexpr qint64 kMemoryLimit = 64 * 1024;

}  // namespace

DesktopMemory::DesktopMemory(QString folder, FolderWriter *writer)
    : folder_(folder.isEmpty() ? defaultStorageFolder() : std::move(folder)),
      writer_(writer != nullptr ? writer : &FolderWriter::shared()) {
  const FileBytes read = readWholeFile(path(), kMemoryLimit);
  // Leaves both values empty, as does text that is not a JSON object: the parse then yields an
  // empty object.
  if (!read.result.ok()) return;
  const QJsonObject json = QJsonDocument::fromJson(read.bytes).object();
  windowGeometry_ =
      QByteArray::fromBase64(json.value(QStringLiteral("windowGeometry")).toString().toLatin1());
  pictureFolder_ = json.value(QStringLiteral("pictureFolder")).toString();
}

QString DesktopMemory::path() const { return folder_ + QLatin1Char('/') + QLatin1String(kFileName); }

void DesktopMemory::setWindowGeometry(const QByteArray &geometry) {
  // An unchanged value starts no write.
  if (geometry == windowGeometry_) return;
  windowGeometry_ = geometry;
  save();
}

void DesktopMemory::setPictureFolder(const QString &folder) {
  if (folder == pictureFolder_) return;
  pictureFolder_ = folder;
  save();
}

void DesktopMemory::save() {
  QJsonObject json;
  // Empty values are left out; reading an absent key gives an empty value again.
  if (!windowGeometry_.isEmpty())
    json.insert(QStringLiteral("windowGeometry"), QString::fromLatin1(windowGeometry_.toBase64()));
  if (!pictureFolder_.isEmpty()) json.insert(QStringLiteral("pictureFolder"), pictureFolder_);
  // Turned into bytes now and captured by value, so the write does not depend on later changes or
  // on this object.
  const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
  // A failed write loses only this convenience: the next run opens as on a first one.
  writer_->write(path(), [bytes] { return bytes; });
}

}  // namespace models
