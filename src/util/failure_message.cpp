/*
 * Sorts network, storage and deadline failures into a FailureKind and turns that kind into catalog
 * text. A failure arrives as a reply or as an exception pointer; both routes end in the same
 * kinds, so the wording is chosen in one place. A deadline leaves its mark as a dynamic property
 * on the reply, which later tells our own abort from other network errors.
 */
#include "util/failure_message.h"

#include <QTimer>

#include "l10n/app_localizations.h"

namespace util {

namespace {

constexpr char kDeadlinePassed[] = "grivelleDeadlinePassed";

}  // namespace

NetworkFailure::NetworkFailure(QNetworkReply::NetworkError error)
    : std::runtime_error("the network request failed"), error_(error) {}

StorageFailure::StorageFailure(FailureKind kind, const QString &error)
    : std::runtime_error(error.toStdString()), kind_(kind) {}

FailureKind failureKind(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  // 1 to 99: the connection, its TLS layer or an abort; 101 to 199: the same at a proxy.
  if ((code >= 1 && code <= 99) || (code >= 101 && code <= 199)) return FailureKind::offline;
  return FailureKind::other;
}

FailureKind failureKind(const QNetworkReply &reply) {
  // Tested before the error code: abort() leaves a cancellation error, which would otherwise count
  // as offline.
  if (reply.property(kDeadlinePassed).toBool()) return FailureKind::timeout;
  return failureKind(reply.error());
}

FailureKind failureKind(const std::exception_ptr &error) {
  if (!error) return FailureKind::other;
  try {
    std::rethrow_exception(error);
  } catch (const DeadlineExceeded &) {
    return FailureKind::timeout;
  } catch (const NetworkFailure &failure) {
    return failureKind(failure.error());
  } catch (const StorageFailure &failure) {
    return failure.kind();
  } catch (...) {
    return FailureKind::other;
  }
}

void startDeadline(QNetworkReply *reply, std::chrono::milliseconds limit) {
  // Owned by the reply, so the timer cannot outlive the pointer its handler captures.
  auto *timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply] {
    if (reply->isFinished()) return;
    // Marked before abort(), which can emit finished at once; handlers of that signal must already
    // see the timeout.
    reply->setProperty(kDeadlinePassed, true);
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
  timer->start(limit);
}

std::exception_ptr replyFailure(const QNetworkReply &reply) {
  if (reply.property(kDeadlinePassed).toBool()) {
    return std::make_exception_ptr(DeadlineExceeded());
  }
  if (reply.error() == QNetworkReply::NoError) return {};
  return std::make_exception_ptr(NetworkFailure(reply.error()));
}

QString failureMessage(const AppLocalizations &catalog, FailureKind kind) {
  switch (kind) {
    case FailureKind::offline: return catalog.failureOffline();
    case FailureKind::timeout: return catalog.failureTimeout();
    case FailureKind::diskFull: return catalog.failureDiskFull();
    case FailureKind::readOnly: return catalog.failureReadOnly();
    case FailureKind::noPermission: return catalog.failureNoPermission();
    // No text of its own here; gameOpenFailureMessage handles unreadable before it gets this far.
    case FailureKind::unreadable:
    case FailureKind::other: break;
  }
  return catalog.failureOther();
}

QString gameOpenFailureMessage(const AppLocalizations &catalog, FailureKind kind) {
  if (kind == FailureKind::unreadable) return catalog.gameNotOpened();
  return catalog.gameNotSaved(failureMessage(catalog, kind));
}

QString failureMessage(const AppLocalizations &catalog, const std::exception_ptr &error) {
  return failureMessage(catalog, failureKind(error));
}

QString failureMessage(const AppLocalizations &catalog, const QNetworkReply &reply) {
  return failureMessage(catalog, failureKind(reply));
}

}  // namespace util
