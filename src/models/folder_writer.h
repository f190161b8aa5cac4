#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "util/failure_kind.h"
#include "util/off_thread.h"

namespace models {

// What a file operation gave: success, or the file and the reason it failed, with the
// kind of failure the player is told of (a full disk, a read-only one, no permission).
struct FileResult {
  QString error;
  util::FailureKind kind = util::FailureKind::other;

  bool ok() const { return error.isEmpty(); }
  static FileResult failure(const QString &path, const QString &reason,
                            util::FailureKind kind = util::FailureKind::other);
};

// The largest file of each kind that is read; a bigger one is refused unread. A game
// file holds a whole state per undo step, so a long history takes many megabytes.
namespace file_limits {
inline constexpr qint64 settings = 256 * 1024;
inline constexpr qint64 smallRecord = 4 * 1024 * 1024;  // exemplars, ledgers, the pre-fill
inline constexpr qint64 queueBin = 32 * 1024 * 1024;
inline constexpr qint64 gameFile = 256 * 1024 * 1024;
inline constexpr qint64 packagedAsset = 256 * 1024 * 1024;
}  // namespace file_limits

// The storage folder: the documents folder followed by "/GrivelleGames".
QString defaultStorageFolder();
// Creates the folder and its missing parents.
FileResult ensureFolder(const QString &folder);
// From now on the process writes, removes and creates nothing in its folders: each such
// operation fails with the reason. For a launch that could not lock the album.
void refuseWrites(const QString &reason);
// The failure an operation on the path gives while writes are refused.
std::optional<FileResult> writesRefused(const QString &path);
// The whole file, or the reason it could not be read. Only a regular file (or a link to
// one) of at most limit bytes is read: a FIFO, a device or a folder is refused without
// waiting on it, and so is a file over the limit.
struct FileBytes {
  QByteArray bytes;
  FileResult result;
};
FileBytes readWholeFile(const QString &path, qint64 limit);

// What kept a write from the disk: a full disk, a read-only one or no permission, else
// other. error is the system's error number of the failed call, 0 when unknown; the folder
// and the file are looked at when it tells nothing (the free space only for a size of 0
// or more).
util::FailureKind writeFailureKind(const QString &path, int error, qint64 size);

// Removes the temporary files that writing left in the folder when the process was killed
// mid-write: beside a file whose name owns accepts, that name followed by the six letters
// QSaveFile adds, or by ".tmp". Only regular files go, links are not followed; every other
// file stays. Only for the process that alone writes the folder; gives the paths removed.
QStringList removeLeftTemporariesIn(const QString &folder,
                                    const std::function<bool(const QString &name)> &owns);

// Syncs the folder, so that the renames and removals made in it last across a power cut.
// A file system that cannot sync a folder counts as done.
FileResult syncFolder(const QString &folder);

// The one writer of the storage folder. Every file is written whole through QSaveFile, so
// a crash leaves the old file or the new one, never a mix; the old file is replaced only
// once every byte of the new one has reached the disk, and the folder is synced after (a failed
// sync goes to the error log; the write is done, its file whole). Work on one
// path runs one item at a time in the order asked; different paths run side by side; all of it off
// the calling thread. The futures finish on the thread that made the writer, in its event loop or
// in waitForPending, so continuations attached there never race their finish.
class FolderWriter {
 public:
  FolderWriter();
  // Waits for the pending work.
  ~FolderWriter();
  FolderWriter(const FolderWriter &) = delete;
  FolderWriter &operator=(const FolderWriter &) = delete;

  // The writer the app's stores share.
  static FolderWriter &shared();

  // Writes what content gives, creating the folder first when missing. content runs on
  // the worker, so a large record is encoded there.
  QFuture<FileResult> write(const QString &path, std::function<QByteArray()> content);
  // Deletes the file; success when there is none.
  QFuture<FileResult> remove(const QString &path);
  // Blocks until everything asked so far has finished, its futures too. On the writer's
  // thread.
  void waitForPending();
  // Blocks until the future of work asked of this writer has finished. On the writer's
  // thread.
  void waitFor(const QFuture<FileResult> &future);

  // The write itself, on the calling thread.
  static FileResult writeNow(const QString &path, const QByteArray &bytes);
  static FileResult removeNow(const QString &path);

 private:
  struct Done {
    std::shared_ptr<QPromise<FileResult>> promise;
    FileResult result;
  };
  QFuture<FileResult> enqueue(const QString &path, std::function<FileResult()> task);
  void drain(const QString &path);
  // Finishes the futures of the work done so far; false when there was none.
  bool deliver();

  std::mutex mutex_;
  // Per path, the running item first and then those waiting.
  QHash<QString, std::deque<std::function<void()>>> lanes_;
  std::vector<Done> done_;
  std::unique_ptr<QObject> home_;
  util::ReturnPath back_;
  util::WorkPool pool_;
};

}  // namespace models
