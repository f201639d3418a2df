#include "geometry/transforms.h"

#include <gtest/gtest.h>

#include "component/frame.h"
#include "core/canvas.h"
#include "geometry/patterns.h"

using namespace pixavon;
using test::GetPixel;
using test::PatternPixel;
using test::Pixel;

namespace {

Pixel Bgr(uint32_t color, uint8_t alpha = 255) {
  return Pixel{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), alpha};
}

// A component object whose engine holds a pattern image.
struct Object {
  CPixavonImaging o;
  CImagingEngine& e;
  Object(unsigned w, unsigned h, unsigned bpp) : e(*MemberFrame::Engine(o)) {
    test::Put(e, test::MakePattern(w, h, bpp));
  }
};

}  // namespace

TEST(GeometryCrop, Examples) {
  CImagingEngine e;
  test::Put(e, test::MakePattern(100, 80, 24));
  ASSERT_TRUE(ops::Crop(e, 10, 10, 0, 0));
  EXPECT_EQ(test::W(e), 90u);
  EXPECT_EQ(test::H(e), 70u);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), PatternPixel(10, 10, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 89, 69), PatternPixel(99, 79, 24));

  // A left past the edge is pulled to the last column: the 1 x 10 strip at column 99.
  test::Put(e, test::MakePattern(100, 80, 24));
  ASSERT_TRUE(ops::Crop(e, 500, 0, 10, 10));
  EXPECT_EQ(test::W(e), 1u);
  EXPECT_EQ(test::H(e), 10u);
  for (unsigned y = 0; y < 10; ++y) EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, y), PatternPixel(99, y, 24));
}

TEST(GeometryCrop, BitmapHelperAndFailures) {
  BitmapPtr b = test::MakePattern(5, 4, 32, true);
  EXPECT_FALSE(CropBitmap(b, 1, 1, 0, 3));  // a zero size is refused
  EXPECT_TRUE(test::SamePixels(b.get(), test::MakePattern(5, 4, 32, true).get()));
  ASSERT_TRUE(CropBitmap(b, 3, 2, 100, 100));  // cut at the edges
  EXPECT_EQ(FreeImage_GetWidth(b.get()), 2u);
  EXPECT_EQ(FreeImage_GetHeight(b.get()), 2u);
  EXPECT_EQ(GetPixel(b.get(), 1, 1), PatternPixel(4, 3, 32, true));
  BitmapPtr none;
  EXPECT_FALSE(CropBitmap(none, 0, 0, 1, 1));
  CImagingEngine empty;
  EXPECT_FALSE(ops::Crop(empty, 0, 0, 0, 0));
}

TEST(GeometryCanvas, ExpandCentresOnEngineBackground) {
  CImagingEngine e;
  e.m_nBackgroundColor = 0x0000FF;
  test::Put(e, test::MakePattern(100, 100, 24));
  ASSERT_TRUE(ops::Expand(e, 200, 200, 0, -1, -1));
  ASSERT_EQ(test::W(e), 200u);
  ASSERT_EQ(test::H(e), 200u);
  FIBITMAP* b = e.m_pImage.get();
  EXPECT_EQ(GetPixel(b, 50, 50), PatternPixel(0, 0, 24));
  EXPECT_EQ(GetPixel(b, 149, 149), PatternPixel(99, 99, 24));
  for (auto [x, y] : {std::pair{49u, 50u}, {50u, 49u}, {150u, 149u}, {149u, 150u}, {0u, 0u}, {199u, 199u}})
    EXPECT_EQ(GetPixel(b, x, y), Bgr(0x0000FF)) << x << "," << y;
}

