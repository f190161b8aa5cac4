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

FolderWriter::FolderWriter() : home_(std::make_unique<QObject>()), back_(home_.get()) {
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
  return enqueue(path, [path, content = std::move(content)] { return writeNow(path, content()); });
}

QFuture<FileResult> FolderWriter::remove(const QString &path) {
  return enqueue(path, [path] { return removeNow(path); });
}

void FolderWriter::waitForPending() {
  // Continuations of finished work may ask for more.
  do {
    pool_.waitForDone();
  } while (deliver());
}

void FolderWriter::waitFor(const QFuture<FileResult> &future) {
  while (!future.isFinished()) {
    const bool idle = pool_.waitForDone(10);
    // Nothing left to finish: the future is not this writer's.
    if (!deliver() && idle) return;
  }
}

QFuture<FileResult> FolderWriter::enqueue(const QString &path, std::function<FileResult()> task) {
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  QFuture<FileResult> future = promise->future();
  std::lock_guard lock(mutex_);
  std::deque<std::function<void()>> &lane = lanes_[path];
  lane.push_back([this, promise, task = std::move(task)] {
    FileResult result = task();
    {
      std::lock_guard guard(mutex_);
      done_.push_back({promise, std::move(result)});
    }
    back_.send([this] { deliver(); });
  });
  // A lane that already has work has a worker draining it.
  if (lane.size() == 1) util::startOnPool(pool_, [this, path] { drain(path); });
  return future;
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

bool FolderWriter::deliver() {
  std::vector<Done> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
  }
  for (Done &item : done) {
    item.promise->addResult(std::move(item.result));
    item.promise->finish();
  }
  return !done.empty();
}

}  // namespace models
