/*
 * Shows camera frames, looks for QR codes in them and hands one scanned text back to whoever
 * opened the page. Each frame from the source goes to the view at once and, until a code has been
 * taken, to the reader, which works off the main thread and skips frames while busy. The first
 * capture with a usable text makes the page ask the source to stop, and only the source's stopped
 * signal closes the page with that text. A camera failure puts a message panel over the view
 * instead. The calling function turns the page's result into a text or nothing.
 */
#include "screens/sharing/qr_scan_screen.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "util/off_thread.h"
#include "widgets/common/qr_code.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/page_stack.h"

namespace screens {

using theme::AppTheme;

QrFrameReader::QrFrameReader(QObject *parent) : QObject(parent) {}

// The busy flag limits reading to one frame at a time, so a slow read costs dropped frames, not a
// growing queue.
void QrFrameReader::read(const QImage &frame) {
  if (busy_) return;
  busy_ = true;
  util::runOffThread(
      this, [frame] { return widgets::readQrCodes(frame); },
      [this](const std::vector<QString> &texts) {
        // Cleared before the early return, or the first frame without a new code would block every
        // later read.
        busy_ = false;
        // A frame without codes leaves last_ as it is: captures A, none, A emit once, while A, B,
        // A emit three times.
        if (texts.empty() || texts == last_) return;
        last_ = texts;
        emit captured(texts);
      });
}

namespace detail {

// For a capture of "" and "abc" this gives "abc"; an empty capture, or one with only empty texts,
// gives nothing.
std::optional<QString> firstText(const std::vector<QString> &texts) {
  for (const QString &text : texts)
    if (!text.isEmpty()) return text;
  return std::nullopt;
}

// Only builds the widgets; their texts, colours and picture come from retranslate(), which also
// runs again on a palette or language change.
ScanUnavailable::ScanUnavailable(FrameSource::Failure error, QWidget *parent)
    : QWidget(parent), error_(error) {
  setObjectName(QStringLiteral("scanUnavailable"));
  setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(16);
  layout->addStretch(1);
  auto *icon = new QLabel;
  icon->setAlignment(Qt::AlignCenter);
  icon_ = icon;
  auto *text = new QLabel;
  text->setObjectName(QStringLiteral("scanUnavailableText"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text_ = text;
  auto *back = new QPushButton;
  back->setObjectName(QStringLiteral("backToImportButton"));
  back->setProperty(theme::filledButtonProperty, true);
  back_ = back;
  connect(back, &QPushButton::clicked, this, [this] {
    if (widgets::PageStack *stack = widgets::PageStack::of(this)) stack->pop();
  });
  layout->addWidget(icon);
  layout->addWidget(text);
  layout->addWidget(back, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { retranslate(); });
  retranslate();
}

QString ScanUnavailable::message() const { return static_cast<QLabel *>(text_)->text(); }

void ScanUnavailable::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Colours and the picture are set first, as they need no translations. Without translations the
// texts stay as they were, so this has to run again once the panel has its place in the page.
void ScanUnavailable::retranslate() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::bg());
  setPalette(palette);
  // A camera crossed out.
  QPixmap pixmap(56, 56);
  pixmap.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is given to the label.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::gridLine(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6, 16, 34, 26), 4, 4);
    painter.drawPolygon(
        QPolygonF({QPointF(40, 25), QPointF(50, 18), QPointF(50, 40), QPointF(40, 33)}));
    painter.drawLine(QPointF(8, 8), QPointF(48, 48));
  }
  static_cast<QLabel *>(icon_)->setPixmap(pixmap);
  static_cast<QLabel *>(text_)->setStyleSheet(
      QStringLiteral("color: %1;").arg(AppTheme::clueText().name()));
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (!l10n) return;
  static_cast<QLabel *>(text_)->setText(
      error_ == FrameSource::Failure::denied ? l10n->scanCameraDenied() : l10n->scanNotAvailable());
  static_cast<QPushButton *>(back_)->setText(l10n->buttonBackToImport());
}

// This overload hides QWidget's own show() without arguments for calls made through a ScanView.
void ScanView::show(const QImage &frame) {
  frame_ = frame;
  update();
}

void ScanView::setInstruction(const QString &text) {
  instruction_ = text;
  update();
}

