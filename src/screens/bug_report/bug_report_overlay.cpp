/*
 * Puts a draggable report button over the application's content and, on a click, a form that shows
 * and sends a bug report. The overlay draws the content on the user-interface thread, has the
 * pictures encoded on a worker and then opens the form with the finished material. The form builds
 * the report body off the thread too and hands it to its sender, whose finished signal ends the
 * sending. Resizing, settings changes, dragging and closing all end in the overlay's place(),
 * which fits content and form to the overlay and shows the button only while reporting is on and
 * no form is open.
 */
#include "screens/bug_report/bug_report_overlay.h"

#include <QApplication>
#include <QBuffer>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "app_config.h"
#include "app_version.h"
#include "l10n/app_localizations.h"
#include "models/app_settings.h"
#include "services/error_log.h"
#include "theme/app_theme.h"
#include "util/failure_message.h"
#include "util/off_thread.h"
#include "widgets/common/wrapped_text.h"
#include "widgets/shell/app_scope.h"

namespace screens {

namespace detail {

namespace {

const QColor kRed(0xD3, 0x2F, 0x2F);

// An image that cannot be encoded gives an empty array; capture() turns that into none, and
// openReport() leaves the picture out of the material.
QByteArray encodePng(const QImage &image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return out;
}

// Only ever shrinks: 960 x 600 becomes 480 x 300, while a picture 480 wide or narrower stays as it
// is.
QImage preview(QImage image) {
  if (image.width() > 480) image = image.scaledToWidth(480, Qt::SmoothTransformation);
  return image;
}

// A picture at its own size where the form is wide enough, else scaled down to the width.
class FittedPicture : public QLabel {
 public:
  FittedPicture(const QImage &picture, QWidget *parent) : QLabel(parent) {
    setPixmap(QPixmap::fromImage(picture));
    setAlignment(Qt::AlignCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  QSize sizeHint() const override { return pixmap().deviceIndependentSize().toSize(); }
  // Lets a layout narrow the picture down to 60; a plain QLabel would insist on the full size of
  // its pixmap.
  QSize minimumSizeHint() const override { return {60, heightForWidth(60)}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QSize full = sizeHint();
    if (full.width() <= 0) return 0;
    // Multiplied before it is divided, so only the end result is rounded: a 480 x 300 picture at
    // width 240 gets 300 * 240 / 480 = 150. A width above 480 counts as 480, so the height stops
    // at 300.
    return full.height() * std::min(width, full.width()) / full.width();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    const QSize full = sizeHint();
    if (full.isEmpty()) return;
    // Bounded by the full size first, so the picture is never enlarged: 480 x 300 in a 600 x 150
    // label is bounded to 480 x 150 and shown at 240 x 150.
    const QSize shown = full.scaled(size().boundedTo(full), Qt::KeepAspectRatio);
    // The smooth scaling is costly, so its result is kept between paints and made anew only when
    // the shown size changes.
    if (scaled_.size() != shown)
      scaled_ = pixmap().scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    painter.drawPixmap((width() - shown.width()) / 2, (height() - shown.height()) / 2, scaled_);
  }

 private:
  QPixmap scaled_;
};

QLabel *pictureLabel(const QImage &made, const QByteArray &bytes, QWidget *parent) {
  // A preview made beforehand saves decoding the bytes here, on the thread that builds the form; a
  // null one falls back to them.
  const QImage picture = made.isNull() ? preview(QImage::fromData(bytes)) : made;
  return new FittedPicture(picture, parent);
}

// Monospaced text that breaks anywhere, so a long Base64 line wraps at the form's width.
QWidget *monoBox(const QString &text, QWidget *parent) {
  auto *box = new widgets::WrappedText(text, 320, parent);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  box->setFont(mono);
  box->document()->setDocumentMargin(8);
  box->setStyleSheet(QStringLiteral("background: #F2F2F2; color: #000000;"));
  return box;
}

QLabel *heading(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

}  // namespace

// openReport() runs this on a worker thread, so it keeps to QImage; the pixmaps are made later, in
// FittedPicture.
BugReportPreviews makePreviews(const std::optional<QImage> &screenshot,
                               const BugReportMaterial &material) {
  BugReportPreviews out;
  if (screenshot) {
    QImage flat = *screenshot;
    // The capture carries the ratio it was drawn at. Left at 2, a picture of 400 pixels would
    // count as only 200 wide in the form. The change is made on a copy, and the caller's image
    // keeps its ratio.
    flat.setDevicePixelRatio(1);
    out.screenshot = preview(flat);
  }
  if (material.origin) out.origin = preview(QImage::fromData(*material.origin));
  if (material.scan) out.scan = preview(QImage::fromData(*material.scan));
  return out;
}

double captureRatio(std::optional<double> devicePixelRatio, std::optional<int> limit,
                    QSize logical) {
  // The display's ratio is held between 1 and 3; without a display it is 2.
  double r = devicePixelRatio ? std::clamp(*devicePixelRatio, 1.0, 3.0) : 2.0;
  const int longest = std::max(logical.width(), logical.height());
  // A limit can only lower the ratio, so that the longer side comes to that many pixels: 1200 x
  // 800 with a limit of 600 gives 600 / 1200 = 0.5. The floor of 0.1 wins over the limit for very
  // large content. The range is valid because r is at least 1 here.
  if (limit && longest > 0) r = std::clamp(static_cast<double>(*limit) / longest, 0.1, r);
  return r;
}

// 52 is the button's 48 and a margin of 4: in a 400 x 800 area the button stands at (348, 336).
QPointF defaultButtonPosition(QSize size) { return {size.width() - 52.0, 0.42 * size.height()}; }

// Searches the column of the default place first, moving away from it in steps of 8, down before
// up, and then the column at the left edge. When every tried place touches a control, the default
// place is returned all the same.
QPointF clearButtonPosition(QSize size, const std::vector<QRect> &controls) {
  const QPointF first = shownButtonPosition(defaultButtonPosition(size), size);
  const auto clear = [&controls](QPointF at) {
    // The button and a little room around it.
    const QRect covered = QRect(at.toPoint(), QSize(48, 48)).adjusted(-2, -2, 2, 2);
    return std::none_of(controls.begin(), controls.end(),
                        [&covered](const QRect &c) { return c.intersects(covered); });
  };
  if (clear(first)) return first;
  constexpr double kStep = 8;
  const double top = 4;
  // In an area lower than 56 the range shrinks to the single height 4, which is also where the
  // first place was clamped to.
  const double bottom = std::max(top, size.height() - 52.0);
  for (const double x : {first.x(), 4.0}) {
    // The distance runs to the full height, so both ends of the column are reached wherever the
    // search starts; heights outside the range are skipped.
    for (double d = 0; d <= size.height(); d += kStep) {
      for (const double y : {first.y() + d, first.y() - d}) {
        if (y < top || y > bottom) continue;
        if (clear({x, y})) return {x, y};
      }
    }
  }
  return first;
}

// The inner std::max keeps each upper bound from falling below its lower one, which std::clamp
// requires. In an area 30 wide the bound would be -22, so it becomes 4 and the button stands at x
// = 4.
QPointF shownButtonPosition(QPointF position, QSize size, double topInset) {
  const double x = std::clamp(position.x(), 4.0, std::max(4.0, size.width() - 52.0));
  const double y =
      std::clamp(position.y(), topInset + 4.0, std::max(topInset + 4.0, size.height() - 52.0));
  return {x, y};
}

// The limit of 56 stays below the 64 that row() gives the label column, so a label that passes
// here fits on one line there.
bool labelsFitColumn(const QFont &font, const QStringList &labels) {
  const QFontMetricsF metrics(font);
  return std::all_of(labels.begin(), labels.end(), [&](const QString &label) {
    return metrics.horizontalAdvance(label) <= 56.0;
  });
}

BugButton::BugButton(QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("bugButton"));
  setFixedSize(kBugButtonSize, kBugButtonSize);
  setCursor(Qt::PointingHandCursor);
}

void BugButton::paintEvent(QPaintEvent * /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(3, 1, 42, 42);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 60));  // the shadow, 2 down
  // The shadow spans 2 to 46 both across and down, which keeps it inside a button of 48.
  painter.drawEllipse(circle.translated(0, 2).adjusted(-1, -1, 1, 1));
  painter.setBrush(kRed);
  QColor border(Qt::white);
  border.setAlphaF(0.9f);
  painter.setPen(QPen(border, 2));
  painter.drawEllipse(circle);
  QFont font = this->font();
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(circle, Qt::AlignCenter, QStringLiteral("!"));
}

void BugButton::mousePressEvent(QMouseEvent *event) {
  // Global positions, because the button itself moves under the pointer during a drag and local
  // ones would shift with it.
  pressed_ = last_ = event->globalPosition();
  dragging_ = false;
  QAbstractButton::mousePressEvent(event);
}

void BugButton::mouseMoveEvent(QMouseEvent *event) {
  const QPointF now = event->globalPosition();
  // Less than 4 of movement, sideways and vertical added up, still counts as a click; 2 right and
  // 2 down starts a drag. Once begun, the drag lasts until the release, even if the pointer
  // returns.
  if (!dragging_ && (now - pressed_).manhattanLength() >= 4) dragging_ = true;
  if (dragging_) {
    // last_ still holds the press position at the first step, so that step covers the whole way
    // since the press and the button does not lag behind the pointer.
    emit dragged(now - last_);
    last_ = now;
    setDown(false);
    return;
  }
  QAbstractButton::mouseMoveEvent(event);
}

void BugButton::mouseReleaseEvent(QMouseEvent *event) {
  // A drag ends without reaching the base class, which would be the one to emit clicked; moving
  // the button therefore does not open a report.
  if (dragging_) {
    dragging_ = false;
    setDown(false);
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

BugReportForm::BugReportForm(BugReportMaterial material, std::function<void()> onClose,
                             std::function<void(BugReportSender &)> senderSetup, QWidget *parent,
                             BugReportPreviews previews, std::function<QString()> buildNumber)
    : QWidget(parent),
      material_(std::move(material)),
      previews_(std::move(previews)),
      buildNumber_(std::move(buildNumber)),
      onClose_(std::move(onClose)),
      senderSetup_(std::move(senderSetup)),
      sender_(new BugReportSender(this)),
      cancel_(new QPushButton(this)),
      send_(new QPushButton(this)),
      spinner_(new QProgressBar(this)),
      description_(new QPlainTextEdit(this)),
      include_(new QCheckBox(this)),
      diagnosticsBox_(new QWidget(this)),
      message_(new QLabel(this)),
      messageTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("bugReportForm"));
  // The owner gets to set up the sender before anything can be sent; an empty function leaves it
  // as constructed.
  if (senderSetup_) senderSetup_(*sender_);
  const AppLocalizations *catalog = AppLocalizations::of(parent);
  // Takes a getter of the catalog by member pointer. Without a catalog each text is empty and the
  // form is built all the same.
  auto text = [catalog](QString (AppLocalizations::*key)() const) {
    return catalog != nullptr ? (catalog->*key)() : QString();
  };
  setAutoFillBackground(true);
  QPalette page = QApplication::palette();
  page.setColor(QPalette::Window, Qt::white);
  page.setColor(QPalette::WindowText, QColor(0, 0, 0, 0xDD));
  page.setColor(QPalette::Base, Qt::white);
  page.setColor(QPalette::Text, Qt::black);
  setPalette(page);
  // The application's style sheet re-polishes the children with the scheme's palette, light
  // texts in midnight: the form's own texts keep to the white form by a sheet of its own.
  // The check box's background is also its box's fill.
  setStyleSheet(QStringLiteral("#bugReportForm QLabel, #bugReportForm QCheckBox"
                               " { color: rgba(0, 0, 0, 221); }"
                               " #bugReportForm QCheckBox { background: white; }"));

  // The bar: Cancel, the title, Send or the spinner.
  auto *bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("bugReportBar"));
  bar->setMinimumHeight(56);
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(8, 4, 12, 4);
  cancel_->setText(text(&AppLocalizations::bugReportCancel));
  cancel_->setFlat(true);
  cancel_->setFixedWidth(92);
  // One line in the button's width: a longer word ("Abbrechen") is set smaller.
  QFont cancelFont = cancel_->font();
  cancelFont.setPixelSize(16);
  cancelFont.setWeight(QFont::DemiBold);
  const int room = 92 - 8;
  const int wide = QFontMetrics(cancelFont).horizontalAdvance(cancel_->text());
  // The division rounds down, so the word fits: one 105 wide at 16 pixels gets 16 * 84 / 105 = 12.
  // The size does not go below 9.
  if (wide > room) cancelFont.setPixelSize(std::max(9, 16 * room / wide));
  cancel_->setFont(cancelFont);
  cancel_->setStyleSheet(
      QStringLiteral("QPushButton { color: #D32F2F; border: none; }"
                     "QPushButton:disabled { color: rgba(211, 47, 47, 90); }"));
  auto *title = new QLabel(text(&AppLocalizations::bugReportTitle), bar);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  title->setFont(titleFont);
  send_->setText(text(&AppLocalizations::bugReportSend));
  send_->setProperty(theme::filledButtonProperty, true);
  send_->setStyleSheet(
      QStringLiteral("QPushButton { background: #D32F2F; color: white; "
                     "border-radius: 16px; padding: 6px 18px; }"));
  // An empty range makes the bar a busy indicator, as the progress of the sending is not known.
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedSize(20, 20);
  spinner_->hide();
  barLayout->addWidget(cancel_);
  barLayout->addWidget(title, 1);
  barLayout->addWidget(send_);
  barLayout->addWidget(spinner_);

