/*
 * Tests the tone adjustments in two layers. First, the 256-entry tables filled by
 * BuildBrightnessTable, BuildContrastTable and BuildGammaTable are compared with reference curves
 * computed here from plain arithmetic. Then the ops:: members run on test bitmaps, and every pixel
 * is checked against the same curves. OnChannels turns a per-byte curve into a pixel mapping that
 * rewrites only the selected colour bytes. For the automatic levels, AutoPointsRef finds black and
 * white points from a CHistogram of the image, and the test expects AutoColorLevel to apply those
 * points as an ordinary level mapping. Each member check loads the image into its own fresh
 * CImagingEngine.
 */
#include "adjust/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "adjust/adjust_fixture.h"
#include "adjust/histogram_counts.h"

using namespace pixavon;
using test::Pixel;

namespace {

// Any value of 256 or more gives 255, and any value of 0 or less gives 0.
int Clamp(int v) { return v >= 256 ? 255 : (v <= 0 ? 0 : v); }
// Rounds half away from zero, because int() truncates toward zero: 2.5 gives 3 and -2.5 gives -3.
int RoundRef(double v) { return v > 0 ? int(v + 0.5) : int(v - 0.5); }

// Reference curves, written from the steps of each adjustment.
int BrightnessRef(int amount, int i) {
  // Amounts outside -100..100 act as the nearest end, so 150 builds the same table as 100.
  int p = std::clamp(amount, -100, 100);
  // The product is truncated toward zero: -37 gives -55.5, which becomes -55.
  int k = int(p * 1.5);
  // A positive k moves i toward 255 by k/200 of the remaining distance, with integer division. For
  // amount 100 at i 0: 150 * 255 / 200 = 191.
  if (k > 0) return Clamp(i + (k * (255 - i)) / 200);
  // A negative k scales i toward 0. For amount -100 at i 255: -38250 / 200 truncates to -191, so
  // the result is 64.
  return Clamp(i + (k * i) / 200);
}

int ContrastRef(int amount, int i) {
  int c = std::clamp(amount, -100, 100);
  double d = c / 100.0, g;
  // The exponent g sets the curve. For negative amounts, g = 1 + d lies in 0..1 and flattens the
  // curve; at -100, pow(2f, 0) is 1, so every input gives 127.5, stored as 127. Amount 100 is
  // given 127 directly because 1 / (1 - d) would divide by zero.
  if (d < 0)
    g = d + 1;
  else if (c == 100)
    g = 127.0;
  else
    g = 1 / (1 - d);
  double x = i / 255.0;
  // The upper half is mirrored onto the lower half, so the curve is symmetric about the middle
  // grey.
  double f = x <= 0.5 ? x : 1 - x;
  double hv = 0.5 * std::pow(2 * f, g);
  // For amount 100 at i 127: 0.5 * 0.99608^127 is about 0.3035, and times 255 gives 77.4, so the
  // stored value is 77.
  double y = (x <= 0.5 ? hv : 1 - hv) * 255;
  if (y >= 256) return 255;
  // The value is truncated, not rounded, and any value of zero or below becomes 0.
  if (y > 0) return int(y);
  return 0;
}

int GammaRef(int amount, int i) {
  int p = std::clamp(amount, -100, 100);
  int c = 0;
  // The divisor brings negative amounts into about -90..0. Amount -1 gives -0.9, which truncates
  // to 0, so gamma -1 is the identity.
  if (p < 0) c = int(p / 1.1111111111111112);
  // Amount 1 gives c 4 and exponent 1/1.04. Amount 100 gives c 400 and exponent 0.2.
  if (p > 0) c = 4 * p;
  double e = 1 / ((c + 100) / 100.0);
  // n scales the result so that input 255 maps back to exactly 255: pow(255, e) / n = 255.
  double n = std::pow(255.0, e) / 255;
  // For exponent 0.2 at i 1: 255 / 255^0.2 is about 84.2, which rounds to 84.
  return Clamp(RoundRef(std::pow(double(i), e) / n));
}

int LevelRef(int v, int lo, int hi) {
  // The mapping is linear, with lo going to 0 and hi going to 255. When lo equals hi, the unscaled
  // difference is used instead, so values above lo saturate to 255 and the rest become 0. For lo
  // 30, hi 200 and v 115: t = 0.5, and 127.5 rounds to 128.
  double t = hi != lo ? double(v - lo) / (hi - lo) : double(v - lo);
  return Clamp(RoundRef(t * 255));
}

// A per-byte mapping on the selected colour channels; alpha kept.
template <typename F>
auto OnChannels(unsigned channels, F f) {
  // The lambda captures the channel mask and the curve by value, so it stays valid after the call
  // returns.
  return [=](Pixel p) {
    // The second argument is the channel index (red 2, green 1, blue 0). The AutoColorLevel test
    // uses it to pick each channel's points.
    if (channels & kRed) p.r = uint8_t(f(p.r, 2));
    if (channels & kGreen) p.g = uint8_t(f(p.g, 1));
    if (channels & kBlue) p.b = uint8_t(f(p.b, 0));
    return p;
  };
}

// The values beyond ±100 exercise the clamp in every reference. ±1, ±99 and 100 probe the ends of
// each curve's branches.
const int kAmounts[] = {-150, -100, -99, -37, -1, 1, 5, 20, 50, 99, 100, 150};

}  // namespace

