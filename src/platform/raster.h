// The raster surface over a bitmap's own pixels (the stand-in for a
// drawing surface that wraps an image) and the coverage renderer. Cairo draws;
// FreeImage holds the pixels. Nothing here knows the engine.
#pragma once

#include <FreeImage.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace pixavon {

// The interpolation of the preset (high-quality bicubic) for image patterns.
constexpr cairo_filter_t kImageFilter = CAIRO_FILTER_BEST;

// Wraps the working image's pixels. It borrows the bitmap: it is made for one
// bitmap of 24 or 32 bits per pixel and must not outlive it (the engine
// releases it whenever it replaces or drops the working image).
class CDrawingSurface {
 public:
  explicit CDrawingSurface(FIBITMAP* image);
  CDrawingSurface(const CDrawingSurface&) = delete;
  CDrawingSurface& operator=(const CDrawingSurface&) = delete;

  FIBITMAP* Image() const { return m_image; }
  unsigned Width() const { return m_width; }
  unsigned Height() const { return m_height; }
  bool Is32Bit() const { return m_is32; }

  // Renders a recording surface whose coordinates are image pixels onto a
  // layer of the area it touches and lays the layer over the pixels. False
  // when the layer cannot be made.
  bool Composite(cairo_surface_t* recording);

 private:
  bool CompositeTile(cairo_surface_t* recording, int64_t x, int64_t y, int64_t w, int64_t h);

  FIBITMAP* m_image;
  unsigned m_width, m_height;
  bool m_is32;
  std::vector<uint32_t> m_layer;  // reused between calls
};

// Renders what `draw` paints (in image coordinates, even-odd fill rule,
// anti-aliased or not) into an 8-bit coverage mask of the tile at (x, y) of
// w x h pixels, and hands each row of the mask to `row(y, coverage)`, top row
// first (y counted within the tile). For masks and layers that are not the
// working image: rounded-edge stencils, border lines, shadows. False when
// Cairo fails.
bool RenderCoverage(unsigned x, unsigned y, unsigned w, unsigned h, bool bAntiAlias,
                    const std::function<void(cairo_t*)>& draw,
                    const std::function<void(unsigned y, const uint8_t* coverage)>& row);

}  // namespace pixavon
