/*
 * Listens on a free port of the local host, gathers a request until its body is complete, keeps
 * the first one for inspection and then answers, stays silent or drips bytes, as the mode says.
 * The sockets share one buffer, so requests have to come one after another. It runs on signals: a
 * test must let the event loop turn before it reads the counters.
 */
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace fixture {

// A small HTTP responder on 127.0.0.1 that records what arrives.
class Responder : public QObject {
 public:
  enum class Mode { answer, silent, trickle };

  explicit Responder(Mode mode, int status = 200) : mode_(mode), status_(status) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = server_.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
      }
    });
  }

  QUrl url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/bug_report.php").arg(server_.serverPort()));
  }

  QByteArray head;  // the request line and headers of the first request
  QByteArray body;
  int requests = 0;
  int connections = 0;
  int closed = 0;

 private:
  void take(QTcpSocket *socket) {
    buffer_ += socket->readAll();
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray headers = buffer_.left(end);
    qsizetype length = 0;
    // Splitting at \n leaves a \r at the end of the line, which trimmed() removes. Without the
    // header the length stays 0 and the request ends at its blank line.
    for (const QByteArray &line : headers.split('\n'))
      if (line.toLower().startsWith("content-length:"))
        length = line.mid(15).trimmed().toLongLong();
    // The 4 is the blank line itself: with end at 100 and a length of 20 the request is complete
    // at 124 bytes. Until then the next readyRead parses the buffer again from its start.
    if (buffer_.size() < end + 4 + length) return;
    ++requests;
    if (requests == 1) {
      head = headers;
      body = buffer_.mid(end + 4, length);
    }
    buffer_.clear();
    if (mode_ == Mode::silent) return;
    if (mode_ == Mode::trickle) {
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
      // Owned by the socket, so the drip ends with it. At a byte per 100 ms the promised 100000
      // bytes would take nearly three hours.
      auto *drip = new QTimer(socket);
      connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
      drip->start(100);
      return;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status_) + " Whatever\r\n";
    if (status_ / 100 == 3) answer += "Location: http://127.0.0.1:1/elsewhere\r\n";
    answer += "Content-Length: 2\r\nConnection: close\r\n\r\nok";
    socket->write(answer);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  Mode mode_;
  int status_;
  QByteArray buffer_;
};

}  // namespace fixture
