#include "models/folder_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace models {

FileResult FileResult::failure(const QString &path, const QString &reason, util::FailureKind kind) {
  return {QStringLiteral("%1: %2").arg(path, reason.isEmpty() ? QStringLiteral("failed") : reason),
          kind};
}

QString defaultStorageFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         QStringLiteral("/GrivelleGames");
}

FileResult ensureFolder(const QString &folder) {
  if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) return {};
  return FileResult::failure(folder, QStringLiteral("cannot create the folder"));
}

namespace {

QString tooLarge(qint64 size, qint64 limit) {
  return QStringLiteral("refused: %1 bytes, more than the %2 read for a file of its kind")
      .arg(size)
      .arg(limit);
}

// Reads what the file holds, up to limit bytes, into a buffer sized by the file: the size
// found when it was opened first, then more in steps should it have grown since.
// QIODevice::read(n) would reserve n bytes whatever the file holds.
FileBytes readOpened(QFile &file, const QString &path, qint64 size, qint64 limit) {
  constexpr qint64 kStep = 64 * 1024;
  // One byte over the size tells at once whether the file has grown. The buffer is sized
  // exactly: resize() would round a growing buffer up to twice its size.
  qint64 want = std::min(std::max<qint64>(size, 0), limit) + 1;
  QByteArray bytes(static_cast<qsizetype>(want), Qt::Uninitialized);
  qint64 have = 0;
  for (;;) {
    bytes.reserve(static_cast<qsizetype>(have + want));
    bytes.resize(static_cast<qsizetype>(have + want));
    // An unbuffered read of a regular file stops short only at its end.
    const qint64 got = file.read(bytes.data() + have, want);
    if (got < 0)
      return {{}, FileResult::failure(path, file.errorString(), util::FailureKind::unreadable)};
    have += got;
    if (have > limit)
      return {{}, FileResult::failure(path, tooLarge(have, limit), util::FailureKind::unreadable)};
    if (got < want) break;
    want = std::min(kStep, limit + 1 - have);
  }
  bytes.resize(static_cast<qsizetype>(have));
  // A file that shrank while read, or grew, keeps no spare room.
  if (bytes.capacity() > have + kStep) bytes.squeeze();
  return {std::move(bytes), {}};
}

}  // namespace

FileBytes readWholeFile(const QString &path, qint64 limit) {
  const auto refused = [&path](const QString &reason) {
    return FileBytes{{}, FileResult::failure(path, reason, util::FailureKind::unreadable)};
  };
#ifdef Q_OS_WIN
  const QFileInfo info(path);
  if (!info.exists()) return refused(QStringLiteral("no such file"));
  if (!info.isFile()) return refused(QStringLiteral("refused: not a regular file"));
  if (info.size() > limit) return refused(tooLarge(info.size(), limit));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return refused(file.errorString());
  return readOpened(file, path, info.size(), limit);
#else
  // Opened without waiting, so a FIFO cannot hold the read; then the kind and size of
  // what was opened decide, not of what the name showed a moment before.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refused(QString::fromLocal8Bit(std::strerror(errno)));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return refused(QStringLiteral("refused: not a regular file"));
  }
  if (status.st_size > limit) {
    ::close(fd);
    return refused(tooLarge(status.st_size, limit));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return refused(file.errorString());
  }
  return readOpened(file, path, status.st_size, limit);
#endif
}

util::FailureKind writeFailureKind(const QString &path, int error, qint64 size) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return util::FailureKind::diskFull;
    case EROFS: return util::FailureKind::readOnly;
    case EACCES:
    case EPERM: return util::FailureKind::noPermission;
    default: break;
  }
  // Qt does not always keep the error number: look at where the file goes.
  const QFileInfo file(path);
  QString folder = file.absolutePath();
  while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
    folder = QFileInfo(folder).absolutePath();
  const QStorageInfo storage(folder);
  if (storage.isValid() && storage.isReadOnly()) return util::FailureKind::readOnly;
  if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()))
    return util::FailureKind::noPermission;
  // The new file and the old one side by side, and room for the folder's entry.
  if (size >= 0 && storage.isValid() && storage.bytesAvailable() >= 0 &&
      storage.bytesAvailable() < size + 64 * 1024)
    return util::FailureKind::diskFull;
  return util::FailureKind::other;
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

