#include "compose/layer_effects.h"

#include <gtest/gtest.h>

#include <functional>

#include "filters/filter_test_util.h"
#include "geometry/transforms.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

constexpr Pixel kBlack{0, 0, 0, 255}, kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};
constexpr Pixel kClearWhite{255, 255, 255, 0};

unsigned Width(const CImagingEngine& e) { return FreeImage_GetWidth(e.m_pImage.get()); }
unsigned Height(const CImagingEngine& e) { return FreeImage_GetHeight(e.m_pImage.get()); }

// Checks every pixel of the image against the expectation, stopping at the first difference.
void ExpectPixels(FIBITMAP* b, const std::function<Pixel(unsigned, unsigned)>& expected) {
  for (unsigned y = 0; y < FreeImage_GetHeight(b); ++y)
    for (unsigned x = 0; x < FreeImage_GetWidth(b); ++x)
      ASSERT_EQ(GetPixel(b, x, y), expected(x, y)) << "at (" << x << ", " << y << ")";
}

// The layout of a glow or shadow without blur: the kept copy on top, the
// silhouette of its size below it, the background elsewhere.
struct Layout {
  unsigned keptX, keptY, shadowX, shadowY;
};
void ExpectLayout(FIBITMAP* result, FIBITMAP* original, Layout l, Pixel shadow, Pixel background) {
  const unsigned w = FreeImage_GetWidth(original), h = FreeImage_GetHeight(original);
  ExpectPixels(result, [&](unsigned x, unsigned y) {
    if (x >= l.keptX && x < l.keptX + w && y >= l.keptY && y < l.keptY + h)
      return GetPixel(original, x - l.keptX, y - l.keptY);
    if (x >= l.shadowX && x < l.shadowX + w && y >= l.shadowY && y < l.shadowY + h) return shadow;
    return background;
  });
}

TEST(LayerEffects, EarlySuccessAndRefusals) {
  CImagingEngine empty;
  EXPECT_TRUE(ops::EffectOuterGlow(empty, 0, 0, 0, 100, false));
  EXPECT_TRUE(ops::EffectShadow(empty, 0, 0, 0, 100, 135, true));
  EXPECT_FALSE(ops::EffectOuterGlow(empty, 10, 0, 0, 100, false));
  EXPECT_FALSE(ops::EffectOuterGlow(empty, 0, 5, 0, 100, false));
  EXPECT_FALSE(ops::EffectShadow(empty, 10, 0, 0, 100, 135, false));
  EXPECT_FALSE(ops::EffectBorder(empty, 0, false, PenArgs{}, -1, -1));
  EXPECT_FALSE(ops::EffectBorder(empty, 10, false, PenArgs{}, -1, -1));
  EXPECT_FALSE(empty.m_pImage);

  for (unsigned bpp : {24u, 32u}) {
    BitmapPtr src = test::NoiseBitmap(9, 7, bpp, 5);
    CImagingEngine e;
    test::PutImage(e, src.get());
    EXPECT_TRUE(ops::EffectOuterGlow(e, 0, 0, 0xFF, 50, true));
    EXPECT_TRUE(ops::EffectShadow(e, 0, 0, 0xFF, 50, 45, true));
    EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));
  }
}

TEST(LayerEffects, CanvasTooLargeLeavesTheImageAlone) {
  // 65530 + 2 * 10 and 65530 + 10 exceed the largest side; so does 65530 + 2 * 4.
  BitmapPtr src = test::NoiseBitmap(65530, 1, 24, 3);
  CImagingEngine e;
  test::PutImage(e, src.get());
  EXPECT_FALSE(ops::EffectOuterGlow(e, 10, 0, 0, 100, false));
  EXPECT_FALSE(ops::EffectShadow(e, 10, 0, 0, 100, 90, false));
  PenArgs wide;
  wide.nWidth = 4;
  EXPECT_FALSE(ops::EffectBorder(e, 0, false, wide, -1, -1));
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));
  // Angle 0 grows only the height: allowed.
  EXPECT_TRUE(ops::EffectShadow(e, 10, 0, 0, 100, 0, false));
  EXPECT_EQ(Width(e), 65530u);
  EXPECT_EQ(Height(e), 11u);
}

