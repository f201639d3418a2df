/*
 * Tests rotation and straightening on a CImagingEngine that holds a fixture bitmap. Each test
 * loads a pattern or solid bitmap with test::Put, then calls ops::Rotate or ops::Straighten with
 * degrees, a sizing mode, a colour and an opacity (-1 takes the engine's own), and checks the
 * resulting size and pixels. Pattern pixels encode their own coordinates, so a turned image can be
 * checked pixel by pixel against PatternPixel at the expected source position. Refused calls must
 * leave the image untouched.
 */
#include "geometry/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "component/frame.h"
#include "geometry/patterns.h"

using namespace pixavon;
using test::GetPixel;
using test::PatternPixel;
using test::Pixel;

TEST(GeometryRotate, ZeroDegreesNeedsNoImage) {
  CImagingEngine empty;
  // At 0 degrees the call succeeds even with no image; any other angle fails on the empty engine.
  EXPECT_TRUE(ops::Rotate(empty, 0, 2, -1, -1));
  EXPECT_TRUE(ops::Straighten(empty, 0, -1, -1));
  EXPECT_FALSE(ops::Rotate(empty, 10, 2, -1, -1));
  EXPECT_FALSE(ops::Straighten(empty, 10, -1, -1));
  // A degrees argument that is not a number counts as 0.
  CPixavonImaging o;
  // ok starts at 0, so the check below proves that the member set it.
  VARIANT_BOOL ok = 0;
  o.Rotate(Variant("ninety"), Missing(), Missing(), Missing(), &ok);
  EXPECT_TRUE(ok);
}

TEST(GeometryRotate, RightAnglesAndNormalisation) {
  for (unsigned bpp : {24u, 32u}) {
    CImagingEngine e;
    test::Put(e, test::MakePattern(20, 10, bpp));
    ASSERT_TRUE(ops::Rotate(e, 90, 2, -1, -1));  // clockwise
    ASSERT_EQ(test::W(e), 10u);
    ASSERT_EQ(test::H(e), 20u);
    // For a clockwise turn, output (x, y) comes from source (y, 9 - x); for example, output (0, 0)
    // holds source (0, 9), the bottom-left corner.
    for (unsigned y = 0; y < 20; ++y)
      for (unsigned x = 0; x < 10; ++x) ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(y, 9 - x, bpp));

    test::Put(e, test::MakePattern(20, 10, bpp));
    ASSERT_TRUE(ops::Rotate(e, -90, 2, -1, -1));  // counter-clockwise
    // For a counter-clockwise turn, output (x, y) takes source (19 - y, x), so output (0, 0) holds
    // source (19, 0), the top-right corner.
    for (unsigned y = 0; y < 20; ++y)
      for (unsigned x = 0; x < 10; ++x) ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(19 - y, x, bpp));

    // 400 counts as 360 and -400 as 0: no turn either way.
    for (float degrees : {400.0f, -400.0f, 360.0f}) {
      // Each angle needs a fresh pattern, because the previous rotate replaced the engine's image.
      test::Put(e, test::MakePattern(20, 10, bpp));
      ASSERT_TRUE(ops::Rotate(e, degrees, 2, -1, -1)) << degrees;
      EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(20, 10, bpp).get())) << degrees;
    }
  }
}

TEST(GeometryRotate, SizingModesAt45Degrees) {
  // minW and maxW bound both width and height. A 100 square turned 45 degrees has a bounding box
  // of about 141 (100 × √2), hence 140..144 for Expand and for the unknown mode 99.
  struct Case {
    int32_t mode;
    unsigned minW, maxW;
    bool square;
  } cases[] = {{kRotateFit, 1, 100, true},    {kRotateResize, 100, 100, true}, {kRotateExpand, 140, 144, true},
               {kRotateCrop, 100, 100, true}, {kRotateMask, 100, 100, true},   {99, 140, 144, true}};
  for (const Case& c : cases) {
    CImagingEngine e;
    test::Put(e, test::MakeBitmap(100, 100, 24, 0x336699));
    ASSERT_TRUE(ops::Rotate(e, 45, c.mode, 0x0000FF, 100)) << c.mode;
    EXPECT_GE(test::W(e), c.minW) << c.mode;
    EXPECT_LE(test::W(e), c.maxW) << c.mode;
    EXPECT_LE(test::H(e), c.maxW) << c.mode;
    EXPECT_GE(test::H(e), c.minW) << c.mode;
  }
  // Fit shows the whole turned square inside 100 x 100: the corners are
  // background and the centre is the picture.
  CImagingEngine e;
  test::Put(e, test::MakeBitmap(100, 100, 24, 0x336699));
  ASSERT_TRUE(ops::Rotate(e, 45, kRotateFit, 0x0000FF, 100));
  // Colours are stored with red in the low byte, so 0x0000FF at opacity 100 reads as Pixel{0, 0,
  // 255, 255}, opaque red.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), test::W(e) / 2, test::H(e) / 2), (Pixel{0x33, 0x66, 0x99, 255}));
}

