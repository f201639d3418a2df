/*
 * Tests how a rectangle of an image is isolated for processing: ExtractRegion yields either the
 * image itself or a clipped copy, RunInRegion applies a callback so only that rectangle changes,
 * and CChannelLookupTable maps selected channel bytes through a 256-entry table.
 */
#include "core/region.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace pixavon;

TEST(RegionFrame, Extraction) {
  auto img = test::MakeBitmap(100, 80, 24);
  struct Case {
    Region in;
    bool copy;
    uint32_t w, h;
  } cases[] = {
      {{0, 0, 0, 0}, false, 0, 0},
      {{100, 0, 5, 5}, false, 5, 5},           // left at the width: whole image
      {{0, 80, 5, 5}, false, 5, 5},            // top at the height
      {{10, 0, 0, 0}, true, 90, 80},           // width 0 runs to the edge
      {{10, 5, 1000, 10}, true, 90, 10},       // cut to columns 10..99
      {{10, 5, 4294967291u, 3}, true, 90, 3},  // a negative width is a very large one
  };
  for (Case c : cases) {
    Region r = c.in;
    // Region fields read as left, top, width, height; a rectangle starting outside the image
    // yields the whole image without a copy, while one inside is clipped to the image's edges.
    WorkingRegion region = ExtractRegion(img.get(), r);
    EXPECT_EQ(region.IsCopy(), c.copy);
    if (c.copy) {
      EXPECT_EQ(FreeImage_GetWidth(region.Image()), c.w);
      EXPECT_EQ(FreeImage_GetHeight(region.Image()), c.h);
    } else {
      EXPECT_EQ(region.Image(), img.get());
    }
  }
  Region r;
  EXPECT_EQ(ExtractRegion(nullptr, r).Image(), nullptr);
}

TEST(RegionFrame, OnlyTheRectangleChanges) {
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(6, 4, 32, 0x000000, 77);
  e.m_nFormat = 3;
  bool ok = RunInRegion(e, Region{2, 1, 3, 2}, [](FIBITMAP* region) {
    CChannelLookupTable t(region, kRGB);
    // Inversion turns the black inside the 3 by 2 rectangle at (2,1) into white; alpha 77 stays
    // because kRGB leaves the alpha byte alone.
    for (int i = 0; i < 256; ++i) t.entry[i] = 255 - i;
    return t.Apply();
  });
  ASSERT_TRUE(ok);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 6; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      test::Pixel expected = inside ? test::Pixel{255, 255, 255, 77} : test::Pixel{0, 0, 0, 77};
      EXPECT_EQ(test::GetPixel(e.m_pImage.get(), x, y), expected) << x << "," << y;
    }
}

TEST(RegionFrame, LookupTableChannels) {
  auto img = test::MakeBitmap(2, 2, 32, 0x102030, 9);
  CChannelLookupTable red(img.get(), kRed);
  for (int i = 0; i < 256; ++i) red.entry[i] = i + 1;
  ASSERT_TRUE(red.Apply());
  // Only one colour byte moves, 0x30 to 0x31; alpha 9 is untouched.
  EXPECT_EQ(test::GetPixel(img.get(), 1, 1), (test::Pixel{0x10, 0x20, 0x31, 9}));
  CChannelLookupTable gray(img.get(), kGray);  // selects no byte
  for (int i = 0; i < 256; ++i) gray.entry[i] = 0;
  ASSERT_TRUE(gray.Apply());
  EXPECT_EQ(test::GetPixel(img.get(), 0, 0), (test::Pixel{0x10, 0x20, 0x31, 9}));
  CChannelLookupTable inert(nullptr, kRGB);
  EXPECT_FALSE(inert.Apply());
}
