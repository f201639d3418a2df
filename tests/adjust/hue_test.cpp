/*
 * Checks the library's colour routines and adjustment operations against reference versions in the
 * anonymous namespace. Each reference repeats the library's arithmetic step for step, so doubles
 * and bytes can be compared exactly. The HSL and HSV references feed HueSatRef, BalanceRef and
 * EnhanceRef, which either build a per-pixel function giving the expected result or rewrite a
 * copied image. test::ExpectMember is given each operation together with its expectation. Pixel
 * aggregates are written in blue, green, red, alpha order, as FromHsvRef's return shows.
 */
#include "adjust/hue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "adjust/adjust_fixture.h"
#include "adjust/colorspace.h"

using namespace pixavon;
using test::Pixel;

namespace {

// Values of 256 and above become 255, values at or below 0 become 0, and values in between pass
// through unchanged.
int Clamp(int v) { return v >= 256 ? 255 : (v <= 0 ? 0 : v); }
// Truncates rather than rounds: 0.5 gives int(127.5) = 127. This truncation is why a round trip
// can lower a byte by one.
int ToByte(double v) { return Clamp(int(v * 255)); }

// Reference conversions, written from the steps of the colour-space routines.
struct Hsx {
  // h lies in [0, 1); x holds lightness for HSL or value for HSV.
  double h, s, x;
};

// Lightness is the midpoint of max and min, scaled to [0, 1]. Hue is computed in sixths from the
// largest channel, with red winning ties, then green. Example: (255, 0, 128) gives (0 - 128/255) /
// 1 = -0.502; divided by 6 that is -0.084, which wraps to 0.916.
Hsx HslRef(int r, int g, int b) {
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double L = (mx + mn) * 0.5 / 255;
  // A grey, including black, returns hue and saturation 0, which also avoids dividing by a zero d.
  if (mx == mn) return {0, 0, L};
  double MX = mx / 255.0, MN = mn / 255.0, d = MX - MN;
  double S = L < 0.5 ? d / (MX + MN) : d / (2 - MX - MN);
  double H;
  if (mx == r)
    H = (g / 255.0 - b / 255.0) / d;
  else if (mx == g)
    H = (b / 255.0 - r / 255.0) / d + 2;
  else
    H = (r / 255.0 - g / 255.0) / d + 4;
  H /= 6;
  if (H < 0) H += 1;
  return {H, S, L};
}

// Takes lightness before saturation, matching the argument order of HslToRgb. Saturations under
// 2^-23 are treated as grey, so every channel becomes ToByte(L).
Pixel FromHslRef(double H, double L, double S, uint8_t alpha) {
  if (S < std::ldexp(1.0, -23)) {
    uint8_t v = uint8_t(ToByte(L));
    return {v, v, v, alpha};
  }
  // q is the upper channel level and p the lower one.
  double q = L < 0.5 ? (S + 1) * L : L + S - L * S;
  double p = 2 * L - q;
  double a = 6 * H;
  // Each channel is a trapezoid over the six sectors: rising from p to q in [0, 1), flat at q in
  // [1, 3), falling in [3, 4), and p elsewhere. A single wrap each way is enough because a - 2 and
  // a + 2 stay within [-2, 8].
  auto channel = [&](double t) {
    if (t > 6) t -= 6;
    if (t < 0) t += 6;
    if (t < 1) return p + (q - p) * t;
    if (t < 3) return q;
    if (t < 4) return p + (q - p) * (4 - t);
    return p;
  };
  // Blue sits two sectors behind the hue and red two sectors ahead, returned blue first.
  return {uint8_t(ToByte(channel(a - 2))), uint8_t(ToByte(channel(a))), uint8_t(ToByte(channel(a + 2))), alpha};
}

// Value is the largest channel. Saturation uses the integer spread over that channel, so (200,
// 100, 50) gives S = 150 / 200 = 0.75.
Hsx HsvRef(int r, int g, int b) {
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double V = mx / 255.0;
  // Returning early for grey keeps the later division by mx away from zero when all channels are
  // 0.
  if (mx == mn) return {0, 0, V};
  double S = double(mx - mn) / mx, d = (mx - mn) / 255.0, H = 0;
  if (mx == r)
    H = (g / 255.0 - b / 255.0) / d;
  else if (mx == g)
    H = (b / 255.0 - r / 255.0) / d + 2;
  else if (mx == b)
    H = (r / 255.0 - g / 255.0) / d + 4;
  H /= 6;
  if (H < 0)
    H += 1;
  else if (H > 1)
    H -= 1;
  return {H, S, V};
}

Pixel FromHsvRef(double H, double S, double V) {
  if (S < std::ldexp(1.0, -23)) {
    uint8_t v = uint8_t(ToByte(V));
    return {v, v, v, 255};
  }
  // A hue of exactly 1 would give sector 6, outside the table, so it is folded to 0.
  if (H == 1) H = 0;
  double a = 6 * H;
  int i = int(a);
  double f = a - i, p = (1 - S) * V, q = (1 - f * S) * V, t = (1 - (1 - f) * S) * V;
  // Each row gives red, green and blue for one sector i, built from f, the fraction of the way
  // into that sector.
  double rgb[6][3] = {{V, t, p}, {q, V, p}, {p, V, t}, {p, q, V}, {t, p, V}, {V, p, q}};
  double r = 0, g = 0, b = 0;
  // An index outside 0..5 leaves the pixel black.
  if (i >= 0 && i < 6) r = rgb[i][0], g = rgb[i][1], b = rgb[i][2];
  return {uint8_t(ToByte(b)), uint8_t(ToByte(g)), uint8_t(ToByte(r)), 255};
}

// Hue/saturation/lightness, written from the construction and application steps.
auto HueSatRef(int hue, int sat, int light) {
  // Out-of-range arguments are clamped first, so a hue of -400 behaves like -180.
  hue = std::clamp(hue, -180, 180);
  sat = std::clamp(sat, -100, 100);
  light = std::clamp(light, -100, 100);
  // Integer division: lightness 33 gives 8415 / 100 = 84, and ±100 gives ±255.
  int A = light * 255 / 100;
  // Saturations above 10 are multiplied by their own tenth, using integer division: 20 gives 40,
  // 55 gives 275, and 100 gives 1000.
  if (sat > 10) sat = sat * (sat / 10);
  // The hue is shifted in byte units: 180 degrees gives 127 and -180 gives -127.
  int shift = hue * 255 / 360;
  // The step is a multiplier over 255: 40 gives 102 + 255 = 357, 0 gives 255 (no change), and -100
  // gives 0 (grey).
  int step = sat * 255 / 100 + 255;
  return [=](Pixel px) {
    Hsx c = HslRef(px.r, px.g, px.b);
    // Hue and saturation are reduced to bytes before the shift, while lightness stays a double.
    int hi = ToByte(c.h), si = ToByte(c.s);
    int ht = hi + shift;
    // Wrapping adds or subtracts 255, not 256, so byte 129 shifted by 127 lands on 1 rather than
    // 0.
    if (ht < 0) ht += 255;
    if (ht > 255) ht -= 255;
    // Example: a saturation byte of 100 with step 357 gives 35700 / 255 = 140.
    int st = Clamp(si * step / 255);
    Pixel out = FromHslRef(ht / 255.0, c.x, st / 255.0, px.a);
    if (A != 0) {
      // Each channel moves toward white or black by |A| / 255 of its distance; an A of ±255
      // reaches the end exactly.
      int target = A > 0 ? 255 : 0;
      for (uint8_t* v : {&out.r, &out.g, &out.b}) *v = uint8_t(Clamp(*v + std::abs(A) * (target - *v) / 255));
    }
    return out;
  };
}

}  // namespace

