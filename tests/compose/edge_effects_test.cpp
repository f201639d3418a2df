#include "compose/edge_effects.h"

#include <gtest/gtest.h>

#include "filters/filter_test_util.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

int P(int p) { return std::min(p, 100) * 255 / 100; }

TEST(EdgeEffects, EarlySuccessAndRefusals) {
  CImagingEngine empty;
  EXPECT_TRUE(ops::EffectInnerGlow(empty, 0, 0xFFFFFF, 75, false, false, {}));
  EXPECT_TRUE(ops::EffectSoftenBorder(empty, 0, 0, {}));
  EXPECT_FALSE(ops::EffectInnerGlow(empty, 10, 0xFFFFFF, 75, false, false, {}));
  EXPECT_FALSE(ops::EffectInnerBevel(empty, 10, 10, false, 15, 65, {}));

  BitmapPtr src = test::NoiseBitmap(20, 20, 32, 1);
  CImagingEngine e;
  test::PutImage(e, src.get());
  Region column{3, 0, 1, 20};
  EXPECT_FALSE(ops::EffectInnerGlow(e, 10, 0xFFFFFF, 75, false, false, column));
  EXPECT_FALSE(ops::EffectSoftenBorder(e, 10, 0, column));
  EXPECT_FALSE(ops::EffectInnerBevel(e, 10, 10, false, 15, 65, column));
  EXPECT_FALSE(ops::EffectSoftenBorder(e, 10, 100, {}));
  EXPECT_FALSE(ops::EffectSoftenBorder(e, 10, -3, {}));  // a negative opacity is 100
  // Opacity 0 without the centre fill draws nothing.
  EXPECT_TRUE(ops::EffectInnerGlow(e, 10, 0xFFFFFF, 0, false, false, {}));
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));
}

TEST(EdgeEffects, PreciseInnerGlowRamp) {
  // On a transparent image the layer is copied as it is: a ring of width
  // n = min(500, 40 / 2, 20 / 2) = 10 with alpha 255 - P(25 + trunc(d * 7.5)).
  BitmapPtr src = test::MakeBitmap(40, 20, 32, 0, 0);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectInnerGlow(e, 500, 0x0000FF, 75, false, true, {}));
  for (unsigned d = 0; d < 10; ++d) {
    uint8_t a = uint8_t(255 - P(25 + int(d * 7.5)));
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, d), (Pixel{0, 0, 255, a})) << d;
    EXPECT_EQ(GetPixel(e.m_pImage.get(), d, 10), (Pixel{0, 0, 255, a})) << d;
  }
  // A 20-pixel-high region has no pixel deeper than 9.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, 10).a, 255 - P(25 + 67));
  // Without bPrecise the ramp is blurred: the outer ring loses some alpha.
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectInnerGlow(e, 500, 0x0000FF, 75, false, false, {}));
  EXPECT_LT(GetPixel(e.m_pImage.get(), 20, 0).a, 255 - P(25));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, 0).r, 255);
}

TEST(EdgeEffects, InnerGlowCentreFill) {
  BitmapPtr src = test::MakeBitmap(30, 30, 32, 0, 0);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectInnerGlow(e, 5, 0xFFFFFF, 60, true, true, {}));
  // Ring alpha 255 - P(trunc(d * 20)); then P(60) * (255 - alpha) / 255.
  for (unsigned d = 0; d < 5; ++d) {
    int ring = 255 - P(int(d * 20));
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 15, d).a, P(60) * (255 - ring) / 255) << d;
  }
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 15, 15).a, P(60));
}

TEST(EdgeEffects, SoftenBorder) {
  BitmapPtr src = test::MakeBitmap(40, 30, 32, 0x336699, 255);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectSoftenBorder(e, 10, 0, {}));
  for (unsigned d = 0; d < 10; ++d)
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, d), (Pixel{0x33, 0x66, 0x99, uint8_t(P(int(d * 10)))}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, 0).a, 0);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, 9).a, 229);  // about 90 %
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, 15).a, 255);

  // 24-bit: toward the engine's background colour (white after a reset).
  BitmapPtr rgb = test::MakeBitmap(40, 30, 24, 0x000000);
  test::PutImage(e, rgb.get());
  ASSERT_TRUE(ops::EffectSoftenBorder(e, 10, 0, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 15), (Pixel{255, 255, 255, 255}));
  uint8_t v = uint8_t((255 - P(50)) * 255 / 255);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 15), (Pixel{v, v, v, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 20, 15), (Pixel{0, 0, 0, 255}));
}

TEST(EdgeEffects, BevelMap) {
  // Rows i from the bottom, columns j from the left; defaults: dark 165 left
  // and top, light 38 right and bottom, 100 inside.
  BitmapPtr map = MakeBevelMap(20, 12, 3, 38, 165, false);
  auto at = [&](int j, int i) { return FreeImage_GetScanLine(map.get(), i)[4 * j + FI_RGBA_ALPHA]; };
  EXPECT_EQ(at(1, 5), 165);  // left band
  EXPECT_EQ(at(10, 1), 38);  // bottom band
  EXPECT_EQ(at(18, 5), 38);  // right band (s - 1 wide)
  EXPECT_EQ(at(17, 5), 100);
  EXPECT_EQ(at(10, 10), 165);  // top band (s - 1 wide)
  EXPECT_EQ(at(10, 9), 100);
  EXPECT_EQ(at(10, 5), 100);
  EXPECT_EQ(at(0, 0), 100);  // the left-bottom corner diagonal
  EXPECT_EQ(at(2, 2), 100);
  BitmapPtr inverted = MakeBevelMap(20, 12, 3, 38, 165, true);
  EXPECT_EQ(FreeImage_GetScanLine(inverted.get(), 5)[4 + FI_RGBA_ALPHA], 38);
}

TEST(EdgeEffects, InnerBevelScalesByTheMap) {
  BitmapPtr src = test::MakeBitmap(60, 40, 24, 0x505050);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectInnerBevel(e, 10, 2, false, 100, 100, {}));
  // Bands hold 255: 80 * 255 / 100 = 204 well inside a band; the middle is unchanged.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 20), (Pixel{204, 204, 204, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 30, 20), (Pixel{0x50, 0x50, 0x50, 255}));
  // Bright pixels are clamped at 255.
  BitmapPtr bright = test::MakeBitmap(60, 40, 24, 0xC8C8C8);
  test::PutImage(e, bright.get());
  ASSERT_TRUE(ops::EffectInnerBevel(e, 10, 2, false, 100, 100, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 20), (Pixel{255, 255, 255, 255}));
  // A region too narrow for the smoothing window keeps the smallest window.
  test::PutImage(e, src.get());
  EXPECT_TRUE(ops::EffectInnerBevel(e, 10, 10, false, 15, 65, Region{0, 0, 6, 40}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 30, 20), (Pixel{0x50, 0x50, 0x50, 255}));
}

}  // namespace
}  // namespace pixavon
