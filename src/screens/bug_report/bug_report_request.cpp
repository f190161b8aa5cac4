/*
 * Turns a report into a JSON body and posts it. bugReportBody encodes the images, builds the JSON
 * and makes images smaller until the size fits; its result is what BugReportSender::send takes.
 * The sender keeps the request under way in reply_, and a non-null reply_ means busy. The deadline
 * timer, the destructor and settle all go through that pointer. However a request ends, apart from
 * destruction of the sender, settle sorts the ending into one BugReportOutcome and emits it.
 */
#include "screens/bug_report/bug_report_request.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "app_config.h"

namespace screens {

namespace detail {

QString buildText(const QString &buildNumber) {
  return buildNumber.isEmpty() ? QStringLiteral("?") : buildNumber;
}

QString reportSubject(const QString &build, const QString &version) {
  return QStringLiteral("Build ") + build + QStringLiteral(" (") + version +
         QStringLiteral(") bug");
}

QString reportDiagnostics(const QString &build, const QString &version, const QString &localeTag,
                          const QString &deviceTag, const QString &appTitle) {
  return QStringList{
      QStringLiteral("build: ") + build, QStringLiteral("commit: ") + version,
      QStringLiteral("platform: linux"),
      QStringLiteral("locale: ") + localeTag + QStringLiteral(" (device ") + deviceTag + u')',
      QStringLiteral("app: ") + appTitle}
      .join(u'\n');
}

namespace {

std::optional<QImage> decode(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  // The reader opens the buffer for reading by itself, so no open() is needed here.
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);  // upright as the camera meant it
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

QByteArray png(const QImage &image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// Only the signature at the start is compared; nothing is decoded. A scan that matches goes into
// the body byte for byte unless it has to shrink.
bool isPng(const QByteArray &bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }

}  // namespace

std::optional<QByteArray> cleanPng(const QByteArray &bytes, int longest) {
  std::optional<QImage> image = decode(bytes);
  if (!image) return std::nullopt;
  // An image over the same pixels carries none of the source's text keys or metadata.
  const QImage plain = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32
                                                                       : QImage::Format_RGB32);
  // This constructor only borrows the pixels of plain; copy() gives bare memory of its own.
  QImage bare = QImage(plain.constBits(), plain.width(), plain.height(),
                       static_cast<qsizetype>(plain.bytesPerLine()), plain.format())
                    .copy();
  // Only larger images are scaled: with a limit of 1600, 4000x3000 becomes 1600x1200, while
  // 800x600 keeps its size.
  if (std::max(bare.width(), bare.height()) > longest)
    bare = bare.scaled(longest, longest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return png(bare);
}

}  // namespace detail

QByteArray bugReportBody(const BugReportTexts &texts, const BugReportMaterial &material,
                         qsizetype limit) {
  // The order is screenshot, thumbnail, origin, scan, and body() below reads them by these
  // indices. A missing or undecodable image becomes empty bytes, so its key stays in the JSON with
  // an empty string.
  std::array<QByteArray, 4> images = {
      material.screenshot.value_or(QByteArray()), material.thumbnail.value_or(QByteArray()),
      material.origin ? detail::cleanPng(*material.origin).value_or(QByteArray()) : QByteArray(),
      material.scan ? (detail::isPng(*material.scan)
                           ? *material.scan
                           : detail::cleanPng(*material.scan).value_or(QByteArray()))
                    : QByteArray()};
  // Captures by reference, so each call encodes the images as they are at that moment.
  // ordered_json keeps the keys in the order they are assigned here.
  auto body = [&] {
    nlohmann::ordered_json json;
    json["to"] = texts.to.toStdString();
    json["subject"] = texts.subject.toStdString();
    json["build"] = texts.build.toStdString();
    json["body"] = texts.body.toStdString();
    // Leaving diagnostics out blanks this field and the next two but keeps their keys.
    json["diagnostics"] = texts.includeDiagnostics ? texts.diagnostics.toStdString() : "";
    json["errors"] = texts.includeDiagnostics ? texts.errors.toStdString() : "";
    json["repro"] = texts.includeDiagnostics && material.repro ? material.repro->toStdString() : "";
    json["grid"] = material.grid.value_or(QString()).toStdString();
    json["screenshot_png_b64"] = images[0].toBase64().toStdString();
    json["thumbnail_png_b64"] = images[1].toBase64().toStdString();
    json["origin_png_b64"] = images[2].toBase64().toStdString();
    json["scan_png_b64"] = images[3].toBase64().toStdString();
    // dump() throws on invalid UTF-8; toStdString() and Base64 give it valid text.
    return QByteArray::fromStdString(json.dump());
  };
  QByteArray out = body();
  // Shrink the largest image by half its sides until the body fits; one too small to
  // shrink further is dropped.
  while (out.size() > limit) {
    // Compares encoded bytes, not pixels, since bytes are what fill the body. Base64 turns 3 bytes
    // into 4 characters, so a 3 MiB image takes 4 MiB of the limit.
    auto largest = std::max_element(images.begin(), images.end(), [](const auto &a, const auto &b) {
      return a.size() < b.size();
    });
    // When the largest is empty, all four are. The body is then returned even if it is still over
    // the limit.
    if (largest->isEmpty()) break;  // only texts left
    std::optional<QImage> image = detail::decode(*largest);
    // A square of 1600 can go through 800, 400, 200, 100, 50, 25 and 12, and at 12 it is cleared.
    // Each pass halves or clears one image, so the loop ends.
    if (!image || std::max(image->width(), image->height()) < 16) {
      largest->clear();
    } else {
      *largest = detail::png(image->scaled(image->width() / 2, image->height() / 2,
                                           Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    out = body();
  }
  return out;
}

BugReportSender::BugReportSender(QObject *parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), endpoint_(defaultEndpoint()) {
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    if (reply_ == nullptr) return;
    // Set before abort(), because abort() makes the reply emit finished, and settle then reads
    // this flag to report a timeout.
    timedOut_ = true;
    reply_->abort();
  });
}

BugReportSender::~BugReportSender() {
  if (reply_ != nullptr) {
    // Disconnected first, so that abort() cannot call settle on an object that is being destroyed.
    reply_->disconnect(this);
    reply_->abort();
  }
}

QUrl BugReportSender::defaultEndpoint() {
  return QUrl(QStringLiteral("https://") + QString::fromLatin1(grivelle::config::kWebDomain) +
              QStringLiteral("/bug_report.php"));
}

bool BugReportSender::send(const QByteArray &body) {
  // A second send is refused without any signal; the running one goes on untouched.
  if (reply_ != nullptr) return false;
  QNetworkRequest request(endpoint_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // A redirect is not followed: a 302 reaches settle as a status and is reported as serverError.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // Silence counts here; the deadline counts the whole request.
  request.setTransferTimeout(static_cast<int>(limit_.count()));
  // Cleared for each send, or a timeout of the previous one would mark this one too.
  timedOut_ = false;
  reply_ = network_->post(request, body);
  connect(reply_, &QNetworkReply::finished, this, &BugReportSender::settle);
  deadline_.start(limit_);
  return true;
}

void BugReportSender::settle() {
  QNetworkReply *reply = reply_;
  if (reply == nullptr) return;
  // Cleared before the signal at the end, so a receiver of finished can call send() again at once.
  // The local pointer keeps the reply reachable, and deleteLater() is used because the reply is
  // still emitting its own signal.
  reply_ = nullptr;
  deadline_.stop();
  reply->deleteLater();
  BugReportOutcome outcome;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  outcome.error = reply->errorString();
  // The deadline wins even if a status has already arrived. A cancelled request without a status
  // also counts as a timeout, since the transfer timeout can end a request that way.
  if (timedOut_ || reply->error() == QNetworkReply::TimeoutError ||
      (reply->error() == QNetworkReply::OperationCanceledError && !status.isValid())) {
    outcome.kind = BugReportOutcome::Kind::timeout;
  } else if (status.isValid()) {
    // Once there is a status, it decides instead of the network error: 204 is sent, 404 is
    // serverError.
    outcome.status = status.toInt();
    outcome.kind = outcome.status >= 200 && outcome.status <= 299
                       ? BugReportOutcome::Kind::sent
                       : BugReportOutcome::Kind::serverError;
  } else {
    // No HTTP answer came. Failures to reach the server or proxy count as offline; the rest, such
    // as a failed TLS handshake, as other.
    switch (reply->error()) {
      case QNetworkReply::ConnectionRefusedError:
      case QNetworkReply::RemoteHostClosedError:
      case QNetworkReply::HostNotFoundError:
      case QNetworkReply::NetworkSessionFailedError:
      case QNetworkReply::TemporaryNetworkFailureError:
      case QNetworkReply::UnknownNetworkError:
      case QNetworkReply::ProxyConnectionRefusedError:
      case QNetworkReply::ProxyNotFoundError: outcome.kind = BugReportOutcome::Kind::offline; break;
      default: outcome.kind = BugReportOutcome::Kind::other;
    }
  }
  emit finished(outcome);
}

}  // namespace screens
