/*
 * Checks that files are replaced whole or not at all, both through the queue of a FolderWriter and
 * through its direct calls. Queued work on one path runs in order on worker threads, while its
 * futures finish on the writer's own thread, so tests call waitForPending or run the event loop
 * before they read results. Injected disk errors show what a failed write leaves behind. The last
 * tests cover bounded reading, the removal of temporary files left by a killed run, and a process
 * that has given up writing.
 */
#include "models/folder_writer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "full_disk.h"
#include "models/left_temporaries.h"
#include "storage_fixture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace models;

using models::FileResult;
using models::FolderWriter;

namespace {

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty file.
QByteArray contentOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(FolderWriter, WorkOnOnePathRunsOneAtATimeInTheOrderAsked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sub/deeper/game.gvljson"));
  const QString other = dir.filePath(QStringLiteral("other.json"));
  FolderWriter writer;
  std::mutex mutex;
  std::vector<int> started;
  std::atomic<int> running{0};
  // Set from within the content callbacks when two of them for the same path run at once.
  std::atomic<bool> overlapped{false};
  std::mt19937 random(7);
  std::vector<QFuture<FileResult>> futures;
  for (int i = 0; i < 40; ++i) {
    // Drawn here on the test thread, since the generator is not guarded. Pauses of 0 to 2 ms would
    // let later work overtake earlier work if the order were not kept.
    const int pause = static_cast<int>(random() % 3);
    // The number and the pause are copied because the loop moves on before the callback runs. The
    // rest is held by reference, which holds good because waitForPending returns before those
    // variables go.
    auto content = [&, i, pause] {
      // fetch_add returns the count before the addition, so anything above 0 means that another
      // callback has not ended yet.
      if (running.fetch_add(1) > 0) overlapped = true;
      {
        std::lock_guard lock(mutex);
        started.push_back(i);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      running.fetch_sub(1);
      return QByteArray::number(i);
    };
    // The removal is queued between writes 19 and 20. It must take its turn like a write: run
    // late, it would delete newer contents.
    if (i == 20) futures.push_back(writer.remove(path));
    futures.push_back(writer.write(path, content));
    // Another file's work is free to run beside it.
    writer.write(other, [i] { return QByteArray::number(i); });
  }
  writer.waitForPending();
  // Holds 41 results, 40 writes and the one removal. waitForPending has to leave them finished
  // without a turn of the event loop.
  for (const auto &future : futures) {
    ASSERT_TRUE(future.isFinished());
    EXPECT_TRUE(future.result().ok()) << future.result().error.toStdString();
  }
  std::vector<int> inOrder(40);
  for (int i = 0; i < 40; ++i) inOrder[static_cast<size_t>(i)] = i;
  EXPECT_EQ(started, inOrder);
  EXPECT_FALSE(overlapped);
  // The last write asked for wins, in the busy file as well as in the other one.
  EXPECT_EQ(contentOf(path), "39");
  EXPECT_EQ(contentOf(other), "39");
  // QSaveFile leaves no temporary files behind.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub/deeper"))).entryList(QDir::Files),
            QStringList{QStringLiteral("game.gvljson")});
}

TEST(FolderWriter, FailuresNameTheFileAndKeepTheOldOne) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("plain"));
  ASSERT_TRUE(FolderWriter::writeNow(blocker, "old").ok());
  // The three jobs below go to different paths, and each result is looked at only after all of
  // them are done.
  FolderWriter writer;

  // A folder that cannot be made because a file stands in its place.
  QFuture<FileResult> underFile =
      writer.write(blocker + QStringLiteral("/x.json"), [] { return QByteArray("new"); });
  // A target that is a folder cannot be replaced.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
  QFuture<FileResult> overFolder =
      writer.write(dir.filePath(QStringLiteral("folder.json")), [] { return QByteArray("new"); });
  // Removing a file that is not there counts as success, because the wanted state is already
  // reached.
  QFuture<FileResult> missing = writer.remove(dir.filePath(QStringLiteral("none.json")));
  writer.waitForPending();

  // The message begins with the full path asked for, not with the folder that could not be made.
  EXPECT_TRUE(underFile.result().error.startsWith(blocker + QStringLiteral("/x.json: ")))
      << underFile.result().error.toStdString();
  EXPECT_TRUE(overFolder.result().error.startsWith(dir.filePath(QStringLiteral("folder.json"))))
      << overFolder.result().error.toStdString();
  EXPECT_TRUE(missing.result().ok());
  // The plain file that stood in the folder's place must come through unchanged.
  EXPECT_EQ(contentOf(blocker), "old");
}

