/*
 * Draws a three-quarter arc that turns while the widget is shown; the timer advances the angle and
 * is stopped on hiding.
 */
#include "widgets/busy_spinner.h"

#include <QPainter>

namespace widgets {

BusySpinner::BusySpinner(int side, double stroke, QWidget *parent)
    : QWidget(parent), color_(palette().color(QPalette::Highlight)), stroke_(stroke) {
  setFixedSize(side, side);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 8) % 360;
    update();
  });
}

void BusySpinner::setColor(const QColor &color) {
  color_ = color;
  update();
}

void BusySpinner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
  // Half the pen width keeps the stroke inside the widget.
  const double inset = stroke_ / 2 + 0.5;
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns it
  // clockwise.
  painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent *) { timer_.start(); }

void BusySpinner::hideEvent(QHideEvent *) { timer_.stop(); }

}  // namespace widgets
