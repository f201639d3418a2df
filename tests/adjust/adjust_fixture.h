// Fixtures of the colour family tests: small bitmaps whose pixels cover the
// byte range in every channel, and a check of every pixel against a
// reference function of the pixel as it was.
#pragma once

#include <gtest/gtest.h>

#include "core/region.h"
#include "engine/engine.h"
#include "support/test_support.h"

namespace pixavon::test {

// 256 x 8 pixels: in every row each channel takes all 256 values across the
// columns (in different orders per channel and row); the last row holds pure
// and mixed colours, greys, black and white. Alpha varies (0 included) on a
// 32-bit bitmap.
inline BitmapPtr RampBitmap(unsigned bpp) {
  BitmapPtr b = MakeBitmap(256, 8, bpp);
  for (unsigned y = 0; y < 7; ++y)
    for (unsigned x = 0; x < 256; ++x) {
      Pixel p;
      p.r = uint8_t(x);
      p.g = uint8_t((x * 7 + y * 50) & 255);
      p.b = uint8_t((255 - x + y * 37) & 255);
      p.a = uint8_t((x * 3 + y * 11) & 255);
      SetPixel(b.get(), x, y, p);
    }
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x000000,
                              0x808080, 0x7F7F7F, 0x204080, 0x0A141E, 0xF0E0D0, 0x01FE80, 0x3366CC, 0xC0C0C0};
  for (unsigned x = 0; x < 256; ++x) {
    uint32_t c = colours[x % 16];
    if (x >= 16) c = (c + x * 0x010307u) & 0xFFFFFF;
    SetPixel(b.get(), x, 7, Pixel{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255 - x)});
  }
  return b;
}

inline BitmapPtr Clone(FIBITMAP* b) { return BitmapPtr(FreeImage_Clone(b)); }

// Every pixel of `after` equals expected(pixel of `before`) (alpha included).
template <typename F>
void ExpectPixels(FIBITMAP* before, FIBITMAP* after, F expected, const char* what = "") {
  ASSERT_EQ(FreeImage_GetWidth(before), FreeImage_GetWidth(after));
  ASSERT_EQ(FreeImage_GetHeight(before), FreeImage_GetHeight(after));
  int failures = 0;
  for (unsigned y = 0; y < FreeImage_GetHeight(before); ++y)
    for (unsigned x = 0; x < FreeImage_GetWidth(before); ++x) {
      Pixel in = GetPixel(before, x, y), want = expected(in), got = GetPixel(after, x, y);
      if (!(want == got) && failures++ < 5) {
        ADD_FAILURE() << what << " at " << x << "," << y << " in (r" << int(in.r) << " g" << int(in.g) << " b"
                      << int(in.b) << " a" << int(in.a) << ") want (r" << int(want.r) << " g" << int(want.g) << " b"
                      << int(want.b) << " a" << int(want.a) << ") got (r" << int(got.r) << " g" << int(got.g) << " b"
                      << int(got.b) << " a" << int(got.a) << ")";
      }
    }
  EXPECT_EQ(failures, 0) << what;
}

// An engine whose working image is a clone of `image`, recorded as a PNG.
inline void PutImage(CImagingEngine& e, FIBITMAP* image) {
  e.m_pImage = Clone(image);
  e.m_nFormat = 3;
  e.m_nFormatOriginal = 3;
  e.m_nBitsPerPixel = FreeImage_GetBPP(image);
}

// Runs op on an engine holding `image` and checks every pixel against the
// reference, on the whole image; then checks that the rectangle (3, 2, 50, 4)
// alone changes when the operation is confined to it.
template <typename Op, typename F>
void ExpectMember(FIBITMAP* image, Op op, F expected, const char* what = "") {
  {
    CImagingEngine e;
    PutImage(e, image);
    ASSERT_TRUE(op(e, Region{})) << what;
    ExpectPixels(image, e.m_pImage.get(), expected, what);
  }
  {
    CImagingEngine e;
    PutImage(e, image);
    ASSERT_TRUE(op(e, Region{3, 2, 50, 4})) << what;
    ASSERT_EQ(FreeImage_GetBPP(e.m_pImage.get()), FreeImage_GetBPP(image));
    int failures = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
      for (unsigned x = 0; x < FreeImage_GetWidth(image); ++x) {
        bool inside = x >= 3 && x < 53 && y >= 2 && y < 6;
        Pixel in = GetPixel(image, x, y);
        Pixel want = inside ? expected(in) : in;
        if (!(want == GetPixel(e.m_pImage.get(), x, y)) && failures++ < 3)
          ADD_FAILURE() << what << " (region) at " << x << "," << y;
      }
    EXPECT_EQ(failures, 0) << what;
  }
}

}  // namespace pixavon::test