TEST(FolderWriter, DestructionWaitsForPendingWrites) {
  QTemporaryDir dir;
  {
    FolderWriter writer;
    // The pauses make it likely that work is still open when the block ends. Nobody waits for it
    // by hand, so complete files afterwards are the destructor's doing.
    for (int i = 0; i < 20; ++i) {
      writer.write(dir.filePath(QStringLiteral("f%1.json").arg(i)), [i] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return QByteArray::number(i);
      });
    }
  }
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("f%1.json").arg(i))), QByteArray::number(i));
}

TEST(FolderWriter, FuturesFinishOnTheWritersThreadOnly) {
  // QCoreApplication keeps references to argc and argv, so they must outlive it; hence the
  // statics. The application is made only if there is none yet, and it is left in place for later
  // tests.
  static int argc = 1;
  static char name[] = "folder_writer_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.json"));
  FolderWriter writer;
  QFuture<FileResult> future = writer.write(path, [] { return QByteArray("a"); });
  // Written on a worker, but finished only here, so a continuation attached now cannot
  // meet a finish on another thread.
  QDeadlineTimer deadline(10000);
  while (contentOf(path) != "a" && !deadline.hasExpired()) QThread::msleep(1);
  // The contents are on disk, and the pause gives the worker time to end its job. A future that is
  // still open now is therefore waiting for this thread and not for the disk.
  QThread::msleep(20);
  EXPECT_FALSE(future.isFinished());
  QThread *continuedOn = nullptr;
  QFuture<void> next =
      future.then([&continuedOn](FileResult) { continuedOn = QThread::currentThread(); });
  // Running the event loop lets the writer's finish reach this thread. The deadline is shared with
  // the wait above, so both together take about ten seconds at most.
  while (!next.isFinished() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(continuedOn, QThread::currentThread());
  EXPECT_TRUE(future.result().ok());
}

