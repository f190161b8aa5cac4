#include "models/folder_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace models {

FileResult FileResult::failure(const QString &path, const QString &reason) {
  return {QStringLiteral("%1: %2").arg(path, reason.isEmpty() ? QStringLiteral("failed") : reason)};
}

QString defaultStorageFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         QStringLiteral("/GrivelleGames");
}

FileResult ensureFolder(const QString &folder) {
  if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) return {};
  return FileResult::failure(folder, QStringLiteral("cannot create the folder"));
}

FileBytes readWholeFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {{}, FileResult::failure(path, file.errorString())};
  FileBytes read{file.readAll(), {}};
  if (file.error() != QFileDevice::NoError)
    read.result = FileResult::failure(path, file.errorString());
  return read;
}

FolderWriter::FolderWriter() {
  pool_.setMaxThreadCount(4);
  pool_.setExpiryTimeout(2000);
}

FolderWriter::~FolderWriter() { waitForPending(); }

FolderWriter &FolderWriter::shared() {
  static FolderWriter writer;
  return writer;
}

FileResult FolderWriter::writeNow(const QString &path, const QByteArray &bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!ensureFolder(folder).ok())
    return FileResult::failure(path, QStringLiteral("cannot create the folder ") + folder);
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return FileResult::failure(path, file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return FileResult::failure(path, reason);
  }
  if (!file.commit()) return FileResult::failure(path, file.errorString());
  return {};
}

FileResult FolderWriter::removeNow(const QString &path) {
  QFile file(path);
  if (!file.exists() || file.remove()) return {};
  return FileResult::failure(path, file.errorString());
}

QFuture<FileResult> FolderWriter::write(const QString &path, std::function<QByteArray()> content) {
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  QFuture<FileResult> future = promise->future();
  enqueue(path, [promise, path, content = std::move(content)] {
    promise->addResult(writeNow(path, content()));
    promise->finish();
  });
  return future;
}

QFuture<FileResult> FolderWriter::remove(const QString &path) {
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  QFuture<FileResult> future = promise->future();
  enqueue(path, [promise, path] {
    promise->addResult(removeNow(path));
    promise->finish();
  });
  return future;
}

void FolderWriter::waitForPending() { pool_.waitForDone(); }

void FolderWriter::enqueue(const QString &path, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  std::deque<std::function<void()>> &lane = lanes_[path];
  lane.push_back(std::move(task));
  // A lane that already has work has a worker draining it.
  if (lane.size() == 1) pool_.start([this, path] { drain(path); });
}

void FolderWriter::drain(const QString &path) {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      task = std::move(lanes_[path].front());
    }
    task();
    std::lock_guard lock(mutex_);
    auto it = lanes_.find(path);
    it->pop_front();
    if (it->empty()) {
      lanes_.erase(it);
      return;
    }
  }
}

}  // namespace models
