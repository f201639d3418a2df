/*
 * Draws a bevel over the whole current surface as four trapezoids, one along each edge. Each is
 * filled either with one solid colour or with a linear gradient that fades from the full colour at
 * the outer edge to transparent inward. The light colour goes on the left and top and the dark one
 * on the right and bottom, swapped when sunken. All drawing goes through one CDrawCall: it is
 * checked before drawing, polled after each fill and committed at the end.
 */
#include "compose/button.h"

#include <utility>

#include "core/paths.h"
#include "core/pen.h"
#include "core/surface.h"

namespace pixavon::ops {

namespace {

// Clamps a colour to 0..0xFFFFFF: -5 becomes 0, 0x1000000 becomes 0xFFFFFF.
uint32_t EffectColor(int32_t c) { return c < 0 ? 0u : (uint32_t(c) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(c)); }

}  // namespace

bool EffectButton(CImagingEngine& e, uint32_t nSize, bool bSunken, bool bSmooth, int32_t nLightColor,
                  int32_t nLightOpacity, int32_t nDarkColor, int32_t nDarkOpacity) {
  CDrawCall call(e);
  if (!call.Ok()) return false;
  const uint32_t W = call.Surface()->Width(), H = call.Surface()->Height();

  // The bevel width.
  uint32_t b = nSize == 0 ? 1 : nSize;
  // Example: W=100, H=10, nSize=20 gives 20, then 5 after the height limit. With W=1 the width
  // limit gives 0; a nonzero size is put back to 1, but nSize 0 stays 0 and the call fails below.
  if (b > W / 2) b = W / 2;
  if (nSize != 0 && W < 2) b = 1;
  if (b > H / 2) b = H / 2;
  if (b == 0) return false;

  uint32_t topLeft = MakeArgb(EffectColor(nLightColor), nLightOpacity);
  uint32_t bottomRight = MakeArgb(EffectColor(nDarkColor), nDarkOpacity);
  if (bSunken) std::swap(topLeft, bottomRight);
  // The clear ends keep the same RGB with zero alpha, so a gradient fades out the colour instead
  // of darkening toward black.
  const uint32_t topLeftClear = topLeft & 0x00FFFFFF, bottomRightClear = bottomRight & 0x00FFFFFF;

  call.SetQuality(DrawQuality{false, true});
  cairo_t* cr = call.Context();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  const double w = W, h = H, d = b;

  struct Side {
    uint32_t from, to;
    int32_t direction;
    double rect[4];
    PointF quad[4];
  };
  const Side sides[4] = {
      {topLeft, topLeftClear, kGradientHorizontal, {0, 0, d, h}, {{0, 0}, {d, d}, {d, h - d}, {0, h}}},
      {bottomRightClear,
       bottomRight,
       kGradientHorizontal,
       {w - d, 0, d, h},
       {{w, 0}, {w - d, d}, {w - d, h - d}, {w, h}}},
      {topLeft, topLeftClear, kGradientVertical, {0, 0, w, d}, {{0, 0}, {d, d}, {w - d, d}, {w, 0}}},
      {bottomRightClear,
       bottomRight,
       kGradientVertical,
       {0, h - d, w, d},
       {{0, h}, {d, h - d}, {w - d, h - d}, {w, h}}},
  };
  bool ok = true;
  // The loop stops at the first failure. A pattern is destroyed after its fill, so none outlives
  // its side.
  for (int i = 0; i < 4 && ok; ++i) {
    const Side& s = sides[i];
    cairo_new_path(cr);
    AddPolygon(cr, s.quad);
    if (bSmooth) {
      cairo_pattern_t* pattern =
          MakeLinearGradient(s.from, s.to, s.direction, s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
      if (!pattern) {
        ok = false;
        break;
      }
      cairo_set_source(cr, pattern);
      cairo_fill(cr);
      cairo_pattern_destroy(pattern);
    } else {
      // Plain: the light colour on the left and top, the dark one on the right and bottom.
      SetSourceArgb(cr, i == 0 || i == 2 ? topLeft : bottomRight);
      cairo_fill(cr);
    }
    // Polls the draw call after each side, so a failed fill stops the remaining sides.
    ok = call.Good();
  }
  // Commit runs even after a failed side, and the result is true only when every side and the
  // commit succeeded.
  bool committed = call.Commit();
  return ok && committed;
}

}  // namespace pixavon::ops