  // The body.
  auto *body = new QWidget;
  auto *list = new QVBoxLayout(body);
  list->setContentsMargins(12, 12, 12, 12);
  list->setSpacing(6);
  const QStringList labels = {text(&AppLocalizations::bugReportTo),
                              text(&AppLocalizations::bugReportSubject)};
  // Must be set before the first row() call, which reads it. Both labels are judged together, so
  // the two rows get the same layout.
  labelsInColumn_ = labelsFitColumn(font(), labels);
  // texts() reads the description and the check box, which exist since the initializer list. Only
  // the fields that do not depend on them are used here; send() calls it again for the rest.
  const BugReportTexts fixed = texts();
  list->addWidget(row(labels[0], fixed.to, body));
  list->addWidget(row(labels[1], fixed.subject, body));
  auto *line = new QFrame(body);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(20);
  list->addWidget(line);
  description_->setObjectName(QStringLiteral("bugReportDescription"));
  description_->setPlaceholderText(text(&AppLocalizations::bugReportHint));
  // The text's colours go by the palette, set before the style sheet polishes the box: a
  // style sheet's colour would set the placeholder at half its strength.
  QPalette inks = description_->palette();
  inks.setColor(QPalette::Text, Qt::black);
  inks.setColor(QPalette::PlaceholderText, QColor(0x61, 0x61, 0x61));
  description_->setPalette(inks);
  description_->viewport()->setPalette(inks);
  description_->setStyleSheet(QStringLiteral(
      "QPlainTextEdit { border: 1px solid black; border-radius: 4px; background: white; }"));
  const int lineHeight = QFontMetrics(description_->font()).lineSpacing();
  // Between three and eight lines high, with 12 to spare: a line spacing of 20 gives 72 to 172.
  // Longer text scrolls inside the box.
  description_->setMinimumHeight(lineHeight * 3 + 12);
  description_->setMaximumHeight(lineHeight * 8 + 12);
  list->addWidget(description_);

