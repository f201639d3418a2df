#include "compose/layer_effects.h"

#include <FreeImage.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "compose/mask.h"
#include "compose/round_edges.h"
#include "core/canvas.h"
#include "core/fill_blend.h"
#include "core/paths.h"
#include "core/pixels.h"
#include "core/surface.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"
#include "filters/convolution.h"
#include "geometry/transforms.h"

namespace pixavon {

namespace {

constexpr uint32_t kMaxEffectAmount = 250;
constexpr uint32_t kMaxShadowAngle = 360;
constexpr double kDegreesToRadians = 0.01745329252;

// Anchor values of the anchor table.
constexpr int32_t kAnchorCenter = 0, kAnchorTopLeft = 1, kAnchorTopRight = 3, kAnchorBottomLeft = 6,
                  kAnchorBottomRight = 8;
// Resize mode Exact and the Bicubic interpolation.
constexpr int32_t kResizeExact = 0, kResampleBicubic = 0;

int32_t EffectColor(int32_t c) { return c < 0 ? 0 : (c > 0xFFFFFF ? 0xFFFFFF : c); }
int32_t EffectOpacity(int32_t o) { return o < 0 || o > 100 ? 100 : o; }

// Stretches a pair so that its larger member (the first one when they are
// equal) becomes the amount and the smaller one grows in proportion.
void ScalePair(double& a, double& b, double amount) {
  double& L = a >= b ? a : b;
  double& l = a >= b ? b : a;
  if (amount > L) {
    const double grow = amount - L;
    const double larger = L + grow, smaller = l / L * grow + l;
    L = larger;
    l = smaller;
  }
}

// The working image's size.
void ImageSize(const CImagingEngine& e, uint32_t& w, uint32_t& h) {
  w = FreeImage_GetWidth(e.m_pImage.get());
  h = FreeImage_GetHeight(e.m_pImage.get());
}

// Puts the kept copy back as the working image after a failed step, so that
// the member's false does not come with a half-made effect.
bool Restore(CImagingEngine& e, BitmapPtr& kept) {
  e.ReplaceImage(std::move(kept));
  return false;
}

// The last steps of the glow and the shadow: the kept copy blended on at
// (x, y), then with bKeepSize the result scaled back to the kept copy's size.
bool BlendKeptCopy(CImagingEngine& e, BitmapPtr& kept, uint32_t x, uint32_t y, bool bKeepSize) {
  if (!CImageCompositor(e.m_pImage.get(), kept.get(), int32_t(x), int32_t(y), 100).Blend()) return Restore(e, kept);
  if (bKeepSize &&
      !ops::Resize(e, FreeImage_GetWidth(kept.get()), FreeImage_GetHeight(kept.get()), kResizeExact, kResampleBicubic))
    return Restore(e, kept);
  return true;
}

}  // namespace

uint32_t CeilingRule(double d) {
  const double n = std::trunc(d + 0.5);
  if (std::fabs(d - n) < 1e-9) return uint32_t(n);
  return uint32_t(std::ceil(d));
}

ShadowGeometry ComputeShadowGeometry(uint32_t nSize, uint32_t nBlur, uint32_t nAngle) {
  const uint32_t a = std::min(nAngle, kMaxShadowAngle);
  const double theta = double(a) * kDegreesToRadians;
  const double S = std::min(nSize, kMaxEffectAmount), B = std::min(nBlur, kMaxEffectAmount);
  const double s = std::sin(theta), c = std::cos(theta);
  double ox = std::fabs(S * s), oy = std::fabs(S * c);
  double bx = std::fabs(B * s), by = std::fabs(B * c);
  ScalePair(ox, oy, S);
  ScalePair(bx, by, B);

  ShadowGeometry g;
  g.OX = CeilingRule(ox), g.OY = CeilingRule(oy);
  g.BX = CeilingRule(bx), g.BY = CeilingRule(by);
  // The first expansion puts the silhouette on the angle's side of the kept
  // copy; the second adds the blur margin on the same side.
  if (a <= 90) {
    g.firstAnchor = kAnchorTopRight, g.secondAnchor = kAnchorBottomLeft;
    g.keptX = 0, g.keptY = g.BY + g.OY;
  } else if (a <= 180) {
    g.firstAnchor = kAnchorBottomRight, g.secondAnchor = kAnchorTopLeft;
    g.keptX = 0, g.keptY = 0;
  } else if (a <= 270) {
    g.firstAnchor = kAnchorBottomLeft, g.secondAnchor = kAnchorTopRight;
    g.keptX = g.BX + g.OX, g.keptY = 0;
  } else {
    g.firstAnchor = kAnchorTopLeft, g.secondAnchor = kAnchorBottomRight;
    g.keptX = g.BX + g.OX, g.keptY = g.BY + g.OY;
  }
  return g;
}

namespace {

// The border layer is rasterised in tiles, which keeps each within the
// rasteriser's size limit.
constexpr unsigned kBorderTile = 2048;
// A fraction of a pixel that the rasteriser still resolves (its coordinates
// are fixed-point with 8 fractional bits).
constexpr double kTieBreak = 1.0 / 64;

struct BorderShape {
  uint32_t W = 0, H = 0;  // image size before the effect
  uint32_t p = 1;         // pen width
  uint32_t v = 0;         // reduction of the margin with rounded corners
  uint64_t r = 0;         // corner radius; 0 for a straight border
  bool bAntiAlias = false;
};

// The border's outline in layer coordinates.
void AddBorderPath(cairo_t* cr, const BorderShape& s) {
  const double c = s.p == 1 ? 1 : 0;
  cairo_new_path(cr);
  if (s.r == 0) {
    cairo_rectangle(cr, 0, 0, double(s.W) + 2.0 * s.p - c, double(s.H) + 2.0 * s.p - c);
    return;
  }
  const double I = double(s.p / 2) + c;
  const double K = s.p == 1 ? (s.bAntiAlias ? -2 : -1) : 0;
  const double d = 2.0 * double(s.r);
  const double X = double(s.W) + double(s.p) + K - double(s.v) + I - d;
  const double Y = double(s.H) + double(s.p) + K - double(s.v) + I - d;
  // Without anti-aliasing a line edge that falls exactly on a pixel boundary
  // could light the pixel on either side; the outline is pushed outward by a
  // fraction of a pixel so that such a line always takes the outer pixel, on
  // every side alike (the rasteriser would otherwise take the left and top
  // pixel on each side, putting the right and bottom border inside the image).
  const double out = s.bAntiAlias ? 0 : kTieBreak;
  AppendArc(cr, I - out, I - out, d, d, 180, 90);
  AppendArc(cr, X + out, I - out, d, d, -90, 90);
  AppendArc(cr, X + out, Y + out, d, d, 0, 90);
  AppendArc(cr, I - out, Y + out, d, d, 90, 90);
  cairo_close_path(cr);
}

// Draws the border onto a transparent 32-bit layer: every pixel the pen
// covers gets the pen's colour, with the coverage as its alpha. A straight
// border takes integer coordinates as pixel centres, a rounded one as pixel
// corners; the line is centred on the outline when it is one pixel wide or
// rounded, inside it otherwise.
bool DrawBorderLayer(FIBITMAP* layer, const BorderShape& s, const Pen& pen) {
  const unsigned LW = FreeImage_GetWidth(layer), LH = FreeImage_GetHeight(layer);
  Pen opaque = pen;
  opaque.nArgb |= 0xFF000000u;
  const PenAlignment alignment = (s.p == 1 || s.r != 0) ? PenAlignment::Center : PenAlignment::Inset;
  const BYTE red = BYTE(pen.nColor & 0xFF), green = BYTE(pen.nColor >> 8 & 0xFF), blue = BYTE(pen.nColor >> 16 & 0xFF);
  // The line stays within this distance of the layer's edges (the outline
  // runs along them, and a corner arc bends inward by less than its radius);
  // tiles wholly inside are left transparent.
  const uint64_t margin = 2 * uint64_t(s.p) + 4 + s.r;
  for (unsigned ty = 0; ty < LH; ty += kBorderTile) {
    const unsigned th = std::min(kBorderTile, LH - ty);
    for (unsigned tx = 0; tx < LW; tx += kBorderTile) {
      const unsigned tw = std::min(kBorderTile, LW - tx);
      if (tx >= margin && ty >= margin && uint64_t(tx) + tw + margin <= LW && uint64_t(ty) + th + margin <= LH)
        continue;
      const bool ok = RenderCoverage(
          tx, ty, tw, th, s.bAntiAlias,
          [&](cairo_t* cr) {
            if (s.r == 0) cairo_translate(cr, 0.5, 0.5);
            AddBorderPath(cr, s);
            StrokePath(cr, opaque, alignment);
          },
          [&](unsigned y, const uint8_t* a) {
            BYTE* d = FreeImage_GetScanLine(layer, int(LH - 1 - (ty + y))) + size_t(tx) * 4;
            for (unsigned x = 0; x < tw; ++x, d += 4) {
              if (a[x] == 0) continue;
              d[FI_RGBA_BLUE] = blue;
              d[FI_RGBA_GREEN] = green;
              d[FI_RGBA_RED] = red;
              d[FI_RGBA_ALPHA] = a[x];
            }
          });
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace

namespace ops {

bool EffectOuterGlow(CImagingEngine& e, uint32_t nSize, uint32_t nBlur, int32_t nColor, int32_t nOpacity,
                     bool bKeepSize) {
  if (nSize == 0 && nBlur == 0) return true;
  if (!HasImage(e) || !IsFilterBitmap(e.m_pImage.get())) return false;
  const uint32_t S = std::min(nSize, kMaxEffectAmount), B = std::min(nBlur, kMaxEffectAmount);
  uint32_t w, h;
  ImageSize(e, w, h);
  // The final canvas must be one the canvas operations can make.
  if (uint64_t(w) + 2 * S + 2 * B > kMaxCanvasSide || uint64_t(h) + 2 * S + 2 * B > kMaxCanvasSide) return false;
  BitmapPtr kept(FreeImage_Clone(e.m_pImage.get()));
  if (!kept) return false;

  if (!Mask(e, EffectColor(nColor), EffectOpacity(nOpacity), kMaskNormal, Region{})) return Restore(e, kept);
  if (S != 0) {
    // The silhouette stretched to reach S pixels past every edge of the kept copy.
    ImageSize(e, w, h);
    if (!Resize(e, w + 2 * S, h + 2 * S, kResizeExact, kResampleBicubic)) return Restore(e, kept);
  }
  if (B != 0) {
    ImageSize(e, w, h);
    if (!Expand(e, w + 2 * B, h + 2 * B, kAnchorCenter, -1, -1)) return Restore(e, kept);
    if (!FilterBlurGaussian(e, B, B, Region{})) return Restore(e, kept);
  }
  return BlendKeptCopy(e, kept, S + B, S + B, bKeepSize);
}

bool EffectShadow(CImagingEngine& e, uint32_t nSize, uint32_t nBlur, int32_t nColor, int32_t nOpacity, uint32_t nAngle,
                  bool bKeepSize) {
  if (nSize == 0 && nBlur == 0) return true;
  if (!HasImage(e) || !IsFilterBitmap(e.m_pImage.get())) return false;
  const ShadowGeometry g = ComputeShadowGeometry(nSize, nBlur, nAngle);
  uint32_t w, h;
  ImageSize(e, w, h);
  if (uint64_t(w) + g.OX + g.BX > kMaxCanvasSide || uint64_t(h) + g.OY + g.BY > kMaxCanvasSide) return false;
  BitmapPtr kept(FreeImage_Clone(e.m_pImage.get()));
  if (!kept) return false;

  if (!Mask(e, EffectColor(nColor), EffectOpacity(nOpacity), kMaskNormal, Region{})) return Restore(e, kept);
  if (g.OX != 0 || g.OY != 0) {
    ImageSize(e, w, h);
    if (!Expand(e, w + g.OX, h + g.OY, g.firstAnchor, -1, -1)) return Restore(e, kept);
  }
  if (g.BX != 0 || g.BY != 0) {
    ImageSize(e, w, h);
    if (!Expand(e, w + g.BX, h + g.BY, g.secondAnchor, -1, -1)) return Restore(e, kept);
    if (!FilterBlurGaussian(e, g.BX, g.BY, Region{})) return Restore(e, kept);
  }
  return BlendKeptCopy(e, kept, g.keptX, g.keptY, bKeepSize);
}

bool EffectBorder(CImagingEngine& e, uint32_t nRadius, bool bKeepSize, const PenArgs& penArgs, int32_t nBackgroundColor,
                  int32_t nBackgroundOpacity) {
  if (!HasImage(e) || !IsFilterBitmap(e.m_pImage.get())) return false;
  if (!e.m_bRendererReady) return false;
  const Pen pen = ResolvePen(e, penArgs);
  const int32_t penOpacity = penArgs.nOpacity < 0 ? e.m_nPenOpacity : std::min(penArgs.nOpacity, 100);

  BorderShape s;
  ImageSize(e, s.W, s.H);
  s.p = pen.nWidth;
  s.bAntiAlias = pen.bAntiAlias;
  const uint32_t u = 2 * s.p;
  if (nRadius != 0) {
    s.r = nRadius;
    if (uint64_t(s.W) < 2 * s.r || uint64_t(s.H) < 2 * s.r) s.r = std::min(s.W, s.H) / 2;
    // A radius that comes to 0 (an image one pixel high or wide) draws the
    // straight border, with its full margin.
    if (s.r != 0) s.v = s.p >= 2 ? 2 : 0;
  }
  const uint64_t newW = uint64_t(s.W) + u - s.v, newH = uint64_t(s.H) + u - s.v;
  if (newW > kMaxCanvasSide || newH > kMaxCanvasSide) return false;

  // The layer depends only on the sizes and the pen: it is drawn before the
  // image changes, so that a failure here leaves the image as it was.
  if (!MayMakeBitmap(newW, newH, 32)) return false;
  BitmapPtr layer(FreeImage_Allocate(int(newW), int(newH), 32));
  if (!layer) return false;
  if (!DrawBorderLayer(layer.get(), s, pen)) return false;

  if (s.r != 0) {
    const uint64_t half = s.p / 2;
    const uint32_t cut = uint32_t(s.r < half ? 0 : s.r - half);
    if (!RoundEdges(e, cut, pen.bAntiAlias, nBackgroundColor, 0, Region{})) return false;
  }
  if (!Expand(e, uint32_t(newW), uint32_t(newH), kAnchorCenter, nBackgroundColor, nBackgroundOpacity)) return false;
  if (!CImageCompositor(e.m_pImage.get(), layer.get(), 0, 0, penOpacity).Blend()) return false;
  if (bKeepSize && !Resize(e, s.W, s.H, kResizeExact, kResampleBicubic)) return false;
  return true;
}

}  // namespace ops
}  // namespace pixavon