TEST(ColorSpace, ConversionsMatchTheSteps) {
  // The strides 3, 5 and 7 sample the RGB cube instead of walking all of it.
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) {
        BYTE px[3];
        px[FI_RGBA_RED] = BYTE(r), px[FI_RGBA_GREEN] = BYTE(g), px[FI_RGBA_BLUE] = BYTE(b);
        double H, S, L;
        RgbToHsl(px, H, S, L);
        Hsx ref = HslRef(r, g, b);
        // Exact comparison of doubles holds only because the reference performs the library's
        // operations in the same order.
        ASSERT_EQ(H, ref.h) << r << "," << g << "," << b;
        ASSERT_EQ(S, ref.s);
        ASSERT_EQ(L, ref.x);
        BYTE back[3];
        HslToRgb(H, L, S, back);
        Pixel want = FromHslRef(H, L, S, 255);
        ASSERT_EQ(back[FI_RGBA_RED], want.r);
        ASSERT_EQ(back[FI_RGBA_GREEN], want.g);
        ASSERT_EQ(back[FI_RGBA_BLUE], want.b);
        // A round trip can lower a byte by one, never more, never raise it.
        ASSERT_LE(r - back[FI_RGBA_RED], 1);
        // Only the red channel's round trip is bounded here.
        ASSERT_GE(r - back[FI_RGBA_RED], 0);

        double V;
        RgbToHsv(px, H, S, V);
        ref = HsvRef(r, g, b);
        ASSERT_EQ(H, ref.h);
        ASSERT_EQ(S, ref.s);
        ASSERT_EQ(V, ref.x);
        HsvToRgb(H, S, V, back);
        want = FromHsvRef(H, S, V);
        ASSERT_EQ(back[FI_RGBA_RED], want.r);
        ASSERT_EQ(back[FI_RGBA_GREEN], want.g);
        ASSERT_EQ(back[FI_RGBA_BLUE], want.b);
      }
  // HsvToRgb treats a hue of exactly 1 as 0.
  BYTE a[3], b[3];
  HsvToRgb(1.0, 0.5, 0.8, a);
  HsvToRgb(0.0, 0.5, 0.8, b);
  EXPECT_TRUE(std::equal(a, a + 3, b));
}