TEST(LayerEffectShadow, CeilingRule) {
  EXPECT_EQ(CeilingRule(0), 0u);
  EXPECT_EQ(CeilingRule(4e-11), 0u);
  EXPECT_EQ(CeilingRule(5.0000000001), 5u);
  EXPECT_EQ(CeilingRule(9.9999999999), 10u);
  EXPECT_EQ(CeilingRule(5.7735), 6u);
  EXPECT_EQ(CeilingRule(5.000001), 6u);
  EXPECT_EQ(CeilingRule(4.2), 5u);
}

TEST(LayerEffectShadow, GeometryByAngle) {
  struct Case {
    uint32_t angle, size, blur;
    ShadowGeometry g;
  };
  // {OX, OY, BX, BY, first anchor, second anchor, kept x, kept y}
  const Case cases[] = {
      {135, 10, 0, {10, 10, 0, 0, 8, 1, 0, 0}},          {90, 10, 0, {10, 0, 0, 0, 3, 6, 0, 0}},  // |cos| below 1e-9
      {120, 10, 0, {10, 6, 0, 0, 8, 1, 0, 0}},  // 8.66 -> 10, 5 -> 5.77
      {30, 10, 0, {6, 10, 0, 0, 3, 6, 0, 10}},           {0, 10, 0, {0, 10, 0, 0, 3, 6, 0, 10}},
      {180, 10, 0, {0, 10, 0, 0, 8, 1, 0, 0}},           {270, 10, 0, {10, 0, 0, 0, 6, 3, 10, 0}},
      {360, 10, 0, {0, 10, 0, 0, 1, 8, 0, 10}},          {400, 10, 0, {0, 10, 0, 0, 1, 8, 0, 10}},  // counts as 360
      {45, 10, 4, {10, 10, 4, 4, 3, 6, 0, 14}},          {225, 10, 4, {10, 10, 4, 4, 6, 3, 14, 0}},
      {315, 10, 4, {10, 10, 4, 4, 1, 8, 14, 14}},        {120, 0, 10, {0, 0, 10, 6, 8, 1, 0, 0}},
      {135, 300, 999, {250, 250, 250, 250, 8, 1, 0, 0}},  // amounts count at most 250
  };
  for (const Case& c : cases) {
    const ShadowGeometry g = ComputeShadowGeometry(c.size, c.blur, c.angle);
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " size " << c.size << " blur " << c.blur);
    EXPECT_EQ(g.OX, c.g.OX);
    EXPECT_EQ(g.OY, c.g.OY);
    EXPECT_EQ(g.BX, c.g.BX);
    EXPECT_EQ(g.BY, c.g.BY);
    EXPECT_EQ(g.firstAnchor, c.g.firstAnchor);
    EXPECT_EQ(g.secondAnchor, c.g.secondAnchor);
    EXPECT_EQ(g.keptX, c.g.keptX);
    EXPECT_EQ(g.keptY, c.g.keptY);
  }
}

TEST(LayerEffectShadow, DefaultsOn24And32Bit) {
  // A black silhouette at (10, 10) under the kept copy at (0, 0); the new area
  // takes the engine's background (white, opacity 0).
  for (unsigned bpp : {24u, 32u}) {
    BitmapPtr src = test::NoiseBitmap(24, 16, bpp, 11, true);
    CImagingEngine e;
    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::EffectShadow(e, 10, 0, 0, 100, 135, false));
    ASSERT_EQ(Width(e), 34u);
    ASSERT_EQ(Height(e), 26u);
    ExpectLayout(e.m_pImage.get(), src.get(), {0, 0, 10, 10}, kBlack, bpp == 32 ? kClearWhite : kWhite);
  }
}

TEST(LayerEffectShadow, AnglePutsTheShadowOnItsSide) {
  BitmapPtr src = test::MakeBitmap(20, 12, 24, 0x00FF00);
  struct Case {
    uint32_t angle;
    unsigned width, height;
    Layout layout;
  };
  const Case cases[] = {
      {90, 30, 12, {0, 0, 10, 0}},                                                                // only to the right
      {120, 30, 18, {0, 0, 10, 6}},  {0, 20, 22, {0, 10, 0, 0}},                                  // straight up
      {360, 20, 22, {0, 10, 0, 0}},  {400, 20, 22, {0, 10, 0, 0}}, {270, 30, 12, {10, 0, 0, 0}},  // to the left
      {225, 30, 22, {10, 0, 0, 10}},  // down and to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    CImagingEngine e;
    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::EffectShadow(e, 10, 0, 0x0000FF, 100, c.angle, false));
    ASSERT_EQ(Width(e), c.width);
    ASSERT_EQ(Height(e), c.height);
    ExpectLayout(e.m_pImage.get(), src.get(), c.layout, kRed, kWhite);
  }
}

