/*
 * Builds padded copies and grey copies of filter bitmaps. StretchPadded keeps the image unchanged
 * in the centre and fills a border of pad pixels on each side from the image stretched to the
 * padded size with the box filter. It does this through per-axis source-index tables from
 * BoxIndices, and falls back to StretchPaddedByRescale when a table cannot be made. GreyCopy
 * writes a luminance into the colour bytes of a clone.
 */
#include "core/pixels.h"

#include <cstring>
#include <vector>

#include "core/canvas.h"
#include "core/rescale.h"
#include "engine/bitmaps.h"
#include "platform/thread_pool.h"

namespace pixavon {

std::vector<uint32_t> BoxIndices(uint32_t from, uint32_t to, bool horizontal) {
  std::vector<uint32_t> out;
  // Each pixel stores its own index in 24 bits, low byte in blue, so after rescaling each output
  // pixel tells which source pixel it copies.
  BitmapPtr line(FreeImage_Allocate(int(horizontal ? from : 1), int(horizontal ? 1 : from), 24));
  if (!line) return out;
  for (uint32_t i = 0; i < from; ++i) {
    BYTE* p =
        horizontal ? FreeImage_GetScanLine(line.get(), 0) + size_t(i) * 3 : FreeImage_GetScanLine(line.get(), int(i));
    p[FI_RGBA_BLUE] = BYTE(i), p[FI_RGBA_GREEN] = BYTE(i >> 8), p[FI_RGBA_RED] = BYTE(i >> 16);
  }
  BitmapPtr stretched(RescaleBitmap(line.get(), horizontal ? to : 1, horizontal ? 1 : to, FILTER_BOX));
  if (!stretched) return out;
  // An empty result means the box filter blended rather than copied; StretchPadded then falls back
  // to the rescale path.
  out.resize(to);
  for (uint32_t i = 0; i < to; ++i) {
    const BYTE* p = horizontal ? FreeImage_GetScanLine(stretched.get(), 0) + size_t(i) * 3
                               : FreeImage_GetScanLine(stretched.get(), int(i));
    out[i] = uint32_t(p[FI_RGBA_BLUE]) | uint32_t(p[FI_RGBA_GREEN]) << 8 | uint32_t(p[FI_RGBA_RED]) << 16;
    // Copies run from the first source position to the last, each used at
    // least once in order; anything else is a blend.
    if (out[i] >= from || (i > 0 && out[i] < out[i - 1])) return {};
  }
  return out;
}

BitmapPtr StretchPadded(FIBITMAP* image, uint32_t pad) {
  if (!IsFilterBitmap(image)) return nullptr;
  // A zero pad needs no border, so a plain clone is the result.
  if (pad == 0) return BitmapPtr(FreeImage_Clone(image));
  const uint64_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // The sums are made in 64 bits so that a huge pad cannot wrap below the limit.
  if (w + 2ull * pad > kMaxCanvasSide || h + 2ull * pad > kMaxCanvasSide) return nullptr;
  const uint32_t pw = uint32_t(w + 2 * pad), ph = uint32_t(h + 2 * pad);
  // Rows are indexed from the top here, the scan lines from the bottom: the
  // box filter maps scan lines, so the row table is read bottom-up.
  const std::vector<uint32_t> xs = BoxIndices(uint32_t(w), pw, true);
  const std::vector<uint32_t> ys = BoxIndices(uint32_t(h), ph, false);
  if (xs.empty() || ys.empty()) return StretchPaddedByRescale(image, pad);
  const unsigned bpp = FreeImage_GetBPP(image), step = bpp / 8;
  BitmapPtr out(AllocateBitmap(pw, ph, bpp));
  if (!out) return nullptr;
  const size_t rowBytes = size_t(w) * step;
  // Each task writes only its own output rows and only reads the source, so the rows can be filled
  // in parallel.
  ParallelFor(ph, 0, [&](size_t begin, size_t end) {
    for (size_t v = begin; v < end; ++v) {
      BYTE* d = FreeImage_GetScanLine(out.get(), int(v));
      const BYTE* s = FreeImage_GetScanLine(image, int(ys[v]));
      if (v >= pad && v < pad + h) {
        // The image's own row, between two borders of the stretched row.
        std::memcpy(d + size_t(pad) * step, FreeImage_GetScanLine(image, int(v - pad)), rowBytes);
        for (uint32_t u = 0; u < pad; ++u) std::memcpy(d + size_t(u) * step, s + size_t(xs[u]) * step, step);
        for (uint32_t u = uint32_t(pad + w); u < pw; ++u)
          std::memcpy(d + size_t(u) * step, s + size_t(xs[u]) * step, step);
      } else {
        // Rows above and below the image take every pixel through the stretched mapping.
        for (uint32_t u = 0; u < pw; ++u) std::memcpy(d + size_t(u) * step, s + size_t(xs[u]) * step, step);
      }
    }
  });
  return out;
}

BitmapPtr StretchPaddedByRescale(FIBITMAP* image, uint32_t pad) {
  if (!IsFilterBitmap(image)) return nullptr;
  BitmapPtr padded(FreeImage_Clone(image));
  // A failed clone returns null here; a zero pad returns the clone unchanged.
  if (!padded || pad == 0) return padded;
  const uint64_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  if (w + 2ull * pad > kMaxCanvasSide || h + 2ull * pad > kMaxCanvasSide) return nullptr;
  if (!ResizeCanvas(padded, uint32_t(w + 2 * pad), uint32_t(h + 2 * pad), 0, -1, -1, true)) return nullptr;
  // A 32-bit image is pasted over the centre with alpha 256, which FreeImage copies without
  // blending, so the centre keeps the exact pixels and alpha.
  if (FreeImage_GetBPP(image) == 32 && !FreeImage_Paste(padded.get(), image, int(pad), int(pad), 256)) return nullptr;
  return padded;
}

BitmapPtr GreyCopy(FIBITMAP* image) {
  BitmapPtr grey(FreeImage_Clone(image));
  if (!grey) return nullptr;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(grey.get(), int(y));
    // Only the first three bytes change; the fourth byte of a 32-bit pixel, its alpha, is kept.
    for (unsigned x = 0; x < w; ++x, p += step) p[0] = p[1] = p[2] = BYTE(Luminance(p));
  }
  return grey;
}

}  // namespace pixavon
