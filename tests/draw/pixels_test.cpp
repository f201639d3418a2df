#include "draw/pixels.h"

#include "draw/draw_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

using Pixels = DrawTest;

TEST_F(Pixels, SetAndGet) {
  Load(4, 3, 32, 0x000000, 0);
  ASSERT_TRUE(ops::SetPixel(e, 0, 0, 0x0000FF, 100));
  EXPECT_EQ(ops::GetPixelColor(e, 0, 0), 0x0000FFu);
  ASSERT_TRUE(ops::SetPixel(e, 3, 2, 0x123456, 50));
  EXPECT_EQ(At(3, 2), (Pixel{0x12, 0x34, 0x56, 127}));
  EXPECT_EQ(ops::GetPixelColor(e, 3, 2), 0x123456u);  // the alpha is not returned
  // Negative colour and opacity take the pen settings.
  e.m_nPenColor = 0x00FF00, e.m_nPenOpacity = 20;
  ASSERT_TRUE(ops::SetPixel(e, 1, 1, -1, -1));
  EXPECT_EQ(At(1, 1), (Pixel{0, 255, 0, 51}));
  // On a 24-bit image the opacity has no effect.
  Load(4, 3);
  ASSERT_TRUE(ops::SetPixel(e, 2, 1, 0x0000FF, 10));
  EXPECT_EQ(At(2, 1), kRedPx);
  // Outside the image, no image, no format: false / 0.
  EXPECT_FALSE(ops::SetPixel(e, 4, 0, 0, 100));
  EXPECT_EQ(ops::GetPixelColor(e, 4, 0), 0u);
  EXPECT_EQ(ops::GetPixelColor(e, 0, 3), 0u);
  e.m_nFormat = 0;
  EXPECT_EQ(ops::GetPixelColor(e, 2, 1), 0u);
  e.m_nFormat = 3;
  e.m_pImage.reset(FreeImage_Allocate(4, 4, 8));
  EXPECT_FALSE(ops::SetPixel(e, 0, 0, 0, 100));
  EXPECT_FALSE(ops::DrawPixel(e, 0, 0, 0, 100));
  EXPECT_EQ(ops::GetPixelColor(e, 0, 0), 0u);
  e.m_pImage.reset();
  EXPECT_FALSE(ops::SetPixel(e, 0, 0, 0, 100));
  EXPECT_FALSE(ops::DrawPixel(e, 0, 0, 0, 100));
}

TEST_F(Pixels, DrawPixelBlends) {
  // 24-bit: d + (s - d) * a / 255, truncated.
  Load(2, 2, 24, 0x000000);
  ASSERT_TRUE(ops::DrawPixel(e, 0, 0, 0xFFFFFF, 50));
  EXPECT_EQ(At(0, 0), (Pixel{127, 127, 127, 255}));
  ASSERT_TRUE(ops::DrawPixel(e, 1, 0, 0xFFFFFF, 0));
  EXPECT_EQ(At(1, 0), kBlack);
  // 32-bit edge cases.
  Load(3, 1, 32, 0x102030, 0);
  ASSERT_TRUE(ops::DrawPixel(e, 0, 0, 0x0000FF, 100));
  EXPECT_EQ(At(0, 0), (Pixel{0, 0, 255, 255}));
  ASSERT_TRUE(ops::DrawPixel(e, 1, 0, 0x0000FF, 0));
  EXPECT_EQ(At(1, 0), (Pixel{255, 255, 255, 0}));  // nothing over nothing: white, transparent
  ASSERT_TRUE(ops::DrawPixel(e, 2, 0, 0x0A0B0C, 50));
  EXPECT_EQ(At(2, 0), (Pixel{0x0A, 0x0B, 0x0C, 127}));  // over a transparent pixel the colour stays exact
  // 32-bit general case, by the single-precision steps.
  Load(1, 1, 32, 0x1E140A, 128);                       // red 10, green 20, blue 30, alpha 128
  ASSERT_TRUE(ops::DrawPixel(e, 0, 0, 0x3264C8, 50));  // red 200, green 100, blue 50
  float m = 127.0f / 255.0f, o = 1.0f - m, t = 128.0f / 255.0f, u = o * t + m;
  auto ch = [&](float d, float s) { return uint8_t(int((d * o * t + s * m) / u)); };
  EXPECT_EQ(At(0, 0), (Pixel{ch(30, 50), ch(20, 100), ch(10, 200), uint8_t(int(u * 255.0f))}));
  EXPECT_FALSE(ops::DrawPixel(e, 1, 0, 0, 100));
}

TEST_F(Pixels, Cursor) {
  ops::SetCursorX(e, -5);
  ops::SetCursorY(e, 70000);
  EXPECT_EQ(ops::CursorX(e), -5);
  EXPECT_EQ(ops::CursorY(e), 70000);
  e.ResetState();
  EXPECT_EQ(ops::CursorX(e), 0);
}

namespace {
FloodFillArgs Fill(uint32_t color) {
  FloodFillArgs a;
  a.nFillColor = color;
  return a;
}
}  // namespace

