// RoundEdges and EffectButton: the two members outside the drawing family
// that draw through the same rasteriser.
#include "compose/button.h"
#include "compose/round_edges.h"
#include "draw/draw_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

using RoundEdgesTest = DrawTest;
using ButtonTest = DrawTest;

TEST_F(RoundEdgesTest, RadiusAndCorners) {
  // Radius 0 counts as 1: only the corner pixels give way, partly.
  Load(20, 10, 24, 0x000000);
  ASSERT_TRUE(ops::RoundEdges(e, 0, true, 0xFFFFFF, 100, Region{}));
  EXPECT_GT(At(0, 0).r, 0);
  EXPECT_LT(At(0, 0).r, 255);
  EXPECT_EQ(At(1, 0), kBlack);
  EXPECT_EQ(At(0, 1), kBlack);
  EXPECT_GT(At(19, 9).r, 0);
  // 500 on 100 x 60 uses 30 (a stadium); without anti-aliasing the corners are
  // hard: every pixel is the image or the background.
  Load(100, 60, 24, 0x000000);
  ASSERT_TRUE(ops::RoundEdges(e, 500, false, 0x0000FF, 100, Region{}));
  for (unsigned y = 0; y < 60; ++y)
    for (unsigned x = 0; x < 100; ++x) ASSERT_TRUE(At(x, y) == kBlack || At(x, y) == kRedPx) << x << "," << y;
  EXPECT_EQ(At(0, 0), kRedPx);
  EXPECT_EQ(At(0, 10), kRedPx);
  EXPECT_EQ(At(0, 30), kBlack);
  EXPECT_EQ(At(50, 0), kBlack);
  EXPECT_EQ(At(99, 59), kRedPx);
  EXPECT_EQ(At(8, 8), kRedPx);    // outside the circle of radius 30 about (30, 30)
  EXPECT_EQ(At(10, 10), kBlack);  // inside it
}

TEST_F(RoundEdgesTest, BackgroundSettingsRegionsAndTransparency) {
  // 32-bit with the settings after a reset (white, opacity 0): the corners
  // become transparent, the inside keeps colour and alpha.
  Load(40, 40, 32, 0x336699, 200);
  ASSERT_TRUE(ops::RoundEdges(e, 10, true, -1, -1, Region{}));
  EXPECT_EQ(At(0, 0).a, 0);
  EXPECT_EQ(At(20, 20), (Pixel{0x33, 0x66, 0x99, 200}));
  EXPECT_EQ(At(20, 0), (Pixel{0x33, 0x66, 0x99, 200}));
  // A region: only its corners change.
  Load(40, 40, 24, 0x000000);
  e.m_nBackgroundColor = 0xFF0000;
  ASSERT_TRUE(ops::RoundEdges(e, 5, false, -1, -1, Region{10, 10, 20, 20}));
  EXPECT_EQ(At(10, 10), kBluePx);
  EXPECT_EQ(At(29, 29), kBluePx);
  EXPECT_EQ(At(9, 9), kBlack);
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(At(20, 10), kBlack);
  e.m_pImage.reset();
  EXPECT_FALSE(ops::RoundEdges(e, 10, true, -1, -1, Region{}));
}

TEST_F(ButtonTest, BevelWidthAndColours) {
  // nSize 10 on 100 x 15 uses a bevel of 7: rows 0-6 light, row 7 untouched, rows 8-14 dark.
  Load(100, 15, 24, 0x808080);
  const Pixel grey{0x80, 0x80, 0x80, 255};
  ASSERT_TRUE(ops::EffectButton(e, 10, false, false, 0xFFFFFF, 100, 0x000000, 100));
  for (unsigned y = 0; y < 15; ++y) EXPECT_EQ(At(50, y), y < 7 ? kWhite : (y == 7 ? grey : kBlack)) << y;
  EXPECT_EQ(At(0, 7), kWhite);  // left bevel
  EXPECT_EQ(At(6, 7), kWhite);
  EXPECT_EQ(At(7, 7), grey);
  EXPECT_EQ(At(92, 7), grey);
  EXPECT_EQ(At(93, 7), kBlack);  // right bevel
  EXPECT_EQ(At(99, 7), kBlack);
  // Sunken: dark at the top and left.
  Load(100, 15, 24, 0x808080);
  ASSERT_TRUE(ops::EffectButton(e, 10, true, false, 0xFFFFFF, 100, 0x000000, 100));
  EXPECT_EQ(At(50, 0), kBlack);
  EXPECT_EQ(At(0, 7), kBlack);
  EXPECT_EQ(At(50, 14), kWhite);
  // Smooth (the default) fades from the edge colour inward; opacity 85 gives alpha 216.
  Load(100, 40, 24, 0x000000);
  ASSERT_TRUE(ops::EffectButton(e, 10, false, true, 0xFFFFFF, 85, 0x000000, 85));
  EXPECT_TRUE(Near(At(50, 0).r, 216, 14));
  EXPECT_LT(At(50, 8).r, At(50, 2).r);
  EXPECT_LT(At(50, 9).r, 30);
  EXPECT_EQ(At(50, 20), kBlack);
  // A 32-bit image: the bevel pixels become opaque, the middle keeps its alpha.
  Load(20, 20, 32, 0x808080, 0);
  ASSERT_TRUE(ops::EffectButton(e, 3, false, false, 0xFFFFFF, 100, 0, 100));
  EXPECT_EQ(At(10, 0), kWhite);
  EXPECT_EQ(At(10, 10), (Pixel{0x80, 0x80, 0x80, 0}));
}

TEST_F(ButtonTest, TooSmallOrNoImage) {
  EXPECT_FALSE(ops::EffectButton(e, 10, false, true, 0xFFFFFF, 85, 0, 85));
  Load(20, 1);
  EXPECT_FALSE(ops::EffectButton(e, 10, false, true, 0xFFFFFF, 85, 0, 85));
  Load(1, 20);  // narrower than 2 pixels: a bevel of 1
  EXPECT_TRUE(ops::EffectButton(e, 10, false, false, 0x0000FF, 100, 0, 100));
  Load(1, 20);
  EXPECT_FALSE(ops::EffectButton(e, 0, false, false, 0x0000FF, 100, 0, 100));
}
