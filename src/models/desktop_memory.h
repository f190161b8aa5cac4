#pragma once

#include <QByteArray>
#include <QString>

namespace models {

class FolderWriter;

// What the desktop app remembers between runs beside its settings: the window's place and
// size, and the folder the last picture was taken from. Kept in "desktop.json" in the
// storage folder; a missing or unreadable file remembers nothing.
class DesktopMemory {
 public:
  // Reads the file now: it is a few hundred bytes.
  explicit DesktopMemory(QString folder = {}, FolderWriter *writer = nullptr);

  static constexpr const char *kFileName = "desktop.json";
  static bool ownsFileName(const QString &name) { return name == QLatin1String(kFileName); }

  QString path() const;
  // As QWidget::saveGeometry gives it; empty when none is kept.
  const QByteArray &windowGeometry() const { return windowGeometry_; }
  // Empty when none is kept.
  const QString &pictureFolder() const { return pictureFolder_; }

  // Each setter starts a write without waiting for it.
  void setWindowGeometry(const QByteArray &geometry);
  void setPictureFolder(const QString &folder);

 private:
  void save();

  QString folder_;
  FolderWriter *writer_;
  QByteArray windowGeometry_;
  QString pictureFolder_;
};

}  // namespace models
