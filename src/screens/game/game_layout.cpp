/*
 * Turns a page body's size into rectangles for the board, keypad, strip and side panel, and holds
 * the pure arithmetic for dragging the keypad and formatting the clock. preferPortraitKeypad
 * estimates the board side of both arrangements, so its formulas have to follow those in
 * buildPortrait and buildLandscape. The keypad area that buildLandscape returns is divided further
 * by draggableKeypad, which works in that area's own coordinates. Nothing here keeps state.
 */
#include "screens/game/game_layout.h"

#include <algorithm>
#include <cmath>

namespace screens {

// Compares the board side each arrangement would give, and a tie goes to portrait. A 480 by 340
// body without the panel gives min(464, 222) = 222 against min(340, 264) = 264, so landscape wins.
bool preferPortraitKeypad(bool panel, double width, double height) {
  const double portrait = std::min(width - 16, (height - detail::topStripHeight) * 3 / 4);
  const double side = detail::sidePanelWidth(panel, height);
  const double landscape = std::min(height, (width - side) * 0.55);
  return portrait >= landscape;
}

namespace detail {

double sidePanelWidth(bool panel, double height) {
  return panel ? std::clamp(0.22 * height, 50.0, 90.0) : 0.0;
}

PortraitLayout buildPortrait(QSizeF body) {
  PortraitLayout layout;
  const double w = body.width();
  const double h = std::max(0.0, body.height() - topStripHeight);
  layout.strip = QRectF(0, 0, w, topStripHeight);

  // The keypad is a third of the board's height, so board and keypad together fill h when the
  // board takes three quarters of it. Below 80 px the keypad stops shrinking and the board gives
  // way: a 480 by 340 body has h = 296, b = 222 and c = 74, which become b = 216 and c = 80.
  double b = std::min(w - 16, 3 * h / 4);
  double c = b / 3;
  if (c < 80) {
    if (b + 80 > h) b = h - 80;
    c = 80;
  }
  b = std::max(0.0, std::min(b, w - 16));
  const double spare = std::max(0.0, (h - b - c) / 2);

  const double left = (w - b) / 2;
  const double top = topStripHeight + std::max(0.0, (h - b - c) / 2);
  layout.board = QRectF(left, top, b, b);
  layout.keypad = QRectF(left, top + b, b, c);
  layout.keypadScale = c / 100;
  layout.spare = spare;
  return layout;
}

LandscapeLayout buildLandscape(QSizeF body, bool panel, bool leftHanded) {
  LandscapeLayout layout;
  const double w = body.width();
  const double h = std::max(0.0, body.height());
  const double side = sidePanelWidth(panel, h);
  const double a = std::max(0.0, w - side);

  double g = std::min(h, 0.55 * a);
  // A board too small for the smallest keypad still gets the smallest keypad.
  const double kwMax = std::max(100.0, 0.7 * g);
  double kw = std::clamp(a - g - 48, 100.0, kwMax);
  // When the keypad's 100 px floor wins, the board pays for it: a = 300 gives g = 165 and kw =
  // 100, 13 px too wide, so g drops to 152.
  if (g + kw + 48 > a) g = a - kw - 48;
  if (g < 0) {
    g = 0;
    kw = std::max(0.0, a - 48);
  }

  const double areaWidth = g + kw + 48;
  const double rowWidth = areaWidth + side;
  const double left = (w - rowWidth) / 2;
  const double top = (h - g) / 2;
  const bool panelRight = leftHanded;
  const double areaLeft = panel && !panelRight ? left + side : left;
  layout.keypadArea = QRectF(areaLeft, top, areaWidth, g);
  if (panel) layout.sidePanel = QRectF(panelRight ? left + areaWidth : left, top, side, g);
  layout.boardSide = g;
  layout.keypadWidth = kw;
  return layout;
}

DraggableKeypadGeometry draggableKeypad(QSizeF area, double keypadWidth, double position,
                                        bool handleRight) {
  DraggableKeypadGeometry geometry;
  const double blockWidth = handleWidth + keypadWidth;
  const double height = area.height();
  geometry.track = area.width() - blockWidth;
  // Centres the board in the space the block leaves free. At position 0 its centre is blockWidth +
  // track / 2, at position 1 it is track / 2, and between them it slides against the block.
  const double boardLeft = (1 - position) * blockWidth + geometry.track / 2 - height / 2;
  geometry.boardBox = QRectF(boardLeft, 0, height, height);
  const double blockLeft = position * geometry.track;
  geometry.block = QRectF(blockLeft, 0, blockWidth, height);
  if (handleRight) {
    geometry.keypad = QRectF(blockLeft, 0, keypadWidth, height);
    geometry.handle = QRectF(blockLeft + keypadWidth, 0, handleWidth, height);
  } else {
    geometry.handle = QRectF(blockLeft, 0, handleWidth, height);
    geometry.keypad = QRectF(blockLeft + handleWidth, 0, keypadWidth, height);
  }
  return geometry;
}

double dragPosition(double position, double dx, double track) {
  if (track <= 0) return position;
  return std::clamp(position + dx / track, 0.0, 1.0);
}

double snapTarget(double position) { return position > 0.5 ? 1.0 : 0.0; }

double easeOut(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // x(u) rises monotonically; find u with x(u) = t, then give y(u).
  const auto x = [](double u) { return 3 * (1 - u) * u * u * 0.58 + u * u * u; };
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    // Bisection needs no derivative; 60 halvings narrow u to the limit of a double.
    const double mid = (lo + hi) / 2;
    (x(mid) < t ? lo : hi) = mid;
  }
  const double u = (lo + hi) / 2;
  return 3 * (1 - u) * u * u + u * u * u;
}

QString formatTime(int seconds) {
  const int s = std::max(0, seconds);
  const int hours = s / 3600;
  const int minutes = s % 3600 / 60;
  const int rest = s % 60;
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  if (hours == 0) return two(minutes) + ':' + two(rest);
  return two(hours) + ':' + two(minutes) + ':' + two(rest);
}

}  // namespace detail

}  // namespace screens
