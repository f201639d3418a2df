/*
 * Lays Cairo drawings over FreeImage pixels and renders coverage masks. Composite finds the ink
 * extents of a recording, cuts them to the image and splits them into tiles. Each tile is painted
 * into the reused premultiplied ARGB32 buffer m_layer, then blended into the bitmap row by row, on
 * the pool for large tiles. RenderCoverage draws into an A8 surface of the tile and hands its rows
 * to a callback.
 */
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "platform/thread_pool.h"

namespace pixavon {

CDrawingSurface::CDrawingSurface(FIBITMAP* image)
    : m_image(image),
      m_width(FreeImage_GetWidth(image)),
      m_height(FreeImage_GetHeight(image)),
      m_is32(FreeImage_GetBPP(image) == 32) {}

namespace {

// A tile holds at most 4096 x 1024 pixels, so m_layer stays at or below 16 MiB.
constexpr int64_t kTileWidth = 4096, kTileHeight = 1024;

// x / 255 rounded to nearest, for x in 0..65025.
inline uint32_t Div255(uint32_t x) {
  // Example: x = 65025 gives 65153, then (65153 + 254) >> 8 = 255; x = 127 rounds to 0 and x = 128
  // to 1.
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace

bool CDrawingSurface::Composite(cairo_surface_t* recording) {
  double ex, ey, ew, eh;
  cairo_recording_surface_ink_extents(recording, &ex, &ey, &ew, &eh);
  if (!(ew > 0 && eh > 0)) return true;  // nothing was drawn
  // The touched area in whole pixels, cut to the image.
  double fx0 = std::floor(ex), fy0 = std::floor(ey), fx1 = std::ceil(ex + ew), fy1 = std::ceil(ey + eh);
  // An area wholly outside the image touches no pixel and succeeds without drawing.
  if (!(fx0 < double(m_width) && fy0 < double(m_height) && fx1 > 0 && fy1 > 0)) return true;
  // Example: ink from x = -3.5, width 10, on a 5-wide image gives fx0 = -4 and fx1 = 7, cut to x0
  // = 0 and x1 = 5.
  int64_t x0 = fx0 < 0 ? 0 : int64_t(fx0), y0 = fy0 < 0 ? 0 : int64_t(fy0);
  int64_t x1 = fx1 > double(m_width) ? int64_t(m_width) : int64_t(fx1);
  int64_t y1 = fy1 > double(m_height) ? int64_t(m_height) : int64_t(fy1);
  if (x1 <= x0 || y1 <= y0) return true;
  // Large areas are rendered in tiles: each stays within the rasteriser's
  // size limit, and the layer's memory stays bounded.
  for (int64_t ty = y0; ty < y1; ty += kTileHeight)
    for (int64_t tx = x0; tx < x1; tx += kTileWidth)
      if (!CompositeTile(recording, tx, ty, std::min(kTileWidth, x1 - tx), std::min(kTileHeight, y1 - ty)))
        return false;
  return true;
}

bool CDrawingSurface::CompositeTile(cairo_surface_t* recording, int64_t x0, int64_t y0, int64_t lw, int64_t lh) {
  const size_t count = size_t(lw) * size_t(lh);
  try {
    // The buffer only grows, so later smaller tiles reuse it; a failed allocation is reported as
    // false.
    if (m_layer.size() < count) m_layer.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::fill(m_layer.begin(), m_layer.begin() + ptrdiff_t(count), 0u);

  cairo_surface_t* layer = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_layer.data()),
                                                               CAIRO_FORMAT_ARGB32, int(lw), int(lh), int(lw * 4));
  cairo_t* cr = cairo_create(layer);
  // The offset puts recording pixel (x0, y0) at the layer's origin.
  cairo_set_source_surface(cr, recording, -double(x0), -double(y0));
  cairo_paint(cr);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // The flush makes Cairo's drawing visible in m_layer before the blend reads it directly.
  cairo_surface_flush(layer);
  cairo_surface_destroy(layer);
  if (!ok) return false;

  // Lay the premultiplied layer over the pixels: colour c + d * (255 - a) / 255.
  // Rows are independent: on the pool when the area pays for it.
  const unsigned step = m_is32 ? 4 : 3;
  auto rows = [&](size_t begin, size_t end) {
    for (size_t ly = begin; ly < end; ++ly) {
      const uint32_t* src = m_layer.data() + ly * size_t(lw);
      // FreeImage stores rows bottom-up: with height 100, image row 0 is scanline 99.
      BYTE* d = FreeImage_GetScanLine(m_image, int(int64_t(m_height) - 1 - (y0 + int64_t(ly)))) + size_t(x0) * step;
      for (int64_t lx = 0; lx < lw; ++lx, d += step) {
        const uint32_t p = src[lx];
        const uint32_t a = p >> 24;
        if (a == 0) continue;  // untouched: colour and alpha stay
        // Because the colour is premultiplied (c <= a), c + d * keep / 255 never exceeds 255.
        // Example: a = 128, c = 100, d = 200 gives keep = 127 and 100 + 100 = 200.
        const uint32_t keep = 255 - a;
        d[FI_RGBA_RED] = BYTE(((p >> 16) & 0xFF) + Div255(d[FI_RGBA_RED] * keep));
        d[FI_RGBA_GREEN] = BYTE(((p >> 8) & 0xFF) + Div255(d[FI_RGBA_GREEN] * keep));
        d[FI_RGBA_BLUE] = BYTE((p & 0xFF) + Div255(d[FI_RGBA_BLUE] * keep));
        // On a 32-bit image every touched pixel becomes opaque, whatever its coverage.
        if (step == 4) d[FI_RGBA_ALPHA] = 255;
      }
    }
  };
  if (WorthThreads(uint64_t(count)))
    ParallelFor(size_t(lh), 0, rows);
  else
    rows(0, size_t(lh));
  return true;
}

bool RenderCoverage(unsigned x, unsigned y, unsigned w, unsigned h, bool bAntiAlias,
                    const std::function<void(cairo_t*)>& draw,
                    const std::function<void(unsigned y, const uint8_t* coverage)>& row) {
  cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, int(w), int(h));
  cairo_t* cr = cairo_create(coverage);
  cairo_set_antialias(cr, bAntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // The translation lets draw use image coordinates while (x, y) lands on the mask's origin.
  cairo_translate(cr, -double(x), -double(y));
  draw(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(coverage);
  const uint8_t* bits = cairo_image_surface_get_data(coverage);
  if (!ok || cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS || !bits) {
    cairo_surface_destroy(coverage);
    return false;
  }
  const size_t stride = size_t(cairo_image_surface_get_stride(coverage));
  // Cairo's stride can exceed w, so each row is found by the stride.
  for (unsigned r = 0; r < h; ++r) row(r, bits + size_t(r) * stride);
  cairo_surface_destroy(coverage);
  return true;
}

}  // namespace pixavon
