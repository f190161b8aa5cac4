#pragma once

#include <optional>

namespace screens::detail {

// A slide's picture: the square's side and the blank gap under it, the two centred in
// the area below the top strip.
struct SlideGeometry {
  static constexpr int kTopStrip = 44;
  double side;
  double gap;
};

// The picture for an area of width w and height h (below the strip); none when the area
// is too low to hold one.
std::optional<SlideGeometry> slideGeometry(double w, double h);

}  // namespace screens::detail