TEST(HueSaturation, Tables) {
  struct Case {
    int sat, index, want;
  } sats[] = {{20, 100, 140}, {55, 10, 37},  {55, 100, 255}, {100, 10, 110},
              {100, 24, 255}, {5, 100, 104}, {-100, 200, 0}, {-50, 200, 100}};
  // saturation 20 gives 40 (step 357), 55 gives 275 (step 956), 100 gives 1000 (step 2805).
  for (const Case& c : sats) {
    // The expected values follow the saturation steps. 100 * 357 / 255 = 140. Saturation 5 is not
    // multiplied, giving step 267 and 100 * 267 / 255 = 104. Saturation -50 gives step 128 and 200
    // * 128 / 255 = 100.
    CHueSaturationAdjuster a(nullptr, 0, c.sat, 0);
    EXPECT_EQ(a.saturationTable[c.index], c.want) << c.sat;
  }
  CHueSaturationAdjuster h(nullptr, 180, 0, 0);  // shift 127, wrapping by 255
  EXPECT_EQ(h.hueTable[0], 127);
  // Index 128 plus 127 is exactly 255, which is kept; only values above 255 wrap.
  EXPECT_EQ(h.hueTable[128], 255);
  EXPECT_EQ(h.hueTable[129], 1);
  // -400 is clamped to -180 before the shift. Index 0 then wraps up to -127 + 255 = 128, and
  // lightness -100 gives -255.
  CHueSaturationAdjuster n(nullptr, -400, 0, -100);  // shift -127
  EXPECT_EQ(n.hueTable[0], 128);
  EXPECT_EQ(n.hueTable[127], 0);
  EXPECT_EQ(n.lightness, -255);
  CHueSaturationAdjuster l(nullptr, 0, 0, 33);
  EXPECT_EQ(l.lightness, 84);
}

TEST(HueSaturation, MembersMatchTheSteps) {
  // Every operation runs on ramp images both with and without an alpha byte.
  for (unsigned bpp : {24u, 32u}) {
    auto image = test::RampBitmap(bpp);
    struct Case {
      int hue, sat, light;
    } cases[] = {{30, 40, 20}, {-75, -30, 0}, {180, 100, -45}, {1, 0, 0}, {0, 7, 0}, {0, 0, 100}, {0, 0, -100}};
    // The cases include the clamp ends, a one-degree hue, and a saturation below 10 that is not
    // multiplied.
    for (const Case& c : cases)
      test::ExpectMember(
          image.get(),
          [&](CImagingEngine& e, Region r) { return ops::AdjustHueSaturation(e, c.hue, c.sat, c.light, r); },
          HueSatRef(c.hue, c.sat, c.light), "hue/saturation");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustHue(e, -20, r); }, HueSatRef(-20, 0, 0),
        "hue");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustSaturation(e, 60, r); }, HueSatRef(0, 60, 0),
        "saturation");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustLightness(e, 30, r); }, HueSatRef(0, 0, 30),
        "lightness");
    // Desaturate: a grey of (max + min) / 2 rounded down.
    auto grey = [](Pixel p) {
      // Integer halving of the sum rounds down, matching ToByte's truncation of the lightness.
      uint8_t v = uint8_t((std::max({p.r, p.g, p.b}) + std::min({p.r, p.g, p.b})) / 2);
      return Pixel{v, v, v, p.a};
    };
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::Desaturate(e, r); }, grey, "desaturate");
    // Saturation -100 gives step 0, so every pixel takes the grey path of the HSL conversion and
    // matches Desaturate.
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustSaturation(e, -100, r); }, grey,
        "saturation -100");
    // Lightness ±100 becomes A = ±255, which moves every channel fully to the end.
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustLightness(e, 100, r); },
        [](Pixel p) {
          return Pixel{255, 255, 255, p.a};
        },
        "lightness 100");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustLightness(e, -100, r); },
        [](Pixel p) {
          return Pixel{0, 0, 0, p.a};
        },
        "lightness -100");
  }
}

