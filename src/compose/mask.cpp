/*
 * Recolours bitmaps as masks and cuts them with the alpha of a stencil bitmap. ApplyMask and
 * ApplyMaskOverlay are the in-place pixel loops. Mask and MaskOverlay bring the engine-level
 * arguments into range and run those loops on the working image or a region. Mask works through a
 * clone that then replaces the region, while MaskOverlay works through RunInRegion with a stencil
 * loaded from a second image.
 */
#include "compose/mask.h"

#include "adjust/color_effects.h"
#include "core/canvas.h"
#include "core/fill_blend.h"
#include "core/pixels.h"
#include "core/rescale.h"

namespace pixavon {

bool ApplyMask(FIBITMAP* b, uint32_t color, uint32_t A, int32_t mode, uint32_t background) {
  if (!IsFilterBitmap(b)) return false;
  // Overlay ignores the pixels' own alpha and hands all the work to the colour overlay, so nothing
  // below applies to that mode.
  if (mode == kMaskOverlay) return ApplyColorOverlay(b, color, A);
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  const bool is32 = FreeImage_GetBPP(b) == 32;
  // The colour is 0x00BBGGRR, so the high byte is blue and the low byte red; fill holds them in
  // the bitmap's blue, green, red order.
  const int cb = int(color >> 16 & 0xFF), cg = int(color >> 8 & 0xFF), cr = int(color & 0xFF);
  BYTE fill[3] = {BYTE(cb), BYTE(cg), BYTE(cr)};
  if (!is32) {
    // No alpha to carry the opacity: the colour is mixed with the background.
    const int bb = int(background >> 16 & 0xFF), bg = int(background >> 8 & 0xFF), br = int(background & 0xFF);
    // A linear mix from the background (A 0) to the colour (A 255): background blue 0, colour blue
    // 200 and A 128 give 0 + 128 * 200 / 255 = 100.
    fill[0] = ClampByte(bb + int(A) * (cb - bb) / 255);
    fill[1] = ClampByte(bg + int(A) * (cg - bg) / 255);
    fill[2] = ClampByte(br + int(A) * (cr - br) / 255);
  }
  const unsigned step = is32 ? 4 : 3;
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b, int(y));
    for (unsigned x = 0; x < w; ++x, p += step) {
      p[FI_RGBA_BLUE] = fill[0];
      p[FI_RGBA_GREEN] = fill[1];
      p[FI_RGBA_RED] = fill[2];
      if (is32) {
        // Normal keeps each pixel's transparency and Invert flips it, and either result is scaled
        // by A: alpha 200 at A 255 stays 200 under Normal and becomes 55 under Invert, while A 128
        // under Normal gives 100.
        const unsigned a = mode == kMaskInvert ? 255u - p[FI_RGBA_ALPHA] : p[FI_RGBA_ALPHA];
        p[FI_RGBA_ALPHA] = ClampByte(int(a * A / 255));
      }
    }
  }
  return true;
}

