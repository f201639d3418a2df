/*
 * Checks each colour effect against a per-pixel reference computed in this test. The ramp bitmap
 * is used at 24 and 32 bits, and each effect is run once over the whole image and once confined to
 * a rectangle through ExpectMember. A few small hand-made images pin down exact results, and the
 * last test checks that every effect fails without an image. Colours are 0xBBGGRR values: the low
 * byte is red, as the tint and overlay references read it.
 */
#include "adjust/color_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "adjust/adjust_fixture.h"
#include "adjust/colorspace.h"

using namespace pixavon;
using test::Pixel;

namespace {

// Values of 256 or more become 255 and values of 0 or less become 0, so references that overshoot
// still fit a byte.
int Clamp(int v) { return v >= 256 ? 255 : (v <= 0 ? 0 : v); }
// Integer luminance with weights 30, 59 and 11 percent, truncated: pure red gives 255 * 30 / 100 =
// 76, the value the grayscale check below expects.
uint8_t Y(Pixel p) { return uint8_t((p.r * 30 + p.g * 59 + p.b * 11) / 100); }
// Pixel braces list blue, green, red, alpha (see the invert red case), so a grey sets all three
// colour fields to v and keeps the given alpha.
Pixel Grey(uint8_t v, uint8_t a) { return Pixel{v, v, v, a}; }

// The colour tone of one luminance value, written from the two steps.
Pixel ToneRef(uint32_t colour, Pixel p) {
  double Ht, St, Lt;
  // Only the hue of the tone colour is used; its low byte is passed as red and its high byte as
  // blue.
  RgbToHsl(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), Ht, St, Lt);
  double x = Y(p) / 255.0;
  // Builds a warm ramp from the luminance: red is bent up by the 0.8 power, green is linear and
  // blue is bent down by 1.2, so r >= g >= b. For Y 128, x is about 0.502 and the ramp is about
  // (146, 128, 111).
  int r = int(std::pow(x, 0.8) * 255), g = int(x * 255), b = int(std::pow(x, 1.2) * 255);
  double H, S, L;
  RgbToHsl(r, g, b, H, S, L);
  BYTE out[3];
  // Recolours with the tone colour's hue and the ramp's lightness, with the ramp's saturation
  // raised by half.
  HslToRgb(Ht, L, S * 150 / 100, out);
  // HslToRgb fills a FreeImage-ordered triple, so each channel is picked by its FI_RGBA index.
  return Pixel{out[FI_RGBA_BLUE], out[FI_RGBA_GREEN], out[FI_RGBA_RED], p.a};
}

}  // namespace

// Each channel mode shows that channel's value as a grey with alpha kept. kRGB leaves the image as
// it was, and Grayscale matches the integer luminance Y.
TEST(ColorEffects, ChannelAndGrayscale) {
  for (unsigned bpp : {24u, 32u}) {
    auto image = test::RampBitmap(bpp);
    struct Case {
      unsigned channel;
      uint8_t (*value)(Pixel);
    } cases[] = {
        {kRed, [](Pixel p) { return p.r; }},   {kGreen, [](Pixel p) { return p.g; }},
        {kBlue, [](Pixel p) { return p.b; }},  {kGray, Y},
        {kAlpha, [](Pixel p) { return p.a; }},  // 255 on a 24-bit image: white
    };
    for (const Case& c : cases) {
      auto value = c.value;
      test::ExpectMember(
          image.get(), [&](CImagingEngine& e, Region r) { return ops::Channel(e, c.channel, r); },
          [value](Pixel p) { return Grey(value(p), p.a); }, "channel");
    }
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::Channel(e, kRGB, r); }, [](Pixel p) { return p; },
        "channel RGB");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::Grayscale(e, r); },
        [](Pixel p) { return Grey(Y(p), p.a); }, "grayscale");
  }
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(2, 2, 24, 0x0000FF);
  e.m_nFormat = 3;
  ASSERT_TRUE(ops::Grayscale(e, {}));
  // Pure red (0x0000FF, red in the low byte) turns into grey 76.
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 0, 0), Grey(76, 255));
}