// ASSERT stops at the first mismatching entry, so the message names the amount and index that
// failed.
TEST(ToneTables, MatchTheCurves) {
  for (int amount : kAmounts) {
    int32_t b[256], c[256], g[256];
    BuildBrightnessTable(amount, b);
    BuildContrastTable(amount, c);
    BuildGammaTable(amount, g);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(b[i], BrightnessRef(amount, i)) << "brightness " << amount << " at " << i;
      ASSERT_EQ(c[i], ContrastRef(amount, i)) << "contrast " << amount << " at " << i;
      ASSERT_EQ(g[i], GammaRef(amount, i)) << "gamma " << amount << " at " << i;
    }
  }
}

// These fixed numbers do not depend on the reference functions, so a fault shared by a reference
// and its table still shows up here.
TEST(ToneTables, KnownValues) {
  int32_t t[256], u[256];
  BuildBrightnessTable(100, t);
  EXPECT_EQ(t[0], 191);
  EXPECT_EQ(t[255], 255);
  BuildBrightnessTable(150, u);
  EXPECT_TRUE(std::equal(t, t + 256, u));
  BuildBrightnessTable(-100, t);
  EXPECT_EQ(t[255], 64);
  EXPECT_EQ(t[0], 0);

  BuildContrastTable(100, t);
  // Exponent 127 crushes the lower half to zero up to input 122.
  for (int i = 0; i <= 122; ++i) EXPECT_EQ(t[i], 0) << i;
  EXPECT_EQ(t[127], 77);
  EXPECT_EQ(t[128], 177);
  for (int i = 133; i <= 254; ++i) EXPECT_GE(t[i], 254) << i;  // the upper plateau: 254, some 255 in double precision
  EXPECT_EQ(t[255], 255);
  BuildContrastTable(-100, t);
  // See the note on g in ContrastRef: every entry is 127.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], 127) << i;

  BuildGammaTable(-1, t);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i);
  BuildGammaTable(1, t);  // exponent 1 / 1.04
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], RoundRef(255 * std::pow(i / 255.0, 1 / 1.04))) << i;
  BuildGammaTable(100, t);  // exponent 0.2
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[1], RoundRef(255 * std::pow(1 / 255.0, 0.2)));
}

// Runs each member for both pixel depths and three channel masks. The lambda receives the engine
// and Region that test::ExpectMember supplies.
TEST(ToneMembers, WholeImageAndRegion) {
  for (unsigned bpp : {24u, 32u}) {
    auto image = test::RampBitmap(bpp);
    // kGreen | kBlue checks that mask bits combine and that the red byte stays untouched.
    for (unsigned channels : {unsigned(kRGB), unsigned(kRed), unsigned(kGreen | kBlue)}) {
      test::ExpectMember(
          image.get(), [&](CImagingEngine& e, Region r) { return ops::AdjustBrightness(e, 37, channels, r); },
          OnChannels(channels, [](int v, int) { return BrightnessRef(37, v); }), "brightness");
      test::ExpectMember(
          image.get(), [&](CImagingEngine& e, Region r) { return ops::AdjustContrast(e, -45, channels, r); },
          OnChannels(channels, [](int v, int) { return ContrastRef(-45, v); }), "contrast");
      test::ExpectMember(
          image.get(), [&](CImagingEngine& e, Region r) { return ops::AdjustGamma(e, 60, channels, r); },
          OnChannels(channels, [](int v, int) { return GammaRef(60, v); }), "gamma");
      test::ExpectMember(
          image.get(), [&](CImagingEngine& e, Region r) { return ops::AdjustColorLevel(e, 30, 200, channels, r); },
          OnChannels(channels, [](int v, int) { return LevelRef(v, 30, 200); }), "levels");
    }
  }
}

