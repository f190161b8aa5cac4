/*
 * Turns a clean page image into something like a phone photo of it and carries the grid corners
 * along. photographPage chooses the photo's size, a perspective and a bend, samples the page
 * through a per-pixel map and moves the corners with the same perspective. It ends in photoFinish,
 * which changes pixel values but not positions and itself ends in jpegRoundTrip. The random
 * choices come from the caller's generator, so adding or removing a draw changes what the same
 * seed gives afterwards.
 */
#include "grid_distortion.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImage>
#include <opencv2/imgproc.hpp>

namespace {

double uniform(std::mt19937 &rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

}  // namespace

// The QImage borrows the matrix's pixels for encoding. A decode that comes back null gives a copy
// of the input instead.
cv::Mat jpegRoundTrip(const cv::Mat &bgr, int quality) {
  const QImage image(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step),
                     QImage::Format_BGR888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", quality);
  QImage decoded = QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_BGR888);
  if (decoded.isNull()) return bgr.clone();
  cv::Mat out(decoded.height(), decoded.width(), CV_8UC3, decoded.bits(),
              static_cast<std::size_t>(decoded.bytesPerLine()));
  // The matrix header points into decoded, which dies on return, so the pixels must be cloned.
  return out.clone();
}

cv::Mat photoFinish(const cv::Mat &photo, std::mt19937 &rng, double amount) {
  const cv::Size outSize = photo.size();
  const cv::Point2f centre(outSize.width / 2.0f, outSize.height / 2.0f);
  // Uneven light: a linear fall-off in a random direction and a soft vignette.
  cv::Mat light(outSize, CV_32F);
  const double angle = uniform(rng, 0, 2 * CV_PI), fall = uniform(rng, 0, 0.45) * amount;
  for (int y = 0; y < outSize.height; ++y) {
    for (int x = 0; x < outSize.width; ++x) {
      // t is the pixel's distance from the centre along the chosen direction, as a share of the
      // longer side. With fall 0.4, t = -0.5 keeps the full light and t = 0.5 leaves 1 - 0.4 * 1.0
      // = 0.6.
      const double t = ((x - centre.x) * std::cos(angle) + (y - centre.y) * std::sin(angle)) /
                       std::max(outSize.width, outSize.height);
      light.at<float>(y, x) = static_cast<float>(std::clamp(1.0 - fall * (t + 0.5), 0.3, 1.0));
    }
  }
  cv::Mat lit;
  photo.convertTo(lit, CV_32FC3);
  cv::Mat light3;
  cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
  lit = lit.mul(light3);
  // Dull prints and poor exposure: contrast pulled towards the mean.
  const double dull = uniform(rng, 0.0, 0.5) * amount;
  // Each channel moves towards its own mean: with dull 0.5 and a mean of 120, a value of 200
  // becomes 160.
  lit = lit * (1.0 - dull) + cv::mean(lit) * dull;

  const double sigma = uniform(rng, 0.0, 2.0) * amount;
  if (sigma > 0.2) cv::GaussianBlur(lit, lit, cv::Size(), sigma);
  // Noise from the page's own generator, not OpenCV's one per thread.
  cv::Mat noise(lit.size(), lit.type());
  cv::RNG noiseRng(rng());
  noiseRng.fill(noise, cv::RNG::NORMAL, 0.0, uniform(rng, 0.0, 9.0) * amount + 0.5);
  lit += noise;
  cv::Mat out;
  lit.convertTo(out, CV_8UC3);
  // At amount 1 the quality lies between 25 and 95; the floor of 15 matters for larger amounts.
  const int quality =
      std::max(15, static_cast<int>(std::lround(95 - uniform(rng, 0, 70) * amount)));
  return jpegRoundTrip(out, quality);
}