TEST(ColorEffects, Invert) {
  for (unsigned bpp : {24u, 32u}) {
    auto image = test::RampBitmap(bpp);
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::Invert(e, kRGB, r); },
        [](Pixel p) {
          // Full inversion flips the three colour channels and keeps alpha.
          return Pixel{uint8_t(255 - p.b), uint8_t(255 - p.g), uint8_t(255 - p.r), p.a};
        },
        "invert");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::Invert(e, kRed, r); },
        [](Pixel p) {
          // Only red is flipped; blue, green and alpha stay.
          return Pixel{p.b, p.g, uint8_t(255 - p.r), p.a};
        },
        "invert red");
    test::ExpectMember(
        image.get(), [](CImagingEngine& e, Region r) { return ops::Invert(e, kAlpha, r); },
        [bpp](Pixel p) {
          // On a 24-bit image there is no alpha to flip, and the pixel reads back as opaque 255.
          return Pixel{p.b, p.g, p.r, uint8_t(bpp == 32 ? 255 - p.a : 255)};
        },
        "invert alpha");
    // Inverting twice must give back every pixel exactly, so no channel may be clamped or rounded
    // on the way.
    CImagingEngine twice;
    test::PutImage(twice, image.get());
    ASSERT_TRUE(ops::Invert(twice, kRGB, {}));
    ASSERT_TRUE(ops::Invert(twice, kRGB, {}));
    test::ExpectPixels(image.get(), twice.m_pImage.get(), [](Pixel p) { return p; });
  }
}

TEST(ColorEffects, TintAndTone) {
  auto image = test::RampBitmap(32);
  for (uint32_t colour : {0x000000u, 0x3366CCu, 0xFFFFFFu}) {
    test::ExpectMember(
        image.get(), [&](CImagingEngine& e, Region r) { return ops::Tint(e, colour, r); },
        [colour](Pixel p) {
          // Tint uses the plain average of the three channels, not the weighted luminance Y.
          int l = (p.r + p.g + p.b) / 3;
          int cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
          // Each channel moves from the tint colour at l 0 to white at l 255. For 0x3366CC, red is
          // 204, so l 128 gives 204 + 51 * 128 / 255 = 229.
          return Pixel{uint8_t(Clamp(cb + (255 - cb) * l / 255)), uint8_t(Clamp(cg + (255 - cg) * l / 255)),
                       uint8_t(Clamp(cr + (255 - cr) * l / 255)), p.a};
        },
        "tint");
    test::ExpectMember(
        image.get(), [&](CImagingEngine& e, Region r) { return ops::ColorTone(e, colour, r); },
        [colour](Pixel p) { return ToneRef(colour, p); }, "tone");
  }
  // Sepia is checked as a colour tone with one fixed colour.
  test::ExpectMember(
      image.get(), [](CImagingEngine& e, Region r) { return ops::Sepia(e, r); },
      [](Pixel p) { return ToneRef(0x215FFE, p); }, "sepia");

  // Tint black leaves a plain grey ramp; sepia keeps white and black and warms a mid grey.
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(3, 1, 24);
  e.m_nFormat = 3;
  test::SetPixel(e.m_pImage.get(), 0, 0, Pixel{255, 255, 255, 255});
  test::SetPixel(e.m_pImage.get(), 1, 0, Pixel{0, 0, 0, 255});
  test::SetPixel(e.m_pImage.get(), 2, 0, Pixel{128, 128, 128, 255});
  ASSERT_TRUE(ops::Sepia(e, {}));
  // White and black stay grey. The 128 grey comes out with red above green above blue and an HSL
  // lightness within 12 of 128.
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 0, 0), Grey(255, 255));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 0), Grey(0, 255));
  Pixel brown = test::GetPixel(e.m_pImage.get(), 2, 0);
  EXPECT_GT(brown.r, brown.g);
  EXPECT_GT(brown.g, brown.b);
  EXPECT_NEAR((std::max({brown.r, brown.g, brown.b}) + std::min({brown.r, brown.g, brown.b})) / 2, 128, 12);
}

TEST(ColorEffects, ColorOverlay) {
  for (unsigned bpp : {24u, 32u}) {
    auto image = test::RampBitmap(bpp);
    auto ref = [](uint32_t colour, int opacity) {
      // The opacity percentage becomes a 0..255 weight by integer division. 50 gives 127, so a red
      // channel of 0 under red 204 becomes 204 * 127 / 255 = 101.
      int A = opacity * 255 / 100;
      int cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
      return [=](Pixel p) {
        return Pixel{uint8_t(Clamp(p.b + (cb - p.b) * A / 255)), uint8_t(Clamp(p.g + (cg - p.g) * A / 255)),
                     uint8_t(Clamp(p.r + (cr - p.r) * A / 255)), p.a};
      };
    };
    // Each case pairs the arguments with the colour and opacity the effect must really apply. A
    // negative opacity means full strength and a negative colour means black. A colour above 24
    // bits ends as 0xFFFFFF, and an opacity above 100 is capped at 100.
    struct Case {
      int32_t colour, opacity;
      uint32_t effectiveColour;
      int effectiveOpacity;
    } cases[] = {{0x3366CC, 50, 0x3366CC, 50},
                 {0x3366CC, 0, 0x3366CC, 0},
                 {0x102030, 100, 0x102030, 100},
                 {0x102030, -5, 0x102030, 100},
                 {-7, 37, 0, 37},
                 {0x7FFFFFFF, 250, 0xFFFFFF, 100}};
    for (const Case& c : cases)
      test::ExpectMember(
          image.get(), [&](CImagingEngine& e, Region r) { return ops::ColorOverlay(e, c.colour, c.opacity, r); },
          ref(c.effectiveColour, c.effectiveOpacity), "overlay");
  }
}