TEST(GeometryCanvas, ExpandBottomRightThroughTheMember) {
  Object obj(100, 100, 24);
  obj.e.m_nBackgroundColor = 0x00FF00;
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(obj.o.Expand(200, 50, Variant("BottomRight"), Missing(), Missing(), &ok), PX_S_OK);
  ASSERT_TRUE(ok);
  ASSERT_EQ(test::W(obj.e), 200u);
  ASSERT_EQ(test::H(obj.e), 50u);
  FIBITMAP* b = obj.e.m_pImage.get();
  // The image's bottom 50 rows, right-aligned at x = 100.
  EXPECT_EQ(GetPixel(b, 100, 0), PatternPixel(0, 50, 24));
  EXPECT_EQ(GetPixel(b, 199, 49), PatternPixel(99, 99, 24));
  EXPECT_EQ(GetPixel(b, 99, 0), Bgr(0x00FF00));
  EXPECT_EQ(GetPixel(b, 0, 49), Bgr(0x00FF00));
  // An explicit colour and opacity win over the engine's.
  ASSERT_EQ(obj.o.Expand(202, 50, Variant("TopLeft"), Variant(int32_t(0x123456)), Variant(int32_t(300)), &ok), PX_S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetPixel(obj.e.m_pImage.get(), 201, 0), Bgr(0x123456));
}

TEST(GeometryCanvas, ShrinkAndRefusals) {
  CImagingEngine e;
  e.m_nBackgroundColor = 0xFF0000;
  test::Put(e, test::MakePattern(100, 100, 24));
  EXPECT_FALSE(ops::Shrink(e, 100, 100, 0));  // same size
  EXPECT_FALSE(ops::Expand(e, 65537, 100, 0, -1, -1));
  EXPECT_FALSE(ops::Expand(e, 0, 100, 0, -1, -1));
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(100, 100, 24).get()));

  // Crops to 100 x 50 (centred), then grows to 150 x 50 on the background.
  ASSERT_TRUE(ops::Shrink(e, 150, 50, 0));
  ASSERT_EQ(test::W(e), 150u);
  ASSERT_EQ(test::H(e), 50u);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 25, 0), PatternPixel(0, 25, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 124, 49), PatternPixel(99, 74, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 24, 0), Bgr(0xFF0000));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 125, 0), Bgr(0xFF0000));

  // Only shrinking: a plain crop by the anchor (TopRight).
  test::Put(e, test::MakePattern(100, 100, 24));
  ASSERT_TRUE(ops::Shrink(e, 40, 30, 3));
  EXPECT_EQ(test::W(e), 40u);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), PatternPixel(60, 0, 24));
  CImagingEngine empty;
  EXPECT_FALSE(ops::Shrink(empty, 10, 10, 0));
}

TEST(GeometryCanvas, TransparentPixelsBlendOverTheFill) {
  CImagingEngine e;
  BitmapPtr img = test::MakeBitmap(2, 1, 32, 0x00FF00, 0);  // green, fully transparent
  test::SetPixel(img.get(), 1, 0, Pixel{0, 200, 0, 128});   // green 200 at alpha 128
  test::Put(e, std::move(img));
  ASSERT_TRUE(ops::Expand(e, 4, 1, 1, 0x0000FF, 100));  // TopLeft over opaque red
  FIBITMAP* b = e.m_pImage.get();
  EXPECT_EQ(GetPixel(b, 0, 0), (Pixel{0, 0, 255, 255}));  // the fill shows through
  // Green 200 at alpha 128 over opaque red, single precision as the compositor does.
  float W = 128 / 255.0f, Y = 1 - W, Z = 1 * Y + W;
  Pixel mixed{0, uint8_t(int((0 * Y * 1 + 200 * W) / Z)), uint8_t(int((255 * Y * 1 + 0 * W) / Z)),
              uint8_t(int(Z * 255))};
  EXPECT_EQ(GetPixel(b, 1, 0), mixed);
  EXPECT_EQ(GetPixel(b, 3, 0), (Pixel{0, 0, 255, 255}));

  // The engine's defaults (white at opacity 0) leave a transparent white border.
  test::Put(e, test::MakeBitmap(1, 1, 32, 0x102030, 255));
  ASSERT_TRUE(ops::Expand(e, 3, 1, 0, -1, -1));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), (Pixel{255, 255, 255, 0}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 0), Bgr(0x102030));
}