TEST(LayerEffectShadow, TransparentPartsCastNoShadow) {
  // 32-bit, right half transparent: the silhouette keeps the shape, and a
  // transparent part of the kept copy shows the shadow below it.
  BitmapPtr src = test::MakeBitmap(20, 8, 32, 0x00FF00, 255);
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 10; x < 20; ++x) test::SetPixel(src.get(), x, y, Pixel{1, 2, 3, 0});
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectShadow(e, 10, 0, 0, 100, 90, false));
  ASSERT_EQ(Width(e), 30u);
  ExpectPixels(e.m_pImage.get(),
               [](unsigned x, unsigned) { return x < 10 ? kGreen : (x < 20 ? kBlack : kClearWhite); });
}

TEST(LayerEffectShadow, BlurMarginAndKeepSize) {
  BitmapPtr src = test::NoiseBitmap(20, 12, 24, 4);
  CImagingEngine e;
  test::PutImage(e, src.get());
  // Blur 5 at 135 degrees: BX = BY = 5, added to the right and below.
  ASSERT_TRUE(ops::EffectShadow(e, 10, 5, 0, 100, 135, false));
  ASSERT_EQ(Width(e), 35u);
  ASSERT_EQ(Height(e), 27u);
  FIBITMAP* out = e.m_pImage.get();
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 20; ++x) ASSERT_EQ(GetPixel(out, x, y), GetPixel(src.get(), x, y));
  // Far from the silhouette the background stays; the shadow fades toward the margin.
  EXPECT_GE(GetPixel(out, 34, 0).r, 250);
  EXPECT_LT(GetPixel(out, 24, 16).r, GetPixel(out, 31, 16).r);
  EXPECT_LT(GetPixel(out, 31, 16).r, GetPixel(out, 34, 16).r);

  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectShadow(e, 10, 5, 0, 100, 135, true));
  EXPECT_EQ(Width(e), 20u);
  EXPECT_EQ(Height(e), 12u);
}

TEST(LayerEffectGlow, SilhouetteReachesPastEveryEdge) {
  for (unsigned bpp : {24u, 32u}) {
    SCOPED_TRACE(bpp);
    BitmapPtr src = test::NoiseBitmap(20, 12, bpp, 8, true);
    CImagingEngine e;
    test::PutImage(e, src.get());
    // No blur: the stretched silhouette fills the canvas around the kept copy.
    ASSERT_TRUE(ops::EffectOuterGlow(e, 10, 0, 0x0000FF, 100, false));
    ASSERT_EQ(Width(e), 40u);
    ASSERT_EQ(Height(e), 32u);
    ExpectLayout(e.m_pImage.get(), src.get(), {10, 10, 0, 0}, kRed, kRed);

    // Size 10, blur 5: (W + 30) x (H + 30) with the kept copy at (15, 15).
    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::EffectOuterGlow(e, 10, 5, 0x0000FF, 100, false));
    ASSERT_EQ(Width(e), 50u);
    ASSERT_EQ(Height(e), 42u);
    for (unsigned y = 0; y < 12; ++y)
      for (unsigned x = 0; x < 20; ++x)
        ASSERT_EQ(GetPixel(e.m_pImage.get(), x + 15, y + 15), GetPixel(src.get(), x, y));
    // The glow fades outward: the corner is lighter (24-bit, over the white
    // background) or more transparent (32-bit) than next to the image.
    const Pixel corner = GetPixel(e.m_pImage.get(), 0, 0), near = GetPixel(e.m_pImage.get(), 12, 20);
    EXPECT_GE(near.r, 250);
    if (bpp == 24) {
      EXPECT_LE(near.g, 5);
      EXPECT_GT(corner.g, 100);
    } else {
      EXPECT_GE(near.a, 250);
      EXPECT_LT(corner.a, 100);
    }

    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::EffectOuterGlow(e, 10, 5, 0x0000FF, 100, true));
    EXPECT_EQ(Width(e), 20u);
    EXPECT_EQ(Height(e), 12u);
  }
}

