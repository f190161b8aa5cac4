/*
 * Turns sample reports into JSON and posts them to local servers, checking both the text that is
 * built and the outcome the sender reports. The body tests fill texts and material, call
 * bugReportBody and parse the result back, so they judge what a receiver would read. The sender
 * tests go through SenderTest::sendTo, which starts one post, waits for the finished signal and
 * hands back the outcome, and the test then compares it with what the server recorded. A server
 * must therefore be listening before sendTo is called and stay alive until the checks are done.
 */
#include "screens/bug_report/bug_report_request.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "http_responder.h"

using namespace screens;
using fixture::Responder;

namespace {

// The body holds a non-ASCII letter, quotes and a line break, so both UTF-8 and JSON escaping are
// exercised. Passing false changes only the flag; diagnostics and errors stay filled, so when they
// come out empty it is bugReportBody that dropped them.
BugReportTexts texts(bool diagnostics = true) {
  BugReportTexts t;
  t.to = QStringLiteral("bugs@grivelle.example");
  t.subject = QStringLiteral("Build 6069 (v2.15.7) bug");
  t.build = QStringLiteral("6069");
  t.body = QStringLiteral("Ümlaut \"quoted\"\nline");
  t.diagnostics = QStringLiteral("build: 6069");
  t.errors = QStringLiteral("1 unhandled error(s), oldest first:");
  t.includeDiagnostics = diagnostics;
  return t;
}

// A flat fill compresses to very little, while random pixels hardly compress at all, so noisy
// gives a picture whose PNG size grows with its area. RGB32 ignores the top byte, so any random
// 32-bit value is a valid pixel.
QByteArray pngOf(QSize size, bool noisy = false) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  if (noisy) {
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, random->generate());
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// Each picture has its own size, so two of them swapped between keys would give different base64
// text.
BugReportMaterial material() {
  BugReportMaterial m;
  m.screenshot = pngOf(QSize(40, 30));
  m.thumbnail = pngOf(QSize(20, 15));
  m.repro = QStringLiteral("{\"mapType\":0}");
  m.grid = QStringLiteral("1.3\n...");
  m.origin = pngOf(QSize(10, 10));
  m.scan = pngOf(QSize(9, 9));
  return m;
}

// The order matters: it is compared as a whole vector with the keys in the order they were parsed.
const std::vector<std::string> kKeys = {"to",
                                        "subject",
                                        "build",
                                        "body",
                                        "diagnostics",
                                        "errors",
                                        "repro",
                                        "grid",
                                        "screenshot_png_b64",
                                        "thumbnail_png_b64",
                                        "origin_png_b64",
                                        "scan_png_b64"};

class SenderTest : public ::testing::Test {
 protected:
  SenderTest() { fixture::ensureWidgetApplication(); }