  // Everything that leaves with the report.
  list->addWidget(heading(text(&AppLocalizations::bugReportScreenshot), body));
  auto *shotBox = new QFrame(body);
  shotBox->setObjectName(QStringLiteral("bugReportScreenshotBox"));
  shotBox->setStyleSheet(
      QStringLiteral("#bugReportScreenshotBox { border: 1px solid rgba(0, 0, "
                     "0, 66); }"));
  auto *shotLayout = new QVBoxLayout(shotBox);
  // Decided by the encoded bytes and not by the preview, so a picture appears here only when the
  // material has one to send.
  if (material_.screenshot && !material_.screenshot->isEmpty()) {
    shotLayout->addWidget(pictureLabel(previews_.screenshot, *material_.screenshot, shotBox));
  } else {
    auto *missing = new QLabel(text(&AppLocalizations::bugReportScreenshotUnavailable), shotBox);
    missing->setObjectName(QStringLiteral("bugReportNoScreenshot"));
    missing->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 138); padding: 16px;"));
    shotLayout->addWidget(missing);
  }
  list->addWidget(shotBox);
  // The photo, the scan and the grid go whatever the box below says.
  if (material_.origin && !material_.origin->isEmpty()) {
    list->addWidget(heading(text(&AppLocalizations::bugReportPhoto), body));
    list->addWidget(pictureLabel(previews_.origin, *material_.origin, body));
  }
  if (material_.scan && !material_.scan->isEmpty()) {
    list->addWidget(heading(text(&AppLocalizations::bugReportScan), body));
    list->addWidget(pictureLabel(previews_.scan, *material_.scan, body));
  }
  if (material_.grid && !material_.grid->isEmpty()) {
    list->addWidget(heading(text(&AppLocalizations::bugReportGrid), body));
    list->addWidget(monoBox(*material_.grid, body));
  }
  include_->setText(text(&AppLocalizations::bugReportIncludeDiagnostics));
  include_->setChecked(true);
  list->addWidget(include_);
  // One box holds all the optional texts, so updateDiagnostics() shows or hides them together.
  auto *diagnostics = new QVBoxLayout(diagnosticsBox_);
  diagnostics->setContentsMargins(0, 0, 0, 0);
  diagnosticsBox_->setParent(body);
  diagnostics->addWidget(monoBox(fixed.diagnostics, diagnosticsBox_));
  if (!fixed.errors.isEmpty()) diagnostics->addWidget(monoBox(fixed.errors, diagnosticsBox_));
  if (material_.repro) diagnostics->addWidget(monoBox(*material_.repro, diagnosticsBox_));
  list->addWidget(diagnosticsBox_);
  list->addStretch(1);

