/*
 * Paints backgrounds straight into the working image's pixels, without a drawing surface.
 * DrawBackground and DrawCheckerboard each copy out the working region, allocate a canvas of the
 * same size and depth, cover it with a solid colour through CImageFill or with a checkerboard
 * painted here, blend the region's pixels over it with CImageCompositor, and paste the canvas back
 * at the region's corner. DrawRectangleTransparent instead edits a clipped rectangle of the image
 * in place. It moves each pixel toward the background colour by an alpha that runs linearly from
 * one edge of the rectangle to the other.
 */
#include "draw/background.h"

#include "core/defaults.h"
#include "core/fill_blend.h"
#include "engine/properties.h"

namespace pixavon::ops {

namespace {

// Accepts only non-empty 24- or 32-bit FIT_BITMAP images, the only layouts the painters below
// address.
bool IsPaintable(FIBITMAP* b) {
  if (!b || FreeImage_GetImageType(b) != FIT_BITMAP) return false;
  unsigned bpp = FreeImage_GetBPP(b);
  return (bpp == 24 || bpp == 32) && FreeImage_GetWidth(b) != 0 && FreeImage_GetHeight(b) != 0;
}

// Same width, height and bits per pixel; each caller paints every pixel before the canvas is used.
BitmapPtr AllocateLike(FIBITMAP* b) {
  return BitmapPtr(
      FreeImage_Allocate(int(FreeImage_GetWidth(b)), int(FreeImage_GetHeight(b)), int(FreeImage_GetBPP(b))));
}

// Puts the painted canvas into the working image: at the rectangle's corner
// when the region is a copy, else over the whole image (a region starting
// outside the image, or one that could not be copied, covers the whole image).
bool PasteAt(CImagingEngine& e, FIBITMAP* canvas, const WorkingRegion& region) {
  const int left = region.IsCopy() ? int(region.Bounds().nLeft) : 0;
  const int top = region.IsCopy() ? int(region.Bounds().nTop) : 0;
  // An alpha above 255 makes FreeImage_Paste copy the canvas rather than blend it.
  return FreeImage_Paste(e.m_pImage.get(), canvas, left, top, 256) != FALSE;
}

}  // namespace

bool DrawBackground(CImagingEngine& e, int32_t nColor, int32_t nOpacity, int32_t nOverlayOpacity, Region r) {
  if (!HasImage(e)) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!IsPaintable(region.Image())) return false;
  const uint32_t color = BackgroundColorOr(e, nColor);
  const int32_t opacity = BackgroundOpacityOr(e, nOpacity);
  BitmapPtr canvas = AllocateLike(region.Image());
  if (!canvas) return false;
  // A failed fill or blend returns before the paste, leaving the working image unchanged.
  if (!CImageFill(canvas.get(), int32_t(color), opacity).Fill()) return false;
  if (!CImageCompositor(canvas.get(), region.Image(), 0, 0, nOverlayOpacity).Blend()) return false;
  return PasteAt(e, canvas.get(), region);
}

bool DrawCheckerboard(CImagingEngine& e, uint32_t nSize, int32_t nColorLight, int32_t nColorDark, int32_t nOpacity,
                      int32_t nOverlayOpacity, Region r) {
  if (!HasImage(e)) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!IsPaintable(region.Image())) return false;
  // A size of 0 would divide by zero in the cell arithmetic below.
  const uint32_t size = nSize == 0 ? 1 : nSize;
  const uint32_t light =
      nColorLight < 0 ? 0xFFFFFFu : (uint32_t(nColorLight) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(nColorLight));
  const uint32_t dark =
      nColorDark < 0 ? 0xCCCCCCu : (uint32_t(nColorDark) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(nColorDark));
  const uint8_t alpha = uint8_t(OpacityToAlpha(nOpacity));
  BitmapPtr canvas = AllocateLike(region.Image());
  if (!canvas) return false;

  const unsigned w = FreeImage_GetWidth(canvas.get()), h = FreeImage_GetHeight(canvas.get());
  const bool is32 = FreeImage_GetBPP(canvas.get()) == 32;
  const unsigned step = is32 ? 4 : 3;
  // The colour value's high byte is taken as blue and its low byte as red.
  const uint8_t colors[2][3] = {{uint8_t(light >> 16), uint8_t(light >> 8), uint8_t(light)},
                                {uint8_t(dark >> 16), uint8_t(dark >> 8), uint8_t(dark)}};  // blue, green, red
  for (unsigned y = 0; y < h; ++y) {
    // FreeImage stores rows bottom-up, so row y counted from the top is scan line h - 1 - y.
    BYTE* p = FreeImage_GetScanLine(canvas.get(), int(h - 1 - y));
    const uint32_t rowCell = y / size;
    for (unsigned x = 0; x < w; ++x, p += step) {
      // The parity of cell column plus cell row picks the colour: cell (0, 0) is light, and with
      // size 4 the pixel (5, 2) lies in cell (1, 0) and is dark.
      const uint8_t* c = colors[(x / size + rowCell) & 1];
      p[FI_RGBA_BLUE] = c[0];
      p[FI_RGBA_GREEN] = c[1];
      p[FI_RGBA_RED] = c[2];
      if (is32) p[FI_RGBA_ALPHA] = alpha;
    }
  }
  // The image over the board; the member's result is the paste's.
  CImageCompositor(canvas.get(), region.Image(), 0, 0, nOverlayOpacity).Blend();
  return PasteAt(e, canvas.get(), region);
}

