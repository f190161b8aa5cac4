#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
constexpr char kLink = 'L';
constexpr char kRaise = 'R';
constexpr qint64 kHeaderBytes = 9;
const QByteArray kConfirm = QByteArrayLiteral("ok\n");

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
  while (!answer.endsWith('\n') && answer.size() < kConfirm.size()) {
    if (!socket.waitForReadyRead(msLeft(deadline))) {
      answer += socket.readAll();
      if (answer == kConfirm) return Attempt::confirmed;
      return deadline.hasExpired() ? Attempt::expired : Attempt::lost;
    }
    answer += socket.readAll();
  }
  return answer == kConfirm ? Attempt::confirmed : Attempt::lost;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject *parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? runtimeFolder() : std::move(folder)),
      name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  // The file stays: removing it would let a launch lock a new file while another still
  // holds this one.
  if (lockFd_ >= 0) ::close(lockFd_);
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

// The lock is the kernel's lock on the file, which goes with the process that held it: what
// the file holds says nothing about whether it is held.
SingleInstance::Lock SingleInstance::takeLock() {
  if (lockFd_ >= 0) return Lock::taken;
  QDir().mkpath(folder_);
  const QByteArray path = QFile::encodeName(lockPath());
  for (int tries = 0; tries < 3; ++tries) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      lockError_ = QString::fromLocal8Bit(std::strerror(errno));
      return Lock::broken;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return Lock::held;
      lockError_ = QString::fromLocal8Bit(std::strerror(error));
      return Lock::broken;
    }
    // Counts only when the locked file is still the one at the path.
    struct stat opened = {}, named = {};
    if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        lockError_ = QStringLiteral("not a regular file");
        return Lock::broken;
      }
      // The holder's process id, for people looking.
      const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
      if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), pid.size());
      }
      lockFd_ = fd;
      return Lock::taken;
    }
    ::close(fd);
  }
  lockError_ = QStringLiteral("it keeps being replaced");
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
  if (takeLock() != Lock::taken) return false;
  serve();
  return true;
}

void SingleInstance::accept() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
      socket->abort();
      continue;
    }
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timer->start(kClientTimeout);
    struct Header {
      char kind = 0;
      qint64 length = -1;
    };
    auto header = std::make_shared<Header>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, timer, header] {
      timer->start(kClientTimeout);
      if (header->length < 0) {
        if (socket->bytesAvailable() < kHeaderBytes) return;
        char bytes[kHeaderBytes];
        socket->read(bytes, kHeaderBytes);
        const quint64 length = qFromBigEndian<quint64>(bytes + 1);
        header->kind = bytes[0];
        if ((header->kind != kLink && header->kind != kRaise) ||
            length > static_cast<quint64>(kMaxLinkBytes)) {
          socket->abort();
          return;
        }
        header->length = static_cast<qint64>(length);
      }
      if (socket->bytesAvailable() < header->length) return;
      const QByteArray body = socket->read(header->length);
      timer->stop();
      socket->write(kConfirm);
      socket->disconnectFromServer();
      if (header->kind == kLink && !body.isEmpty()) {
        emit linkReceived(QString::fromUtf8(body));
      } else if (header->kind == kRaise) {
        emit raiseRequested();
      }
    });
  }
}

bool SingleInstance::handOver(const QString &link, std::chrono::milliseconds timeout) const {
  if (link.toUtf8().size() > kMaxLinkBytes) return false;
  const QByteArray bytes = message(link);
  QDeadlineTimer deadline(timeout);
  // The server may be starting at this moment: it holds the lock before it listens.
  while (true) {
    switch (sendOnce(socketPath(), bytes, deadline)) {
      case Attempt::confirmed: return true;
      case Attempt::expired: return false;
      case Attempt::lost: break;
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
}

SingleInstance::Claim SingleInstance::claim(const QString &link,
                                            std::chrono::milliseconds patience) {
  QDeadlineTimer deadline(patience);
  const bool fits = link.toUtf8().size() <= kMaxLinkBytes;
  const QByteArray bytes = fits ? message(link) : QByteArray();
  while (true) {
    switch (takeLock()) {
      case Lock::taken: serve(); return Claim::serving;
      case Lock::broken: return Claim::noLock;
      case Lock::held: break;
    }
    if (!fits) return Claim::linkTooLong;
    // A holder that dies while this waits closes the connection: the lock is tried again.
    switch (sendOnce(socketPath(), bytes, deadline)) {
      case Attempt::confirmed: return Claim::handedOver;
      case Attempt::expired: return takeLock() == Lock::taken ? (serve(), Claim::serving)
                                                             : Claim::notAnswering;
      case Attempt::lost: break;
    }
    if (deadline.hasExpired()) return Claim::notAnswering;
    QThread::msleep(50);
  }
}

}  // namespace platform