  body->setAutoFillBackground(true);
  body->setPalette(page);
  auto *scroll = new QScrollArea(this);
  scroll->setPalette(page);
  scroll->setWidget(body);
  // The body follows the width of the view, which is what makes the long texts wrap and the
  // pictures scale down.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(scroll, 1);

  // The message belongs to no layout: it floats over the form, and resizeEvent() places it.
  message_->setObjectName(QStringLiteral("bugReportMessage"));
  message_->setWordWrap(true);
  message_->hide();
  messageTimer_->setSingleShot(true);
  connect(messageTimer_, &QTimer::timeout, message_, &QWidget::hide);

  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (!sending_ && onClose_) onClose_();
  });
  connect(send_, &QPushButton::clicked, this, &BugReportForm::send);
  connect(include_, &QCheckBox::toggled, this, &BugReportForm::updateDiagnostics);
  connect(sender_, &BugReportSender::finished, this, &BugReportForm::finish);
}

QWidget *BugReportForm::row(const QString &label, const QString &value, QWidget *parent) {
  auto *holder = new QWidget(parent);
  auto *name = new QLabel(label, holder);
  name->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 138);"));
  auto *shown = new QLabel(value, holder);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  shown->setWordWrap(true);
  QBoxLayout *layout = nullptr;
  if (labelsInColumn_) {
    layout = new QHBoxLayout(holder);
    // A fixed width lines up the values of the rows below each other.
    name->setFixedWidth(64);
  } else {
    layout = new QVBoxLayout(holder);
  }
  layout->setContentsMargins(0, 2, 0, 2);
  layout->addWidget(name);
  layout->addWidget(shown, 1);
  return holder;
}

