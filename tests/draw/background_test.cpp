#include "draw/background.h"

#include "draw/draw_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

using Backgrounds = DrawTest;

TEST_F(Backgrounds, BackgroundBehindATransparentImage) {
  // The settings after a reset (white, opacity 0): pixels with some alpha keep
  // colour and alpha; fully transparent ones become white with alpha 0.
  Load(3, 2, 32, 0x102030, 0);
  const Pixel a{1, 2, 3, 1}, b{200, 100, 50, 128}, c{9, 8, 7, 255};
  SetPixel(Img(), 0, 0, a);
  SetPixel(Img(), 1, 0, b);
  SetPixel(Img(), 2, 0, c);
  ASSERT_TRUE(ops::DrawBackground(e, -1, -1, 100, Region{}));
  EXPECT_EQ(At(0, 0), a);
  EXPECT_EQ(At(1, 0), b);
  EXPECT_EQ(At(2, 0), c);
  EXPECT_EQ(At(0, 1), (Pixel{255, 255, 255, 0}));
  // An opaque background: everything opaque, transparent pixels take its colour.
  ASSERT_TRUE(ops::DrawBackground(e, 0x0000FF, 100, 100, Region{}));
  EXPECT_EQ(At(0, 1), kRedPx);
  EXPECT_EQ(At(2, 0), c);
  EXPECT_EQ(At(1, 0).a, 255);
  // 24-bit, a region, the image at overlay opacity 0: the region becomes the colour.
  Load(6, 6, 24, 0x000000);
  ASSERT_TRUE(ops::DrawBackground(e, 0xFF0000, 100, 0, Region{2, 1, 3, 2}));
  ExpectExactly([](unsigned x, unsigned y) { return x >= 2 && x < 5 && y >= 1 && y < 3; }, kBluePx, kBlack);
  // A region starting at or beyond the right or bottom edge covers the whole image.
  for (Region outside : {Region{6, 0, 2, 2}, Region{1, 6, 0, 0}, Region{0xFFFFFFFBu, 2, 1, 1}}) {
    Load(6, 6, 24, 0x000000);
    ASSERT_TRUE(ops::DrawBackground(e, 0xFF0000, 100, 0, outside));
    ExpectExactly([](unsigned, unsigned) { return true; }, kBluePx, kBlack);
    Load(6, 6, 24, 0x000000);
    ASSERT_TRUE(ops::DrawCheckerboard(e, 3, 0xFF0000, 0x0000FF, 100, 0, outside));
    ExpectExactly([](unsigned x, unsigned y) { return (x / 3 + y / 3) % 2 == 0; }, kBluePx, kRedPx);
  }
  e.m_pImage.reset();
  EXPECT_FALSE(ops::DrawBackground(e, -1, -1, 100, Region{}));
}

TEST_F(Backgrounds, Checkerboards) {
  // Defaults: 8-pixel cells of white and 0xCCCCCC, the top-left one white, the
  // (transparent) image laid over them.
  Load(20, 20, 32, 0, 0);
  ASSERT_TRUE(ops::DrawCheckerboard(e, 8, -1, -1, 100, 100, Region{}));
  const Pixel grey{0xCC, 0xCC, 0xCC, 255};
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(7, 7), kWhite);
  EXPECT_EQ(At(8, 0), grey);
  EXPECT_EQ(At(0, 8), grey);
  EXPECT_EQ(At(8, 8), kWhite);
  EXPECT_EQ(At(19, 19), kWhite);
  EXPECT_EQ(At(16, 8), grey);
  // nSize 0: one-pixel cells; colours given; the board's alpha from nOpacity.
  Load(4, 4, 32, 0, 0);
  ASSERT_TRUE(ops::DrawCheckerboard(e, 0, 0x0000FF, 0xFF0000, 50, 100, Region{}));
  EXPECT_EQ(At(0, 0), (Pixel{0, 0, 255, 127}));
  EXPECT_EQ(At(1, 0), (Pixel{255, 0, 0, 127}));
  EXPECT_EQ(At(1, 1), (Pixel{0, 0, 255, 127}));
  // An opaque image hides the board; a region starts its own top-left cell.
  Load(12, 12, 24, 0x000000);
  ASSERT_TRUE(ops::DrawCheckerboard(e, 2, -1, -1, 100, 0, Region{3, 3, 4, 4}));
  EXPECT_EQ(At(3, 3), kWhite);
  EXPECT_EQ(At(5, 3), grey);
  EXPECT_EQ(At(6, 6), kWhite);
  EXPECT_EQ(At(2, 2), kBlack);
  EXPECT_EQ(At(7, 7), kBlack);
}

TEST_F(Backgrounds, RectangleTransparentFadesLinearly) {
  // Defaults over an opaque 32-bit image: the left column unchanged, the alpha
  // falling toward 0 at the right edge, colours kept (background opacity 0).
  Load(100, 2, 32, 0x336699, 255);
  ASSERT_TRUE(ops::DrawRectangleTransparent(e, 0, 0, 100, 2, 0, 100, 0, -1, -1));
  EXPECT_EQ(At(0, 0), (Pixel{0x33, 0x66, 0x99, 255}));
  uint8_t last = 255;
  for (unsigned x = 0; x < 100; ++x) {
    int a = 0 - int(float(x) * float(0 - 255) / 100.0f);
    int w = 255 - a;
    float O = float(255 * w / 255) / 255.0f;
    Pixel p = At(x, 1);
    EXPECT_EQ(p.a, uint8_t(int(O * 255.0f))) << x;
    EXPECT_EQ(p.r, 0x99);
    EXPECT_LE(p.a, last);
    last = p.a;
  }
  EXPECT_LE(At(99, 0).a, 3);

  // 24-bit, vertical: the begin opacity at the top, the end at the bottom.
  Load(3, 10, 24, 0x000000);
  ASSERT_TRUE(ops::DrawRectangleTransparent(e, 0, 0, 3, 10, 100, 0, 1, 0xFFFFFF, 100));
  EXPECT_EQ(At(1, 9), kBlack);                        // k = 0 at the bottom row: a = 0
  int aTop = 0 - int(9.0f * float(0 - 255) / 10.0f);  // 229
  EXPECT_EQ(At(1, 0).r, uint8_t(aTop));
  // A rectangle reaching past the image is cut; the rest stays.
  Load(10, 4, 24, 0x000000);
  ASSERT_TRUE(ops::DrawRectangleTransparent(e, 6, 1, 100, 100, 100, 100 - 1, 0, 0xFFFFFF, 100));
  EXPECT_EQ(At(5, 1), kBlack);
  EXPECT_EQ(At(6, 0), kBlack);
  EXPECT_EQ(At(6, 1), kWhite);
  EXPECT_NE(At(9, 3), kBlack);

  EXPECT_FALSE(ops::DrawRectangleTransparent(e, 0, 0, 5, 5, 100, 100, 0, -1, -1));  // both opaque
  EXPECT_FALSE(ops::DrawRectangleTransparent(e, 0, 0, 5, 5, -3, 250, 0, -1, -1));   // both count as 100
  EXPECT_FALSE(ops::DrawRectangleTransparent(e, 10, 0, 5, 5, 0, 100, 0, -1, -1));   // left at the width
  EXPECT_FALSE(ops::DrawRectangleTransparent(e, 0, 4, 5, 5, 0, 100, 0, -1, -1));
  EXPECT_FALSE(ops::DrawRectangleTransparent(e, 0, 0, 0, 5, 0, 100, 0, -1, -1));
}