TEST(HueSaturation, EdgeCases) {
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(3, 3, 24, 0x0000FF);
  e.m_nFormat = 3;
  // The expected cyan shows the start colour is pure red. Its hue byte 0, shifted by 127, gives
  // 127 / 255, just below one half, so blue falls slightly short of full.
  ASSERT_TRUE(ops::AdjustHue(e, 180, {}));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 1), (Pixel{252, 255, 0, 255}));  // cyan within truncation

  e.m_pImage = test::MakeBitmap(3, 3, 24, 0x777777);
  // A grey has saturation byte 0, so any multiplier leaves it unchanged.
  ASSERT_TRUE(ops::AdjustSaturation(e, 5, {}));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 1), (Pixel{0x77, 0x77, 0x77, 255}));

  // Without an image, operations that take amounts succeed only when every amount is zero.
  // Desaturate and AutoColorEnhance take no amount and fail.
  CImagingEngine none;
  EXPECT_TRUE(ops::AdjustHue(none, 0, {}));
  EXPECT_TRUE(ops::AdjustSaturation(none, 0, {}));
  EXPECT_TRUE(ops::AdjustLightness(none, 0, {}));
  EXPECT_TRUE(ops::AdjustHueSaturation(none, 0, 0, 0, {}));
  EXPECT_TRUE(ops::AdjustColorBalance(none, 0, 0, 0, kHighlights, true, {}));
  EXPECT_TRUE(ops::AdjustRGB(none, 0, 0, 0, {}));
  EXPECT_FALSE(ops::Desaturate(none, {}));
  EXPECT_FALSE(ops::AdjustHue(none, 5, {}));
  EXPECT_FALSE(ops::AdjustColorBalance(none, 5, 0, 0, kMidtones, true, {}));
  EXPECT_FALSE(ops::AdjustRGB(none, 0, 0, 1, {}));
  EXPECT_FALSE(ops::AutoColorEnhance(none, {}));
}

namespace {
// Builds one 256-entry lookup table per channel, then optionally restores the original lightness
// through HSL.
auto BalanceRef(int cr, int mg, int yb, int tone, bool preserve) {
  double P[256], D[256], F[256];
  for (int i = 0; i < 256; ++i) {
    // P is a parabola that peaks at 0.667 for index 127 and falls to 0 at indices 0 and 254.
    P[i] = 0.667 * (1 - ((i - 127) / 127.0 * (i - 127)) / 127);
    // D rises from 0.075 at 0 to about 1.016 at 255. F is D reversed, so F is largest for dark
    // values.
    D[i] = 1.075 - 1 / (i * 0.0625 + 1);
  }
  for (int i = 0; i < 256; ++i) F[i] = D[255 - i];
  int amounts[3] = {std::clamp(cr, -100, 100), std::clamp(mg, -100, 100), std::clamp(yb, -100, 100)};
  struct Tables {
    int t[3][256];
  } tables;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) {
      int v = i;
      // Three tone passes run in order over the same value, clamping after each. Only the pass
      // equal to tone has a non-zero amount, so the others add 0.
      for (int t = 0; t < 3; ++t) {
        int k = t == tone ? amounts[c] : 0;
        // Tone indices below 2 share curve P, which is why shadows and midtones give the same
        // tables. The last pass uses D for positive amounts and F for negative ones. Example:
        // amount 100 at value 255 adds int(101.6) = 101, which clamps to 255.
        const double* curve = t < 2 ? P : (k > 0 ? D : F);
        v = Clamp(v + int(k * curve[v]));
      }
      tables.t[c][i] = v;
    }
  return [=](Pixel p) {
    int r = tables.t[0][p.r], g = tables.t[1][p.g], b = tables.t[2][p.b];
    // Without preservation, the table outputs are returned as they are, blue first.
    if (!preserve) return Pixel{uint8_t(b), uint8_t(g), uint8_t(r), p.a};
    Hsx c = HslRef(r, g, b);
    // The original pixel's lightness replaces the new one, while the new hue and saturation are
    // kept.
    double L = (std::max({p.r, p.g, p.b}) + std::min({p.r, p.g, p.b})) * 0.5 / 255;
    return FromHslRef(c.h, L, c.s, p.a);
  };
}
}  // namespace

