#include "geometry/round_edges.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "draw/paths.h"
#include "engine/properties.h"
#include "geometry/fill_blend.h"

namespace pixavon::ops {

namespace {

// The mask is rasterised in tiles, which keeps each within the rasteriser's
// size limit.
constexpr unsigned kTile = 2048;

// Lays the region's pixels of one tile row through the stencil: with u the
// mask's coverage, a 32-bit pixel keeps alpha * u / 255 and is laid over the
// background colour at the background alpha (the compositor's rule); a 24-bit
// pixel moves toward the background colour by (255 - u) / 255.
void ApplyStencilRow(BYTE* p, const uint8_t* mask, unsigned count, bool is32, const BYTE* background) {
  if (is32) {
    for (unsigned i = 0; i < count; ++i, p += 4) {
      const uint32_t u = mask[i];
      const uint32_t a = uint32_t(p[FI_RGBA_ALPHA]) * u / 255;
      BYTE out[4] = {background[0], background[1], background[2], background[3]};
      BlendPixel32(out, p, a);
      p[0] = out[0], p[1] = out[1], p[2] = out[2], p[3] = out[3];
    }
    return;
  }
  for (unsigned i = 0; i < count; ++i, p += 3) {
    const int keep = 255 - int(mask[i]);
    if (keep == 0) continue;
    for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
      int v = int(p[c]) + (int(background[c]) - int(p[c])) * keep / 255;
      p[c] = BYTE(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
}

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

  const uint32_t color = nBackgroundColor < 0 ? (e.m_nBackgroundColor & 0xFFFFFF)
                                              : (uint32_t(nBackgroundColor) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(nBackgroundColor));
  const int32_t opacity = nBackgroundOpacity < 0 ? int32_t(e.m_nBackgroundOpacity)
                                                 : (nBackgroundOpacity > 100 ? 100 : nBackgroundOpacity);
  BYTE background[4];
  background[FI_RGBA_BLUE] = BYTE(color >> 16);
  background[FI_RGBA_GREEN] = BYTE(color >> 8);
  background[FI_RGBA_RED] = BYTE(color);
  background[FI_RGBA_ALPHA] = BYTE(OpacityToAlpha(opacity));
  const bool is32 = bpp == 32;

  // The mask: opaque inside the rounded rectangle, transparent outside, with
  // integer coordinates on pixel corners (the high-quality pixel offset). It
  // is drawn completely before any pixel changes, so that a failure leaves
  // the image as it was.
  const size_t count = size_t(W) * size_t(H);
  std::unique_ptr<uint8_t[]> coverage(new (std::nothrow) uint8_t[count]);
  if (!coverage) return false;
  for (unsigned ty = 0; ty < H; ty += kTile) {
    const unsigned th = std::min(kTile, H - ty);
    for (unsigned tx = 0; tx < W; tx += kTile) {
      const unsigned tw = std::min(kTile, W - tx);
      cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(tw), int(th));
      cairo_t* cr = cairo_create(mask);
      cairo_set_antialias(cr, bAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_translate(cr, -double(tx), -double(ty));
      AddRoundRect(cr, 0, 0, double(W), double(H), double(radius));
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      cairo_fill(cr);
      const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
      cairo_destroy(cr);
      cairo_surface_flush(mask);
      if (!ok || cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return false;
      }
      const uint8_t* bits = cairo_image_surface_get_data(mask);
      const size_t stride = size_t(cairo_image_surface_get_stride(mask));
      for (unsigned y = 0; y < th; ++y)
        std::memcpy(coverage.get() + size_t(ty + y) * W + tx, bits + size_t(y) * stride, tw);
      cairo_surface_destroy(mask);
    }
  }
  for (unsigned y = 0; y < H; ++y)
    ApplyStencilRow(FreeImage_GetScanLine(img, int(H - 1 - y)), coverage.get() + size_t(y) * W, W, is32, background);
  return region.PasteBack(e.m_pImage.get());
}

}  // namespace pixavon::ops
