#include "util/system_share.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QPromise>

#include <memory>
#include <stdexcept>

#include "util/async_error.h"

namespace util {

namespace {

// Percent-encodes everything but the unreserved characters; a space is %20.
QByteArray encoded(const QString &text) { return QUrl::toPercentEncoding(text); }

// Settles a share's result once, as a success or as a failure the error log sees too.
class ShareResult {
 public:
  explicit ShareResult(QUrl link) : link_(std::move(link)) { promise_.start(); }
  QFuture<void> future() { return promise_.future(); }

  void succeed() {
    if (settle()) promise_.finish();
  }
  void fail(const QString &why) {
    if (!settle()) return;
    const QString message = QStringLiteral("The mail program could not be started to share %1: %2")
                                .arg(link_.toString(), why);
    reportAsyncError(message);
    promise_.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise_.finish();
  }

 private:
  bool settle() {
    if (settled_) return false;
    settled_ = true;
    return true;
  }

  QUrl link_;
  QPromise<void> promise_;
  bool settled_ = false;
};

// Runs the opener on the mail link and settles the result by its exit status, off the
// event loop's back: the window goes on while the opener looks for a mail program.
void runOpener(const LinkOpener &opener, const QUrl &mail, std::shared_ptr<ShareResult> result) {
  auto *process = new QProcess(QCoreApplication::instance());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, result](int code, QProcess::ExitStatus status) {
                     if (status == QProcess::NormalExit && code == 0) {
                       result->succeed();
                     } else {
                       result->fail(status == QProcess::NormalExit
                                        ? QStringLiteral("%1 exited with %2")
                                              .arg(process->program())
                                              .arg(code)
                                        : QStringLiteral("%1 crashed").arg(process->program()));
                     }
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, result](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;  // finished follows
                     result->fail(process->errorString());
                     process->deleteLater();
                   });
  // An opener that waits on the mail program it started is left running at quit, so that
  // the mail program stays open; its result no longer matters then.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                   [process] {
                     process->disconnect();
                     process->setParent(nullptr);
                   });
  process->start(opener.program, QStringList(opener.arguments)
                                     << QString::fromLatin1(mail.toEncoded()));
}

}  // namespace

QUrl shareMailUrl(const QUrl &link, const QString &subject) {
  const QByteArray query =
      "subject=" + encoded(subject) + "&body=" + encoded(link.toString(QUrl::FullyEncoded));
  return QUrl::fromEncoded("mailto:?" + query, QUrl::StrictMode);
}

LinkOpener systemLinkOpener() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  return {QStringLiteral("xdg-open"), {}};
#else
  return {};
#endif
}

QFuture<void> shareLink(const QUrl &link, const QString &subject,
                        const std::optional<QRect> & /*origin*/, const LinkOpener &opener) {
  auto result = std::make_shared<ShareResult>(link);
  QFuture<void> future = result->future();
  const QUrl mail = shareMailUrl(link, subject);
  if (!opener.program.isEmpty() && QCoreApplication::instance()) {
    runOpener(opener, mail, result);
  } else if (QDesktopServices::openUrl(mail)) {
    result->succeed();
  } else {
    result->fail(QStringLiteral("the desktop has no handler"));
  }
  return future;
}

}  // namespace util