// Reads everything at the moment of the call, including the error log. A given buildNumber_ takes
// the place of titleBuild(), and without a catalog the locale is reported as "en".
BugReportTexts BugReportForm::texts() const {
  BugReportTexts t;
  const QString build = buildText(buildNumber_ ? buildNumber_() : titleBuild());
  const QString version = u'v' + titleVersion();
  t.to = QString::fromLatin1(grivelle::config::kBugReportAddress);
  t.subject = reportSubject(build, version);
  t.build = build;
  t.body = description_->toPlainText();
  const AppLocalizations *catalog = AppLocalizations::of(this);
  const QString locale = catalog != nullptr ? catalog->localeName : QStringLiteral("en");
  t.diagnostics = reportDiagnostics(build, version, locale, QLocale::system().bcp47Name(),
                                    reportTitle());
  t.errors = services::ErrorLog::instance().forReport();
  t.includeDiagnostics = include_->isChecked();
  return t;
}

QString BugReportForm::message() const {
  // A hidden label counts as no message, so the text is gone once the timer has run out, and also
  // while the form itself is hidden.
  return message_->isVisible() ? message_->text() : QString();
}

void BugReportForm::showMessage(const QString &text, bool failure) {
  failure_ = failure;
  message_->setText(text);
  message_->setStyleSheet(
      failure
          ? QStringLiteral("background: #D32F2F; color: white; padding: 12px; border-radius: 4px;")
          : QStringLiteral(
                "background: #323232; color: white; padding: 12px; border-radius: 4px;"));
  message_->show();
  message_->raise();
  // The new text may need another height. The null event asks for the placing alone, without the
  // base class.
  resizeEvent(nullptr);
  // Starting a running timer restarts it, so a message that replaces another gets its full four
  // seconds.
  messageTimer_->start(4000);
}