namespace {

// Pushes the file's bytes to the disk; a file system without the call counts as done.
bool syncToDisk(QFileDevice &file, int &error) {
#ifdef Q_OS_WIN
  if (_commit(file.handle()) == 0) return true;
  error = errno;
  return false;
#else
  if (::fsync(file.handle()) == 0) return true;
  error = errno;
  return error == EINVAL || error == ENOTSUP;
#endif
}

}  // namespace

namespace {

// Removes the regular files of the folder whose names match, not following links.
void removeMatching(const QString &folder, const QRegularExpression &pattern, QStringList &removed) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  bool any = false;
  for (const QFileInfo &entry : entries) {
    if (!pattern.match(entry.fileName()).hasMatch()) continue;
    if (QFile::remove(entry.filePath())) {
      removed.append(entry.filePath());
      any = true;
    }
  }
  if (any) syncFolder(folder);
}

}  // namespace

QStringList removeLeftTemporaries(const QString &storageFolder, const QString &queueFolder) {
  // QSaveFile's temporary file is the target's name, ".", and six letters.
  static const QRegularExpression storage(QStringLiteral(
      "^([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.gvljson|"
      "exemplars\\.json|settings\\.json|repairs\\.json|desktop\\.json)"
      "\\.([A-Za-z]{6}|tmp)$"));
  static const QRegularExpression queues(QStringLiteral(
      "^(queue_[0-9]+_[0-9]+_[0-9]+\\.json|asset_prefill\\.json)\\.([A-Za-z]{6}|tmp)$"));
  QStringList removed;
  removeMatching(storageFolder, storage, removed);
  removeMatching(queueFolder, queues, removed);
  return removed;
}

FileResult syncFolder(const QString &folder) {
#ifdef Q_OS_WIN
  Q_UNUSED(folder);
  return {};
#else
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (::fsync(fd) != 0) error = errno;
    ::close(fd);
  }
  // A file system that cannot sync a folder keeps its renames as it can.
  if (error == 0 || error == EINVAL || error == ENOTSUP) return {};
  return FileResult::failure(
      folder,
      QStringLiteral("cannot sync the folder: ") + QString::fromLocal8Bit(std::strerror(error)),
      writeFailureKind(folder + QStringLiteral("/."), error, -1));
#endif
}

FileResult FolderWriter::writeNow(const QString &path, const QByteArray &bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  const auto failed = [&path, &bytes](const QString &reason, int error) {
    return FileResult::failure(path, reason, writeFailureKind(path, error, bytes.size()));
  };
  errno = 0;
  if (!ensureFolder(folder).ok())
    return failed(QStringLiteral("cannot create the folder ") + folder, errno);
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString(), errno);
  // QSaveFile::commit() in Qt 6.4 replaces the old file even when the flush of its buffered
  // tail fails, so every byte is flushed and synced here first.
  errno = 0;
  int error = 0;
  const bool written =
      file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
  if (!written) error = errno;
  if (!written || !syncToDisk(file, error)) {
    // Qt files a full disk as a resource error, at times with no text of its own.
    if (error == 0 && file.error() == QFileDevice::ResourceError) error = ENOSPC;
    const QString reason =
        error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
    file.cancelWriting();
    return failed(reason, error);
  }
  errno = 0;
  if (!file.commit()) return failed(file.errorString(), errno);
  // The rename is the folder's: it lasts across a power cut once the folder is synced.
  return syncFolder(folder);
}

FileResult FolderWriter::removeNow(const QString &path) {
  QFile file(path);
  if (!file.exists()) return {};
  errno = 0;
  if (file.remove()) return {};
  return FileResult::failure(path, file.errorString(), writeFailureKind(path, errno, -1));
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
