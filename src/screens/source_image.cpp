/*
 * Shows a source picture in a panel and, on a click, in a page of its own for panning and zooming.
 * SourcePanel is either an attach button or a captioned picture, as setImage decides from whether
 * the bytes decode. SourcePicture caches the decoded image and one scaled pixmap, so painting does
 * not decode or scale again without need. The viewer page gets the full decoded image, and its
 * ZoomView refits it to the window until the first zoom by hand.
 */
#include "screens/source_image.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "l10n/app_localizations.h"
#include "screens/grid_crop_picture.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/page_stack.h"

namespace screens {

namespace detail {

namespace {

using theme::AppTheme;

// Multiplies the alpha the colour already has: a half-transparent colour at 0.5 comes out a
// quarter opaque.
QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace

const QImage &SourcePicture::imageFor(const QByteArray &bytes) {
  // The bytes are remembered even when decoding fails, so a refused picture is not tried again on
  // each call. The flag tells the first call apart from a cached empty array.
  if (!decoded_ || bytes != bytes_) {
    decoded_ = true;
    bytes_ = bytes;
    image_ = decodePicture(bytes).value_or(QImage());
    scaled_ = {};
    // A default QSize is invalid and matches no real request, so the next scaledFor rebuilds from
    // the new image.
    scaledSize_ = {};
  }
  return image_;
}

const QPixmap &SourcePicture::scaledFor(const QByteArray &bytes, QSize size) {
  // Must come before the size check: new bytes reset scaledSize_ here, and without that an
  // unchanged size would return the previous picture's pixmap.
  const QImage &image = imageFor(bytes);
  if (size != scaledSize_) {
    scaledSize_ = size;
    scaled_ =
        image.isNull() || size.isEmpty()
            ? QPixmap()
            : QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  return scaled_;
}

SourcePanel::SourcePanel(std::function<void()> onAttach, QWidget *parent)
    : QWidget(parent), onAttach_(std::move(onAttach)) {
  attach_ = new QPushButton(this);
  attach_->setObjectName(QStringLiteral("attachSource"));
  connect(attach_, &QPushButton::clicked, this, [this] {
    if (onAttach_) onAttach_();
  });
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("sourceCaption"));
  retranslate();
  setImage(std::nullopt);
}

void SourcePanel::retranslate() {
  const AppLocalizations *texts = AppLocalizations::of(this);
  if (texts == nullptr) return;
  attach_->setText(QStringLiteral("\u25A3  ") + texts->editableGridAttachSource());
  caption_->setText(texts->editableGridSourceImage());
  // HexArgb keeps the alpha in the colour's text. The style sheet holds a fixed value, so the
  // caption takes a new scheme colour only when this method runs again.
  caption_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                              .arg(withOpacity(AppTheme::gridLine(), 0.9).name(QColor::HexArgb)));
}

void SourcePanel::setImage(std::optional<QByteArray> bytes) {
  // Compares address and size instead of content, which is cheap because copies of a QByteArray
  // share their data. Equal bytes at another address count as new here, but imageFor then compares
  // the content and does not decode twice.
  const bool same =
      bytes.has_value() == bytes_.has_value() &&
      (!bytes || (bytes->constData() == bytes_->constData() && bytes->size() == bytes_->size()));
  // The constructor's call passes no bytes, the same as the initial state, yet it must still set
  // the visibility and cursor; initialised_ lets it through.
  if (same && initialised_) return;
  initialised_ = true;
  bytes_ = std::move(bytes);
  // Decoded here and not at the first paint, so that bytes which give no image leave the attach
  // button showing.
  hasPicture_ = bytes_ && !picture_.imageFor(*bytes_).isNull();
  attach_->setVisible(!hasPicture_);
  caption_->setVisible(hasPicture_);
  setCursor(hasPicture_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The handler ignores its argument, so it can be called directly to place the button and caption
  // without a change of size.
  resizeEvent(nullptr);
  update();
}

QRect SourcePanel::pictureFrame() const {
  // With a caption 14 high the top is 26, so a 200 by 150 panel leaves a frame of 184 by 116.
  const int top = 8 + caption_->sizeHint().height() + 4;
  return QRect(8, top, width() - 16, height() - top - 8);
}

void SourcePanel::resizeEvent(QResizeEvent *) {
  const QSize hint = attach_->sizeHint();
  attach_->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                       hint.height());
  caption_->setGeometry(8, 8, width() - 16, caption_->sizeHint().height());
}

void SourcePanel::paintEvent(QPaintEvent *) {
  if (!hasPicture_) return;
  QPainter painter(this);
  const QRect frame = pictureFrame();
  const QPixmap &pixmap = picture_.scaledFor(*bytes_, frame.size() - QSize(2, 2));
  if (pixmap.isNull()) return;
  // Centres the picture in the frame. In that 184 by 116 frame a 400 by 200 image scales to 182 by
  // 91 and lands at x 9, y 38.
  const QRect target(frame.x() + (frame.width() - pixmap.width()) / 2,
                     frame.y() + (frame.height() - pixmap.height()) / 2, pixmap.width(),
                     pixmap.height());
  painter.drawPixmap(target, pixmap);
  painter.setPen(QPen(withOpacity(AppTheme::gridLine(), 0.5), 1));
  // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height, so
  // shrinking it keeps the outline on the picture's edge.
  painter.drawRect(target.adjusted(0, 0, -1, -1));
}

void SourcePanel::mouseReleaseEvent(QMouseEvent *event) {
  // The whole frame takes the click, including the bands beside a picture that does not fill it.
  if (hasPicture_ && event->button() == Qt::LeftButton && pictureFrame().contains(event->pos()))
    openViewer();
}

void SourcePanel::openViewer() {
  widgets::PageStack *stack = widgets::PageStack::of(this);
  const AppLocalizations *texts = AppLocalizations::of(this);
  if (stack == nullptr || texts == nullptr || !bytes_) return;
  stack->push(new SourceImagePage(picture_.imageFor(*bytes_), texts->editableGridSourceImage()),
              QStringLiteral("sourceImage"));
}

SourceImagePage::SourceImagePage(const QImage &image, const QString &title, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("sourceImagePage"));
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *bar = new widgets::AppBar(this);
  bar->setTitle(title);
  bar->setStyleSheet(
      QStringLiteral("QToolBar { background: black; border: none; }"
                     " QLabel, QToolButton { color: white; }"));
  column->addWidget(bar);
  auto *scene = new QGraphicsScene(this);
  scene->addPixmap(QPixmap::fromImage(image))->setTransformationMode(Qt::SmoothTransformation);
  view_ = new ZoomView(scene, this);
  view_->setObjectName(QStringLiteral("sourceImageView"));
  view_->setBackgroundBrush(Qt::black);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setDragMode(QGraphicsView::ScrollHandDrag);
  view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  view_->setAlignment(Qt::AlignCenter);
  column->addWidget(view_, 1);
}

void ZoomView::wheelEvent(QWheelEvent *event) {
  // A usual wheel notch of 120 gives about 1.2. As the delta is an exponent, a notch back undoes a
  // notch forward.
  const qreal factor = std::pow(1.0015, event->angleDelta().y());
  const qreal next = std::clamp(zoom() * factor, 0.05, 40.0);
  // scale() multiplies the current transform, so the clamped target is divided by the present
  // zoom: a notch at 39 stops at 40 and scales by 40/39.
  scale(next / zoom(), next / zoom());
  fitted_ = false;
  event->accept();
}

bool ZoomView::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::NativeGesture) {
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture reports a relative change: 0.1 enlarges by a tenth.
      const qreal factor = 1 + gesture->value();
      scale(factor, factor);
      fitted_ = false;
      return true;
    }
  }
  return QGraphicsView::viewportEvent(event);
}

void ZoomView::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  // Runs after the base class has taken the new size. Once the user has zoomed, fitted_ is false
  // and a resize keeps their scale.
  if (fitted_ && scene() != nullptr) fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

}  // namespace detail

}  // namespace screens