TEST(LayerEffectGlow, OpacityOfTheSilhouette) {
  // 24-bit: the colour is mixed with the background colour; 32-bit: the
  // opacity goes into the alpha (and the new area is transparent).
  BitmapPtr src24 = test::MakeBitmap(6, 4, 24, 0x00FF00);
  CImagingEngine e;
  test::PutImage(e, src24.get());
  ASSERT_TRUE(ops::EffectOuterGlow(e, 2, 0, 0x0000FF, 50, false));
  ExpectLayout(e.m_pImage.get(), src24.get(), {2, 2, 0, 0}, Pixel{128, 128, 255, 255}, Pixel{128, 128, 255, 255});

  BitmapPtr src32 = test::MakeBitmap(6, 4, 32, 0x00FF00, 255);
  test::PutImage(e, src32.get());
  ASSERT_TRUE(ops::EffectOuterGlow(e, 2, 0, 0x0000FF, 50, false));
  ExpectLayout(e.m_pImage.get(), src32.get(), {2, 2, 0, 0}, Pixel{0, 0, 255, 127}, Pixel{0, 0, 255, 127});
}

// --- Border ---

PenArgs RedPen(int32_t width, int32_t opacity = 100, int32_t style = 1, int32_t antiAliasing = 0) {
  PenArgs p;
  p.nColor = 0x0000FF;
  p.nOpacity = opacity;
  p.nStyle = style;
  p.nWidth = width;
  p.nAntiAliasing = antiAliasing;
  return p;
}

TEST(LayerEffectBorder, StraightBorderIsTheOuterRing) {
  for (unsigned bpp : {24u, 32u})
    for (int32_t p : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, pen " << p);
      BitmapPtr src = test::NoiseBitmap(10, 6, bpp, 21, true);
      CImagingEngine e;
      test::PutImage(e, src.get());
      ASSERT_TRUE(ops::EffectBorder(e, 0, false, RedPen(p), -1, -1));
      const unsigned W = 10 + 2 * p, H = 6 + 2 * p, q = unsigned(p);
      ASSERT_EQ(Width(e), W);
      ASSERT_EQ(Height(e), H);
      ExpectPixels(e.m_pImage.get(), [&](unsigned x, unsigned y) {
        if (x < q || y < q || x >= W - q || y >= H - q) return kRed;
        return GetPixel(src.get(), x - q, y - q);
      });
    }
}

TEST(LayerEffectBorder, PenOpacityAndKeepSize) {
  BitmapPtr src = test::NoiseBitmap(10, 6, 24, 2);
  CImagingEngine e;
  // Opacity 0: nothing visible, the canvas only grows (engine background white).
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectBorder(e, 0, false, RedPen(1, 0), -1, -1));
  CImagingEngine expanded;
  test::PutImage(expanded, src.get());
  ASSERT_TRUE(ops::Expand(expanded, 12, 8, 0, -1, -1));
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), expanded.m_pImage.get()));

  // Opacity 50 over the white new area: 255 + (0 - 255) * 127 / 255 = 128.
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectBorder(e, 0, false, RedPen(1, 50), -1, -1));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 0), (Pixel{128, 128, 255, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 11, 7), (Pixel{128, 128, 255, 255}));

  // The member's background colour and opacity fill the new area (seen where the pen is transparent).
  BitmapPtr src32 = test::NoiseBitmap(10, 6, 32, 2, true);
  test::PutImage(e, src32.get());
  ASSERT_TRUE(ops::EffectBorder(e, 0, false, RedPen(1, 0), 0x00FF00, 100));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), kGreen);

  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectBorder(e, 20, true, RedPen(3), -1, -1));
  EXPECT_EQ(Width(e), 10u);
  EXPECT_EQ(Height(e), 6u);
}

