#include "geometry/skew.h"

#include <gtest/gtest.h>

#include "component/frame.h"
#include "geometry/patterns.h"

using namespace pixavon;
using test::GetPixel;
using test::PatternPixel;
using test::Pixel;

TEST(GeometrySkew, OwnCornersGiveTheImageBack) {
  // 24-bit: every value survives, 254 and 255 included.
  CImagingEngine e;
  BitmapPtr img = test::MakePattern(37, 23, 24);
  test::SetPixel(img.get(), 3, 4, Pixel{254, 255, 1, 255});
  test::Put(e, test::Clone(img.get()));
  ASSERT_TRUE(ops::Skew(e, SkewCorners{}, -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), img.get()));

  // 32-bit with partial alphas, over the engine's transparent background.
  test::Put(e, test::MakePattern(37, 23, 32, true));
  ASSERT_TRUE(ops::Skew(e, SkewCorners{}, -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(37, 23, 32, true).get()));

  // The same through the member with its own explicit corners.
  CPixavonImaging o;
  CImagingEngine& oe = *MemberFrame::Engine(o);
  test::Put(oe, test::MakePattern(30, 20, 24));
  VARIANT_BOOL ok = 0;
  o.Skew(0, 0, Variant(int32_t(0)), Variant(int32_t(20)), Variant(int32_t(30)), Missing(), Variant(int32_t(30)),
         Variant(int32_t(20)), Missing(), Missing(), &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(test::SamePixels(oe.m_pImage.get(), test::MakePattern(30, 20, 24).get()));
}

TEST(GeometrySkew, RightTopCornerMovedDown) {
  const uint32_t bg = 0x00FF00;
  CImagingEngine e;
  test::Put(e, test::MakeBitmap(40, 30, 24, 0x0000FF));
  SkewCorners c;
  c.rightTopY = 20;  // Skew(0, 0, 0, 0, 0, 20)
  ASSERT_TRUE(ops::Skew(e, c, int32_t(bg), 100));
  ASSERT_EQ(test::W(e), 40u);
  ASSERT_EQ(test::H(e), 30u);
  FIBITMAP* b = e.m_pImage.get();
  // The top edge runs from (0, 0) to (40, 20): above it the background.
  EXPECT_EQ(GetPixel(b, 39, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(GetPixel(b, 30, 5), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(GetPixel(b, 0, 15), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(b, 39, 29), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(b, 20, 20), (Pixel{0, 0, 255, 255}));
  // A pixel on the edge mixes both colours.
  Pixel edge = GetPixel(b, 20, 10);
  EXPECT_GT(edge.r, 0);
  EXPECT_GT(edge.g, 0);
}

TEST(GeometrySkew, TrapezoidShrinksTheOutput) {
  // Left-bottom pulled right and right-bottom pulled left: a trapezoid.
  CImagingEngine e;
  test::Put(e, test::MakeBitmap(40, 20, 32, 0x0000FF, 255));
  SkewCorners c;
  c.leftBottomX = 10;
  c.rightBottomX = 30;
  ASSERT_TRUE(ops::Skew(e, c, 0xFF0000, 100));
  ASSERT_EQ(test::W(e), 40u);
  ASSERT_EQ(test::H(e), 20u);
  FIBITMAP* b = e.m_pImage.get();
  EXPECT_EQ(GetPixel(b, 0, 19), (Pixel{255, 0, 0, 255}));  // uncovered: blue background, opaque
  EXPECT_EQ(GetPixel(b, 20, 10), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(b, 1, 0), (Pixel{0, 0, 255, 255}));

  // Shifted corners: all corners moved right by 5 give the same size.
  test::Put(e, test::MakeBitmap(40, 20, 24, 0x0000FF));
  SkewCorners s;
  s.leftTopX = 5;
  s.leftBottomX = 5;
  ASSERT_TRUE(ops::Skew(e, s, -1, -1));
  EXPECT_EQ(test::W(e), 35u);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 17, 10), (Pixel{0, 0, 255, 255}));
}

TEST(GeometrySkew, DegenerateMappingFails) {
  CImagingEngine e;
  test::Put(e, test::MakePattern(2, 2, 24));
  SkewCorners c;
  c.leftTopX = 1, c.leftTopY = 1, c.rightTopX = 1, c.rightTopY = 1;  // the top edge is a point
  EXPECT_FALSE(ops::Skew(e, c, -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(2, 2, 24).get()));
  CImagingEngine empty;
  EXPECT_FALSE(ops::Skew(empty, SkewCorners{}, -1, -1));
  // Corners far outside are clamped into the image.
  test::Put(e, test::MakePattern(8, 6, 24));
  SkewCorners big;
  big.rightTopX = INT32_MAX, big.rightBottomX = INT32_MAX, big.rightBottomY = INT32_MAX, big.leftBottomY = INT32_MAX;
  ASSERT_TRUE(ops::Skew(e, big, -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(8, 6, 24).get()));
}

TEST(GeometrySkew, WorksOnABitmapSlot) {
  BitmapPtr slot = test::MakePattern(10, 10, 32);
  SkewCorners c;
  c.leftTopY = 0;
  c.leftBottomY = 8;  // the left edge shortened by 2
  ASSERT_TRUE(CImageSkew(slot, c, 0xFFFFFF, 0).Apply());
  EXPECT_EQ(FreeImage_GetWidth(slot.get()), 10u);
  EXPECT_EQ(FreeImage_GetHeight(slot.get()), 10u);
  EXPECT_EQ(GetPixel(slot.get(), 0, 9), (Pixel{255, 255, 255, 0}));
  EXPECT_EQ(GetPixel(slot.get(), 9, 5).a, 255);
  EXPECT_GT(GetPixel(slot.get(), 9, 9).a, 200);  // the slanted bottom edge covers most of it
}
