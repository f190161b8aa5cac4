/*
 * Sizes a slide's square and gap: an area of 400 by 300 first gives 225 and 75, then the minimum
 * gap makes it 220 and 80.
 */
#include "screens/album/slide_geometry.h"

#include <algorithm>

namespace screens::detail {

std::optional<SlideGeometry> slideGeometry(double w, double h) {
  constexpr double kMinGap = 80;
  double side = std::min(w - 16, h * 3 / 4);
  double gap = side / 3;
  if (gap < kMinGap) {
    if (side + kMinGap > h) side = h - kMinGap;
    gap = kMinGap;
  }
  side = std::min(side, w - 16);
  if (side <= 0) return std::nullopt;
  return SlideGeometry{side, gap};
}

}  // namespace screens::detail