cv::Mat photographPage(const cv::Mat &page, grivelle::ocr::Quad &corners, std::mt19937 &rng,
                       double amount, grivelle::ocr::Quad *others) {
  using grivelle::ocr::Quad;
  const double gridSide = cv::norm(corners[1] - corners[0]);
  // The photo shows the grid between about 180 and 900 pixels wide.
  const double outGrid = uniform(rng, 180, 900);
  // A grid 600 page pixels wide shown at 300 gives zoom 0.5, and an 800 by 700 page becomes a 400
  // by 350 photo. The two top corners must lie apart, as their distance is the divisor.
  const double zoom = outGrid / gridSide;
  const cv::Size outSize(static_cast<int>(page.cols * zoom), static_cast<int>(page.rows * zoom));

  // Page corners moved by a random perspective and a slight turn about the centre, drawn again
  // until the whole grid stays inside the photo.
  const float w = static_cast<float>(page.cols), h = static_cast<float>(page.rows);
  const cv::Point2f pageCorners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  cv::Point2f moved[4];
  const cv::Point2f centre(outSize.width / 2.0f, outSize.height / 2.0f);
  bool framed = false;
  for (int attempt = 0; attempt < 20 && !framed; ++attempt) {
    const double turn = uniform(rng, -6, 6) * amount * CV_PI / 180.0;
    for (int i = 0; i < 4; ++i) {
      cv::Point2f p = pageCorners[i] * static_cast<float>(zoom) - centre;
      p += cv::Point2f(static_cast<float>(uniform(rng, -0.07, 0.07) * amount * outSize.width),
                       static_cast<float>(uniform(rng, -0.07, 0.07) * amount * outSize.height));
      moved[i] = cv::Point2f(static_cast<float>(p.x * std::cos(turn) - p.y * std::sin(turn)),
                             static_cast<float>(p.x * std::sin(turn) + p.y * std::cos(turn))) +
                 centre;
    }
    std::vector<cv::Point2f> in(corners.begin(), corners.end()), out;
    if (others != nullptr) in.insert(in.end(), others->begin(), others->end());
    cv::perspectiveTransform(in, out, cv::getPerspectiveTransform(pageCorners, moved));
    // The corners must land at least two pixels inside the photo, those of the other grid too when
    // one is given.
    const cv::Rect2f inside(2, 2, outSize.width - 4.0f, outSize.height - 4.0f);
    framed = std::all_of(out.begin(), out.end(),
                         [&](const cv::Point2f &q) { return inside.contains(q); });
  }
  // Failing that, the page is shot square on, which keeps every grid on it in view.
  if (!framed) {
    for (int i = 0; i < 4; ++i) moved[i] = pageCorners[i] * static_cast<float>(zoom);
  }
  const cv::Mat toPhoto = cv::getPerspectiveTransform(pageCorners, moved);
  // Resampling asks for each photo pixel where it lies on the page, hence the inverse; the forward
  // matrix is kept for the corners.
  const cv::Mat toPage = toPhoto.inv();

  // Bending: rows of the page sag by a sine that vanishes at the grid's left and right edges.
  const double left = std::min(corners[0].x, corners[3].x),
               right = std::max(corners[1].x, corners[2].x);
  const double sag = uniform(rng, -0.02, 0.02) * amount * gridSide;
  cv::Mat mapX(outSize, CV_32F), mapY(outSize, CV_32F);
  for (int y = 0; y < outSize.height; ++y) {
    for (int x = 0; x < outSize.width; ++x) {
      const double d =
          toPage.at<double>(2, 0) * x + toPage.at<double>(2, 1) * y + toPage.at<double>(2, 2);
      const double px =
          (toPage.at<double>(0, 0) * x + toPage.at<double>(0, 1) * y + toPage.at<double>(0, 2)) / d;
      const double py =
          (toPage.at<double>(1, 0) * x + toPage.at<double>(1, 1) * y + toPage.at<double>(1, 2)) / d;
      // Clamping u makes the sine vanish outside the grid's sides as well, so toPhoto alone can
      // map the corners below, those of a grid beside included.
      const double u = std::clamp((px - left) / (right - left), 0.0, 1.0);
      mapX.at<float>(y, x) = static_cast<float>(px);
      mapY.at<float>(y, x) = static_cast<float>(py + sag * std::sin(CV_PI * u));
    }
  }
  cv::Mat source = page;
  // Linear sampling of a shrunken page would skip pixels and break up thin lines, so the page is
  // blurred first, with a sigma of 0.9 at zoom 0.5.
  if (zoom < 0.8) cv::GaussianBlur(page, source, cv::Size(), 0.45 / zoom);
  cv::Mat photo;
  cv::remap(source, photo, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
            cv::Scalar(uniform(rng, 20, 120), uniform(rng, 20, 120), uniform(rng, 20, 120)));
  std::vector<cv::Point2f> in(corners.begin(), corners.end()), out;
  cv::perspectiveTransform(in, out, toPhoto);
  std::copy(out.begin(), out.end(), corners.begin());
  if (others != nullptr) {
    std::vector<cv::Point2f> otherIn(others->begin(), others->end()), otherOut;
    cv::perspectiveTransform(otherIn, otherOut, toPhoto);
    std::copy(otherOut.begin(), otherOut.end(), others->begin());
  }

  return photoFinish(photo, rng, amount);
}
