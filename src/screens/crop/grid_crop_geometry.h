#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace screens {

// The crop page's geometry: the picture is shown scaled to fit the view and centred;
// boxes are in view coordinates unless named otherwise.

double containScale(QSizeF view, QSizeF image);
QRectF displayedImageRect(QSizeF view, QSizeF image);
// The box's edges in picture pixels, clamped to the picture.
QRectF cropToImagePx(const QRectF &crop, QSizeF view, QSizeF image);
// A box in picture pixels shown in the view.
QRectF imagePxToCrop(const QRectF &px, QSizeF view, QSizeF image);

// The located square (picture pixels) in the view, cut to the displayed picture; none
// when the cut box is under 24 px either way.
std::optional<QRectF> guideFromLocated(const QRectF &located, QSizeF view, QSizeF image);
// A centred square of 0.82 of the displayed picture's shorter side.
QRectF defaultCrop(QSizeF view, QSizeF image);
// The grid square from what the engine located: centred on it, 1.04 times its longer
// side; none when it is under 27 px either way.
std::optional<QRectF> squareAroundLocated(const QRectF &found);

// The box moved by (dx, dy), kept on the displayed picture; a box larger than the
// picture first shrinks to fit.
QRectF moveCrop(const QRectF &crop, double dx, double dy, QSizeF view, QSizeF image);
// The box resized from its lower-right corner to a square, at least min(48, the
// displayed picture's shorter side); it moves left or up when there is no room.
QRectF resizeCrop(const QRectF &crop, double dx, double dy, QSizeF view, QSizeF image);

// "source WxH, read L,T-R,B (WxH)" for the bug report.
QString scanNote(QSizeF image, const QRectF &px);

}  // namespace screens