TEST(GeometryCanvas, StretchedEdgesRepeatTheImage) {
  BitmapPtr b = test::MakePattern(2, 2, 24);
  ASSERT_TRUE(ResizeCanvas(b, 4, 4, 0, 0xFF, 100, true));
  ASSERT_EQ(FreeImage_GetWidth(b.get()), 4u);
  // The image sits in the centre; the border holds the stretched image, not the colour.
  EXPECT_EQ(GetPixel(b.get(), 1, 1), PatternPixel(0, 0, 24));
  EXPECT_EQ(GetPixel(b.get(), 2, 2), PatternPixel(1, 1, 24));
  EXPECT_EQ(GetPixel(b.get(), 0, 0), PatternPixel(0, 0, 24));
  EXPECT_EQ(GetPixel(b.get(), 3, 0), PatternPixel(1, 0, 24));
  EXPECT_EQ(GetPixel(b.get(), 0, 3), PatternPixel(0, 1, 24));
  // The raw-pointer form does the same.
  FIBITMAP* raw = test::MakePattern(3, 3, 32).release();
  ASSERT_TRUE(ResizeCanvas(raw, 5, 5, 1, -1, -1, false));
  EXPECT_EQ(GetPixel(raw, 0, 0), PatternPixel(0, 0, 32));
  EXPECT_EQ(GetPixel(raw, 4, 4), (Pixel{255, 255, 255, 0}));  // negative colour: white, opacity 0
  FreeImage_Unload(raw);
}

TEST(GeometryResize, Examples) {
  struct Case {
    uint32_t w, h;
    int32_t mode;
    bool ok;
    unsigned rw, rh;
  } cases[] = {
      {50, 0, 1, true, 50, 25},        // Fit by the width alone
      {300, 0, 1, false, 200, 100},    // no change: false
      {300, 300, 1, true, 200, 100},   // already fits: true, unchanged
      {400, 400, 2, true, 800, 400},   // Zoom covers both sizes
      {100, 50, 2, true, 200, 100},    // already covers: true, unchanged
      {200, 100, 0, false, 200, 100},  // same size
      {50, 0, 0, false, 200, 100},     // Exact needs both sizes
      {0, 0, 1, false, 200, 100},     {30, 40, 0, true, 30, 40},
      {100, 20, 1, true, 40, 20},  // Fit: width first, then the height limit
  };
  for (const Case& c : cases) {
    CImagingEngine e;
    test::Put(e, test::MakePattern(200, 100, 24));
    EXPECT_EQ(ops::Resize(e, c.w, c.h, c.mode, 0), c.ok) << c.w << "x" << c.h << " mode " << c.mode;
    EXPECT_EQ(test::W(e), c.rw) << c.w << "x" << c.h << " mode " << c.mode;
    EXPECT_EQ(test::H(e), c.rh) << c.w << "x" << c.h << " mode " << c.mode;
  }
  CImagingEngine empty;
  EXPECT_FALSE(ops::Resize(empty, 10, 10, 0, 0));
}

