/*
 * Exercises the fill, compositing and depth-conversion helpers on tiny bitmaps, checking pixels
 * one by one. CImageFill paints a colour at an opacity into a rectangle, CImageCompositor lays one
 * bitmap over another at an offset with an optional crop or resize, and ConvertBitmapDepth
 * switches between 24 and 32 bits. Every bitmap is built fresh with test::MakeBitmap, so no state
 * carries from one check to the next.
 */
#include "core/fill_blend.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace pixavon;
using test::GetPixel;
using test::Pixel;

TEST(ImageFill, RectanglesAndOpacity) {
  auto img = test::MakeBitmap(4, 3, 32, 0, 0);
  // A rectangle starting at column 4 of a 4-wide bitmap is refused with false and paints nothing.
  EXPECT_FALSE(CImageFill(img.get(), 0xFF, 100, 4, 0).Fill());  // left at the width
  EXPECT_TRUE(CImageFill(img.get(), 0x0000FF, 50).Fill());      // whole bitmap
  // Opacity 50 becomes alpha 127: 255 * 50 / 100 = 127.5, truncated.
  EXPECT_EQ(GetPixel(img.get(), 3, 2), (Pixel{0, 0, 255, 127}));
  // The arguments after the opacity read as left, top, width, height, so 1, 1, 2, 1 covers only
  // (1,1) and (2,1); a negative opacity paints fully opaque.
  EXPECT_TRUE(CImageFill(img.get(), 0xFF0000, -5, 1, 1, 2, 1).Fill());
  EXPECT_EQ(GetPixel(img.get(), 1, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(GetPixel(img.get(), 2, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(GetPixel(img.get(), 3, 1), (Pixel{0, 0, 255, 127}));
  EXPECT_EQ(GetPixel(img.get(), 1, 2), (Pixel{0, 0, 255, 127}));
  EXPECT_TRUE(CImageFill(img.get(), 0x00FF00, 300, 0, 0, 1, 1).Fill());
  EXPECT_EQ(GetPixel(img.get(), 0, 0).a, 255);
  auto rgb = test::MakeBitmap(2, 2, 24, 0x123456);
  EXPECT_TRUE(CImageFill(rgb.get(), 0, 100).Fill(true));  // only32Bit on 24-bit: nothing painted
  EXPECT_EQ(GetPixel(rgb.get(), 0, 0), (Pixel{0x12, 0x34, 0x56, 255}));
}

TEST(ImageCompositor, TransparencyRules) {
  // A fully transparent source changes nothing.
  auto dst = test::MakeBitmap(3, 3, 32, 0x405060, 200);
  auto clear = test::MakeBitmap(3, 3, 32, 0xFFFFFF, 0);
  ASSERT_TRUE(CImageCompositor(dst.get(), clear.get(), 0, 0).Blend());
  EXPECT_EQ(GetPixel(dst.get(), 1, 1), (Pixel{0x40, 0x50, 0x60, 200}));
  // Over a fully transparent destination the source colours and alpha are copied.
  auto empty = test::MakeBitmap(3, 3, 32, 0, 0);
  auto src = test::MakeBitmap(3, 3, 32, 0x0A0B0C, 100);
  for (unsigned v = 0; v < 3; ++v)
    test::SetPixel(src.get(), v, 0, Pixel{uint8_t(v * 100 + 1), 7, 250, uint8_t(v * 90 + 3)});
  ASSERT_TRUE(CImageCompositor(empty.get(), src.get(), 0, 0).Blend());
  for (unsigned x = 0; x < 3; ++x)
    for (unsigned y = 0; y < 3; ++y) EXPECT_EQ(GetPixel(empty.get(), x, y), GetPixel(src.get(), x, y));
}

TEST(ImageCompositor, BlendArithmetic) {
  // 24-bit destination: d + (s - d) * S / 255 with S = 255 * 50% -> 127.
  auto dst = test::MakeBitmap(1, 1, 24, 0x000000);
  auto src = test::MakeBitmap(1, 1, 24, 0x0000FF);
  ASSERT_TRUE(CImageCompositor(dst.get(), src.get(), 0, 0, 50).Blend());
  EXPECT_EQ(GetPixel(dst.get(), 0, 0), (Pixel{0, 0, 127, 255}));
  // 32-bit destination with alpha 255, source alpha 255 at opacity 50.
  auto d32 = test::MakeBitmap(1, 1, 32, 0x000000, 255);
  ASSERT_TRUE(CImageCompositor(d32.get(), src.get(), 0, 0, 50).Blend());
  // Rebuilds the 32-bit blend in single precision: W is the source weight (alpha 255 at 50 % gives
  // 127/255), X the destination alpha and Z the resulting alpha; int() truncates both expected
  // bytes so the comparison is exact.
  float W = 127.0f / 255.0f, X = 1.0f, Y = 1.0f - W, Z = X * Y + W;
  Pixel expected{0, 0, uint8_t(int((0.0f * Y * X + 255.0f * W) / Z)), uint8_t(int(Z * 255.0f))};
  EXPECT_EQ(GetPixel(d32.get(), 0, 0), expected);
  // Opacity 0 draws nothing.
  auto keep = test::MakeBitmap(1, 1, 24, 0x111111);
  ASSERT_TRUE(CImageCompositor(keep.get(), src.get(), 0, 0, 0).Blend());
  EXPECT_EQ(GetPixel(keep.get(), 0, 0), (Pixel{0x11, 0x11, 0x11, 255}));
}

TEST(ImageCompositor, PositionsCropAndResize) {
  auto src = test::MakeBitmap(20, 4, 24);
  for (unsigned x = 0; x < 20; ++x)
    for (unsigned y = 0; y < 4; ++y) test::SetPixel(src.get(), x, y, Pixel{uint8_t(x), uint8_t(y), 0, 255});
  // At x = -10 the source's 11th column lands on column 0.
  auto dst = test::MakeBitmap(30, 10, 24, 0xFFFFFF);
  // Each source pixel holds its own column and row in its first two fields; at offset (-10, 2)
  // destination column c takes source column c + 10, so only columns 0 to 9 are covered.
  ASSERT_TRUE(CImageCompositor(dst.get(), src.get(), -10, 2).Blend());
  EXPECT_EQ(GetPixel(dst.get(), 0, 2), (Pixel{10, 0, 0, 255}));
  EXPECT_EQ(GetPixel(dst.get(), 9, 5), (Pixel{19, 3, 0, 255}));
  EXPECT_EQ(GetPixel(dst.get(), 10, 2), (Pixel{255, 255, 255, 255}));
  // Wholly outside: true, nothing drawn.
  ASSERT_TRUE(CImageCompositor(dst.get(), src.get(), 30, 0).Blend());
  ASSERT_TRUE(CImageCompositor(dst.get(), src.get(), -20, 0).Blend());
  // A crop rectangle.
  auto d2 = test::MakeBitmap(5, 5, 24, 0xFFFFFF);
  CImageCompositor crop(d2.get(), src.get(), 1, 1);
  // The crop reads 2 by 2 from left 5, top 1 of the source and places it at (1,1), so column 3
  // stays white.
  crop.SetCrop(5, 1, 2, 2);
  ASSERT_TRUE(crop.Blend());
  EXPECT_EQ(GetPixel(d2.get(), 1, 1), (Pixel{5, 1, 0, 255}));
  EXPECT_EQ(GetPixel(d2.get(), 2, 2), (Pixel{6, 2, 0, 255}));
  EXPECT_EQ(GetPixel(d2.get(), 3, 1), (Pixel{255, 255, 255, 255}));
  // Fit whose target already covers the source: drawn unscaled.
  auto d3 = test::MakeBitmap(40, 10, 24, 0xFFFFFF);
  CImageCompositor fit(d3.get(), src.get(), 0, 0);
  // Mode 1 with a 100 by 100 target: the 20 by 4 source already fits, so column 19 keeps its exact
  // value and column 20 is untouched.
  fit.SetResize(1, FILTER_BOX, 100, 100);
  ASSERT_TRUE(fit.Blend());
  EXPECT_EQ(GetPixel(d3.get(), 19, 3), (Pixel{19, 3, 0, 255}));
  EXPECT_EQ(GetPixel(d3.get(), 20, 0), (Pixel{255, 255, 255, 255}));
  // Exact size: the source is rescaled to 10 x 2 before blending.
  auto d4 = test::MakeBitmap(40, 10, 24, 0xFFFFFF);
  CImageCompositor exact(d4.get(), src.get(), 0, 0);
  // Mode 0 forces exactly 10 by 2, so only columns 0 to 9 of rows 0 and 1 change.
  exact.SetResize(0, FILTER_BOX, 10, 2);
  ASSERT_TRUE(exact.Blend());
  EXPECT_NE(GetPixel(d4.get(), 9, 1), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(GetPixel(d4.get(), 10, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(GetPixel(d4.get(), 0, 2), (Pixel{255, 255, 255, 255}));
}

TEST(ConvertBitmapDepth, DepthsAndFlattening) {
  auto b = test::MakeBitmap(2, 1, 32, 0x000000, 0);
  test::SetPixel(b.get(), 1, 0, Pixel{1, 2, 3, 255});
  // False asks for 24 bits; the pixel with alpha 0 is flattened onto the given white while the
  // opaque one keeps its colour.
  ASSERT_TRUE(ConvertBitmapDepth(b, false, 0xFFFFFF));
  EXPECT_EQ(FreeImage_GetBPP(b.get()), 24u);
  EXPECT_EQ(GetPixel(b.get(), 0, 0), (Pixel{255, 255, 255, 255}));  // transparent -> white
  EXPECT_EQ(GetPixel(b.get(), 1, 0), (Pixel{1, 2, 3, 255}));
  ASSERT_TRUE(ConvertBitmapDepth(b, false, 0));  // already 24
  ASSERT_TRUE(ConvertBitmapDepth(b, true, 0));
  EXPECT_EQ(FreeImage_GetBPP(b.get()), 32u);
  EXPECT_EQ(GetPixel(b.get(), 1, 0), (Pixel{1, 2, 3, 255}));
  BitmapPtr none;
  EXPECT_FALSE(ConvertBitmapDepth(none, true, 0));
  BitmapPtr gray(FreeImage_Allocate(2, 2, 8));
  ASSERT_TRUE(ConvertBitmapDepth(gray, false, 0));  // any depth but 32 becomes 32
  EXPECT_EQ(FreeImage_GetBPP(gray.get()), 32u);
}