TEST(LayerEffectBorder, PenComesFromTheSettingsWhenLeftOut) {
  BitmapPtr src = test::NoiseBitmap(10, 6, 24, 2);
  CImagingEngine e;
  test::PutImage(e, src.get());
  e.m_nPenColor = 0x00FF00;
  e.m_nPenWidth = 2;
  ASSERT_TRUE(ops::EffectBorder(e, 0, false, PenArgs{}, -1, -1));
  ASSERT_EQ(Width(e), 14u);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 1), kGreen);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 2, 2), GetPixel(src.get(), 0, 0));
  // The settings themselves are not changed by the call's own pen.
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectBorder(e, 0, false, RedPen(5), -1, -1));
  EXPECT_EQ(e.m_nPenWidth, 2u);
  EXPECT_EQ(e.m_nPenColor, 0x00FF00u);
}

TEST(LayerEffectBorder, DashedPenLeavesGaps) {
  BitmapPtr src = test::MakeBitmap(40, 20, 24, 0x000000);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectBorder(e, 0, false, RedPen(1, 100, 2), -1, -1));
  unsigned red = 0, white = 0;
  for (unsigned x = 0; x < 42; ++x) {
    const Pixel p = GetPixel(e.m_pImage.get(), x, 0);
    red += p == kRed;
    white += p == kWhite;
  }
  EXPECT_GT(red, 10u);
  EXPECT_GT(white, 5u);
  EXPECT_EQ(red + white, 42u);
}

TEST(LayerEffectBorder, RoundedCorners) {
  // Radius 500 on 100 x 60 uses r = 30.
  BitmapPtr src = test::MakeBitmap(100, 60, 24, 0x000000);
  auto bordered = [&](uint32_t radius, PenArgs pen) {
    CImagingEngine e;
    test::PutImage(e, src.get());
    EXPECT_TRUE(ops::EffectBorder(e, radius, false, pen, -1, -1));
    return std::move(e.m_pImage);
  };
  BitmapPtr r500 = bordered(500, RedPen(1)), r30 = bordered(30, RedPen(1)), r20 = bordered(20, RedPen(1));
  EXPECT_TRUE(test::SameBytes(r500.get(), r30.get()));
  EXPECT_FALSE(test::SameBytes(r20.get(), r30.get()));

  // Pen width 1 without anti-aliasing: the border runs on the outermost ring
  // along the straight parts, and the corners outside the arcs are background.
  FIBITMAP* b = r30.get();
  ASSERT_EQ(FreeImage_GetWidth(b), 102u);
  ASSERT_EQ(FreeImage_GetHeight(b), 62u);
  EXPECT_EQ(GetPixel(b, 50, 0), kRed);
  EXPECT_EQ(GetPixel(b, 50, 61), kRed);
  // The left and right ends are half circles: their outermost point touches
  // the ring, so the line there lies on the ring or next to it.
  EXPECT_TRUE(GetPixel(b, 0, 31) == kRed || GetPixel(b, 1, 31) == kRed);
  EXPECT_TRUE(GetPixel(b, 101, 31) == kRed || GetPixel(b, 100, 31) == kRed);
  EXPECT_EQ(GetPixel(b, 50, 1), kBlack);
  EXPECT_EQ(GetPixel(b, 50, 30), kBlack);
  for (auto [x, y] : {std::pair{0u, 0u}, {3u, 3u}, {101u, 0u}, {98u, 58u}, {101u, 61u}, {0u, 61u}})
    EXPECT_EQ(GetPixel(b, x, y), kWhite) << x << ", " << y;

  // Wider pens with rounded corners grow the canvas by 2p - 2.
  BitmapPtr wide = bordered(10, RedPen(4));
  EXPECT_EQ(FreeImage_GetWidth(wide.get()), 106u);
  EXPECT_EQ(FreeImage_GetHeight(wide.get()), 66u);
  EXPECT_EQ(GetPixel(wide.get(), 53, 0), kRed);
  EXPECT_EQ(GetPixel(wide.get(), 53, 65), kRed);
  EXPECT_EQ(GetPixel(wide.get(), 0, 0), kWhite);

  // A 32-bit image gets transparent corners (RoundEdges and the new area at opacity 0).
  BitmapPtr src32 = test::MakeBitmap(40, 30, 32, 0x000000, 255);
  CImagingEngine e;
  test::PutImage(e, src32.get());
  ASSERT_TRUE(ops::EffectBorder(e, 10, false, RedPen(2, 100, 1, 1), -1, -1));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0).a, 0);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 21, 15), kBlack);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 21, 0), kRed);
}