TEST(GeometryRotate, CornersShowTheBackground) {
  // 24-bit: the background colour from the turn.
  CImagingEngine e;
  e.m_nBackgroundColor = 0x00FF00;
  test::Put(e, test::MakeBitmap(60, 40, 24, 0x336699));
  ASSERT_TRUE(ops::Rotate(e, 30, kRotateExpand, -1, -1));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), (Pixel{0, 255, 0, 255}));
  // 32-bit: the colour at the opacity (engine default opacity 0 -> alpha 0).
  test::Put(e, test::MakeBitmap(60, 40, 32, 0x336699, 255));
  ASSERT_TRUE(ops::Rotate(e, 30, kRotateExpand, 0x0000FF, 100));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), test::W(e) / 2, test::H(e) / 2), (Pixel{0x33, 0x66, 0x99, 255}));
  test::Put(e, test::MakeBitmap(60, 40, 32, 0x336699, 255));
  ASSERT_TRUE(ops::Rotate(e, 30, kRotateExpand, -1, -1));
  // With -1, -1 the engine's green is used at its default opacity 0, so alpha is 0.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), (Pixel{0, 255, 0, 0}));
  // Mask keeps the size and fills the corners by mirroring the picture.
  test::Put(e, test::MakeBitmap(60, 40, 24, 0x336699));
  ASSERT_TRUE(ops::Rotate(e, 30, kRotateMask, 0x0000FF, 100));
  EXPECT_EQ(test::W(e), 60u);
  EXPECT_EQ(test::H(e), 40u);
  Pixel corner = GetPixel(e.m_pImage.get(), 0, 0);
  EXPECT_NEAR(corner.r, 0x99, 2);
  EXPECT_NEAR(corner.b, 0x33, 2);
}

TEST(GeometryRotate, NonFiniteAnglesAreRefused) {
  CImagingEngine e;
  test::Put(e, test::MakePattern(10, 10, 24));
  // NaN and infinity are refused whatever the mode; the last check shows the refusals changed
  // nothing.
  EXPECT_FALSE(ops::Rotate(e, std::numeric_limits<float>::quiet_NaN(), 2, -1, -1));
  EXPECT_FALSE(ops::Rotate(e, std::numeric_limits<float>::infinity(), kRotateMask, -1, -1));
  EXPECT_FALSE(ops::Straighten(e, std::numeric_limits<float>::quiet_NaN(), -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(10, 10, 24).get()));
}

TEST(GeometryStraighten, CutsTheTruncatedMargins) {
  CImagingEngine e;
  test::Put(e, test::MakeBitmap(1000, 500, 24, 0x336699));
  // Turning 1000 × 500 by 10 degrees gives 930 × 334: the margins that would show background are
  // cut off, the same for either sign of the angle.
  ASSERT_TRUE(ops::Straighten(e, 10, -1, -1));
  EXPECT_EQ(test::W(e), 930u);
  EXPECT_EQ(test::H(e), 334u);
  test::Put(e, test::MakeBitmap(1000, 500, 24, 0x336699));
  ASSERT_TRUE(ops::Straighten(e, -10, -1, -1));
  EXPECT_EQ(test::W(e), 930u);
  EXPECT_EQ(test::H(e), 334u);

  // 60 is taken as 45.
  CImagingEngine a, b;
  test::Put(a, test::MakePattern(300, 280, 32));
  test::Put(b, test::MakePattern(300, 280, 32));
  // Angles beyond 45 are clamped, so both results match pixel for pixel, and the 32-bit depth is
  // kept.
  ASSERT_TRUE(ops::Straighten(a, 60, -1, -1));
  ASSERT_TRUE(ops::Straighten(b, 45, -1, -1));
  EXPECT_TRUE(test::SamePixels(a.m_pImage.get(), b.m_pImage.get()));
  EXPECT_EQ(FreeImage_GetBPP(a.m_pImage.get()), 32u);

  // A long thin picture turned far leaves no picture between its margins.
  test::Put(e, test::MakePattern(400, 20, 24));
  // At 45 degrees, 400 × 20 leaves no area inside the margins, so Straighten fails and keeps the
  // original image.
  EXPECT_FALSE(ops::Straighten(e, 45, -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(400, 20, 24).get()));
}
