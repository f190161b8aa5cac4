#include "util/system_share.h"

#include <QDesktopServices>
#include <QPromise>

#include <stdexcept>

#include "util/async_error.h"

namespace util {

namespace {

// Percent-encodes everything but the unreserved characters; a space is %20.
QByteArray encoded(const QString &text) { return QUrl::toPercentEncoding(text); }

}  // namespace

QUrl shareMailUrl(const QUrl &link, const QString &subject) {
  const QByteArray query =
      "subject=" + encoded(subject) + "&body=" + encoded(link.toString(QUrl::FullyEncoded));
  return QUrl::fromEncoded("mailto:?" + query, QUrl::StrictMode);
}

QFuture<void> shareLink(const QUrl &link, const QString &subject,
                        const std::optional<QRect> & /*origin*/) {
  QPromise<void> promise;
  QFuture<void> result = promise.future();
  promise.start();
  if (!QDesktopServices::openUrl(shareMailUrl(link, subject))) {
    const QString message =
        QStringLiteral("The mail program could not be started to share %1").arg(link.toString());
    reportAsyncError(message);
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
  }
  promise.finish();
  return result;
}

}  // namespace util