void ScanView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!frame_.isNull()) {
    // Fills the widget and lets the surplus hang over the edges: a 640x480 frame in a 400x600
    // widget is scaled by 1.25 to 800x600 and drawn from x = -200, so 200 pixels are cut off on
    // each side.
    const QSizeF covered =
        QSizeF(frame_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2),
                        covered);
    painter.drawImage(target, frame_);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  QColor white(Qt::white);
  white.setAlphaF(0.7f);
  painter.setPen(QPen(white, 2));
  painter.setBrush(Qt::NoBrush);
  // The square is only a guide for the eye: the reader gets the whole frame, so a code outside the
  // square can be taken too.
  const QRectF aim(QPointF((width() - 240) / 2.0, (height() - 240) / 2.0), QSizeF(240, 240));
  painter.drawRoundedRect(aim, 12, 12);
  QFont font = painter.font();
  font.setPointSize(13);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Leaves 24 pixels on each side and 40 below; the lower bound of 0 keeps the box from a negative
  // size in a tiny widget.
  const QRectF textBox(24, 0, std::max(0, width() - 48), std::max(0, height() - 40));
  painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, instruction_);
}

}  // namespace detail

// Without a factory the page uses the camera. All signals are connected before start(), so a frame
// or failure reported during that call is not lost.
QrScanScreen::QrScanScreen(QWidget *parent, FrameSourceFactory sources)
    : QWidget(parent), source_(sources ? sources() : makeCameraSource()) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The bar takes the scheme's colour, as on every other page.
  auto *bar = new widgets::AppBar;
  appBar_ = bar;
  outer->addWidget(bar);
  auto *body = new QWidget;
  body_ = new QStackedLayout(body);
  view_ = new detail::ScanView;
  view_->setObjectName(QStringLiteral("scanView"));
  body_->addWidget(view_);
  outer->addWidget(body, 1);

  connect(source_.get(), &FrameSource::frame, this, [this](const QImage &image) {
    view_->show(image);
    // After a capture is accepted the picture keeps moving until the source stops, but no more
    // frames are read.
    if (!handled_) reader_.read(image);
  });
  connect(source_.get(), &FrameSource::failed, this,
          [this](FrameSource::Failure failure, const QString &) { showUnavailable(failure); });
  connect(&reader_, &QrFrameReader::captured, this, &QrScanScreen::onDetect);
  retranslate();
  source_->start();
}

QrScanScreen::~QrScanScreen() {
  // The source is a member and outlives the reader during destruction, so a signal it sent then
  // would reach a half-destroyed page.
  if (source_) source_->disconnect(this);
}

// Only the first failure builds the panel; later ones are ignored. The second retranslate() runs
// when the panel sits in the page, where translations can be found.
void QrScanScreen::showUnavailable(FrameSource::Failure error) {
  if (unavailable_) return;
  unavailable_ = new detail::ScanUnavailable(error);
  body_->addWidget(unavailable_);
  body_->setCurrentWidget(unavailable_);
  unavailable_->retranslate();
}

// A capture with only empty texts leaves handled_ false, so scanning goes on.
void QrScanScreen::onDetect(const std::vector<QString> &texts) {
  if (handled_) return;
  const std::optional<QString> text = detail::firstText(texts);
  if (!text) return;
  handled_ = true;
  // Haptics and the click sound have no desktop counterpart.
  const QString result = *text;
  // Connected before stop(), because the source may report that it stopped while that call is
  // still running.
  connect(source_.get(), &FrameSource::stopped, this, [this, result] {
    widgets::PageStack *stack = widgets::PageStack::of(this);
    // Pops only while this page is on top; otherwise another page would be closed and given the
    // scanned text.
    if (stack && stack->topPage() == this) stack->pop(result);
  });
  source_->stop();
}

bool QrScanScreen::event(QEvent *event) {
  // Translations are looked up from the page's place in the widget tree, and the constructor may
  // have run before it had one.
  if (event->type() == QEvent::ParentChange) retranslate();
  return QWidget::event(event);
}

void QrScanScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void QrScanScreen::retranslate() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (!l10n) return;
  static_cast<widgets::AppBar *>(appBar_)->setTitle(l10n->scanQrTitle());
  view_->setInstruction(l10n->scanQrInstruction());
  if (unavailable_) unavailable_->retranslate();
}

// Without a root stack the callback runs at once with nothing; otherwise it waits for the page to
// close.
void scanQrPuzzle(QWidget *context, std::function<void(std::optional<QString>)> done,
                  FrameSourceFactory sources) {
  widgets::PageStack *root = widgets::PageStack::rootOf(context);
  if (!root) {
    done(std::nullopt);
    return;
  }
  root->push(new QrScanScreen(nullptr, std::move(sources)), QStringLiteral("scan"),
             [done](const QVariant &result) {
               // Any result other than a non-empty string counts as leaving without a code.
               if (result.typeId() == QMetaType::QString && !result.toString().isEmpty())
                 done(result.toString());
               else
                 done(std::nullopt);
             });
}

}  // namespace screens
