/*
 * Exercises ops::Clear and ops::Opacity on engines loaded with generated patterns through
 * test::Put, then compares pixels against PatternPixel or the expected fill. Colour integers hold
 * red in the low byte and Pixel lists blue, green, red, alpha, so 0xFF reads back as Pixel{0, 0,
 * 255, 255}. A Region is left, top, width, height, and a zero size runs to the image edge. A
 * refused call must leave the pixels untouched, and the component member reaches its engine
 * through MemberFrame::Engine.
 */
#include "geometry/clear_opacity.h"

#include <gtest/gtest.h>

#include "component/frame.h"
#include "geometry/patterns.h"

using namespace pixavon;
using test::GetPixel;
using test::PatternPixel;
using test::Pixel;

TEST(GeometryClear, DefaultsAndRectangles) {
  // All defaults on 32-bit: the engine's white at opacity 0.
  CImagingEngine e;
  test::Put(e, test::MakePattern(12, 9, 32));
  ASSERT_TRUE(ops::Clear(e, -1, -1, {}));
  for (unsigned y = 0; y < 9; ++y)
    for (unsigned x = 0; x < 12; ++x) ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), (Pixel{255, 255, 255, 0}));

  // Red from (10, 10) to the bottom-right corner.
  test::Put(e, test::MakePattern(30, 20, 32));
  ASSERT_TRUE(ops::Clear(e, 0xFF, 100, Region{10, 10, 0, 0}));
  for (unsigned y = 0; y < 20; ++y)
    for (unsigned x = 0; x < 30; ++x) {
      // From (10, 10) on the fill applies, so (10, 10) is red while (9, 10) and (10, 9) keep the
      // pattern.
      Pixel want = x >= 10 && y >= 10 ? Pixel{0, 0, 255, 255} : PatternPixel(x, y, 32);
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), want) << x << "," << y;
    }

  // A sized rectangle, a size past the edge, and a 24-bit image (colour only).
  test::Put(e, test::MakePattern(30, 20, 24));
  // Width 4 and height 5 from (2, 3) cover columns 2 to 5 and rows 3 to 7, which the four checks
  // below probe from inside and from just outside.
  ASSERT_TRUE(ops::Clear(e, 0x00FF00, 0, Region{2, 3, 4, 5}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 2, 3), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 7), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 6, 7), PatternPixel(6, 7, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 8), PatternPixel(5, 8, 24));
  ASSERT_TRUE(ops::Clear(e, 0xFFFFFFF, 0, Region{28, 0, 0xFFFFFFFB, 1}));  // colour above white, width -5
  // The 24-bit fill is opaque despite opacity 0, and column 29 gets it while 27 does not, so the
  // negative width does not reach leftward.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 29, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 27, 0), PatternPixel(27, 0, 24));
}

TEST(GeometryClear, OutsideIsRefused) {
  CImagingEngine e;
  test::Put(e, test::MakePattern(30, 20, 32));
  EXPECT_FALSE(ops::Clear(e, 0xFF, 100, Region{5000, 0, 0, 0}));
  // Top 20 equals the height, one row past the last.
  EXPECT_FALSE(ops::Clear(e, 0xFF, 100, Region{0, 20, 0, 0}));
  EXPECT_FALSE(ops::Clear(e, 0xFF, 100, Region{0xFFFFFFFF, 0, 0, 0}));  // a negative left
  // None of the refused calls may have touched a pixel.
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(30, 20, 32).get()));
  CImagingEngine empty;
  EXPECT_FALSE(ops::Clear(empty, -1, -1, {}));
  // Through the member: an HTML colour text.
  CPixavonImaging o;
  CImagingEngine& oe = *MemberFrame::Engine(o);
  test::Put(oe, test::MakePattern(4, 4, 24));
  // Starting at 0 makes the later assertion prove that the member wrote true.
  VARIANT_BOOL ok = 0;
  o.Clear(Variant("#FF8800"), Missing(), Variant(int32_t(3)), Missing(), Missing(), Missing(), &ok);
  ASSERT_TRUE(ok);
  // With 3 as the third argument, (3, 3) takes the colour, opaque on 24-bit, while (2, 3) keeps
  // the pattern.
  EXPECT_EQ(GetPixel(oe.m_pImage.get(), 3, 3), (Pixel{0x00, 0x88, 0xFF, 255}));
  EXPECT_EQ(GetPixel(oe.m_pImage.get(), 2, 3), PatternPixel(2, 3, 24));
}

