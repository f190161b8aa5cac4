#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace screens {

// What a report carries besides the player's words, gathered when it is opened.
struct BugReportMaterial {
  std::optional<QByteArray> screenshot;  // PNG
  std::optional<QByteArray> thumbnail;   // PNG
  std::optional<QString> repro;
  std::optional<QString> grid;
  std::optional<QByteArray> origin;  // the photo of the last scan, as it arrived
  std::optional<QByteArray> scan;    // the cropped grid of that scan
};

// The texts of one report.
struct BugReportTexts {
  QString to;
  QString subject;
  QString build;
  QString body;
  QString diagnostics;  // empty when not included
  QString errors;       // empty when not included
  bool includeDiagnostics = true;
};

namespace detail {

inline constexpr int kLongestPhotoSide = 1600;
inline constexpr qsizetype kBodyLimit = 8 * 1024 * 1024;

// The build number, or "?" when there is none.
QString buildText(const QString &buildNumber);
// "Build <build> (<version>) bug".
QString reportSubject(const QString &build, const QString &version);
// Five lines: build, commit, platform, locale with the device's, app.
QString reportDiagnostics(const QString &build, const QString &version, const QString &localeTag,
                          const QString &deviceTag, const QString &appTitle);
// The image as PNG, without any metadata, at most `longest` pixels on its longer side;
// nothing when it cannot be decoded.
std::optional<QByteArray> cleanPng(const QByteArray &image, int longest = kLongestPhotoSide);

}  // namespace detail

// The request body: a JSON object of strings in fixed key order. The photo always leaves as
// a clean PNG, the scan too unless it already is one; images shrink, largest first, until
// the body fits the limit; texts are never cut. Safe on any thread.
QByteArray bugReportBody(const BugReportTexts &texts, const BugReportMaterial &material,
                         qsizetype limit = detail::kBodyLimit);

// How a send ended.
struct BugReportOutcome {
  enum class Kind { sent, serverError, offline, timeout, other };
  Kind kind = Kind::other;
  int status = 0;  // the HTTP status when there was one
  QString error;   // the network error's text
};

// Sends one report at a time as an HTTPS POST with a JSON body. Redirects are answers, TLS
// errors are never ignored, and at the time limit the request is aborted.
class BugReportSender : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kLimit{30000};

  explicit BugReportSender(QObject *parent = nullptr);
  ~BugReportSender() override;

  // https://<web domain>/bug_report.php
  static QUrl defaultEndpoint();

  bool sending() const { return reply_ != nullptr; }
  // False while a send is under way.
  bool send(const QByteArray &body);

  // For tests: another endpoint and a shorter limit.
  void setEndpointForTest(const QUrl &endpoint) { endpoint_ = endpoint; }
  void setLimitForTest(std::chrono::milliseconds limit) { limit_ = limit; }

 signals:
  void finished(const screens::BugReportOutcome &outcome);

 private:
  void settle();

  QNetworkAccessManager *network_;
  QUrl endpoint_;
  std::chrono::milliseconds limit_ = kLimit;
  QPointer<QNetworkReply> reply_;
  QTimer deadline_;
  bool timedOut_ = false;
};

}  // namespace screens