namespace {

// Hidden and system entries are listed as well, so a leftover temporary file does not escape the
// checks by its name.
QStringList filesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

// The disk refuses the bytes: the old file stays whole, nothing is left beside it, the
// result names the kind of failure, and once the disk takes bytes again the write goes
// through. A small file is the one Qt buffers and writes only at its final flush.
TEST(FolderWriter, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  // Each row names the error to inject and the kind expected from it. A used-up quota counts as a
  // full disk, and an input/output error has no kind of its own. Rows without a last value refuse
  // the writes; the others let the bytes through and fail the sync, which must count as a failed
  // write as well.
  const struct {
    const char *name;
    int error;
    qsizetype size;
    bool oldFile;
    util::FailureKind kind;
    fixture::FullDisk::Calls calls = fixture::FullDisk::Calls::writes;
  } cases[] = {
      {"small over an old file, disk full", ENOSPC, 300, true, util::FailureKind::diskFull},
      {"large over an old file, disk full", ENOSPC, 40000, true, util::FailureKind::diskFull},
      {"small new file, disk full", ENOSPC, 7293, false, util::FailureKind::diskFull},
      {"quota", EDQUOT, 500, true, util::FailureKind::diskFull},
      {"read-only", EROFS, 500, true, util::FailureKind::readOnly},
      {"no permission", EACCES, 500, true, util::FailureKind::noPermission},
      {"input/output error", EIO, 500, true, util::FailureKind::other},
      {"the sync fails", EIO, 500, true, util::FailureKind::other,
       fixture::FullDisk::Calls::fileSyncs},
      {"the sync of a new file finds the disk full", ENOSPC, 500, false,
       util::FailureKind::diskFull, fixture::FullDisk::Calls::fileSyncs},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.gvljson"));
    const QByteArray old(339, 'o');
    if (c.oldFile) {
      ASSERT_TRUE(FolderWriter::writeNow(path, old).ok());
    }
    const QByteArray next(c.size, 'n');
    {
      // The counter runs on over all cases, so its growth is checked and not its value. Without
      // growth the error was never injected and the case would prove nothing.
      const int before = fixture::FullDisk::refused();
      // Refuses calls for as long as it lives. The inner block ends it before the retry, which
      // needs a working disk.
      fixture::FullDisk full(dir.path(), c.error, c.calls);
      const FileResult result = FolderWriter::writeNow(path, next);
      EXPECT_GT(fixture::FullDisk::refused(), before);
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(result.kind, c.kind);
      EXPECT_TRUE(result.error.startsWith(path)) << result.error.toStdString();
    }
    // With an old file the old bytes must be there in full; without one, no partial new file may
    // appear.
    EXPECT_EQ(contentOf(path), c.oldFile ? old : QByteArray("<missing>"));
    EXPECT_EQ(filesIn(dir.path()),
              c.oldFile ? QStringList{QStringLiteral("game.gvljson")} : QStringList{});
    // Room again: the next write goes through.
    EXPECT_TRUE(FolderWriter::writeNow(path, next).ok());
    EXPECT_EQ(contentOf(path), next);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("game.gvljson")});
  }
}

// The rename has published the whole new file when the folder's sync fails: the write is
// done, nothing is left beside the file, and the error log says the rename may not last a
// power cut. A file system that cannot sync a folder at all logs nothing.
TEST(FolderWriter, AFailedSyncOfTheFolderIsLoggedAndTheWriteIsDone) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("queue_0_0_3.json"));
  ASSERT_TRUE(FolderWriter::writeNow(path, "[]").ok());
  const QByteArray next(4000, 'n');
  {
    // Catches the logged errors, because the result itself reports success and would not show the
    // failed sync.
    storage_fixture::ErrorHook errors;
    const int before = fixture::FullDisk::refused();
    fixture::FullDisk full(dir.path(), EIO, fixture::FullDisk::Calls::folderSyncs);
    const FileResult result = FolderWriter::writeNow(path, next);
    // Exactly one call was refused, so a write syncs its folder once and does not try again after
    // the failure.
    EXPECT_EQ(fixture::FullDisk::refused(), before + 1);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(errors.messages().size(), 1);
    const QString logged = errors.messages().front();
    EXPECT_TRUE(logged.startsWith(path)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("power cut")) &&
                logged.contains(QStringLiteral("cannot sync the folder")))
        << logged.toStdString();
  }
  EXPECT_EQ(contentOf(path), next);
  EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("queue_0_0_3.json")});
  storage_fixture::ErrorHook errors;
  // EINVAL stands for a file system without folder sync, as opposed to the EIO above, which is a
  // real failure and gets logged.
  fixture::FullDisk cannot(dir.path(), EINVAL, fixture::FullDisk::Calls::folderSyncs);
  EXPECT_TRUE(FolderWriter::writeNow(path, "[1]").ok());
  EXPECT_EQ(contentOf(path), "[1]");
  EXPECT_TRUE(errors.messages().isEmpty());
}