// A mask of only gray or only alpha must still report success, yet every byte, alpha included,
// must come out unchanged.
TEST(ToneMembers, GrayAndAlphaSelectNoByte) {
  auto image = test::RampBitmap(32);
  for (unsigned channel : {unsigned(kGray), unsigned(kAlpha)}) {
    CImagingEngine e;
    test::PutImage(e, image.get());
    EXPECT_TRUE(ops::AdjustGamma(e, 50, channel, {}));
    EXPECT_TRUE(ops::AdjustBrightness(e, 50, channel, {}));
    EXPECT_TRUE(ops::AdjustColorLevel(e, 10, 20, channel, {}));
    test::ExpectPixels(image.get(), e.m_pImage.get(), [](Pixel p) { return p; });
  }
}

// With no image, a zero amount for brightness, contrast or gamma succeeds before any image is
// needed. Every other call fails, including the identity levels 0..255.
TEST(ToneMembers, EarlySuccessAndNoImage) {
  CImagingEngine e;
  EXPECT_TRUE(ops::AdjustBrightness(e, 0, kRGB, {}));
  EXPECT_TRUE(ops::AdjustContrast(e, 0, kRGB, {}));
  EXPECT_TRUE(ops::AdjustGamma(e, 0, kRGB, {}));
  EXPECT_FALSE(ops::AdjustBrightness(e, 10, kRGB, {}));
  EXPECT_FALSE(ops::AdjustContrast(e, 10, kRGB, {}));
  EXPECT_FALSE(ops::AdjustGamma(e, 10, kRGB, {}));
  EXPECT_FALSE(ops::AdjustColorLevel(e, 0, 255, kRGB, {}));
  EXPECT_FALSE(ops::AutoColorLevel(e, {}));
  EXPECT_FALSE(ops::AutoContrast(e, {}));
}

TEST(ToneMembers, RegionOutsideTheImageCoversTheWholeImage) {
  auto image = test::RampBitmap(24);
  CImagingEngine e;
  test::PutImage(e, image.get());
  // The region's left edge is at 256. ExpectPixels then compares every pixel against the
  // whole-image brightness mapping.
  ASSERT_TRUE(ops::AdjustBrightness(e, -60, kRGB, Region{256, 0, 5, 5}));
  test::ExpectPixels(image.get(), e.m_pImage.get(), OnChannels(kRGB, [](int v, int) { return BrightnessRef(-60, v); }));
}

// lo and hi are unsigned here, so 0xFFFFFFFF reaches the member as the bit pattern of -1.
TEST(ColorLevel, EdgeCases) {
  auto image = test::RampBitmap(32);
  struct Case {
    unsigned lo, hi;
    int (*f)(int);
  } cases[] = {
      {0, 255, [](int v) { return v; }},
      {100, 100, [](int v) { return v > 100 ? 255 : 0; }},
      {300, 0, [](int v) { return 255 - v; }},      // black point 255, white point 0
      {0xFFFFFFFFu, 255, [](int v) { return v; }},  // -1 reads as a negative value: 0
  };
  // A fresh engine per case keeps the adjustments from stacking.
  for (const Case& c : cases) {
    CImagingEngine e;
    test::PutImage(e, image.get());
    ASSERT_TRUE(ops::AdjustColorLevel(e, c.lo, c.hi, kRGB, {}));
    // The function pointer is copied into a local so the lambda can capture it by value.
    auto f = c.f;
    test::ExpectPixels(image.get(), e.m_pImage.get(), OnChannels(kRGB, [f](int v, int) { return f(v); }));
  }
}

namespace {
// The automatic points: the plain search over running sums.
void AutoPointsRef(const uint32_t* hist, int& black, int& white) {
  double T = 0;
  for (int i = 0; i < 256; ++i) T += hist[i];
  // An empty histogram gives both points 0.
  if (T == 0) {
    black = white = 0;
    return;
  }
  black = 0;
  double s = 0;
  // Walks up from bin 0 and stops at the first k where the running share s/T is closer to 0.6%
  // than it would be after adding the next bin. With T 1000, hist[0] 3, hist[1] 5 and hist[2] 100:
  // at k 0 the distances are 0.003 against 0.002, so the walk goes on; at k 1 they are 0.002
  // against 0.102, so black becomes 2.
  for (int k = 0; k < 255; ++k) {
    s += hist[k];
    if (std::abs(s / T - 0.006) < std::abs((s + hist[k + 1]) / T - 0.006)) {
      black = k + 1;
      break;
    }
  }
  white = 255;
  s = 0;
  // The same search runs down from 255. If no stop is found, white stays 255.
  for (int k = 255; k > 0; --k) {
    s += hist[k];
    if (std::abs(s / T - 0.006) < std::abs((s + hist[k - 1]) / T - 0.006)) {
      white = k - 1;
      break;
    }
  }
}
}  // namespace