void BugReportForm::send() {
  if (sending_) return;
  // Set before the work is handed off, so a second click finds it and returns. It stays set until
  // finish(), and meanwhile neither Cancel nor Escape closes the form.
  sending_ = true;
  updateSending();
  // Gathered here because widgets may be read only on this thread; the worker gets its own copies
  // of the texts and the material.
  const BugReportTexts t = texts();
  // Images are re-encoded away from the user-interface thread.
  util::runOffThread(
      this, [t, material = material_] { return bugReportBody(t, material); },
      [this](const QByteArray &body) { sender_->send(body); });
}

void BugReportForm::finish(const BugReportOutcome &outcome) {
  using Kind = BugReportOutcome::Kind;
  sending_ = false;
  updateSending();
  // Timeouts, lost connections and other failures go to the error log, which texts() reads for a
  // later report. An error status from the server is only shown.
  if (outcome.kind != Kind::sent && outcome.kind != Kind::serverError) {
    services::ErrorLog::instance().add(
        outcome.kind == Kind::timeout ? QStringLiteral("bug report timed out") : outcome.error,
        std::nullopt, QStringLiteral("bug report"));
  }
  if (outcome.kind == Kind::sent) {
    // Leaves 900 ms to read the message before closing. It is started ahead of the catalog check,
    // so the form closes even when there is no text to show. With the form as context, the call is
    // dropped if the form is destroyed first.
    QTimer::singleShot(900, this, [this] {
      if (onClose_) onClose_();
    });
  }
  const AppLocalizations *catalog = AppLocalizations::of(this);
  if (catalog == nullptr) return;
  if (outcome.kind == Kind::sent) {
    showMessage(catalog->bugReportSent(), false);
  } else if (outcome.kind == Kind::serverError) {
    showMessage(catalog->bugReportFailed(catalog->bugReportServerError(outcome.status)), true);
  } else {
    const util::FailureKind kind = outcome.kind == Kind::timeout   ? util::FailureKind::timeout
                                   : outcome.kind == Kind::offline ? util::FailureKind::offline
                                                                   : util::FailureKind::other;
    showMessage(catalog->bugReportFailed(util::failureMessage(*catalog, kind)), true);
  }
}

// Shows the state of sending_, so callers change that first. Send and the spinner take turns in
// the bar.
void BugReportForm::updateSending() {
  cancel_->setEnabled(!sending_);
  send_->setVisible(!sending_);
  spinner_->setVisible(sending_);
}

void BugReportForm::updateDiagnostics() { diagnosticsBox_->setVisible(include_->isChecked()); }

void BugReportForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    // Follows the rule of the Cancel button. The key is used up even while sending, so it does not
    // reach the page around the form.
    if (!sending_ && onClose_) onClose_();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BugReportForm::resizeEvent(QResizeEvent *event) {
  if (event != nullptr) QWidget::resizeEvent(event);
  // The form's own message area, at the bottom over everything else.
  const int shown = std::max(100, std::min(width() - 32, 560));
  message_->setFixedWidth(shown);
  // Comes after the width is fixed, as the height of wrapped text depends on it, and before the
  // move, which needs that height.
  message_->adjustSize();
  message_->move((width() - shown) / 2, height() - message_->height() - 24);
}

void BugReportForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Only the first showing takes the focus, so a form shown again leaves it where the player had
  // it. The zero timer waits until the show has been handled.
  if (focused_) return;
  focused_ = true;
  QTimer::singleShot(0, description_, [this] { description_->setFocus(Qt::OtherFocusReason); });
}

}  // namespace detail

BugReportOverlay::BugReportOverlay(QWidget *content, QWidget *parent)
    : QWidget(parent), content_(content), button_(new detail::BugButton(this)) {
  setObjectName(QStringLiteral("bugReportOverlay"));
  // As a child the content is also owned, and deleted, by the overlay.
  content_->setParent(this);
  button_->hide();
  connect(button_, &QAbstractButton::clicked, this, &BugReportOverlay::openReport);
  connect(button_, &detail::BugButton::dragged, this, [this](QPointF delta) {
    // The first step starts from the place the search had chosen, later ones from the stored
    // position. That position is not clamped here but when shown, so a pointer that goes 30 past
    // the edge and back again finds the button under it.
    buttonOffset_ = buttonOffset_.value_or(shownButtonPosition()) + delta;
    place();
  });
  // Pages open, close and lay out under the button: until it is dragged, it moves off the
  // controls they bring.
  qApp->installEventFilter(this);
}

