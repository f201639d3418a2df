// Helpers shared by the filter and effect tests.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "support/test_support.h"

namespace pixavon::test {

// A bitmap of pseudo-random bytes (alpha included on 32-bit).
inline BitmapPtr NoiseBitmap(unsigned w, unsigned h, unsigned bpp, uint32_t seed, bool opaque = false) {
  BitmapPtr b = MakeBitmap(w, h, bpp);
  const unsigned step = bpp / 8;
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    for (unsigned i = 0; i < w * step; ++i) {
      seed = seed * 1103515245u + 12345u;
      p[i] = uint8_t(seed >> 16);
      if (opaque && step == 4 && i % 4 == 3) p[i] = 255;
    }
  }
  return b;
}

inline bool SameBytes(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
      FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
    return false;
  const unsigned h = FreeImage_GetHeight(a), n = FreeImage_GetWidth(a) * FreeImage_GetBPP(a) / 8;
  for (unsigned y = 0; y < h; ++y)
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), n) != 0) return false;
  return true;
}

inline BitmapPtr Clone(FIBITMAP* b) { return BitmapPtr(FreeImage_Clone(b)); }

// An engine holding a copy of the bitmap as its working image.
inline void PutImage(CImagingEngine& e, FIBITMAP* b) {
  e.m_pImage.reset(FreeImage_Clone(b));
  e.m_nFormat = 3;
}

}  // namespace pixavon::test