  // The second send comes while the first is still running and must be refused, which also means
  // send may not finish before it returns. If no outcome arrives, the failure is recorded and a
  // default outcome is returned, so the caller's checks still run.
  BugReportOutcome sendTo(const QUrl &url,
                          std::chrono::milliseconds limit = std::chrono::seconds(5),
                          const QByteArray &body = "{}") {
    BugReportSender sender;
    sender.setEndpointForTest(url);
    sender.setLimitForTest(limit);
    std::optional<BugReportOutcome> outcome;
    QObject::connect(&sender, &BugReportSender::finished,
                     [&](const BugReportOutcome &o) { outcome = o; });
    EXPECT_TRUE(sender.send(body));
    EXPECT_FALSE(sender.send(body));  // one at a time
    // 20 s is longer than the longest limit used here, 10 s, so the sender's own limit ends a
    // stuck request before this wait does.
    fixture::waitUntil([&] { return outcome.has_value(); }, 20000);
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(BugReportOutcome{});
  }
};

// Without diagnostics the key list stays the same; diagnostics, errors and repro become empty
// strings, while grid and the pictures are still sent.
TEST(BugReportBody, KeysInOrderAllStrings) {
  for (const bool diagnostics : {true, false}) {
    // ordered_json keeps the keys as written; plain json would sort them and hide a wrong order.
    const auto json =
        nlohmann::ordered_json::parse(bugReportBody(texts(diagnostics), material()).toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items()) {
      keys.push_back(key);
      EXPECT_TRUE(value.is_string()) << key;
    }
    EXPECT_EQ(keys, kKeys);
    EXPECT_EQ(json["body"], "Ümlaut \"quoted\"\nline");
    EXPECT_EQ(json["diagnostics"], diagnostics ? "build: 6069" : "");
    EXPECT_EQ(json["errors"], diagnostics ? "1 unhandled error(s), oldest first:" : "");
    EXPECT_EQ(json["repro"], diagnostics ? "{\"mapType\":0}" : "");
    EXPECT_EQ(json["grid"], "1.3\n...");
    EXPECT_EQ(json["screenshot_png_b64"], material().screenshot->toBase64().toStdString());
    EXPECT_EQ(json["scan_png_b64"], material().scan->toBase64().toStdString());
    for (const char *image : {"thumbnail_png_b64", "origin_png_b64"})
      EXPECT_FALSE(json[image].get<std::string>().empty()) << image;
  }
}

// Absent material must keep its key with an empty string, not null and not a dropped key.
TEST(BugReportBody, MissingMaterialIsEmptyText) {
  const auto json =
      nlohmann::ordered_json::parse(bugReportBody(texts(), BugReportMaterial{}).toStdString());
  for (const char *key : {"repro", "grid", "screenshot_png_b64", "thumbnail_png_b64",
                          "origin_png_b64", "scan_png_b64"})
    EXPECT_EQ(json[key], "") << key;
}

TEST(BugReportBody, ShrinksTheLargestImageFirstAndNeverCutsTexts) {
  fixture::ensureWidgetApplication();
  BugReportMaterial m = material();
  m.screenshot = pngOf(QSize(400, 400), true);  // about 640 kB of noise
  BugReportTexts t = texts();
  t.body = QString(50000, u'a');
  // The limit applies to the whole JSON text. 400 x 400 pixels at 3 bytes are 480,000 bytes, or
  // about 640,000 as base64, against a limit of 409,600. The 50,000 letters must survive, so the
  // screenshot has to give way.
  const QByteArray body = bugReportBody(t, m, 400 * 1024);
  EXPECT_LE(body.size(), 400 * 1024);
  const auto json = nlohmann::ordered_json::parse(body.toStdString());
  EXPECT_EQ(json["body"].get<std::string>().size(), 50000u);
  // Decoding the picture shows it was scaled to a smaller valid image, not cut off in the middle
  // of its data.
  const QImage shot = QImage::fromData(
      QByteArray::fromBase64(QByteArray::fromStdString(json["screenshot_png_b64"])));
  EXPECT_FALSE(shot.isNull());
  EXPECT_LT(shot.width(), 400);
  // The small thumbnail stays byte for byte the same, because shrinking the largest picture is
  // enough.
  EXPECT_EQ(json["thumbnail_png_b64"], m.thumbnail->toBase64().toStdString());
}

// A JPEG with an Exif block naming a place, as cameras write them.
QByteArray cameraJpeg(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(200, 120, 40));
  // Qt writes this text into the JPEG as a comment, a second kind of metadata beside the Exif
  // block.
  image.setText(QStringLiteral("Description"), QStringLiteral("holiday snap"));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  // The explicit lengths are needed because the literals contain zero bytes, which would otherwise
  // end the string early.
  const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08", 8) +
                             QByteArray("GPSLatitude 48.8584 GPSLongitude 2.2945");
  QByteArray segment("\xFF\xE1", 2);
  // A JPEG segment length counts its own two bytes but not the marker. The payload is 6 + 8 + 39 =
  // 53 bytes, so the length is 55, written high byte first as 0x00 0x37.
  const int length = static_cast<int>(payload.size()) + 2;
  segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  segment += payload;
  // The first two bytes are the start-of-image marker, which must stay in front; the Exif segment
  // goes directly after it.
  return jpeg.left(2) + segment + jpeg.mid(2);
}

