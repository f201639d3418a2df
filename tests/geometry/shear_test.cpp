#include "geometry/shear.h"

#include <gtest/gtest.h>

#include "component/frame.h"
#include "geometry/patterns.h"

using namespace pixavon;
using test::GetPixel;
using test::Pixel;

namespace {

constexpr uint32_t kBlueColor = 0xFF0000, kRedColor = 0x0000FF;

// Within 2 of the colour on every channel (the bicubic filter is fixed-point).
::testing::AssertionResult Near(Pixel p, uint32_t color, uint8_t alpha = 255) {
  auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
  if (close(p.r, color & 0xFF) && close(p.g, (color >> 8) & 0xFF) && close(p.b, (color >> 16) & 0xFF) &&
      close(p.a, alpha))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel b" << int(p.b) << " g" << int(p.g) << " r" << int(p.r) << " a"
                                       << int(p.a);
}

}  // namespace

TEST(GeometryShear, ParallelogramEdges) {
  for (bool hq : {false, true}) {
    SCOPED_TRACE(hq ? "high quality" : "plain");
    CImagingEngine e;
    test::Put(e, test::MakeBitmap(100, 50, 24, kBlueColor));
    ASSERT_TRUE(ops::Shear(e, 20, 0, hq, kRedColor, 100, {}));
    ASSERT_EQ(test::W(e), 100u);
    ASSERT_EQ(test::H(e), 50u);
    FIBITMAP* b = e.m_pImage.get();
    // The top row starts 20 pixels right; the bottom row ends 20 pixels early
    // (pixels within 3 of an edge are left to the filter).
    for (unsigned x = 0; x <= 16; ++x) EXPECT_TRUE(Near(GetPixel(b, x, 0), kRedColor)) << x;
    for (unsigned x = 23; x <= 96; ++x) EXPECT_TRUE(Near(GetPixel(b, x, 0), kBlueColor)) << x;
    for (unsigned x = 3; x <= 76; ++x) EXPECT_TRUE(Near(GetPixel(b, x, 49), kBlueColor)) << x;
    for (unsigned x = 83; x < 100; ++x) EXPECT_TRUE(Near(GetPixel(b, x, 49), kRedColor)) << x;
    // Half way down the shift is 10.
    EXPECT_TRUE(Near(GetPixel(b, 6, 25), kRedColor));
    EXPECT_TRUE(Near(GetPixel(b, 13, 25), kBlueColor));
    if (!hq) {
      // The edge is anti-aliased: pixel 19 of the top row is a fifth covered.
      Pixel edge = GetPixel(b, 19, 0);
      EXPECT_GT(edge.b, 20);
      EXPECT_LT(edge.b, 100);
      EXPECT_EQ(edge.b + edge.r, 255);
    }
  }
}

TEST(GeometryShear, NegativeAndVerticalAmounts) {
  CImagingEngine e;
  test::Put(e, test::MakeBitmap(100, 50, 24, kBlueColor));
  ASSERT_TRUE(ops::Shear(e, -20, 0, false, kRedColor, 100, {}));  // the bottom edge moves right
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 5, 0), kBlueColor));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 90, 0), kRedColor));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 10, 49), kRedColor));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 95, 49), kBlueColor));

  test::Put(e, test::MakeBitmap(100, 50, 24, kBlueColor));
  ASSERT_TRUE(ops::Shear(e, 0, 20, false, kRedColor, 100, {}));  // the left edge moves down
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 0, 5), kRedColor));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 0, 40), kBlueColor));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 99, 5), kBlueColor));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 99, 45), kRedColor));
}

TEST(GeometryShear, TransparentBackgroundKeepsItsColour) {
  CImagingEngine e;  // engine defaults: white at opacity 0
  test::Put(e, test::MakeBitmap(60, 30, 32, kBlueColor, 255));
  ASSERT_TRUE(ops::Shear(e, 15, 0, true, -1, -1, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 2, 0), (Pixel{255, 255, 255, 0}));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 30, 15), kBlueColor, 255));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 58, 29), (Pixel{255, 255, 255, 0}));
}

TEST(GeometryShear, RegionAndRefusals) {
  CImagingEngine e;
  test::Put(e, test::MakePattern(60, 40, 24));
  ASSERT_TRUE(ops::Shear(e, 0, 0, true, kRedColor, 100, {}));  // nothing to do
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(60, 40, 24).get()));

  // Only the region changes.
  ASSERT_TRUE(ops::Shear(e, 8, 0, false, kRedColor, 100, Region{10, 10, 40, 20}));
  for (unsigned y = 0; y < 40; ++y)
    for (unsigned x = 0; x < 60; ++x)
      if (x < 10 || x >= 50 || y < 10 || y >= 30) {
        ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), test::PatternPixel(x, y, 24)) << x << "," << y;
      }
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 11, 10), kRedColor));

  // A flat parallelogram (the top edge squeezed to a point) is refused.
  test::Put(e, test::MakePattern(60, 40, 24));
  EXPECT_FALSE(ops::Shear(e, 60, 0, false, kRedColor, 100, {}));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(60, 40, 24).get()));
  // No renderer, no image.
  e.m_bRendererReady = false;
  EXPECT_FALSE(ops::Shear(e, 5, 0, false, kRedColor, 100, {}));
  CImagingEngine empty;
  EXPECT_FALSE(ops::Shear(empty, 5, 0, false, kRedColor, 100, {}));
}

TEST(GeometryShear, MemberDefaults) {
  CPixavonImaging o;
  CImagingEngine& e = *MemberFrame::Engine(o);
  e.m_nBackgroundColor = kRedColor;
  e.m_nBackgroundOpacity = 100;
  test::Put(e, test::MakeBitmap(100, 50, 32, kBlueColor, 255));
  VARIANT_BOOL ok = 0;
  o.Shear(20, 0, Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 5, 0), kRedColor, 255));
  EXPECT_TRUE(Near(GetPixel(e.m_pImage.get(), 50, 25), kBlueColor, 255));
}