TEST_F(Pixels, FloodFillOverWithTolerance) {
  // A one-colour image fills completely.
  Load(7, 5, 24, 0x808080);
  ASSERT_TRUE(ops::DrawFloodFill(e, 3, 2, Fill(0x0000FF)));
  ExpectExactly([](unsigned, unsigned) { return true; }, kRedPx);

  // Two blocks touching at a corner: joined only with diagonal neighbours.
  auto blocks = [&] {
    Load(6, 6);
    for (unsigned y = 0; y < 6; ++y)
      for (unsigned x = 0; x < 6; ++x)
        if ((x < 3 && y < 3) || (x >= 3 && y >= 3)) SetPixel(Img(), x, y, kBlack);
  };
  blocks();
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, Fill(0x0000FF)));
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 6; ++x)
      EXPECT_EQ(At(x, y), x < 3 && y < 3 ? kRedPx : (x >= 3 && y >= 3 ? kBlack : kWhite)) << x << "," << y;
  blocks();
  FloodFillArgs diagonal = Fill(0x0000FF);
  diagonal.bDiagonal = true;
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, diagonal));
  EXPECT_EQ(At(4, 4), kRedPx);
  EXPECT_EQ(At(4, 0), kWhite);

  // Tolerance: a ramp of greys 0, 10, 20, ...; from 50 with tolerance 10 the fill takes 40 to 60.
  Load(10, 1);
  for (unsigned x = 0; x < 10; ++x)
    SetPixel(Img(), x, 0, Pixel{uint8_t(x * 10), uint8_t(x * 10), uint8_t(x * 10), 255});
  FloodFillArgs tol = Fill(0x0000FF);
  tol.nTolerance = 10;
  ASSERT_TRUE(ops::DrawFloodFill(e, 5, 0, tol));
  for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(At(x, 0) == kRedPx, x >= 4 && x <= 6) << x;

  // On a 32-bit image the alpha takes part in the test.
  Load(3, 1, 32, 0xFFFFFF, 255);
  SetPixel(Img(), 2, 0, Pixel{255, 255, 255, 254});
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, Fill(0)));
  EXPECT_EQ(At(1, 0).r, 0);
  EXPECT_EQ(At(2, 0), (Pixel{255, 255, 255, 254}));

  // Outside seed, other depths, no image: false.
  EXPECT_FALSE(ops::DrawFloodFill(e, 3, 0, Fill(0)));
  e.m_pImage.reset(FreeImage_Allocate(4, 4, 8));
  EXPECT_FALSE(ops::DrawFloodFill(e, 0, 0, Fill(0)));
  e.m_pImage.reset();
  EXPECT_FALSE(ops::DrawFloodFill(e, 0, 0, Fill(0)));
}

TEST_F(Pixels, FloodFillTowardAStopColour) {
  // A black wall at column 5; everything on the seed's side fills, the wall stays.
  Load(10, 6);
  for (unsigned y = 0; y < 6; ++y) SetPixel(Img(), 5, y, kBlack);
  SetPixel(Img(), 2, 2, Pixel{10, 200, 30, 255});
  FloodFillArgs a = Fill(0x0000FF);
  a.nMode = kFloodToward;
  ASSERT_TRUE(ops::DrawFloodFill(e, 1, 1, a));
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(At(x, y), x < 5 ? kRedPx : (x == 5 ? kBlack : kWhite)) << x << "," << y;
  // A seed on the stop colour is itself left unpainted.
  Load(3, 1);
  SetPixel(Img(), 0, 0, kBlack);
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, a));
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(At(2, 0), kRedPx);
  // 32-bit: a stop pixel must be opaque.
  Load(3, 1, 32, 0xFFFFFF, 255);
  SetPixel(Img(), 1, 0, Pixel{0, 0, 0, 200});
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, a));
  EXPECT_EQ(At(2, 0), kRedPx);
}

TEST_F(Pixels, FloodFillPainting) {
  // 24-bit, replacing: the background colour blended toward the fill.
  Load(2, 1, 24, 0x000000);
  e.m_nBackgroundColor = 0xFFFFFF;
  FloodFillArgs a = Fill(0x0000FF);
  a.nFillOpacity = 50;
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, a));
  EXPECT_EQ(At(0, 0), (Pixel{128, 128, 255, 255}));  // 255 + (0 - 255) * 127 / 255 = 128
  // 24-bit over the pixel itself.
  Load(2, 1, 24, 0x000000);
  a.bFillReplace = false;
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, a));
  EXPECT_EQ(At(1, 0), (Pixel{0, 0, 127, 255}));
  // 32-bit with the background settings after a reset: the fill colour at the fill alpha.
  Load(2, 1, 32, 0x445566, 255);
  a.bFillReplace = true;
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, a));
  EXPECT_EQ(At(0, 0), (Pixel{0, 0, 255, 127}));
  // 32-bit over the pixel: the blend of DrawPixel.
  Load(1, 1, 32, 0x000000, 255);
  a.bFillReplace = false;
  a.nFillOpacity = 100;
  ASSERT_TRUE(ops::DrawFloodFill(e, 0, 0, a));
  EXPECT_EQ(At(0, 0), kRedPx);
}
