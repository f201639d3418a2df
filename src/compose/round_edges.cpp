#include "compose/round_edges.h"

#include <cairo.h>

#include <algorithm>

#include "compose/mask.h"
#include "core/defaults.h"
#include "core/fill_blend.h"
#include "core/paths.h"
#include "core/surface.h"
#include "engine/properties.h"

namespace pixavon::ops {

namespace {

// The mask is rasterised in tiles, which keeps each within the rasteriser's
// size limit.
constexpr unsigned kTile = 2048;

}  // namespace

bool RoundEdges(CImagingEngine& e, uint32_t nRadius, bool bAntiAliasing, int32_t nBackgroundColor,
                int32_t nBackgroundOpacity, Region r) {
  if (!HasImage(e)) return false;
  if (!e.m_bRendererReady) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  FIBITMAP* img = region.Image();
  if (!img || FreeImage_GetImageType(img) != FIT_BITMAP) return false;
  const unsigned bpp = FreeImage_GetBPP(img);
  const unsigned W = FreeImage_GetWidth(img), H = FreeImage_GetHeight(img);
  if ((bpp != 24 && bpp != 32) || W == 0 || H == 0) return false;

  uint64_t radius = nRadius;
  if (uint64_t(W) < 2 * radius || uint64_t(H) < 2 * radius) radius = std::min(W, H) / 2;
  if (nRadius == 0) radius = 1;

  const uint32_t color = BackgroundColorOr(e, nBackgroundColor);
  const int32_t opacity = BackgroundOpacityOr(e, nBackgroundOpacity);
  const uint32_t backgroundAlpha = OpacityToAlpha(opacity);

  // The mask: a 32-bit bitmap whose alpha is opaque inside the rounded
  // rectangle and transparent outside, with integer coordinates on pixel
  // corners (the high-quality pixel offset). It is drawn completely before
  // any pixel changes, so that a failure leaves the image as it was.
  BitmapPtr mask(FreeImage_Allocate(int(W), int(H), 32));
  if (!mask) return false;
  for (unsigned ty = 0; ty < H; ty += kTile) {
    const unsigned th = std::min(kTile, H - ty);
    for (unsigned tx = 0; tx < W; tx += kTile) {
      const unsigned tw = std::min(kTile, W - tx);
      const bool ok = RenderCoverage(
          tx, ty, tw, th, bAntiAliasing,
          [&](cairo_t* cr) {
            AddRoundRect(cr, 0, 0, double(W), double(H), double(radius));
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_fill(cr);
          },
          [&](unsigned y, const uint8_t* c) {
            BYTE* m = FreeImage_GetScanLine(mask.get(), int(H - 1 - (ty + y))) + size_t(tx) * 4;
            for (unsigned x = 0; x < tw; ++x, m += 4) {
              m[FI_RGBA_BLUE] = m[FI_RGBA_GREEN] = m[FI_RGBA_RED] = 255;
              m[FI_RGBA_ALPHA] = c[x];
            }
          });
      if (!ok) return false;
    }
  }
  // The stencil operation of the masks: inside (opaque) the image stays,
  // outside (transparent) it gives way to the background colour at the
  // background alpha.
  if (!ApplyMaskOverlay(img, mask.get(), false, color, backgroundAlpha)) return false;
  return region.PasteBack(e.m_pImage.get());
}

}  // namespace pixavon::ops