// The longer side is held to 1600 and the shape is kept: 2000x1000 is scaled by 0.8 to 1600x800,
// and 900x1800 by 8/9 to 800x1600. A picture already within the size, such as 300x200, is not
// enlarged.
TEST(BugReportImages, CameraPhotoLeavesAsBarePngWithinTheSize) {
  fixture::ensureWidgetApplication();
  struct Case {
    QSize in;
    QSize out;
  };
  for (const Case &c :
       {Case{QSize(2000, 1000), QSize(1600, 800)}, Case{QSize(900, 1800), QSize(800, 1600)},
        Case{QSize(300, 200), QSize(300, 200)}}) {
    const QByteArray photo = cameraJpeg(c.in);
    // Without this check the searches below could pass merely because the sample never held a
    // place.
    ASSERT_TRUE(photo.contains("GPSLatitude"));
    BugReportMaterial m;
    m.origin = photo;
    m.scan = photo;
    const auto json = nlohmann::ordered_json::parse(bugReportBody(texts(), m).toStdString());
    for (const char *key : {"origin_png_b64", "scan_png_b64"}) {
      const QByteArray png =
          QByteArray::fromBase64(QByteArray::fromStdString(json[key].get<std::string>()));
      EXPECT_TRUE(png.startsWith("\x89PNG")) << key;
      // The PNG chunk names are searched as well as the words, since a zTXt chunk is compressed
      // and would hide its text from a plain search.
      for (const char *mark : {"GPS", "Exif", "eXIf", "tEXt", "zTXt", "iTXt", "holiday"})
        EXPECT_FALSE(png.contains(mark)) << key << " " << mark;
      EXPECT_EQ(QImage::fromData(png).size(), c.out) << key;
    }
  }
  // Bytes that do not decode as a picture give no value, so they are not passed on as they came.
  EXPECT_EQ(detail::cleanPng("not an image"), std::nullopt);
}

// The question mark is put in once by buildText, and its result is handed to the subject and the
// diagnostics. The two locales differ so that swapping them would show.
TEST(BugReportTextsTest, EmptyBuildReadsAsQuestionMark) {
  const QString build = detail::buildText(QString());
  EXPECT_EQ(build, QStringLiteral("?"));
  EXPECT_EQ(detail::buildText(QStringLiteral("6069")), QStringLiteral("6069"));
  EXPECT_EQ(detail::reportSubject(build, QStringLiteral("v2.15.7")),
            QStringLiteral("Build ? (v2.15.7) bug"));
  EXPECT_EQ(
      detail::reportDiagnostics(build, QStringLiteral("v2.15.7"), QStringLiteral("de"),
                                QStringLiteral("pt-BR"), QStringLiteral("Grivelle (v2.15.7)")),
      QStringLiteral("build: ?\ncommit: v2.15.7\nplatform: linux\nlocale: de (device "
                     "pt-BR)\napp: Grivelle (v2.15.7)"));
  EXPECT_EQ(BugReportSender::defaultEndpoint(),
            QUrl(QStringLiteral("https://grivelle.example/bug_report.php")));
}

TEST_F(SenderTest, PostsTheBodyWithItsContentType) {
  Responder server(Responder::Mode::answer, 200);
  const QByteArray body = bugReportBody(texts(), material());
  const BugReportOutcome outcome = sendTo(server.url(), std::chrono::seconds(5), body);
  EXPECT_EQ(outcome.kind, BugReportOutcome::Kind::sent);
  EXPECT_EQ(server.body, body);
  EXPECT_TRUE(server.head.startsWith("POST /bug_report.php HTTP/1.1"));
  int contentTypes = 0;
  // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
  // Counting the lines catches a header sent twice, and the exact comparison catches an added
  // charset.
  for (const QByteArray &line : server.head.split('\n')) {
    if (line.toLower().startsWith("content-type:")) {
      ++contentTypes;
      EXPECT_EQ(line.trimmed(), "Content-Type: application/json");
    }
  }
  EXPECT_EQ(contentTypes, 1);
}

// Both ends of the 2xx range count as sent. A single request per case shows that neither a
// redirect nor an error leads to another one.
TEST_F(SenderTest, StatusDecidesAndRedirectsAreAnswers) {
  struct Case {
    int status;
    BugReportOutcome::Kind kind;
  };
  for (const Case &c :
       {Case{200, BugReportOutcome::Kind::sent}, Case{201, BugReportOutcome::Kind::sent},
        Case{299, BugReportOutcome::Kind::sent}, Case{302, BugReportOutcome::Kind::serverError},
        Case{404, BugReportOutcome::Kind::serverError},
        Case{500, BugReportOutcome::Kind::serverError}}) {
    Responder server(Responder::Mode::answer, c.status);
    const BugReportOutcome outcome = sendTo(server.url());
    EXPECT_EQ(outcome.kind, c.kind) << c.status;
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(server.requests, 1) << c.status;
  }
}