TEST(FolderWriter, AQueuedWriteOnAFullDiskFailsAsDiskFull) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.json"));
  ASSERT_TRUE(FolderWriter::writeNow(path, "{\"splitView\":true}").ok());
  FolderWriter writer;
  // Declared outside the block, so the result can be read after the disk takes bytes again.
  QFuture<FileResult> write;
  {
    fixture::FullDisk full(dir.path());
    write = writer.write(path, [] { return QByteArray("{\"splitView\":false}"); });
    // The wait must happen while the disk still refuses. Otherwise the queued job could run after
    // the block and succeed.
    writer.waitForPending();
  }
  ASSERT_TRUE(write.isFinished());
  EXPECT_EQ(write.result().kind, util::FailureKind::diskFull);
  EXPECT_EQ(contentOf(path), "{\"splitView\":true}");
}

TEST(FolderWriter, AFolderThatCannotBeWrittenIsNoPermission) {
  // Permission bits do not hold root back, so the write would succeed there and the check would
  // fail for no fault of the code.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  QTemporaryDir dir;
  const QString locked = dir.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(locked));
  // The folder can still be entered and listed but takes no new file, and a new file is what a
  // write needs first.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const FileResult result = FolderWriter::writeNow(locked + QStringLiteral("/a.json"), "{}");
  // The write permission comes back before the checks, so the temporary folder can be cleared away
  // whatever was left in it.
  QFile::setPermissions(locked,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(result.kind, util::FailureKind::noPermission) << result.error.toStdString();
  EXPECT_TRUE(filesIn(locked).isEmpty());
}

