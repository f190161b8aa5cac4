#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kLink = 'L';
constexpr char kRaise = 'R';
const QByteArray kConfirm = QByteArrayLiteral("ok\n");

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(const QLocalSocket &socket) {
  ucred credentials = {};
  socklen_t size = sizeof(credentials);
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject *parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? runtimeFolder() : std::move(folder)),
      name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::runtimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const {
  return folder_ + u'/' + name_ + QStringLiteral(".socket");
}

bool SingleInstance::listen() {
  if (listening()) return true;
  QDir().mkpath(folder_);
  auto lock = std::make_unique<QLockFile>(folder_ + u'/' + name_ + QStringLiteral(".lock"));
  // Only a holder that died gives its lock up; a slow one keeps it.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(100)) return false;
  QLocalServer::removeServer(socketPath());
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(socketPath())) return false;
  connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
  lock_ = std::move(lock);
  server_ = std::move(server);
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
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, timer] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLinkBytes + 1) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxLinkBytes + 3);
      if (!line.endsWith('\n') || line.size() < 2) {
        socket->abort();
        return;
      }
      timer->stop();
      const char kind = line.front();
      const QByteArray body = line.mid(1, line.size() - 2);
      socket->write(kConfirm);
      socket->disconnectFromServer();
      if (kind == kLink && !body.isEmpty()) {
        emit linkReceived(QString::fromUtf8(body));
      } else if (kind == kRaise) {
        emit raiseRequested();
      }
    });
  }
}

bool SingleInstance::handOver(const QString &link, std::chrono::milliseconds timeout) const {
  const QByteArray body = link.toUtf8();
  if (body.size() > kMaxLinkBytes || body.contains('\n')) return false;
  const QByteArray message = (link.isEmpty() ? QByteArray(1, kRaise) : kLink + body) + '\n';
  QDeadlineTimer deadline(timeout);
  QLocalSocket socket;
  // The server may be starting at this moment: it holds the lock before it listens.
  while (true) {
    socket.connectToServer(socketPath());
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
      break;
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  socket.write(message);
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  QByteArray answer;
  while (!answer.endsWith('\n')) {
    if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
      return false;
    }
    answer += socket.readAll();
  }
  return answer == kConfirm;
}

}  // namespace platform
