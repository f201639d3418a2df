// Fixtures of the geometry tests: bitmaps whose every pixel tells where it
// came from, and an engine holding one as a loaded image.
#pragma once

#include "engine/engine.h"
#include "support/test_support.h"

namespace pixavon::test {

// Pixel (x, y): red x, green y, blue (7x + 13y) mod 256; alpha (on 32-bit) 255,
// or when `alphas` is set 1 + (3x + 5y) mod 255 (never 0).
inline Pixel PatternPixel(unsigned x, unsigned y, unsigned bpp, bool alphas = false) {
  uint8_t a = bpp == 32 && alphas ? uint8_t(1 + (3 * x + 5 * y) % 255) : 255;
  return Pixel{uint8_t((7 * x + 13 * y) & 0xFF), uint8_t(y & 0xFF), uint8_t(x & 0xFF), a};
}

inline BitmapPtr MakePattern(unsigned w, unsigned h, unsigned bpp, bool alphas = false) {
  BitmapPtr b = MakeBitmap(w, h, bpp);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) SetPixel(b.get(), x, y, PatternPixel(x, y, bpp, alphas));
  return b;
}

// Gives the engine an image as a load would (format PNG).
inline void Put(CImagingEngine& e, BitmapPtr image) {
  e.m_pImage = std::move(image);
  e.m_nFormat = 3;
  e.m_nFormatOriginal = 3;
  e.m_nBitsPerPixel = e.m_pImage ? FreeImage_GetBPP(e.m_pImage.get()) : 0;
}

inline bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
      FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
    return false;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    for (unsigned x = 0; x < FreeImage_GetWidth(a); ++x)
      if (!(GetPixel(a, x, y) == GetPixel(b, x, y))) return false;
  return true;
}

inline BitmapPtr Clone(FIBITMAP* b) { return BitmapPtr(FreeImage_Clone(b)); }

inline unsigned W(const CImagingEngine& e) { return FreeImage_GetWidth(e.m_pImage.get()); }
inline unsigned H(const CImagingEngine& e) { return FreeImage_GetHeight(e.m_pImage.get()); }

}  // namespace pixavon::test