TEST_F(SenderTest, NoAnswerIsAbortedAtTheLimit) {
  Responder server(Responder::Mode::silent);
  QElapsedTimer clock;
  clock.start();
  const BugReportOutcome outcome = sendTo(server.url(), std::chrono::milliseconds(400));
  EXPECT_EQ(outcome.kind, BugReportOutcome::Kind::timeout);
  // 50 ms of slack, because Qt's coarse timers may fire a little early: 5 percent of 400 ms is 20
  // ms.
  EXPECT_GE(clock.elapsed(), 350);
  EXPECT_TRUE(fixture::waitUntil([&] { return server.closed == 1; }, 60000));
  // The condition is never true, so this just lets 300 ms pass, in which a retry would show up in
  // the counts below.
  fixture::waitUntil([] { return false; }, 300);
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(server.connections, 1);
}

TEST_F(SenderTest, TrickledAnswerStillStopsAtTheLimit) {
  Responder server(Responder::Mode::trickle);
  QElapsedTimer clock;
  clock.start();
  const BugReportOutcome outcome = sendTo(server.url(), std::chrono::milliseconds(600));
  // At a byte every 100 ms some of the answer has arrived by 600 ms, yet an unfinished answer
  // still counts as a timeout.
  EXPECT_EQ(outcome.kind, BugReportOutcome::Kind::timeout);
  // A byte every 100 ms would hold a limit that each byte restarts for hours.
  EXPECT_LT(clock.elapsed(), 60000);
  EXPECT_TRUE(fixture::waitUntil([&] { return server.closed == 1; }, 60000));
}

TEST_F(SenderTest, ClosedPortIsOffline) {
  // The system picks a free port for the probe, and leaving the block closes it again, so the
  // connection is refused at once instead of running into the limit.
  quint16 port = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    port = probe.serverPort();
  }
  const BugReportOutcome outcome =
      sendTo(QUrl(QStringLiteral("http://127.0.0.1:%1/bug_report.php").arg(port)));
  EXPECT_EQ(outcome.kind, BugReportOutcome::Kind::offline);
}

// A TLS server with a certificate nobody signed: the handshake fails and no body arrives.
class TlsServer : public QTcpServer {
 public:
  // Listening starts in the constructor, so serverPort() can be put into a URL straight away.
  TlsServer(QSslCertificate certificate, QSslKey key)
      : certificate_(std::move(certificate)), key_(std::move(key)) {
    listen(QHostAddress::LocalHost);
  }
  // Decrypted bytes only; it stays empty as long as no handshake completes.
  QByteArray received;
  bool encrypted = false;

 protected:
  // Overridden to wrap the raw descriptor in a TLS socket instead of the plain one QTcpServer
  // would make. Certificate and key must be set before encryption starts. The server is the
  // socket's parent and deletes it.
  void incomingConnection(qintptr descriptor) override {
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    connect(socket, &QSslSocket::encrypted, this, [this] { encrypted = true; });
    connect(socket, &QSslSocket::readyRead, this,
            [this, socket] { received += socket->readAll(); });
    socket->startServerEncryption();
  }

 private:
  QSslCertificate certificate_;
  QSslKey key_;
};

TEST_F(SenderTest, SelfSignedServerGetsNoBody) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
  QTemporaryDir dir;
  const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
  const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
  QProcess openssl;
  // -nodes leaves the key without a pass phrase, so QSslKey can read it directly.
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyPath, "-out",
                 certPath, "-days", "1", "-subj", "/CN=127.0.0.1"});
  // waitForFinished also returns false when the program cannot be started, so a machine without
  // openssl skips the test.
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
    GTEST_SKIP() << "openssl could not make a certificate";
  QFile certFile(certPath), keyFile(keyPath);
  ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
  TlsServer server(QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Rsa));
  const BugReportOutcome outcome =
      sendTo(QUrl(QStringLiteral("https://127.0.0.1:%1/bug_report.php").arg(server.serverPort())),
             std::chrono::seconds(10), "{\"secret\":\"body\"}");
  EXPECT_NE(outcome.kind, BugReportOutcome::Kind::sent);
  // The refused handshake must end the request by itself, before the 10 s limit.
  EXPECT_NE(outcome.kind, BugReportOutcome::Kind::timeout);
  EXPECT_FALSE(server.received.contains("secret"));
}

}  // namespace