bool BugReportOverlay::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  // The filter sees the events of the whole application, so the cheap tests come first and the
  // walk up the parents last. Only widgets inside the content count, so moving the button or the
  // form does not queue another placing.
  if ((type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::Hide ||
       type == QEvent::Move || type == QEvent::Resize) &&
      !buttonOffset_ && !placeQueued_ && button_->isVisible()) {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget != nullptr && content_->isAncestorOf(widget)) {
      placeQueued_ = true;
      // A page change brings a burst of such events; the flag and the zero timer turn them into
      // one placing after the layouts have run. A drag may begin in between, hence the second test
      // of buttonOffset_.
      QTimer::singleShot(0, this, [this] {
        placeQueued_ = false;
        if (!buttonOffset_) place();
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Collects the places the button should keep off, in the overlay's coordinates. Visibility is
// asked relative to the content, so it does not depend on the window being shown.
std::vector<QRect> BugReportOverlay::controlRects() const {
  std::vector<QRect> rects;
  for (QWidget *w : content_->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(content_) || w->width() <= 0 || w->height() <= 0) continue;
    // These widgets are known by the end of their class name, since className() includes the
    // namespace. Renaming one of the classes means changing the list here too.
    const QByteArray name(w->metaObject()->className());
    const bool control =
        qobject_cast<QAbstractButton *>(w) != nullptr || qobject_cast<QComboBox *>(w) != nullptr ||
        qobject_cast<QAbstractSpinBox *>(w) != nullptr ||
        qobject_cast<QPlainTextEdit *>(w) != nullptr || qobject_cast<QLineEdit *>(w) != nullptr ||
        name.endsWith("CellWidget") || name.endsWith("GridBody") || name.endsWith("DragHandle") ||
        name.endsWith("PlayInfo") || name.endsWith("CropCanvas");
    if (!control) continue;
    // Cut to what its parents show.
    QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
    // A control scrolled out of its view ends up with an empty rectangle and does not push the
    // button away.
    for (const QWidget *p = w->parentWidget(); p != nullptr && p != this; p = p->parentWidget())
      r &= QRect(p->mapTo(this, QPoint(0, 0)), p->size());
    if (!r.isEmpty()) rects.push_back(r);
  }
  return rects;
}

// Looked up when first needed, because the scope is found through the parents and may not be there
// at construction. Until one is found the result is null, which reportingOn() takes as off, and
// the next call tries again.
models::AppSettings *BugReportOverlay::settings() {
  if (bound_ == nullptr) {
    if (widgets::AppScope *scope = widgets::AppScope::of(this)) {
      bound_ = &scope->settings();
      connect(bound_, &models::AppSettings::changed, this, &BugReportOverlay::place);
    }
  }
  return bound_;
}

bool BugReportOverlay::reportingOn() {
  models::AppSettings *s = settings();
  return s != nullptr && s->values().bugReporting;
}

// A button that was dragged stays where the player put it, even over a control; only the edges
// still hold it.
QPointF BugReportOverlay::shownButtonPosition() const {
  if (!buttonOffset_) return detail::clearButtonPosition(size(), controlRects());
  return detail::shownButtonPosition(*buttonOffset_, size());
}

void BugReportOverlay::place() {
  content_->setGeometry(rect());
  const bool on = reportingOn();
  if (form_ != nullptr) {
    if (!on) {
      // closeReport() clears form_ before it calls place() again, so the inner call does not come
      // back here and the nesting ends after one level.
      closeReport();
    } else {
      form_->setGeometry(rect());
    }
  }
  button_->setVisible(on && form_ == nullptr);
  button_->move(shownButtonPosition().toPoint());
  button_->raise();
}

std::optional<QImage> BugReportOverlay::render(std::optional<int> limit) const {
  if (!content_->isVisible() || content_->width() <= 0 || content_->height() <= 0)
    return std::nullopt;
  // A ratio set for tests goes before that of the screen.
  std::optional<double> display = ratioForTest_;
  if (!display && content_->screen() != nullptr) display = content_->devicePixelRatioF();
  const double r = detail::captureRatio(display, limit, content_->size());
  // At least one pixel each way, so a small ratio cannot round a side to 0. Content of 1200 x 800
  // at 0.5 gives 600 x 400.
  QImage image(QSize(std::max(1, qRound(content_->width() * r)),
                     std::max(1, qRound(content_->height() * r))),
               QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  // Has to be set before drawing: the painter then scales the logical coordinates. Without it,
  // content drawn at ratio 2 would fill only a quarter of the image.
  image.setDevicePixelRatio(r);
  image.fill(Qt::transparent);
  // Draws the content alone; the button and the form are its siblings and do not appear in the
  // picture.
  content_->render(&image, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

// Encodes on the calling thread and returns when done, unlike openReport(). None means that
// nothing could be drawn or encoded.
std::optional<QByteArray> BugReportOverlay::capture(std::optional<int> limit) const {
  std::optional<QImage> image = render(limit);
  if (!image) return std::nullopt;
  QByteArray png = detail::encodePng(*image);
  if (png.isEmpty()) return std::nullopt;
  return png;
}

void BugReportOverlay::openReport() {
  // busy_ covers the time between the click and the opening of the form, while form_ is still
  // null; a second click then does nothing.
  if (busy_ || form_ != nullptr || !reportingOn()) return;
  busy_ = true;
  BugReportMaterial gathered;
  if (widgets::AppScope *scope = widgets::AppScope::of(this)) {
    try {
      const puzzle::PuzzleEngine &engine = scope->engine();
      gathered.repro = engine.bugRepro();
      gathered.origin = engine.cropSource();
      gathered.scan = engine.scanImage();
      const QString grid = engine.gridText();
      if (!grid.isEmpty()) gathered.grid = grid;
    } catch (...) {
      // An exception from the engine does not stop the report, which goes on without the repro and
      // without the parts not yet read.
      gathered.repro.reset();
    }
  }
  // Drawn here, encoded on the pool.
  std::optional<QImage> full = render(std::nullopt);
  std::optional<QImage> small = render(detail::kThumbnailLimit);
  struct Encoded {
    QByteArray screenshot;
    QByteArray thumbnail;
    detail::BugReportPreviews previews;
  };
  const auto encode = [full, small, gathered] {
    // The large picture, its previews and the thumbnail side by side; joining the threads
    // hands their results over.
    Encoded encoded;
    // Each of the three jobs writes a different member of encoded, so no lock is needed. Both
    // threads hold references to locals and must be joined before the function returns.
    std::thread shot([&] { encoded.screenshot = full ? detail::encodePng(*full) : QByteArray(); });
    std::thread previews([&] { encoded.previews = detail::makePreviews(full, gathered); });
    encoded.thumbnail = small ? detail::encodePng(*small) : QByteArray();
    shot.join();
    previews.join();
    return encoded;
  };
  util::runOffThread(this, encode, [this, gathered](Encoded encoded) mutable {
    // A failed encoding leaves the field unset, and the form then says that the screenshot is
    // unavailable.
    if (!encoded.screenshot.isEmpty()) gathered.screenshot = encoded.screenshot;
    if (!encoded.thumbnail.isEmpty()) gathered.thumbnail = encoded.thumbnail;
    material_ = std::move(gathered);
    busy_ = false;
    // Reporting may have been turned off during the encoding. busy_ is cleared before this return,
    // or no later click could open a report.
    if (!reportingOn()) return;
    form_ = new detail::BugReportForm(
        material_, [this] { closeReport(); }, senderSetup_, this, std::move(encoded.previews),
        buildNumber_);
    form_->setGeometry(rect());
    form_->show();
    form_->raise();
    // With form_ set, this hides the button.
    place();
    emit reportShown();
  });
}

void BugReportOverlay::closeReport() {
  if (form_ != nullptr) {
    form_->hide();
    // The call can come from the form's own click or key handler, so the form is deleted only once
    // control is back in the event loop.
    form_->deleteLater();
    form_ = nullptr;
  }
  place();
}

void BugReportOverlay::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

void BugReportOverlay::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  place();
}

void BugReportOverlay::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ParentChange) {
    // A new parent can mean another scope, so the settings are looked up again by the place() that
    // follows.
    bound_ = nullptr;
    place();
  }
}

}  // namespace screens