TEST(ColorEffects, RedEyeCorrection) {
  auto image = test::RampBitmap(32);
  auto ref = [](bool aggressive) {
    return [aggressive](Pixel p) {
      // Without aggressive mode, only pixels whose red is at least twice their green change; blue
      // plays no part in the check.
      if (aggressive || p.r >= 2 * p.g) {
        // The new red mixes 60 % green, 10 % red and 30 % blue in float and truncates; green, blue
        // and alpha stay.
        float v = float(p.g) * 0.6f + float(p.r) * 0.1f + float(p.b) * 0.3f;
        p.r = uint8_t(Clamp(int(v)));
      }
      return p;
    };
  };
  for (bool aggressive : {false, true})
    test::ExpectMember(
        image.get(), [&](CImagingEngine& e, Region r) { return ops::RedEyeCorrection(e, r, aggressive); },
        ref(aggressive), "red eye");
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(2, 2, 24, 0x0000FF);
  e.m_nFormat = 3;
  ASSERT_TRUE(ops::RedEyeCorrection(e, {}, false));
  // Pure red passes the check (255 >= 2 * 0) and becomes 255 * 0.1 = 25.5, truncated to 25.
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 1), (Pixel{0, 0, 25, 255}));
}

TEST(ColorEffects, Dither) {
  for (unsigned bpp : {24u, 32u}) {
    auto image = test::RampBitmap(bpp);
    CImagingEngine e;
    test::PutImage(e, image.get());
    ASSERT_TRUE(ops::Dither(e, {}));
    ASSERT_EQ(FreeImage_GetBPP(e.m_pImage.get()), bpp);
    int black = 0, white = 0;
    for (unsigned y = 0; y < 8; ++y)
      for (unsigned x = 0; x < 256; ++x) {
        Pixel p = test::GetPixel(e.m_pImage.get(), x, y);
        // Every pixel ends black or white and opaque, even on the 32-bit ramp whose alpha varied.
        ASSERT_TRUE(p == Grey(0, 255) || p == Grey(255, 255)) << x << "," << y;
        (p.r ? white : black)++;
      }
    // More than 100 of each among the 2048 pixels shows a mixed pattern rather than a flat fill.
    EXPECT_GT(black, 100);
    EXPECT_GT(white, 100);

    CImagingEngine r;
    test::PutImage(r, image.get());
    // Confined to the 40 x 3 block at (10, 2), dithering changes only that block. Every other
    // pixel must match the source, and the bit depth stays.
    ASSERT_TRUE(ops::Dither(r, Region{10, 2, 40, 3}));
    ASSERT_EQ(FreeImage_GetBPP(r.m_pImage.get()), bpp);
    for (unsigned y = 0; y < 8; ++y)
      for (unsigned x = 0; x < 256; ++x) {
        Pixel p = test::GetPixel(r.m_pImage.get(), x, y);
        if (x >= 10 && x < 50 && y >= 2 && y < 5)
          ASSERT_TRUE(p == Grey(0, 255) || p == Grey(255, 255)) << x << "," << y;
        else
          ASSERT_EQ(p, test::GetPixel(image.get(), x, y)) << x << "," << y;
      }
  }
}

// Every effect reports false on an engine that holds no image.
TEST(ColorEffects, NeedAnImage) {
  CImagingEngine e;
  EXPECT_FALSE(ops::Channel(e, kRGB, {}));
  EXPECT_FALSE(ops::Channel(e, kRed, {}));
  EXPECT_FALSE(ops::Grayscale(e, {}));
  EXPECT_FALSE(ops::Invert(e, kRGB, {}));
  EXPECT_FALSE(ops::Tint(e, 0, {}));
  EXPECT_FALSE(ops::ColorTone(e, 0, {}));
  EXPECT_FALSE(ops::Sepia(e, {}));
  EXPECT_FALSE(ops::ColorOverlay(e, 0, 0, {}));
  EXPECT_FALSE(ops::RedEyeCorrection(e, {}, true));
  EXPECT_FALSE(ops::Dither(e, {}));
}
