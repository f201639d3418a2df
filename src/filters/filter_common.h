// Small helpers shared by the filter families.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// A bitmap the pixel filters can work on: 24 or 32 bits, not empty.
inline bool IsFilterBitmap(FIBITMAP* b) {
  if (!b || FreeImage_GetImageType(b) != FIT_BITMAP) return false;
  const unsigned bpp = FreeImage_GetBPP(b);
  return (bpp == 24 || bpp == 32) && FreeImage_GetWidth(b) > 0 && FreeImage_GetHeight(b) > 0;
}

// Luminance of a pixel: (G * 59 + B * 11 + R * 30) div 100.
inline int Luminance(const BYTE* p) {
  return (p[FI_RGBA_GREEN] * 59 + p[FI_RGBA_BLUE] * 11 + p[FI_RGBA_RED] * 30) / 100;
}

// Row y counted from the top.
inline BYTE* RowFromTop(FIBITMAP* b, unsigned y) {
  return FreeImage_GetScanLine(b, int(FreeImage_GetHeight(b) - 1 - y));
}

inline uint8_t ClampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline uint8_t ClampByte(int64_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The padded copy the kernels read: ResizeCanvas(clone, width + 2 pad, height
// + 2 pad, Center, stretchEdges), a border of the box-stretched image around
// the centred image. The centre is then pasted again as an exact copy of the
// image, so that semi-transparent pixels are read as they are rather than
// blended over their own stretched copy. Null on failure.
BitmapPtr StretchPadded(FIBITMAP* image, uint32_t pad);

// A copy of the bitmap whose blue, green and red are its luminance.
BitmapPtr GreyCopy(FIBITMAP* image);

}  // namespace pixavon