TEST(GeometryOpacity, TwentyFourBit) {
  CImagingEngine e;
  // With colour -1, opacity 0 blends fully toward the engine's background colour, as the check
  // after it shows.
  e.m_nBackgroundColor = 0x204060;
  test::Put(e, test::MakePattern(20, 10, 24));
  ASSERT_TRUE(ops::Opacity(e, 100, -1, -1, {}));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(20, 10, 24).get()));
  ASSERT_TRUE(ops::Opacity(e, 0, -1, -1, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 7, 3), (Pixel{0x20, 0x40, 0x60, 255}));

  // 50: background + (image - background) * 127 / 255 per channel.
  test::Put(e, test::MakePattern(20, 10, 24));
  ASSERT_TRUE(ops::Opacity(e, 50, -1, -1, {}));
  // Integer division truncates: background 0x20 and image 0xA0 give 32 + 128 * 127 / 255 = 32 + 63
  // = 95.
  auto mix = [](int bg, int v) { return uint8_t(bg + (v - bg) * 127 / 255); };
  for (unsigned y = 0; y < 10; ++y)
    for (unsigned x = 0; x < 20; ++x) {
      Pixel p = PatternPixel(x, y, 24);
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), (Pixel{mix(0x20, p.b), mix(0x40, p.g), mix(0x60, p.r), 255}));
    }
  // Above 100 acts as 100.
  test::Put(e, test::MakePattern(20, 10, 24));
  ASSERT_TRUE(ops::Opacity(e, 300, 0, 100, {}));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(20, 10, 24).get()));
}

TEST(GeometryOpacity, ThirtyTwoBitAndRegions) {
  // Opacity(50, 0, 0) on an opaque image: every alpha 127, colours kept.
  CImagingEngine e;
  test::Put(e, test::MakePattern(20, 10, 32));
  ASSERT_TRUE(ops::Opacity(e, 50, 0, 0, {}));
  for (unsigned y = 0; y < 10; ++y)
    for (unsigned x = 0; x < 20; ++x) {
      Pixel p = PatternPixel(x, y, 32);
      p.a = 127;
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), p);
    }
  // Over an opaque background the alpha stays at least the background's.
  test::Put(e, test::MakeBitmap(4, 4, 32, 0x0000FF, 0));
  // The expected pixel is exactly the colour 0xFF0000 at alpha 255, its high byte landing in
  // Pixel's first field.
  ASSERT_TRUE(ops::Opacity(e, 50, 0xFF0000, 100, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 1), (Pixel{255, 0, 0, 255}));

  // A region: only its pixels change.
  test::Put(e, test::MakePattern(20, 10, 32));
  // Region {5, 2, 3, 4} covers columns 5 to 7 and rows 2 to 5, and opacity 0 over opaque green
  // leaves pure green there.
  ASSERT_TRUE(ops::Opacity(e, 0, 0x00FF00, 100, Region{5, 2, 3, 4}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 2), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 7, 5), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 8, 5), PatternPixel(8, 5, 32));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 7, 6), PatternPixel(7, 6, 32));

  // A region whose left lies outside: the paste at that position fails.
  test::Put(e, test::MakePattern(20, 10, 32));
  EXPECT_FALSE(ops::Opacity(e, 50, 0, 0, Region{25, 0, 0, 0}));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(20, 10, 32).get()));
  CImagingEngine empty;
  EXPECT_FALSE(ops::Opacity(empty, 50, -1, -1, {}));
}