// Only a regular file within the limit is read; anything else is refused at once.
TEST(ReadWholeFile, ReadsOnlyRegularFilesWithinTheLimit) {
  QTemporaryDir dir;
  const QString plain = dir.filePath(QStringLiteral("plain.json"));
  ASSERT_TRUE(FolderWriter::writeNow(plain, QByteArray(100, 'x')).ok());
  // Opening a pipe for reading normally blocks until a writer comes, so the reader must find out
  // what it is without waiting on it.
  const QString fifo = dir.filePath(QStringLiteral("fifo.json"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // This device never comes to an end; reading it whole would not stop by itself.
  const QString zero = dir.filePath(QStringLiteral("zero.json"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  const QString linked = dir.filePath(QStringLiteral("linked.json"));
  ASSERT_TRUE(QFile::link(plain, linked));
  const QString folder = dir.filePath(QStringLiteral("folder.json"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The limit itself is still allowed: a file of 100 bytes is read with a limit of 100 and refused
  // with 99. A link is judged by what it leads to, so the one to the plain file is read and the
  // one to the device is not.
  const struct {
    QString path;
    qint64 limit;
    bool read;
    const char *reason;
  } cases[] = {
      {plain, 100, true, ""},
      {plain, 99, false, "more than the 99"},
      {linked, 1000, true, ""},
      {fifo, 1000, false, "not a regular file"},
      {zero, 1000, false, "not a regular file"},
      {folder, 1000, false, "not a regular file"},
      {dir.filePath(QStringLiteral("none.json")), 1000, false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const FileBytes file = readWholeFile(c.path, c.limit);
    EXPECT_EQ(file.result.ok(), c.read) << file.result.error.toStdString();
    if (c.read) {
      EXPECT_EQ(file.bytes, QByteArray(100, 'x'));
    } else {
      // A refused file hands over no bytes, not even the part that would have fitted the limit.
      EXPECT_TRUE(file.bytes.isEmpty());
      EXPECT_EQ(file.result.kind, util::FailureKind::unreadable);
      EXPECT_TRUE(file.result.error.contains(QString::fromLatin1(c.reason)))
          << file.result.error.toStdString();
    }
  }
}

// A read keeps a buffer the size of the file, not of the limit of its kind: the limit of a
// game file is hundreds of megabytes, and every game of the album is read at start-up.
TEST(ReadWholeFile, TheBufferIsTheSizeOfTheFileNotOfItsLimit) {
  QTemporaryDir dir;
  // Includes an empty file, which must be read as a success with no bytes.
  for (const qsizetype size : {qsizetype(0), qsizetype(7), qsizetype(5184), qsizetype(300000)}) {
    SCOPED_TRACE(size);
    const QString path = dir.filePath(QStringLiteral("game.gvljson"));
    QByteArray content(size, 'g');
    // The letters repeat after 26 places, so index 27 holds b. Bytes lost or shifted in reading
    // would show, which a single repeated letter would hide.
    for (qsizetype i = 0; i < size; ++i) content[i] = char('a' + i % 26);
    ASSERT_TRUE(FolderWriter::writeNow(path, content).ok());
    // The last limit equals the file's size, the tightest one that still allows the read.
    for (const qint64 limit : {file_limits::gameFile, file_limits::queueBin, qint64(size)}) {
      const FileBytes file = readWholeFile(path, limit);
      ASSERT_TRUE(file.result.ok()) << file.result.error.toStdString();
      EXPECT_EQ(file.bytes, content);
      // Capacity may exceed the size a little, since an allocation can be rounded up; 64 bytes are
      // allowed for that.
      EXPECT_LE(file.bytes.capacity(), size + 64) << "limit " << limit;
    }
  }
}

// What a kill mid-write leaves beside the app's own files goes at start, in each of its
// folders; a player's files, ours themselves and look-alikes stay.
TEST(LeftTemporaries, OnlyTheWritersOwnTemporaryFilesAreRemoved) {
  QTemporaryDir dir;
  const QString storage = dir.filePath(QStringLiteral("GrivelleGames"));
  const QString queues = storage + QStringLiteral("/queues");
  const QString groupMaps = dir.filePath(QStringLiteral("support/group_maps"));
  ASSERT_TRUE(QDir().mkpath(queues));
  ASSERT_TRUE(QDir().mkpath(groupMaps));
  const QString uuid = QStringLiteral("0b6f1d2e-7c3a-4e58-9a41-2f0c8d9e7b16");
  // A name goes if it is one of the app's own file names for that very folder, followed by a dot
  // and either six letters or tmp. So settings.json.ZzZzZz is removed in the storage folder, while
  // AbCdE is a letter short, AbCdE1 contains a digit and bak is neither form. The same name in
  // another folder stays, and so does one whose base name is not in use, such as queue_2_0_0.json.
  const struct {
    QString folder;
    QString name;
    bool removed;
  } cases[] = {
      {queues, QStringLiteral("queue_1_1_4.json.HQjTAs"), true},
      {queues, QStringLiteral("queue_0_0_0.json.tmp"), true},
      {queues, QStringLiteral("asset_prefill.json.aBcDeF"), true},
      {storage, uuid + QStringLiteral(".gvljson.QwErTy"), true},
      {storage, QStringLiteral("settings.json.ZzZzZz"), true},
      {storage, QStringLiteral("exemplars.json.abcdef"), true},
      {storage, QStringLiteral("repairs.json.tmp"), true},
      {storage, QStringLiteral("repairs.json.XyZabc"), true},
      {storage, QStringLiteral("desktop.json.PqRsTu"), true},
      {groupMaps, QStringLiteral("mir01.z.AbCdEf"), true},
      {groupMaps, QStringLiteral("rot_3grp04.z.tmp"), true},
      // The app's own files.
      {queues, QStringLiteral("queue_1_1_4.json"), false},
      {storage, uuid + QStringLiteral(".gvljson"), false},
      {storage, QStringLiteral("settings.json"), false},
      {groupMaps, QStringLiteral("mir01.z"), false},
      // A player's files and look-alikes.
      {storage, QStringLiteral("my game.gvljson.QwErTy"), false},
      {storage, QStringLiteral("notes.txt.HQjTAs"), false},
      {storage, QStringLiteral("settings.json.bak"), false},
      {storage, QStringLiteral("settings.json.AbCdE"), false},
      {storage, QStringLiteral("settings.json.AbCdE1"), false},
      {storage, QStringLiteral("queue_1_1_4.json.HQjTAs"), false},  // not in the queue folder
      {queues, QStringLiteral("settings.json.HQjTAs"), false},       // not in the storage folder
      {queues, QStringLiteral("queue_1_1_4.json.HQjTAs.png"), false},
      {queues, QStringLiteral("queue_2_0_0.json.HQjTAs"), false},  // no such kind
      {groupMaps, QStringLiteral("mir11.z.AbCdEf"), false},         // no such map
      {storage, QStringLiteral("mir01.z.AbCdEf"), false},           // not in the map folder
  };
  // Files to be kept and files to be removed get the same contents, so the name and the folder are
  // all that can tell them apart.
  for (const auto &c : cases) {
    QFile file(c.folder + u'/' + c.name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half");
  }
  // A folder and a link of a temporary's name are not files of ours either.
  ASSERT_TRUE(QDir().mkpath(storage + QStringLiteral("/settings.json.Folder")));
  // Folder and Linked both have six letters, so these two names fit the pattern and only the kind
  // of entry saves them.
  ASSERT_TRUE(QFile::link(storage + QStringLiteral("/settings.json"),
                          storage + QStringLiteral("/exemplars.json.Linked")));

  // Returns the full paths of what it removed; both the disk and this list are checked for each
  // row.
  const QStringList removed = removeLeftTemporaries(storage, groupMaps);
  for (const auto &c : cases) {
    const QString path = c.folder + u'/' + c.name;
    EXPECT_EQ(QFileInfo::exists(path), !c.removed) << path.toStdString();
    EXPECT_EQ(removed.contains(path), c.removed) << path.toStdString();
  }
  EXPECT_TRUE(QFileInfo(storage + QStringLiteral("/settings.json.Folder")).isDir());
  EXPECT_TRUE(QFileInfo(storage + QStringLiteral("/exemplars.json.Linked")).isSymLink());
  // Matches the eleven rows marked as removed, so nothing outside the table was reported.
  EXPECT_EQ(removed.size(), 11);
  // Missing folders are no fault.
  EXPECT_TRUE(removeLeftTemporaries(dir.filePath(QStringLiteral("none")),
                                    dir.filePath(QStringLiteral("none/group_maps")))
                  .isEmpty());
}

// A launch that could not lock the album writes, removes and creates nothing from then on;
// reading goes on. Run in a child of its own: the refusal lasts for the process.
TEST(RefusedWrites, NothingIsWrittenRemovedOrCreated) {
  // In this style the child starts the test program anew and runs this test up to the statement
  // below, so it does not inherit threads left by earlier tests. It therefore makes a temporary
  // folder and a kept file of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  const QString kept = dir.filePath(QStringLiteral("kept.json"));
  {
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  // Failed expectations inside the child would not reach the parent's report, so everything is
  // folded into the exit code. It is 0 if all the calls were refused and the disk is unchanged;
  // asking for a folder that already exists must still succeed.
  EXPECT_EXIT(
      {
        refuseWrites(QStringLiteral("not this launch's album"));
        bool refused = true;
        const auto check = [&refused](const FileResult &result) {
          // One call that succeeds, or fails without the reason given to refuseWrites, turns this
          // false for good.
          refused = refused && !result.ok() && result.error.contains("not this launch's album");
        };
        check(FolderWriter::writeNow(kept, "new"));
        check(FolderWriter::writeNow(dir.filePath(QStringLiteral("new/fresh.json")), "new"));
        check(FolderWriter::removeNow(kept));
        check(ensureFolder(dir.filePath(QStringLiteral("made"))));
        {
          FolderWriter writer;
          QFuture<FileResult> queued = writer.write(kept, [] { return QByteArray("queued"); });
          writer.waitForPending();
          check(queued.result());
        }
        const bool untouched = contentOf(kept) == "old" &&
                               !QFileInfo::exists(dir.filePath(QStringLiteral("new"))) &&
                               !QFileInfo::exists(dir.filePath(QStringLiteral("made"))) &&
                               ensureFolder(dir.path()).ok();
        std::exit(refused && untouched ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Looks at the parent's own kept file, which the child had no part in.
  EXPECT_EQ(contentOf(kept), "old");
}
