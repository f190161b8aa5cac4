/*
 * Draws a three-quarter arc and advances its angle from a timer that runs between show and hide
 * events. The timer id is also the state: 0 means stopped, and turning() reads it.
 */
#include "widgets/common/spinner.h"

#include <QPainter>
#include <QTimerEvent>

namespace widgets {

namespace {

constexpr int kFrameMs = 16;
// 6 degrees every 16 ms make a full turn in 60 frames, about a second.
constexpr int kDegreesPerFrame = 6;

}  // namespace

Spinner::Spinner(QWidget *parent, int size, qreal stroke, QColor color)
    : QWidget(parent), size_(size), stroke_(stroke), color_(color) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, stroke_);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Half the stroke lies outside the arc's box, so stroke 2 needs 1 pixel, plus 0.5 for the
  // smoothed edge.
  const qreal inset = stroke_ / 2 + 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt counts angles counter-clockwise in 1/16 degree; the arc turns clockwise.
  painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A second show event must not start another timer, whose predecessor's id would be lost.
  if (timer_ == 0) timer_ = startTimer(kFrameMs);
}

void Spinner::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
}

void Spinner::timerEvent(QTimerEvent *event) {
  if (event->timerId() != timer_) return QWidget::timerEvent(event);
  angle_ = (angle_ + kDegreesPerFrame) % 360;
  update();
}

}  // namespace widgets
