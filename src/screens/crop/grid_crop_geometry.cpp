/*
 * Converts boxes between view coordinates and picture pixels, and keeps the crop box on the
 * displayed picture. The conversions rest on one scale and one centred rectangle, computed anew in
 * each call from the view and picture sizes. Nothing is stored, so a caller must pass the sizes
 * the picture is shown with, or boxes land in the wrong place.
 */
#include "screens/crop/grid_crop_geometry.h"

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

constexpr double kGuideMin = 24;
constexpr double kLocatedMin = 27;
constexpr double kResizeMin = 48;

// A box no larger than the area, moved inside it.
QRectF fitInside(QRectF box, const QRectF &area) {
  // Shrinking comes first: a box wider or taller than the area would give clamp a lower bound
  // above its upper one, which is undefined.
  box.setWidth(std::min(box.width(), area.width()));
  box.setHeight(std::min(box.height(), area.height()));
  const double left = std::clamp(box.left(), area.left(), area.right() - box.width());
  const double top = std::clamp(box.top(), area.top(), area.bottom() - box.height());
  box.moveTo(left, top);
  return box;
}

// Whole pixels, halves away from zero.
long roundPx(double v) { return std::lround(v); }

}  // namespace

double containScale(QSizeF view, QSizeF image) {
  // Zero stands for no usable picture; cropToImagePx checks for it before dividing.
  if (image.width() <= 0 || image.height() <= 0) return 0;
  return std::min(view.width() / image.width(), view.height() / image.height());
}

QRectF displayedImageRect(QSizeF view, QSizeF image) {
  // A 4000x2000 picture in an 800x600 view has scale min(0.2, 0.3) = 0.2 and shows as 800x400 at
  // (0, 100).
  const double scale = containScale(view, image);
  const double w = image.width() * scale;
  const double h = image.height() * scale;
  return QRectF((view.width() - w) / 2, (view.height() - h) / 2, w, h);
}

QRectF cropToImagePx(const QRectF &crop, QSizeF view, QSizeF image) {
  const QRectF d = displayedImageRect(view, image);
  const double scale = containScale(view, image);
  if (scale <= 0) return {};
  // Each edge is clamped by itself, so a box that sticks out is cut, not moved. In the 800x600
  // view above, the point (100, 150) becomes pixel (500, 250).
  auto x = [&](double v) { return std::clamp((v - d.left()) / scale, 0.0, image.width()); };
  auto y = [&](double v) { return std::clamp((v - d.top()) / scale, 0.0, image.height()); };
  return QRectF(QPointF(x(crop.left()), y(crop.top())), QPointF(x(crop.right()), y(crop.bottom())));
}

QRectF imagePxToCrop(const QRectF &px, QSizeF view, QSizeF image) {
  const QRectF d = displayedImageRect(view, image);
  const double scale = containScale(view, image);
  return QRectF(d.left() + px.left() * scale, d.top() + px.top() * scale, px.width() * scale,
                px.height() * scale);
}

std::optional<QRectF> guideFromLocated(const QRectF &located, QSizeF view, QSizeF image) {
  const QRectF d = displayedImageRect(view, image);
  // A box wholly outside the picture leaves an empty intersection, which the size test turns into
  // none.
  const QRectF guide = imagePxToCrop(located, view, image).intersected(d);
  if (guide.width() < kGuideMin || guide.height() < kGuideMin) return std::nullopt;
  return guide;
}

QRectF defaultCrop(QSizeF view, QSizeF image) {
  const QRectF d = displayedImageRect(view, image);
  const double side = 0.82 * std::min(d.width(), d.height());
  return QRectF(d.center().x() - side / 2, d.center().y() - side / 2, side, side);
}

std::optional<QRectF> squareAroundLocated(const QRectF &found) {
  if (found.width() < kLocatedMin || found.height() < kLocatedMin) return std::nullopt;
  // A 100x90 find gives a side of 104. The square is not held to the picture and may reach past
  // its edge.
  const double side = 1.04 * std::max(found.width(), found.height());
  return QRectF(found.center().x() - side / 2, found.center().y() - side / 2, side, side);
}

QRectF moveCrop(const QRectF &crop, double dx, double dy, QSizeF view, QSizeF image) {
  return fitInside(crop.translated(dx, dy), displayedImageRect(view, image));
}

QRectF resizeCrop(const QRectF &crop, double dx, double dy, QSizeF view, QSizeF image) {
  const QRectF d = displayedImageRect(view, image);
  // Lowered for a tiny picture, so that the smallest box still fits on it.
  const double minSide = std::min(kResizeMin, std::min(d.width(), d.height()));
  QRectF box = fitInside(crop, d);
  // Make room for the smallest box by moving left or up.
  box.moveLeft(std::min(box.left(), d.right() - minSide));
  // After both moves, room is at least minSide, as the clamp below needs.
  box.moveTop(std::min(box.top(), d.bottom() - minSide));
  const double room = std::min(d.right() - box.left(), d.bottom() - box.top());
  // The side changes by the mean of both drags: (20, 10) adds 15, (10, -10) adds nothing.
  const double side = std::clamp(box.width() + (dx + dy) / 2, minSide, room);
  return QRectF(box.left(), box.top(), side, side);
}

QString scanNote(QSizeF image, const QRectF &px) {
  // Each number is rounded by itself, so edges 0.4 and 10.6 print as 0 and 11 beside a width of
  // 10.
  return QStringLiteral("source %1x%2, read %3,%4-%5,%6 (%7x%8)")
      .arg(roundPx(image.width()))
      .arg(roundPx(image.height()))
      .arg(roundPx(px.left()))
      .arg(roundPx(px.top()))
      .arg(roundPx(px.right()))
      .arg(roundPx(px.bottom()))
      .arg(roundPx(px.width()))
      .arg(roundPx(px.height()));
}

}  // namespace screens
