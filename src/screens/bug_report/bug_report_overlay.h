#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "screens/bug_report/bug_report_request.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace models {
class AppSettings;
}

namespace screens {

namespace detail {

inline constexpr int kBugButtonSize = 48;
inline constexpr int kThumbnailLimit = 480;

// The pixel ratio of a capture: the display's clamped to [1, 3] (2 without a display), and
// with a limit on the longest side the ratio that fits it, within [0.1, that ratio].
double captureRatio(std::optional<double> devicePixelRatio, std::optional<int> limit,
                    QSize logical);
// Where the button shows in a window of `size`: its position clamped into the window.
QPointF shownButtonPosition(QPointF position, QSize size, double topInset = 0);
// The default position: the right edge, 42 % down.
QPointF defaultButtonPosition(QSize size);
// Where the button stands until it is dragged: the default place unless it would cover one
// of the `controls` (rectangles in the window), else the nearest place along the right
// edge, then along the left edge, that covers none; the default place when none is free.
QPointF clearButtonPosition(QSize size, const std::vector<QRect> &controls);
// Whether every label fits 56 logical pixels on one line.
bool labelsFitColumn(const QFont &font, const QStringList &labels);

// Small pictures of the report's images for the form, made away from the
// user-interface thread; a null image is drawn from the bytes instead.
struct BugReportPreviews {
  QImage screenshot;
  QImage origin;
  QImage scan;
};
// Scaled to at most 480 pixels wide.
BugReportPreviews makePreviews(const std::optional<QImage> &screenshot,
                               const BugReportMaterial &material);

// The round red button; a drag moves it, a click opens a report.
class BugButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit BugButton(QWidget *parent = nullptr);
  QSize sizeHint() const override { return {kBugButtonSize, kBugButtonSize}; }

 signals:
  void dragged(QPointF delta);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QPointF last_;
  QPointF pressed_;
  bool dragging_ = false;
};

// The full-window form: the player's words, what will be sent, and Send.
class BugReportForm : public QWidget {
  Q_OBJECT
 public:
  BugReportForm(BugReportMaterial material, std::function<void()> onClose,
                std::function<void(BugReportSender &)> senderSetup, QWidget *parent = nullptr,
                BugReportPreviews previews = {}, std::function<QString()> buildNumber = {});

  QPlainTextEdit *description() const { return description_; }
  QCheckBox *includeDiagnostics() const { return include_; }
  QPushButton *sendButton() const { return send_; }
  QPushButton *cancelButton() const { return cancel_; }
  bool sending() const { return sending_; }
  bool labelsInColumn() const { return labelsInColumn_; }
  // The message shown over the form, and whether it shows as a failure.
  QString message() const;
  bool messageIsFailure() const { return failure_; }
  // The texts that go with the report now.
  BugReportTexts texts() const;
  void send();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void showMessage(const QString &text, bool failure);
  void finish(const BugReportOutcome &outcome);
  void updateSending();
  void updateDiagnostics();
  QWidget *row(const QString &label, const QString &value, QWidget *parent);

  BugReportMaterial material_;
  BugReportPreviews previews_;
  std::function<QString()> buildNumber_;
  std::function<void()> onClose_;
  std::function<void(BugReportSender &)> senderSetup_;
  BugReportSender *sender_;
  bool sending_ = false;
  bool labelsInColumn_ = true;
  bool failure_ = false;
  bool focused_ = false;
  QPushButton *cancel_;
  QPushButton *send_;
  QProgressBar *spinner_;
  QPlainTextEdit *description_;
  QCheckBox *include_;
  QWidget *diagnosticsBox_;
  QLabel *message_;
  QTimer *messageTimer_;
};

}  // namespace detail

// Wraps the app's content: while bug reporting is on, a red button floats over it, and a
// click captures the content, gathers what the engine knows and opens the report form.
class BugReportOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit BugReportOverlay(QWidget *content, QWidget *parent = nullptr);

  QWidget *content() const { return content_; }
  detail::BugButton *button() const { return button_; }
  detail::BugReportForm *form() const { return form_; }
  bool busy() const { return busy_; }
  bool reportOpen() const { return form_ != nullptr; }
  const BugReportMaterial &material() const { return material_; }
  // The button's stored (unclamped) position, or nothing for the default.
  const std::optional<QPointF> &buttonOffset() const { return buttonOffset_; }
  QPointF shownButtonPosition() const;

  // The content as PNG at the display's ratio, or within `limit` pixels; nothing before
  // it has been shown. Renders here; `encode` turns the image into PNG bytes.
  std::optional<QImage> render(std::optional<int> limit) const;
  std::optional<QByteArray> capture(std::optional<int> limit) const;
  // Opens a report unless one is being prepared or shown.
  void openReport();
  void closeReport();

  // For tests and the benchmark: adjusts each sender the form makes.
  void setSenderSetup(std::function<void(BugReportSender &)> setup) {
    senderSetup_ = std::move(setup);
  }
  // For tests: the build number the reports name instead of the app's.
  void setBuildNumber(std::function<QString()> build) { buildNumber_ = std::move(build); }
  // For tests: the display's ratio instead of the screen's.
  void setDevicePixelRatioForTest(std::optional<double> ratio) { ratioForTest_ = ratio; }

 signals:
  void reportShown();

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  models::AppSettings *settings();
  bool reportingOn();
  void place();
  // The rectangles of the content's controls a player clicks, in the overlay.
  std::vector<QRect> controlRects() const;

  QWidget *content_;
  detail::BugButton *button_;
  QPointer<detail::BugReportForm> form_;
  models::AppSettings *bound_ = nullptr;
  std::optional<QPointF> buttonOffset_;
  bool placeQueued_ = false;
  bool busy_ = false;
  BugReportMaterial material_;
  std::function<void(BugReportSender &)> senderSetup_;
  std::function<QString()> buildNumber_;
  std::optional<double> ratioForTest_;
};

}  // namespace screens
