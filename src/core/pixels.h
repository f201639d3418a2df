// Pixel access shared by every family: one definition each of the row from
// the top, the clamp to a byte, rounding, the luminance and the pixel step.
// FreeImage keeps scan line 0 at the bottom; RowFromTop(b, y) is the row y
// counted from the top. Pixels are 3 bytes (B, G, R) or 4 (B, G, R, A).
#pragma once

#include <FreeImage.h>

#include <concepts>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "platform/thread_pool.h"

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

// Integers clamped to 0..255 (any integer width, no narrowing first).
template <std::integral T>
constexpr int Clamp255(T v) {
  return v >= 256 ? 255 : (v <= 0 ? 0 : int(v));
}
template <std::integral T>
constexpr uint8_t ClampByte(T v) {
  return uint8_t(Clamp255(v));
}
inline int Limit(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Rounds half away from zero.
inline int RoundHalfAway(double v) { return v > 0 ? int(v + 0.5) : int(v - 0.5); }
inline unsigned BytesPerPixel(FIBITMAP* b) {
  unsigned w = FreeImage_GetWidth(b);
  return w ? FreeImage_GetLine(b) / w : 0;
}
// The step from one pixel to the next of a 24- or 32-bit bitmap.
inline unsigned PixelStep(FIBITMAP* b) { return BytesPerPixel(b) == 4 ? 4 : 3; }

// The padded copy the kernels read: ResizeCanvas(clone, width + 2 pad, height
// + 2 pad, Center, stretchEdges), a border of the box-stretched image around
// the centred image. The centre is then pasted again as an exact copy of the
// image, so that semi-transparent pixels are read as they are rather than
// blended over their own stretched copy. Null on failure.
//
// The box filter stretching by a few pixels copies one source pixel to each
// target pixel, so only the border is computed: the centre is the image, the
// border repeats the source columns and rows FreeImage's box filter picks (read
// from stretching one row and one column of indices). Byte for byte the
// result of StretchPaddedByRescale, which a test compares it with.
BitmapPtr StretchPadded(FIBITMAP* image, uint32_t pad);
// The same through ResizeCanvas on a clone of the whole image: the reference.
BitmapPtr StretchPaddedByRescale(FIBITMAP* image, uint32_t pad);
// The source index of every target position when FreeImage's box filter
// stretches `from` positions to `to` (columns when `horizontal`, else scan
// lines), read from stretching a line of indices. Empty when the filter blends
// (then the caller uses the rescale). StretchPadded's tables.
std::vector<uint32_t> BoxIndices(uint32_t from, uint32_t to, bool horizontal);

// A copy of the bitmap whose blue, green and red are its luminance.
BitmapPtr GreyCopy(FIBITMAP* image);

// Runs body(begin, end) over pieces of the rows [0, height) of an image
// `width` pixels wide: on the pool when the pixels pay for waking it, else in
// one piece on the caller. The body writes only its own rows.
template <typename F>
void ForRowPieces(uint64_t width, uint64_t height, F&& body) {
  if (WorthThreads(width * height))
    ParallelFor(size_t(height), 0, [&](size_t begin, size_t end) { body(begin, end); });
  else
    body(size_t(0), size_t(height));
}

}  // namespace pixavon
