/*
 * Tests the engine's plain properties: defaults with nothing loaded, JPEG quality stored as a
 * FreeImage flag code, the web filter and Reset, and pixel counts, colour counts and transparency.
 * Load fakes a loaded image by setting the bitmap and the format and depth fields directly.
 */
#include "engine/properties.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace pixavon;

namespace {
// An engine holding a loaded image of the given depth and format.
void Load(CImagingEngine& e, unsigned bpp, int format, unsigned w = 4, unsigned h = 3) {
  e.m_pImage = test::MakeBitmap(w, h, bpp, 0x102030);
  e.m_nFormat = format;
  e.m_nFormatOriginal = format;
  e.m_nBitsPerPixel = bpp;
}
}  // namespace

TEST(EngineProperties, NothingLoaded) {
  CImagingEngine e;
  EXPECT_FALSE(ops::IsLoaded(e));
  EXPECT_EQ(ops::Width(e), 0u);
  EXPECT_EQ(ops::Height(e), 0u);
  EXPECT_EQ(ops::Format(e), 0);
  EXPECT_EQ(ops::BitsPerPixel(e), 0u);
  // With nothing loaded the default output format is JPEG (2) and the background is white.
  EXPECT_EQ(ops::FormatDefault(e), 2);
  EXPECT_FALSE(ops::WebFilter(e));
  EXPECT_EQ(ops::BackgroundColor(e), 0xFFFFFFu);
  EXPECT_EQ(ops::Transparency(e), 0xFFFFFFFFu);
  EXPECT_EQ(ops::JPEGQuality(e), 0u);
  EXPECT_EQ(ops::ColorCount(e), 0u);
  EXPECT_EQ(ops::MegaPixels(e), 0.0f);
  ops::SetJPEGQuality(e, 80);  // needs an image: nothing happens
  // Without an image the setter does nothing, and the flags keep their initial 128, which
  // JPEGQuality reads as 100 once an image is present.
  EXPECT_EQ(e.m_nJPEGFlags, 128);
}

TEST(EngineProperties, JPEGQualityCodes) {
  CImagingEngine e;
  Load(e, 24, 2);
  EXPECT_EQ(ops::JPEGQuality(e), 100u);  // code 128 after a load
  struct {
    unsigned put, get;
  } cases[] = {{80, 80}, {75, 75}, {0, 75}, {101, 75}, {10, 10}, {25, 25}, {50, 50}, {100, 100}, {1, 1}};
  for (auto c : cases) {
    ops::SetJPEGQuality(e, c.put);
    EXPECT_EQ(ops::JPEGQuality(e), c.get) << c.put;
  }
  ops::SetJPEGQuality(e, 75);
  // Quality 75 is stored as FreeImage's JPEG_QUALITYGOOD code 256, and 50 below as
  // JPEG_QUALITYNORMAL 512.
  EXPECT_EQ(e.m_nJPEGFlags, 256);
  ops::SetJPEGProgressive(e, true);
  EXPECT_EQ(ops::JPEGQuality(e), 75u);
  ops::SetJPEGQuality(e, 50);
  EXPECT_TRUE(ops::JPEGProgressive(e));
  // Progressive adds JPEG_PROGRESSIVE (0x2000), and a later quality change keeps that bit.
  EXPECT_EQ(e.m_nJPEGFlags, 512 | 0x2000);
}

TEST(EngineProperties, WebFilterAndReset) {
  CImagingEngine e;
  Load(e, 24, 5);  // TIFF
  ops::SetWebFilter(e, true);
  EXPECT_EQ(ops::Format(e), 2);
  // Turning the filter off does not restore TIFF, so the output now differs from the original and
  // IsConverted is true.
  ops::SetWebFilter(e, false);
  EXPECT_EQ(ops::Format(e), 2);
  EXPECT_TRUE(ops::IsConverted(e));

  CImagingEngine empty;
  empty.m_nFormatDefault = 5;
  // On an empty engine the filter also forces the default format to JPEG.
  ops::SetWebFilter(empty, true);
  EXPECT_EQ(empty.m_nFormat, 2);
  EXPECT_EQ(empty.m_nFormatDefault, 2);
  EXPECT_FALSE(ops::IsLoaded(empty));

  e.m_nFontSize = 12;
  e.m_nPenWidth = 9;
  // A colour wider than 24 bits gives white, and opacity 300, like -1 below, gives 100.
  ops::SetBackgroundColor(e, 0x1234567, 300);
  EXPECT_EQ(ops::BackgroundColor(e), 0xFFFFFFu);
  EXPECT_EQ(ops::BackgroundOpacity(e), 100u);
  ops::SetBackgroundColor(e, 0x123456, -1);
  EXPECT_EQ(ops::BackgroundOpacity(e), 100u);
  e.m_nFormatDefault = 3;
  e.m_bWebFilter = true;
  // Reset clears the drawing state (font size 0, pen width 1, white background) and unloads the
  // image, but keeps the default format and web filter.
  ops::Reset(e);
  EXPECT_EQ(e.m_nFontSize, 0u);
  EXPECT_EQ(e.m_nPenWidth, 1u);
  EXPECT_EQ(ops::BackgroundColor(e), 0xFFFFFFu);
  EXPECT_EQ(e.m_nFormatDefault, 3);  // survives
  EXPECT_TRUE(e.m_bWebFilter);       // survives
  EXPECT_FALSE(ops::IsLoaded(e));
}

TEST(EngineProperties, SizesCountsAndTransparency) {
  CImagingEngine e;
  Load(e, 32, 3, 5, 2);
  // A 5 by 2 image has 10 pixels, that is 0.00001 megapixels.
  EXPECT_EQ(ops::PixelCount(e), 10u);
  EXPECT_FLOAT_EQ(ops::MegaPixels(e), 10.0f / 1000000.0f);
  EXPECT_TRUE(ops::IsTransparent(e));
  EXPECT_EQ(ops::Transparency(e), 0xFFFFFFu);
  // Two pixels that differ only in alpha count once.
  test::SetPixel(e.m_pImage.get(), 0, 0, {1, 2, 3, 0});
  test::SetPixel(e.m_pImage.get(), 1, 0, {1, 2, 3, 255});
  // The rest of the image keeps the fill colour 0x102030; the two set pixels share RGB (1, 2, 3)
  // and differ only in alpha, so the count is 2, not 3.
  EXPECT_EQ(ops::ColorCount(e), 2u);
  EXPECT_FALSE(ops::IsJPEG(e));
}
