#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A message is its kind, the body's length as 8 bytes, most significant first, and the body.
// The running instance answers the whole message with the confirmation; the launch then
// sends the commit, unless it has given up, and only a committed message is acted on.
constexpr char kLink = 'L';
constexpr char kRaise = 'R';
constexpr qint64 kHeaderBytes = 9;
const QByteArray kConfirm = QByteArrayLiteral("ok\n");
constexpr char kCommit = 'C';

QByteArray message(const QString &link) {
  const QByteArray body = link.toUtf8();
  QByteArray out(kHeaderBytes, Qt::Uninitialized);
  out[0] = link.isEmpty() ? kRaise : kLink;
  qToBigEndian<quint64>(static_cast<quint64>(body.size()), out.data() + 1);
  return out + body;
}

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(const QLocalSocket &socket) {
  ucred credentials = {};
  socklen_t size = sizeof(credentials);
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

int msLeft(const QDeadlineTimer &deadline) {
  return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 60000));
}

enum class Attempt { confirmed, lost, expired };

// One connection to the running instance: connect, send, wait for its confirmation.
Attempt sendOnce(const QString &path, const QByteArray &bytes, const QDeadlineTimer &deadline) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(msLeft(deadline)))
    return deadline.hasExpired() ? Attempt::expired : Attempt::lost;
  socket.write(bytes);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(msLeft(deadline)))
      return deadline.hasExpired() ? Attempt::expired : Attempt::lost;
  }
  QByteArray answer;
  while (answer.size() < kConfirm.size()) {
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(msLeft(deadline))) {
      answer += socket.read(kConfirm.size() - answer.size());
      if (answer == kConfirm) break;
      return deadline.hasExpired() ? Attempt::expired : Attempt::lost;
    }
    answer += socket.read(kConfirm.size() - answer.size());
  }
  if (answer != kConfirm) return Attempt::lost;
  // Given up already: the instance drops the message it holds.
  if (deadline.hasExpired()) return Attempt::expired;
  socket.write(&kCommit, 1);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(msLeft(deadline))) return Attempt::lost;
  }
  socket.disconnectFromServer();
  return Attempt::confirmed;
}

}  // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QString albumFolder, QString name,
                               QObject *parent)
    : QObject(parent),
      folder_(runtimeFolder.isEmpty() ? SingleInstance::runtimeFolder() : std::move(runtimeFolder)),
      albumFolder_(std::move(albumFolder)),
      name_(std::move(name)) {}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  if (server_) server_->close();
  // The files stay: removing one would let a launch lock a new file while another still
  // holds this one.
  if (albumFd_ >= 0) ::close(albumFd_);
  if (sessionFd_ >= 0) ::close(sessionFd_);
  albumFd_ = sessionFd_ = -1;
  albumLocked_ = false;
}

QString SingleInstance::runtimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const {
  return folder_ + u'/' + name_ + QStringLiteral(".socket");
}

QString SingleInstance::lockPath() const {
  return folder_ + u'/' + name_ + QStringLiteral(".lock");
}

QString SingleInstance::albumLockPath() const {
  return albumFolder_ + u'/' + name_ + QStringLiteral(".lock");
}

// The lock is the kernel's lock on the file, which goes with the process that held it: what
// the file holds says nothing about whether it is held.
SingleInstance::Lock SingleInstance::takeLock(const QString &lockFile, int &lockFd) {
  if (lockFd >= 0) return Lock::taken;
  QDir().mkpath(QFileInfo(lockFile).absolutePath());
  const QByteArray path = QFile::encodeName(lockFile);
  for (int tries = 0; tries < 3; ++tries) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      lockError_ = lockFile + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
      return Lock::unopened;
    }
    if (const Lock lock = lockOrClose(fd, lockFile); lock != Lock::taken) return lock;
    // Counts only when the locked file is still the one at the path.
    struct stat opened = {}, named = {};
    if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        lockError_ = lockFile + QStringLiteral(": not a regular file");
        return Lock::broken;
      }
      // The holder's process id, for people looking.
      const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
      if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), pid.size());
      }
      lockFd = fd;
      return Lock::taken;
    }
    ::close(fd);
  }
  lockError_ = lockFile + QStringLiteral(": it keeps being replaced");
  return Lock::broken;
}

// The session's lock first, which keeps the socket; then the album's. Without the album
// the session's lock is let go again, so that this launch serves nobody.
SingleInstance::Locks SingleInstance::takeLocks() {
  switch (takeLock(lockPath(), sessionFd_)) {
    case Lock::taken: break;
    case Lock::held: return Locks::sessionHeld;
    case Lock::broken:
    case Lock::unopened: return Locks::broken;
  }
  Lock album = albumLocked_ ? Lock::taken : takeLock(albumLockPath(), albumFd_);
  if (album == Lock::unopened) album = takeFolderLock();
  // Where neither opens, no launch can lock the album: this one goes on, writing nothing.
  if (album == Lock::taken || album == Lock::unopened) {
    albumLocked_ = true;
    return Locks::taken;
  }
  ::close(sessionFd_);
  sessionFd_ = -1;
  return album == Lock::held ? Locks::albumHeld : Locks::broken;
}