TEST(GeometryResize, ZoomKeywordThroughTheMember) {
  Object obj(200, 100, 32);
  VARIANT_BOOL ok = 0;
  obj.o.Resize(400, 400, Variant("zoom"), Variant("Bilinear"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(test::W(obj.e), 800u);
  EXPECT_EQ(test::H(obj.e), 400u);
  EXPECT_EQ(FreeImage_GetBPP(obj.e.m_pImage.get()), 32u);
}

TEST(GeometryResize, InterpolationTable) {
  EXPECT_EQ(FilterFromResample(0), FILTER_CATMULLROM);
  EXPECT_EQ(FilterFromResample(1), FILTER_BSPLINE);
  EXPECT_EQ(FilterFromResample(2), FILTER_BICUBIC);
  EXPECT_EQ(FilterFromResample(3), FILTER_BILINEAR);
  EXPECT_EQ(FilterFromResample(4), FILTER_BOX);
  EXPECT_EQ(FilterFromResample(99), FILTER_BOX);
  // Nearest neighbour (box) on an exact 2x enlargement repeats every pixel.
  CImagingEngine e;
  test::Put(e, test::MakePattern(3, 2, 24));
  ASSERT_TRUE(ops::Resize(e, 6, 4, 0, 4));
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(x / 2, y / 2, 24));
}

TEST(GeometryFlip, WholeImageAndRegions) {
  for (unsigned bpp : {24u, 32u}) {
    CImagingEngine e;
    test::Put(e, test::MakePattern(40, 30, bpp, true));
    ASSERT_TRUE(ops::FlipHorizontal(e, {}));
    for (unsigned y = 0; y < 30; y += 7)
      for (unsigned x = 0; x < 40; x += 3)
        EXPECT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(39 - x, y, bpp, true));
    test::Put(e, test::MakePattern(40, 30, bpp, true));
    ASSERT_TRUE(ops::FlipVertical(e, {}));
    for (unsigned y = 0; y < 30; y += 7)
      for (unsigned x = 0; x < 40; x += 3)
        EXPECT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(x, 29 - y, bpp, true));

    // Only the square (10, 10, 20, 20) is mirrored.
    test::Put(e, test::MakePattern(40, 40, bpp, true));
    ASSERT_TRUE(ops::FlipHorizontal(e, Region{10, 10, 20, 20}));
    for (unsigned y = 0; y < 40; ++y)
      for (unsigned x = 0; x < 40; ++x) {
        bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
        EXPECT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(inside ? 39 - x : x, y, bpp, true));
      }
    test::Put(e, test::MakePattern(40, 40, bpp, true));
    ASSERT_TRUE(ops::FlipVertical(e, Region{5, 0, 10, 0}));  // columns 5..14, all rows
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 0), PatternPixel(5, 39, bpp, true));
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 15, 0), PatternPixel(15, 0, bpp, true));

    // A region whose left lies outside flips the whole image.
    test::Put(e, test::MakePattern(40, 30, bpp, true));
    ASSERT_TRUE(ops::FlipHorizontal(e, Region{40, 0, 5, 5}));
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 29), PatternPixel(39, 29, bpp, true));
  }
  CImagingEngine empty;
  EXPECT_FALSE(ops::FlipHorizontal(empty, {}));
  EXPECT_FALSE(ops::FlipVertical(empty, {}));
}

TEST(GeometryQuarterTurns, MovePixelsExactly) {
  for (unsigned bpp : {24u, 32u}) {
    const unsigned w = 5, h = 3;
    CImagingEngine e;
    test::Put(e, test::MakePattern(w, h, bpp, true));
    ASSERT_TRUE(ops::RotateRight(e));  // clockwise: old top-left goes to the top-right
    ASSERT_EQ(test::W(e), h);
    ASSERT_EQ(test::H(e), w);
    ASSERT_EQ(FreeImage_GetBPP(e.m_pImage.get()), bpp);
    for (unsigned y = 0; y < w; ++y)
      for (unsigned x = 0; x < h; ++x)
        EXPECT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(y, h - 1 - x, bpp, true));

    test::Put(e, test::MakePattern(w, h, bpp, true));
    ASSERT_TRUE(ops::RotateLeft(e));  // counter-clockwise: old top-left goes to the bottom-left
    for (unsigned y = 0; y < w; ++y)
      for (unsigned x = 0; x < h; ++x)
        EXPECT_EQ(GetPixel(e.m_pImage.get(), x, y), PatternPixel(w - 1 - y, x, bpp, true));
  }
  CImagingEngine empty;
  EXPECT_FALSE(ops::RotateLeft(empty));
  EXPECT_FALSE(ops::RotateRight(empty));
}