bool DrawRectangleTransparent(CImagingEngine& e, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight,
                              int32_t nOpacityBegin, int32_t nOpacityEnd, int32_t nGradient, int32_t nBackgroundColor,
                              int32_t nBackgroundOpacity) {
  if (!HasImage(e)) return false;
  FIBITMAP* img = e.m_pImage.get();
  if (!IsPaintable(img)) return false;
  const uint32_t W = FreeImage_GetWidth(img), H = FreeImage_GetHeight(img);
  // A corner outside the image fails; a rectangle reaching past the image is clipped below.
  if (nLeft >= W || nTop >= H) return false;
  // Example: W = 100, nLeft = 90 and nWidth = 50 give rw = 10.
  const uint32_t rw = nWidth > W - nLeft ? W - nLeft : nWidth;
  const uint32_t rh = nHeight > H - nTop ? H - nTop : nHeight;
  if (rw == 0 || rh == 0) return false;

  const int32_t alphaBegin = int32_t(OpacityToAlpha(nOpacityBegin)), alphaEnd = int32_t(OpacityToAlpha(nOpacityEnd));
  // When both ends are fully opaque no pixel would change, and the call reports false.
  if (alphaBegin == 255 && alphaEnd == 255) return false;
  const bool vertical = nGradient == 1;
  // k counts from the left column, or from the bottom row when vertical.
  const int32_t A0 = vertical ? alphaEnd : alphaBegin, A1 = vertical ? alphaBegin : alphaEnd;
  const float s = float(vertical ? rh : rw);

  const uint32_t bg =
      nBackgroundColor < 0 ? (e.m_nBackgroundColor & 0xFFFFFF) : (uint32_t(nBackgroundColor) & 0xFFFFFF);
  const int32_t bgOpacity = BackgroundOpacityOr(e, nBackgroundOpacity);
  const uint32_t bgAlpha = OpacityToAlpha(bgOpacity);
  const float back[3] = {float((bg >> 16) & 0xFF), float((bg >> 8) & 0xFF), float(bg & 0xFF)};  // blue, green, red
  const int backI[3] = {int((bg >> 16) & 0xFF), int((bg >> 8) & 0xFF), int(bg & 0xFF)};
  const int channel[3] = {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED};
  const float P = float(bgAlpha) / 255.0f;
  const bool is32 = FreeImage_GetBPP(img) == 32;
  const unsigned step = is32 ? 4 : 3;

  for (uint32_t y = 0; y < rh; ++y) {
    BYTE* p = FreeImage_GetScanLine(img, int(H - 1 - (nTop + y))) + size_t(nLeft) * step;
    for (uint32_t x = 0; x < rw; ++x, p += step) {
      const uint32_t k = vertical ? rh - 1 - y : x;
      // The alpha starts at A0 for k = 0 and stops one step short of A1. Example: rw = 4, A0 = 0,
      // A1 = 255 give a = 0, 63, 127, 191 (the quotient truncates toward zero).
      const int32_t a = A0 - int32_t(float(k) * float(A0 - A1) / s);
      const int32_t weight = 255 - a;
      if (is32) {
        // O is the pixel's opacity after scaling by the kept share; R is the combined opacity of
        // that pixel over a background of opacity P.
        const float O = float(int32_t(p[FI_RGBA_ALPHA]) * weight / 255) / 255.0f;
        const float R = (1.0f - O) * P + O;
        if (R > 0) {
          for (int c = 0; c < 3; ++c) {
            if (bgAlpha == 0) continue;  // over a transparent background the colour stays
            const float v = (back[c] * (1.0f - O) * P + float(p[channel[c]]) * O) / R;
            p[channel[c]] = BYTE(int(v));
          }
        } else {
          // R is 0 only when both the scaled pixel and the background are fully transparent; the
          // colour is then set to white, with alpha 0.
          p[FI_RGBA_BLUE] = p[FI_RGBA_GREEN] = p[FI_RGBA_RED] = 255;
        }
        p[FI_RGBA_ALPHA] = BYTE(int(R * 255.0f));
      } else {
        for (int c = 0; c < 3; ++c) {
          // On 24-bit images each channel moves a / 255 of the way toward the background colour,
          // so a = 255 gives the background colour itself; the background opacity does not enter
          // here.
          int v = int(p[channel[c]]) + (backI[c] - int(p[channel[c]])) * a / 255;
          p[channel[c]] = BYTE(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
      }
    }
  }
  return true;
}

}  // namespace pixavon::ops
