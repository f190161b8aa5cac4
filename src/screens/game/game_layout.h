#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace screens {

// The smallest page body for which both arrangements place every piece; the game screen
// does not shrink below it. Smaller bodies still give sizes of at least zero.
inline constexpr QSize minimumGameBody{480, 340};

// Whether the board goes above the keypad (portrait) rather than beside it; `panel` is
// whether the play time or the progress is shown.
bool preferPortraitKeypad(bool panel, double width, double height);

namespace detail {

// Height of the strip above the board in the portrait arrangement.
inline constexpr double topStripHeight = 44;

// The portrait arrangement in body coordinates: the strip, the board square and the
// keypad under it.
struct PortraitLayout {
  QRectF strip;
  QRectF board;
  QRectF keypad;
  double keypadScale = 0;
  double spare = 0;
};

PortraitLayout buildPortrait(QSizeF body);

// The landscape arrangement in body coordinates: the side panel (empty without the panel)
// and the box of the draggable keypad area, g high and g + kw + 48 wide.
struct LandscapeLayout {
  QRectF sidePanel;
  QRectF keypadArea;
  double boardSide = 0;
  double keypadWidth = 0;
};

LandscapeLayout buildLandscape(QSizeF body, bool panel, bool leftHanded);

// The side panel's width for a body of this height.
double sidePanelWidth(bool panel, double height);

// Inside the draggable keypad area (width W, height H): the square the board is centred
// in (the board itself lies 4 px inside), the keypad block and its two parts.
struct DraggableKeypadGeometry {
  double track = 0;
  QRectF boardBox;
  QRectF block;
  QRectF handle;
  QRectF keypad;
};

inline constexpr double handleWidth = 40;
inline constexpr double boardPadding = 4;

DraggableKeypadGeometry draggableKeypad(QSizeF area, double keypadWidth, double position,
                                        bool handleRight);
// The position after a drag of dx pixels; nothing moves on a track of no length.
double dragPosition(double position, double dx, double track);
// Where a dropped keypad goes: 1 (right) past halfway, else 0 (left).
double snapTarget(double position);
// The ease-out timing curve, cubic Bézier with control points (0, 0) and (0.58, 1).
double easeOut(double t);

// "mm:ss" under an hour, "hh:mm:ss" from one hour on; negative counts show as zero.
QString formatTime(int seconds);

}  // namespace detail

}  // namespace screens