TEST(LayerEffectBorder, RadiusOnAOnePixelImageDrawsTheStraightBorder) {
  BitmapPtr src = test::MakeBitmap(8, 1, 24, 0x000000);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::EffectBorder(e, 10, false, RedPen(2), -1, -1));
  ASSERT_EQ(Width(e), 12u);
  ASSERT_EQ(Height(e), 5u);
  ExpectPixels(e.m_pImage.get(), [](unsigned x, unsigned y) { return x >= 2 && x < 10 && y == 2 ? kBlack : kRed; });
}

// --- Through late binding ---

struct Object {
  CPixavonImaging* p = nullptr;
  Object() { EXPECT_EQ(CreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK); }
  ~Object() {
    if (p) p->Release();
  }
  void Put(FIBITMAP* b) { test::PutImage(*p->Engine(), b); }
  FIBITMAP* Image() { return p->Engine()->m_pImage.get(); }
  // A late-bound call by name: positional arguments, then named ones.
  bool Call(const char* name, std::initializer_list<Variant> args, std::initializer_list<const char16_t*> names = {}) {
    int32_t id = -1;
    EXPECT_EQ(pxGetIDsOfNames(name, &id), PX_S_OK) << name;
    Variant r;
    EXPECT_EQ(
        p->Invoke(id, DISPATCH_METHOD, args.begin(), uint32_t(args.size()), names.begin(), uint32_t(names.size()), &r),
        PX_S_OK)
        << name;
    EXPECT_EQ(r.vt, PX_VT_BOOL) << name;
    return r.u.boolVal == PX_VARIANT_TRUE;
  }
};

TEST(LayerEffectMembers, LateBoundCallsConvertTheArguments) {
  const Variant M = Missing();
  auto I = [](int32_t v) { return Variant(v); };
  Object o;
  EXPECT_TRUE(o.Call("EffectOuterGlow", {I(0), I(0)}));  // no image needed
  EXPECT_FALSE(o.Call("EffectShadow", {}));
  EXPECT_FALSE(o.Call("EffectBorder", {}));

  BitmapPtr src = test::MakeBitmap(20, 12, 24, 0x00FF00);
  // EffectShadow with its defaults: size 10, angle 135, black.
  o.Put(src.get());
  ASSERT_TRUE(o.Call("EffectShadow", {}));
  ExpectLayout(o.Image(), src.get(), {0, 0, 10, 10}, kBlack, kWhite);
  // A size above 250 counts as 250; a negative angle as 360 (straight up).
  o.Put(src.get());
  ASSERT_TRUE(o.Call("EffectShadow", {I(300), M, M, M, I(90)}));
  EXPECT_EQ(FreeImage_GetWidth(o.Image()), 270u);
  o.Put(src.get());
  ASSERT_TRUE(o.Call("effectshadow", {I(10), I(0), M, M, I(-1)}));
  ExpectLayout(o.Image(), src.get(), {0, 10, 0, 0}, kBlack, kWhite);

  // Colours: above 0xFFFFFF white, negative black, HTML text; opacity -5 counts as 100.
  struct ColourCase {
    Variant colour;
    Pixel glow;
  };
  const ColourCase colours[] = {{I(0x1000000), kWhite}, {I(-7), kBlack}, {Variant("#FF0000"), kRed}};
  for (const ColourCase& c : colours) {
    o.Put(src.get());
    ASSERT_TRUE(o.Call("EffectOuterGlow", {I(3), M, c.colour, I(-5)}));
    ExpectLayout(o.Image(), src.get(), {3, 3, 0, 0}, c.glow, c.glow);
  }
  // bKeepSize.
  o.Put(src.get());
  ASSERT_TRUE(o.Call("EffectOuterGlow", {I(10), I(5), M, M, Variant(true)}));
  EXPECT_EQ(FreeImage_GetWidth(o.Image()), 20u);
  EXPECT_EQ(FreeImage_GetHeight(o.Image()), 12u);

  // EffectBorder with named pen arguments: a one-pixel red ring.
  o.Put(src.get());
  ASSERT_TRUE(o.Call("EffectBorder", {I(0x0000FF), I(1)}, {u"nPenColor", u"NPENWIDTH"}));
  ExpectPixels(o.Image(),
               [&](unsigned x, unsigned y) { return x == 0 || y == 0 || x == 21 || y == 13 ? kRed : kGreen; });
}

}  // namespace
}  // namespace pixavon
