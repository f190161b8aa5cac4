#pragma once

#include <QNetworkReply>
#include <QString>

#include <chrono>
#include <exception>
#include <stdexcept>

#include "util/failure_kind.h"

class AppLocalizations;

namespace util {

// Thrown or passed on when an operation ran past the time limit we gave it.
class DeadlineExceeded : public std::runtime_error {
 public:
  DeadlineExceeded() : std::runtime_error("the operation ran past its time limit") {}
};

// A network request that failed, with the reply's error.
class NetworkFailure : public std::runtime_error {
 public:
  explicit NetworkFailure(QNetworkReply::NetworkError error);
  QNetworkReply::NetworkError error() const { return error_; }

 private:
  QNetworkReply::NetworkError error_;
};

// A file that could not be written or read, with the kind of the failure.
class StorageFailure : public std::runtime_error {
 public:
  StorageFailure(FailureKind kind, const QString &error);
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// Connection, TLS and aborted requests are offline; answers the server gave are other.
FailureKind failureKind(QNetworkReply::NetworkError error);
// A finished reply: one our own deadline aborted is timeout, else by its error.
FailureKind failureKind(const QNetworkReply &reply);
FailureKind failureKind(const std::exception_ptr &error);

// Aborts the reply when it has not finished in time and marks it as ours to time out.
void startDeadline(QNetworkReply *reply, std::chrono::milliseconds limit);
// The exception for a finished reply that failed, empty when it did not.
std::exception_ptr replyFailure(const QNetworkReply &reply);

QString failureMessage(const AppLocalizations &catalog, FailureKind kind);
QString failureMessage(const AppLocalizations &catalog, const std::exception_ptr &error);
QString failureMessage(const AppLocalizations &catalog, const QNetworkReply &reply);
// Opening another game failed: that game cannot be read (unreadable), or the open game
// was not written back first.
QString gameOpenFailureMessage(const AppLocalizations &catalog, FailureKind kind);

}  // namespace util
