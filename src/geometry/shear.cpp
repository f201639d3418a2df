/*
 * Shears a 24- or 32-bit bitmap without changing its size. Apply works on a clone and may first
 * enlarge it to twice the size with a B-spline filter. It copies the clone into a Cairo source
 * surface, paints the clone in the background, and copies that into a second surface used as the
 * canvas. It then draws the source through an affine matrix into the canvas and unpacks the result
 * into the clone. The clone is scaled back down if it was enlarged and pasted over the original,
 * so every failure before the paste leaves the original untouched.
 */
#include "geometry/shear.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "core/pixels.h"
#include "core/rescale.h"
#include "engine/properties.h"

namespace pixavon {

namespace {

// Cairo's image surfaces hold at most this many pixels on a side.
constexpr uint32_t kMaxSurfaceSide = 32767;

// These deleters let each Cairo object in Apply be released on every early return.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// Rounded c * a / 255 without a division: for c = 255, a = 128, t = 32768, t + (t >> 8) = 32896,
// and 32896 >> 8 = 128.
inline uint32_t Premultiply(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

// A Cairo surface holding the bitmap top-down: RGB24 for 24-bit bitmaps,
// premultiplied ARGB32 for 32-bit ones. Null when it cannot be made.
SurfacePtr ToSurface(FIBITMAP* b) {
  uint32_t w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  bool is32 = FreeImage_GetBPP(b) == 32;
  // RGB24 ignores the top byte, but the loop below still writes 0xFF there.
  SurfacePtr s(cairo_image_surface_create(is32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(w), int(h)));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  int stride = cairo_image_surface_get_stride(s.get());
  if (!data) return nullptr;
  // Surface row r is top-down, so it reads FreeImage scan line h - 1 - r, because FreeImage stores
  // rows bottom-up. Each piece writes only its own rows.
  ForRowPieces(w, h, [&](size_t rBegin, size_t rEnd) {
    for (size_t r = rBegin; r < rEnd; ++r) {
      const BYTE* p = FreeImage_GetScanLine(b, int(h - 1 - r));
      uint32_t* q = reinterpret_cast<uint32_t*>(data + size_t(r) * size_t(stride));
      if (is32) {
        for (uint32_t x = 0; x < w; ++x, p += 4) {
          uint32_t a = p[FI_RGBA_ALPHA];
          q[x] = (a << 24) | (Premultiply(p[FI_RGBA_RED], a) << 16) | (Premultiply(p[FI_RGBA_GREEN], a) << 8) |
                 Premultiply(p[FI_RGBA_BLUE], a);
        }
      } else {
        for (uint32_t x = 0; x < w; ++x, p += 3)
          q[x] = 0xFF000000u | (uint32_t(p[FI_RGBA_RED]) << 16) | (uint32_t(p[FI_RGBA_GREEN]) << 8) | p[FI_RGBA_BLUE];
      }
    }
  });
  // Needed after writing the pixel data directly, so Cairo drops anything it cached for the
  // surface.
  cairo_surface_mark_dirty(s.get());
  return s;
}

// Writes a surface made by ToSurface back into the bitmap. Pixels left fully
// transparent take `empty` (the background colour at alpha 0), which
// premultiplied storage cannot keep.
void FromSurface(cairo_surface_t* s, FIBITMAP* b, uint32_t empty) {
  cairo_surface_flush(s);
  uint32_t w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  bool is32 = FreeImage_GetBPP(b) == 32;
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // `empty` holds red in the low byte and blue in bits 16 to 23.
  const BYTE er = BYTE(empty & 0xFF), eg = BYTE((empty >> 8) & 0xFF), eb = BYTE((empty >> 16) & 0xFF);
  ForRowPieces(w, h, [&](size_t rBegin, size_t rEnd) {
    for (size_t r = rBegin; r < rEnd; ++r) {
      BYTE* p = FreeImage_GetScanLine(b, int(h - 1 - r));
      const uint32_t* q = reinterpret_cast<const uint32_t*>(data + size_t(r) * size_t(stride));
      if (is32) {
        for (uint32_t x = 0; x < w; ++x, p += 4) {
          uint32_t v = q[x], a = v >> 24;
          if (a == 0) {
            p[FI_RGBA_RED] = er, p[FI_RGBA_GREEN] = eg, p[FI_RGBA_BLUE] = eb, p[FI_RGBA_ALPHA] = 0;
            continue;
          }
          auto un = [a](uint32_t c) {
            // Undoes the premultiplication with rounding, capped at 255: for c = 64, a = 128,
            // (16320 + 64) / 128 = 128.
            uint32_t u = (c * 255 + a / 2) / a;
            return BYTE(u > 255 ? 255 : u);
          };
          p[FI_RGBA_RED] = un((v >> 16) & 0xFF);
          p[FI_RGBA_GREEN] = un((v >> 8) & 0xFF);
          p[FI_RGBA_BLUE] = un(v & 0xFF);
          p[FI_RGBA_ALPHA] = BYTE(a);
        }
      } else {
        for (uint32_t x = 0; x < w; ++x, p += 3) {
          uint32_t v = q[x];
          p[FI_RGBA_RED] = BYTE(v >> 16), p[FI_RGBA_GREEN] = BYTE(v >> 8), p[FI_RGBA_BLUE] = BYTE(v);
        }
      }
    }
  });
}

}  // namespace

bool CImageShear::Apply() const {
  // Returns before the image is checked, so a null image with no shear still succeeds.
  if (m_shearX == 0 && m_shearY == 0) return true;
  if (!m_image) return false;
  unsigned bpp = FreeImage_GetBPP(m_image);
  if (bpp != 24 && bpp != 32) return false;
  BitmapPtr work(FreeImage_Clone(m_image));
  if (!work) return false;
  uint32_t W = FreeImage_GetWidth(work.get()), H = FreeImage_GetHeight(work.get());
  if (W == 0 || H == 0) return false;

  double sx = m_shearX, sy = m_shearY;
  bool doubled = false;
  // Doubling happens only when twice the size still fits Cairo's side limit. The amounts are
  // doubled too, so the shear keeps its proportion.
  if (m_highQuality && uint64_t(W) * 2 <= kMaxSurfaceSide && uint64_t(H) * 2 <= kMaxSurfaceSide) {
    // Kept at its own size (with the amounts as given) when the rescale fails.
    BitmapPtr big(RescaleLikeFreeImage(work.get(), int(W * 2), int(H * 2), FILTER_BSPLINE));
    if (big) {
      work = std::move(big);
      sx *= 2, sy *= 2;
      doubled = true;
    }
  }
  uint32_t w = FreeImage_GetWidth(work.get()), h = FreeImage_GetHeight(work.get());
  if (w > kMaxSurfaceSide || h > kMaxSurfaceSide) return false;

  // The parallelogram; a flat one has nothing to draw into.
  double ulx = std::max(sx, 0.0), uly = std::max(sy, 0.0);
  // Because a negative amount moves the opposite edge, the parallelogram always stays within 0..w
  // by 0..h.
  double urx = w + std::min(sx, 0.0), ury = std::max(-sy, 0.0);
  double llx = std::max(-sx, 0.0), lly = h + std::min(sy, 0.0);
  cairo_matrix_t m;
  // The matrix maps the rectangle's corners (0,0), (w,0) and (0,h) to ul, ur and ll. For w = 100,
  // h = 50, sx = 10, sy = 0 this gives xx = 0.9, xy = -0.2, yy = 1 and x0 = 10.
  cairo_matrix_init(&m, (urx - ulx) / w, (ury - uly) / w, (llx - ulx) / h, (lly - uly) / h, ulx, uly);
  double det = m.xx * m.yy - m.yx * m.xy;
  // A shear as wide as the picture is flat: sx = w gives ulx = urx, so xx = 0 and det = 0.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;

  // The source must be taken before Fill overwrites the clone's pixels.
  SurfacePtr source = ToSurface(work.get());
  if (!source) return false;
  CImageFill(work.get(), int32_t(m_color), m_opacity).Fill();
  SurfacePtr canvas = ToSurface(work.get());
  if (!canvas) return false;

  {
    ContextPtr cr(cairo_create(canvas.get()));
    PatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BEST);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
    cairo_transform(cr.get(), &m);
    cairo_set_source(cr.get(), pattern.get());
    cairo_rectangle(cr.get(), 0, 0, w, h);
    cairo_fill(cr.get());
    // Returning here skips FromSurface, so the original image stays unchanged.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
  }
  // Pixels that end up fully transparent take the background colour at alpha 0.
  FromSurface(canvas.get(), work.get(), m_color);
  canvas.reset();
  source.reset();

  if (doubled) {
    BitmapPtr back(RescaleLikeFreeImage(work.get(), int(W), int(H), FILTER_BSPLINE));
    if (!back) return false;
    work = std::move(back);
  }
  // With an alpha above 255, FreeImage_Paste copies the pixels instead of blending them.
  return FreeImage_Paste(m_image, work.get(), 0, 0, 256) != FALSE;
}

namespace ops {

bool Shear(CImagingEngine& e, int32_t nShearX, int32_t nShearY, bool bHighQuality, int32_t nColor, int32_t nOpacity,
           Region region) {
  if (!HasImage(e)) return false;
  if (!e.m_bRendererReady) return false;
  uint32_t color = BackgroundColorOr(e, nColor);
  int32_t opacity = BackgroundOpacityOr(e, nOpacity);
  return RunInRegion(
      e, region, [&](FIBITMAP* b) { return CImageShear(b, nShearX, nShearY, bHighQuality, color, opacity).Apply(); });
}

}  // namespace ops
}  // namespace pixavon
