/*
 * Runs the photo recognition wrappers against a fake engine, so that what they pass on and how
 * they read the answer can be checked without real recognition. The fixture binds the engine
 * symbols to small adapters that funnel into one recording function, and resets the shared fake
 * before each test. A test sets the fake's return value and fill, calls the wrappers on a
 * generated image, then looks at their results and at what the fake recorded.
 */
#include "puzzle/binding/photo_recognition.h"

#include <gtest/gtest.h>

#include "replaced_symbol.h"

using namespace puzzle;

namespace {

// A fake engine: counts calls, records what it was given and answers from the fields below.
struct FakeEngine {
  int calls = 0;
  int32_t answer = 1;
  int32_t fill = 0;
  int32_t width = 0, height = 0, bytesPerPixel = 0;
  std::vector<uint8_t> seen;
};
FakeEngine fake;

// Fills `out` with a cycle of three values starting at `fill`, so 5 gives 5, 6, 7, 5. A zero fill
// is special: it writes zeros throughout instead of 0, 1, 2.
int32_t fakeFilling(const uint8_t *pixels, int32_t w, int32_t h, int32_t bpp, int32_t *out,
                    int count) {
  ++fake.calls;
  fake.width = w;
  fake.height = h;
  fake.bytesPerPixel = bpp;
  fake.seen.assign(pixels, pixels + std::size_t(w) * h * bpp);
  for (int i = 0; i < count; ++i) out[i] = fake.fill == 0 ? 0 : fake.fill + i % 3;
  return fake.answer;
}
int32_t fakeLocate(const uint8_t *p, int32_t w, int32_t h, int32_t b, int32_t *out) {
  return fakeFilling(p, w, h, b, out, 4);
}
int32_t fakeCells(const uint8_t *p, int32_t w, int32_t h, int32_t b, int32_t *out) {
  return fakeFilling(p, w, h, b, out, 81);
}
int32_t fakeX(const uint8_t *p, int32_t w, int32_t h, int32_t b) {
  // The count of 0 keeps the loop from writing, so this array only supplies a valid pointer.
  int32_t unused[1];
  return fakeFilling(p, w, h, b, unused, 0);
}

// The four recognition symbols bound to the fake for one test, the engine's put back after.
struct FakeBinding {
  fixture::Replaced<EngineSymbol::ocrLocate> locate{&fakeLocate};
  fixture::Replaced<EngineSymbol::ocrRecognize> recognize{&fakeCells};
  fixture::Replaced<EngineSymbol::ocrRegions> regions{&fakeCells};
  fixture::Replaced<EngineSymbol::ocrDetectX> detectX{&fakeX};
};

QByteArray image(int w, int h) {
  QByteArray pixels(w * h * 4, '\0');
  // Seven is odd, so 256 bytes in a row all differ and a shifted or reordered copy fails the
  // comparison.
  for (int i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 7);
  return pixels;
}

class PhotoRecognitionTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = FakeEngine{}; }
  FakeBinding binding_;
};

// Which of the four wrappers reached the engine for a given image size and buffer.
struct SizeCase {
  int width, height, bufferWidth;
  bool reaches;
};

TEST_F(PhotoRecognitionTest, SmallOrMismatchedImagesNeverReachTheEngine) {
  const SizeCase cases[] = {
      {26, 500, 26, false}, {500, 26, 500, false}, {27, 27, 27, true},
      {40, 30, 40, true},   {40, 30, 39, false},  // buffer shorter than the stated size
  };
  for (const SizeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    fake = FakeEngine{};
    // Digits that are all zero count as no reading, so a zero fill would make recognition fail
    // even at an accepted size.
    fake.fill = 1;
    // In the last case this makes 39 * 30 * 4 = 4680 bytes, while the stated 40x30 needs 4800.
    const QByteArray pixels = image(c.bufferWidth, c.height);
    EXPECT_EQ(locateSudokuGridPixels(pixels, c.width, c.height).has_value(), c.reaches);
    EXPECT_EQ(recognizeSudokuGridPixels(pixels, c.width, c.height).has_value(), c.reaches);
    EXPECT_EQ(detectSudokuRegionsPixels(pixels, c.width, c.height).has_value(), c.reaches);
    EXPECT_EQ(detectSudokuXPixels(pixels, c.width, c.height), c.reaches);
    EXPECT_EQ(fake.calls, c.reaches ? 4 : 0);
  }
}

TEST_F(PhotoRecognitionTest, PassesPixelsSizeAndFourBytesPerPixel) {
  fake.fill = 5;
  const QByteArray pixels = image(30, 28);
  const auto box = locateSudokuGridPixels(pixels, 30, 28);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(*box, (std::array<int, 4>{5, 6, 7, 5}));
  EXPECT_EQ(fake.width, 30);
  EXPECT_EQ(fake.height, 28);
  EXPECT_EQ(fake.bytesPerPixel, 4);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(fake.seen.data()),
                       static_cast<qsizetype>(fake.seen.size())),
            pixels);
}

TEST_F(PhotoRecognitionTest, FailuresAndAllZeroDigitsGiveNone) {
  const QByteArray pixels = image(30, 30);
  fake.answer = 0;
  // The non-zero fill leaves the engine's return value as the only ground for refusing the result.
  fake.fill = 3;
  EXPECT_FALSE(locateSudokuGridPixels(pixels, 30, 30));
  EXPECT_FALSE(recognizeSudokuGridPixels(pixels, 30, 30));
  EXPECT_FALSE(detectSudokuRegionsPixels(pixels, 30, 30));
  EXPECT_FALSE(detectSudokuXPixels(pixels, 30, 30));

  // Success with nothing but zeros is no reading for digits, yet a valid answer for regions.
  fake.answer = 1;
  fake.fill = 0;
  EXPECT_FALSE(recognizeSudokuGridPixels(pixels, 30, 30));
  const auto regions = detectSudokuRegionsPixels(pixels, 30, 30);
  ASSERT_TRUE(regions.has_value());
  EXPECT_EQ(regions->at(80), 0);

  fake.fill = 2;
  const auto digits = recognizeSudokuGridPixels(pixels, 30, 30);
  ASSERT_TRUE(digits.has_value());
  EXPECT_EQ(digits->at(0), 2);
  EXPECT_EQ(digits->at(80), 2 + 80 % 3);
}

}  // namespace
