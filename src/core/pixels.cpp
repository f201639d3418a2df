#include "core/pixels.h"

#include "core/canvas.h"

namespace pixavon {

BitmapPtr StretchPadded(FIBITMAP* image, uint32_t pad) {
  if (!IsFilterBitmap(image)) return nullptr;
  BitmapPtr padded(FreeImage_Clone(image));
  if (!padded || pad == 0) return padded;
  const uint64_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  if (w + 2ull * pad > kMaxCanvasSide || h + 2ull * pad > kMaxCanvasSide) return nullptr;
  if (!ResizeCanvas(padded, uint32_t(w + 2 * pad), uint32_t(h + 2 * pad), 0, -1, -1, true)) return nullptr;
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
    for (unsigned x = 0; x < w; ++x, p += step) p[0] = p[1] = p[2] = BYTE(Luminance(p));
  }
  return grey;
}

}  // namespace pixavon