TEST(ColorBalance, MatchesTheCurves) {
  auto image = test::RampBitmap(32);
  struct Case {
    int cr, mg, yb, tone;
    bool preserve;
  } cases[] = {{100, 0, 0, kHighlights, false}, {100, 0, 0, kHighlights, true}, {-100, 40, -7, kHighlights, false},
               {30, -60, 90, kMidtones, true},  {30, -60, 90, kShadows, false}, {-250, 250, 0, kShadows, true}};
  for (const Case& c : cases)
    test::ExpectMember(
        image.get(),
        [&](CImagingEngine& e, Region r) {
          return ops::AdjustColorBalance(e, c.cr, c.mg, c.yb, c.tone, c.preserve, r);
        },
        BalanceRef(c.cr, c.mg, c.yb, c.tone, c.preserve), "balance");

  // Curve values at the middle grey and at the ends.
  EXPECT_DOUBLE_EQ(BalanceCurveP(127), 0.667);
  EXPECT_NEAR(BalanceCurveD(255), 1.016, 0.001);
  EXPECT_GT(BalanceCurveF(0), BalanceCurveF(128));

  // Shadows and Midtones share one curve.
  CImagingEngine s, m;
  test::PutImage(s, image.get());
  test::PutImage(m, image.get());
  ASSERT_TRUE(ops::AdjustColorBalance(s, 20, 30, -40, kShadows, true, {}));
  ASSERT_TRUE(ops::AdjustColorBalance(m, 20, 30, -40, kMidtones, true, {}));
  test::ExpectPixels(s.m_pImage.get(), m.m_pImage.get(), [](Pixel p) { return p; });
}

TEST(AdjustRGB, OffsetsAreLimited) {
  auto image = test::RampBitmap(32);
  auto ref = [](int dr, int dg, int db) {
    return [=](Pixel p) {
      return Pixel{uint8_t(Clamp(p.b + db)), uint8_t(Clamp(p.g + dg)), uint8_t(Clamp(p.r + dr)), p.a};
    };
  };
  // Offsets are limited to ±128 before being added: 200 acts as 128 and -300 as -128.
  test::ExpectMember(
      image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustRGB(e, 200, -5, -300, r); }, ref(128, -5, -128),
      "rgb");
  test::ExpectMember(
      image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustRGB(e, 0, 77, 0, r); }, ref(0, 77, 0), "rgb");
}

namespace {
// Written from the two passes of the chroma stretch.
void EnhanceRef(FIBITMAP* image) {
  unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // Converts the pixel to its complements and removes their common part K, leaving only the
  // chroma.
  auto triple = [](Pixel p, int& K) {
    K = std::min({255 - p.r, 255 - p.g, 255 - p.b});
    return std::array<int, 3>{255 - p.r - K, 255 - p.g - K, 255 - p.b - K};
  };
  // The starting bounds are inverted so that the first pixel sets both.
  double highest = 0, lowest = 1;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      int K;
      auto t = triple(test::GetPixel(image, x, y), K);
      // Only the HSV value of the chroma triple, its largest component, is used for the bounds.
      double V = HsvRef(t[0], t[1], t[2]).x;
      highest = std::max(highest, V);
      lowest = std::min(lowest, V);
    }
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      Pixel p = test::GetPixel(image, x, y);
      int K;
      auto t = triple(p, K);
      Hsx c = HsvRef(t[0], t[1], t[2]);
      // The value is stretched linearly so the lowest maps to 0 and the highest to 1; when all
      // values are equal it is left as is.
      if (highest != lowest) c.x = (c.x - lowest) / (highest - lowest);
      Pixel q = FromHsvRef(c.h, c.s, c.x);
      // K is added back and the result complemented to return to RGB, with alpha kept.
      test::SetPixel(image, x, y,
                     Pixel{uint8_t(255 - std::min(255, q.b + K)), uint8_t(255 - std::min(255, q.g + K)),
                           uint8_t(255 - std::min(255, q.r + K)), p.a});
    }
}
}  // namespace

