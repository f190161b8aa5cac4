#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// One running instance per album and per session: the first holds a lock beside the album
// (so that whatever session runs it, one process writes the album) and a lock in the
// session's private runtime folder, and becomes a local server there; later launches of the
// session hand it their link, or ask it to raise its window. A launch that can do neither
// does not run beside it.
//
// A hand-over is delivered once or not at all: the running instance confirms the whole
// message, and acts on it only once the launch, which has not given up yet, commits to it.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Longer links are refused.
  static constexpr qsizetype kMaxLinkBytes = 16 * 1024 * 1024;
  // A client gets this long in all, from its connection to its commit.
  static constexpr std::chrono::milliseconds kClientDeadline{3000};
  // Clients served at once; more are turned away at once.
  static constexpr int kMaxClients = 4;
  // How long a launch keeps trying to hand over to a running instance that does not answer.
  static constexpr std::chrono::milliseconds kPatience{8000};

  enum class Claim {
    // This launch holds both locks: it is the one instance.
    serving,
    // This launch holds the session's lock, but the album can be locked neither by its
    // lock file nor by its folder: it serves the session and must write nothing to the album.
    servingUnlocked,
    // The running instance confirmed the link (or the raise).
    handedOver,
    // Another instance runs, and the link is longer than a hand-over carries.
    linkTooLong,
    // Another instance of this session holds the lock and did not confirm within the
    // patience.
    notAnswering,
    // An instance of another session, which this launch cannot reach, holds the album and
    // kept it for the whole patience.
    albumElsewhere,
    // A lock file cannot be opened or created.
    noLock,
  };

  // The runtime folder holds the session's lock and socket; the album folder the album's
  // lock (it is made when missing).
  SingleInstance(QString runtimeFolder, QString albumFolder,
                 QString name = QStringLiteral("grivelle"), QObject *parent = nullptr);
  ~SingleInstance() override;
  // Stops serving and gives up both locks, for a process that ends without destructors.
  void release();

  static QString runtimeFolder();
  QString socketPath() const;
  QString lockPath() const;
  QString albumLockPath() const;
  // Why a lock file could not be used, after a claim that found it broken.
  const QString &lockError() const { return lockError_; }

  // Takes both locks when no living process holds them, whatever the lock files hold, and
  // then serves; a socket left by an instance that died is removed, only while holding the
  // session's lock. True while this object holds both locks, also when its server could not
  // listen.
  bool listen();
  bool holdsLock() const { return sessionFd_ >= 0 && albumLocked_; }
  // Whether the album's lock (its lock file or its folder) is held, not only passed over
  // because neither can be opened.
  bool holdsAlbum() const { return albumFd_ >= 0; }
  // Clients being served now.
  int clientCount() const { return clients_; }
  bool listening() const { return server_ != nullptr && server_->isListening(); }

  // Becomes the one instance, or hands the link (empty: raise the window) over to it: tries
  // again while the running one is slow to answer, and takes the locks over as soon as
  // their holder is gone. Blocks for at most the patience.
  Claim claim(const QString &link, std::chrono::milliseconds patience = kPatience);

 signals:
  void linkReceived(const QString &link);
  void raiseRequested();

 private:
  enum class Lock { taken, held, broken, unopened };
  enum class Locks { taken, sessionHeld, albumHeld, broken };
  Locks takeLocks();
  Lock takeLock(const QString &path, int &fd);
  Lock takeFolderLock();
  Lock lockOrClose(int fd, const QString &path);
  Claim served() const;
  void serve();
  void accept();

  QString folder_;
  QString albumFolder_;
  QString name_;
  int sessionFd_ = -1;
  int albumFd_ = -1;
  bool albumLocked_ = false;
  QString lockError_;
  // Clients being served; declared before the server, whose sockets count it down.
  int clients_ = 0;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