TEST(AutoColorLevel, FollowsTheHistogramOfTheRegion) {
  // A spread of values with a few outliers at both ends of each channel.
  auto image = test::MakeBitmap(50, 40, 32);
  for (unsigned y = 0; y < 40; ++y)
    for (unsigned x = 0; x < 50; ++x) {
      // Every ninth pixel gets alpha 0, and every 97th gets outlier colour bytes.
      unsigned n = y * 50 + x;
      Pixel p{uint8_t(40 + (n * 7) % 150), uint8_t(20 + (n * 13) % 200), uint8_t(60 + (n * 3) % 120),
              uint8_t(n % 9 == 0 ? 0 : 255)};
      if (n % 97 == 0) p.r = 2, p.g = 250, p.b = 0;
      test::SetPixel(image.get(), x, y, p);
    }
  CHistogram histogram(image.get());
  int points[3][2];
  // The points are stored by channel index so OnChannels' second argument can select them.
  AutoPointsRef(histogram.red, points[2][0], points[2][1]);
  AutoPointsRef(histogram.green, points[1][0], points[1][1]);
  AutoPointsRef(histogram.blue, points[0][0], points[0][1]);
  // The red bytes lie in 60..179 apart from the outlier 2, so a black point above 2 shows the
  // outliers are dropped.
  EXPECT_GT(points[2][0], 2);  // the outliers are clipped
  CImagingEngine e;
  test::PutImage(e, image.get());
  ASSERT_TRUE(ops::AutoColorLevel(e, {}));
  test::ExpectPixels(image.get(), e.m_pImage.get(),
                     OnChannels(kRGB, [points](int v, int c) { return LevelRef(v, points[c][0], points[c][1]); }));
}

TEST(AutoColorLevel, SingleColourAndTransparentRegions) {
  // With one value per channel, the reference search puts both points on that value. Equal points
  // send that value to 0, so each colour byte is expected to become 0.
  for (uint32_t colour : {0x204080u, 0x00FF00u, 0xFFFFFFu}) {
    CImagingEngine e;
    e.m_pImage = test::MakeBitmap(10, 10, 24, colour);
    e.m_nFormat = 3;
    ASSERT_TRUE(ops::AutoColorLevel(e, {}));
    EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 4, 4), (Pixel{0, 0, 0, 255})) << std::hex << colour;
  }
  // Nothing counted: both points 0, so every non-zero colour byte becomes 255.
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(4, 4, 32, 0x000510, 0);
  e.m_nFormat = 3;
  ASSERT_TRUE(ops::AutoColorLevel(e, {}));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 1), (Pixel{0, 255, 255, 0}));
}

// Each pixel is built as Pixel{blue, green, red, alpha}, which matches the ranges in the comment
// below.
TEST(AutoContrast, StretchesEachChannel) {
  auto image = test::MakeBitmap(20, 10, 32);
  for (unsigned y = 0; y < 10; ++y)
    for (unsigned x = 0; x < 20; ++x)
      test::SetPixel(image.get(), x, y, Pixel{uint8_t(77), uint8_t(y * 255 / 9), uint8_t(50 + x * 5), uint8_t(x * 12)});
  CImagingEngine e;
  test::PutImage(e, image.get());
  ASSERT_TRUE(ops::AutoContrast(e, {}));
  // red spans 50..145, green already 0..255, blue is one value.
  test::ExpectPixels(image.get(), e.m_pImage.get(), [](Pixel p) {
    // The stretch uses unsigned integer arithmetic with truncation: red 145 maps to 95 * 255 / 95
    // = 255.
    p.r = uint8_t(unsigned(p.r - 50) * 255u / 95u);
    return p;
  });

  // Only the rectangle's own range counts.
  CImagingEngine r;
  test::PutImage(r, image.get());
  ASSERT_TRUE(ops::AutoContrast(r, Region{2, 0, 4, 10}));  // columns 2..5: red 60..75
  for (unsigned x = 0; x < 20; ++x) {
    Pixel in = test::GetPixel(image.get(), x, 3), got = test::GetPixel(r.m_pImage.get(), x, 3);
    // Inside columns 2..5 the red bytes span 60..75 and are stretched over 15; columns outside the
    // rectangle keep their input.
    uint8_t want = x >= 2 && x < 6 ? uint8_t(unsigned(in.r - 60) * 255u / 15u) : in.r;
    EXPECT_EQ(got.r, want) << x;
    // Alpha stays unchanged.
    EXPECT_EQ(got.a, in.a);
  }
}