bool ApplyMaskOverlay(FIBITMAP* b, FIBITMAP* stencil, bool invert, uint32_t background, uint32_t t) {
  if (!IsFilterBitmap(b) || !stencil || FreeImage_GetImageType(stencil) != FIT_BITMAP ||
      FreeImage_GetBPP(stencil) != 32)
    return false;
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  // Owns the stretched stencil, when one is made, for the whole loop, because stencil is pointed
  // into it.
  BitmapPtr stretched;
  if (FreeImage_GetWidth(stencil) != w || FreeImage_GetHeight(stencil) != h) {
    stretched = RescaleLikeFreeImage(stencil, int(w), int(h), FILTER_CATMULLROM);
    // The result is checked again because the loop reads 4 bytes per pixel over w columns and h
    // rows of it.
    if (!stretched || FreeImage_GetWidth(stretched.get()) != w || FreeImage_GetHeight(stretched.get()) != h ||
        FreeImage_GetBPP(stretched.get()) != 32)
      return false;
    stencil = stretched.get();
  }
  const bool is32 = FreeImage_GetBPP(b) == 32;
  const unsigned step = is32 ? 4 : 3;
  // The same 0x00BBGGRR layout as ApplyMask; each cast keeps the low 8 bits of its shift.
  const BYTE bb = BYTE(background >> 16), bg = BYTE(background >> 8), br = BYTE(background);
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b, int(y));
    const BYTE* s = FreeImage_GetScanLine(stencil, int(y));
    for (unsigned x = 0; x < w; ++x, p += step, s += 4) {
      const unsigned u = invert ? 255u - s[FI_RGBA_ALPHA] : s[FI_RGBA_ALPHA];
      if (is32) {
        // The stencil scales the pixel's own alpha: an opaque stencil keeps it, and a transparent
        // one brings it to 0.
        const unsigned a = p[FI_RGBA_ALPHA] * u / 255;
        if (a == 0 && t == 0) {
          // Nothing over nothing: white, fully transparent.
          p[FI_RGBA_BLUE] = p[FI_RGBA_GREEN] = p[FI_RGBA_RED] = 255;
          p[FI_RGBA_ALPHA] = 0;
          continue;
        }
        // The pixel at alpha a laid over the background at alpha t by the
        // compositor's rule (a source over a transparent background keeps its
        // colour; a transparent source leaves the background as it is).
        BYTE d[4];
        d[FI_RGBA_BLUE] = bb, d[FI_RGBA_GREEN] = bg, d[FI_RGBA_RED] = br, d[FI_RGBA_ALPHA] = BYTE(t);
        BlendPixel32(d, p, a);
        p[FI_RGBA_BLUE] = d[FI_RGBA_BLUE];
        p[FI_RGBA_GREEN] = d[FI_RGBA_GREEN];
        p[FI_RGBA_RED] = d[FI_RGBA_RED];
        p[FI_RGBA_ALPHA] = d[FI_RGBA_ALPHA];
      } else {
        // Without alpha, the stencil weight moves the pixel toward the background by k / 255: u
        // 255 keeps the pixel, u 0 gives the background, and u 128 moves it 127 / 255 of the way.
        const int k = 255 - int(u);
        p[FI_RGBA_BLUE] = ClampByte(p[FI_RGBA_BLUE] + (bb - p[FI_RGBA_BLUE]) * k / 255);
        p[FI_RGBA_GREEN] = ClampByte(p[FI_RGBA_GREEN] + (bg - p[FI_RGBA_GREEN]) * k / 255);
        p[FI_RGBA_RED] = ClampByte(p[FI_RGBA_RED] + (br - p[FI_RGBA_RED]) * k / 255);
      }
    }
  }
  return true;
}

namespace ops {

bool Mask(CImagingEngine& e, int32_t nMaskColor, int32_t nMaskOpacity, int32_t nMask, Region r) {
  // The arguments are brought into range before the image check, so a missing image fails the call
  // whatever they are.
  const uint32_t color = nMaskColor < 0 ? 0u : std::min<uint32_t>(uint32_t(nMaskColor), 0xFFFFFF);
  const uint32_t background = std::min<uint32_t>(e.m_nBackgroundColor, 0xFFFFFF);
  const int32_t opacity = nMaskOpacity < 0 || nMaskOpacity > 100 ? 100 : nMaskOpacity;
  const int32_t mode = nMask >= 0 && nMask <= 2 ? nMask : kMaskNormal;
  if (!HasImageCheck(e)) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!region.Image()) return false;
  // The mask is drawn on a clone, so a failing ApplyMask leaves the working image as it was;
  // ReplaceRegion takes ownership of the clone.
  BitmapPtr clone(FreeImage_Clone(region.Image()));
  if (!clone) return false;
  if (!ApplyMask(clone.get(), color, OpacityToAlpha(opacity), mode, background)) return false;
  return ReplaceRegion(e, region, std::move(clone));
}

bool MaskOverlay(CImagingEngine& e, const SecondImageSource& source, bool bInvert, int32_t nBackgroundColor,
                 int32_t nBackgroundOpacity, Region region) {
  const uint32_t color = BackgroundColorOr(e, nBackgroundColor);
  const uint32_t t = OpacityToAlpha(BackgroundOpacityOr(e, nBackgroundOpacity));
  if (!HasImageCheck(e)) return false;
  // The stencil is owned by this local and only borrowed by the lambda, so it stays alive for the
  // whole RunInRegion call.
  BitmapPtr stencil = LoadSecondImage(source);
  if (!stencil) return false;
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyMaskOverlay(b, stencil.get(), bInvert, color, t); });
}

}  // namespace ops
}  // namespace pixavon