TEST(AutoColorEnhance, StretchesTheChroma) {
  // Chroma at most 128 plus a grey pixel: every chroma is scaled by about 255 / 128.
  auto image = test::MakeBitmap(32, 6, 32);
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 32; ++x)
      test::SetPixel(image.get(), x, y,
                     Pixel{uint8_t(100 + x), uint8_t(60 + y * 20), uint8_t(60 + x * 4), uint8_t(x * 8)});
  // The grey pixel has no chroma, so the lowest value is 0 and the stretch scales rather than
  // shifts.
  test::SetPixel(image.get(), 0, 0, Pixel{90, 90, 90, 255});
  auto want = test::Clone(image.get());
  EnhanceRef(want.get());
  CImagingEngine e;
  test::PutImage(e, image.get());
  ASSERT_TRUE(ops::AutoColorEnhance(e, {}));
  test::ExpectPixels(want.get(), e.m_pImage.get(), [](Pixel p) { return p; });
  // The most colourful pixel (red 184, green 60, blue 131) keeps its brightest channel and reaches full chroma.
  Pixel top = test::GetPixel(e.m_pImage.get(), 31, 0);
  EXPECT_EQ(top.r, 184);
  EXPECT_EQ(top.g, 0);

  // Grey image: nothing changes; grey plus pure red: the identity.
  for (bool withRed : {false, true}) {
    CImagingEngine g;
    // A grey has chroma value 0 everywhere, so highest equals lowest and nothing moves.
    g.m_pImage = test::MakeBitmap(4, 4, 24, 0x606060);
    g.m_nFormat = 3;
    // Pure red has chroma value 1 beside grey's 0, so the stretch maps each value to itself.
    if (withRed) test::SetPixel(g.m_pImage.get(), 2, 2, Pixel{0, 0, 255, 255});
    auto before = test::Clone(g.m_pImage.get());
    ASSERT_TRUE(ops::AutoColorEnhance(g, {}));
    test::ExpectPixels(before.get(), g.m_pImage.get(), [](Pixel p) { return p; });
  }
}

TEST(HueSaturation, RepeatedAndCollidingColours) {
  // Many repeats of a few thousand colours, so that remembered results are
  // reused and colours compete for the same remembered slot.
  auto image = test::MakeBitmap(300, 200, 32);
  uint32_t palette[3000], s = 12345;
  // A linear congruential generator fills the palette; its fixed seed gives the same image on
  // every run.
  for (uint32_t& c : palette) c = (s = s * 1103515245u + 12345u) >> 8;
  for (unsigned y = 0; y < 200; ++y)
    for (unsigned x = 0; x < 300; ++x) {
      s = s * 1103515245u + 12345u;
      uint32_t c = palette[(s >> 16) % 3000];
      // Alpha follows x and wraps past 255.
      test::SetPixel(image.get(), x, y, Pixel{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(x)});
    }
  test::ExpectMember(
      image.get(), [](CImagingEngine& e, Region r) { return ops::AdjustHueSaturation(e, -50, 35, -20, r); },
      HueSatRef(-50, 35, -20), "hue/saturation");
  test::ExpectMember(
      image.get(),
      [](CImagingEngine& e, Region r) { return ops::AdjustColorBalance(e, 40, -30, 60, kMidtones, true, r); },
      BalanceRef(40, -30, 60, kMidtones, true), "balance");
  auto want = test::Clone(image.get());
  EnhanceRef(want.get());
  CImagingEngine e;
  test::PutImage(e, image.get());
  ASSERT_TRUE(ops::AutoColorEnhance(e, {}));
  test::ExpectPixels(
      want.get(), e.m_pImage.get(), [](Pixel p) { return p; }, "enhance");
}