// Where no lock file can be made (a read-only album) the folder itself is locked.
SingleInstance::Lock SingleInstance::takeFolderLock() {
  const int fd =
      ::open(QFile::encodeName(albumFolder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Lock::unopened;
  const Lock lock = lockOrClose(fd, albumFolder_);
  if (lock == Lock::taken) albumFd_ = fd;
  return lock;
}

// The kernel's lock on an open file or folder, without waiting; the descriptor is closed
// unless the lock is taken.
SingleInstance::Lock SingleInstance::lockOrClose(int fd, const QString &path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return Lock::held;
  lockError_ = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
  return Lock::broken;
}

void SingleInstance::serve() {
  if (server_) return;
  QLocalServer::removeServer(socketPath());
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(socketPath())) {
    // Still the only instance: later launches find it busy and say so.
    qWarning("Later launches cannot reach this one: %s", qPrintable(server->errorString()));
    return;
  }
  connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
  server_ = std::move(server);
}

bool SingleInstance::listen() {
  if (takeLocks() != Locks::taken) return false;
  serve();
  return true;
}

void SingleInstance::accept() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (clients_ >= kMaxClients || !peerIsThisUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++clients_;
    connect(socket, &QObject::destroyed, this, [this] { --clients_; });
    // What is buffered is at most one message and its commit.
    socket->setReadBufferSize(kHeaderBytes + kMaxLinkBytes + 1);
    struct Client {
      char kind = 0;
      qint64 length = -1;
      QByteArray body;
      bool confirmed = false;
      bool done = false;
    };
    auto client = std::make_shared<Client>();
    const auto read = [this, socket, client] {
      if (client->done) return;
      if (client->length < 0) {
        if (socket->bytesAvailable() < kHeaderBytes) return;
        char bytes[kHeaderBytes];
        socket->read(bytes, kHeaderBytes);
        const quint64 length = qFromBigEndian<quint64>(bytes + 1);
        client->kind = bytes[0];
        if ((client->kind != kLink && client->kind != kRaise) ||
            length > static_cast<quint64>(kMaxLinkBytes)) {
          client->done = true;
          socket->abort();
          return;
        }
        client->length = static_cast<qint64>(length);
      }
      if (!client->confirmed) {
        if (socket->bytesAvailable() < client->length) return;
        client->body = socket->read(client->length);
        client->confirmed = true;
        socket->write(kConfirm);
        socket->flush();
      }
      // Acted on only once the launch commits; a launch that gave up closes instead.
      if (socket->bytesAvailable() < 1) return;
      char commit = 0;
      socket->getChar(&commit);
      client->done = true;
      if (commit != kCommit) {
        socket->abort();
        return;
      }
      socket->disconnectFromServer();
      if (client->kind == kLink && !client->body.isEmpty()) {
        emit linkReceived(QString::fromUtf8(client->body));
      } else if (client->kind == kRaise) {
        emit raiseRequested();
      }
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    // One deadline for the whole exchange, not restarted by what arrives. A commit that
    // waits unread (this instance was stopped a while) still counts.
    QTimer::singleShot(kClientDeadline, socket, [socket, client] {
      if (client->done) return;
      if (client->confirmed) socket->waitForReadyRead(0);
      if (client->done) return;
      client->done = true;
      socket->abort();
    });
    read();
  }
}

SingleInstance::Claim SingleInstance::served() const {
  return holdsAlbum() ? Claim::serving : Claim::servingUnlocked;
}

SingleInstance::Claim SingleInstance::claim(const QString &link,
                                            std::chrono::milliseconds patience) {
  QDeadlineTimer deadline(patience);
  const bool fits = link.toUtf8().size() <= kMaxLinkBytes;
  const QByteArray bytes = fits ? message(link) : QByteArray();
  while (true) {
    switch (takeLocks()) {
      case Locks::taken: serve(); return served();
      case Locks::broken: return Claim::noLock;
      // An instance of another session holds the album; it may be closing.
      case Locks::albumHeld:
        if (deadline.hasExpired()) return Claim::albumElsewhere;
        QThread::msleep(50);
        continue;
      case Locks::sessionHeld: break;
    }
    if (!fits) return Claim::linkTooLong;
    // A holder that dies while this waits closes the connection: the lock is tried again.
    switch (sendOnce(socketPath(), bytes, deadline)) {
      case Attempt::confirmed: return Claim::handedOver;
      case Attempt::expired:
        return takeLocks() == Locks::taken ? (serve(), served()) : Claim::notAnswering;
      case Attempt::lost: break;
    }
    if (deadline.hasExpired()) return Claim::notAnswering;
    QThread::msleep(50);
  }
}

}  // namespace platform
