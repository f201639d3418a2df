/*
 * Adds edge effects to a bitmap in place, each strongest or weakest at the outer ring and changing
 * by ring depth. The ops entry points clamp colour and opacity, then hand each bitmap of the
 * region to an Apply helper through RunInRegion. The glow paints a coloured 32-bit layer whose
 * alpha follows depth, may blur it, and composites it onto the region. Softening scales alpha, or
 * blends toward the background colour. The bevel multiplies the colour channels by a blurred map
 * from MakeBevelMap.
 */
#include "compose/edge_effects.h"

#include <algorithm>
#include <cmath>

#include "core/fill_blend.h"
#include "core/gaussian_blur.h"
#include "core/pixels.h"
#include "filters/convolution.h"

namespace pixavon {

namespace {

inline uint32_t EffectColor(int32_t c) { return c < 0 ? 0u : std::min<uint32_t>(uint32_t(c), 0xFFFFFF); }
inline int32_t EffectOpacity(int32_t o) { return o < 0 || o > 100 ? 100 : o; }
// Maps a 0–100 opacity to a byte. For example, P(40) = 40 * 255 / 100 = 102.
inline int32_t P(int64_t p) { return int32_t(std::min<int64_t>(p, 100) * 255 / 100); }

inline uint32_t Depth(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return std::min({x, w - 1 - x, y, h - 1 - y}); }

bool ApplyInnerGlow(FIBITMAP* region, uint32_t nSize, uint32_t color, int32_t opacity, bool center, bool precise) {
  if (!IsFilterBitmap(region)) return false;
  const uint32_t w = FreeImage_GetWidth(region), h = FreeImage_GetHeight(region);
  if (w < 2 || h < 2) return false;
  // Number of rings reached. For example, nSize 50 on a 30 x 80 region gives n = 15, and a 2 x 2
  // region still gets 1.
  const uint32_t n = std::max<uint32_t>(1, std::min({nSize, w / 2, h / 2}));
  // A is the transparency at the outer ring. Each ring inward adds x more, so depth n - 1 stays
  // just short of fully transparent.
  const int32_t A = center ? 0 : 100 - opacity;
  const double x = double(100 - A) / n;
  // Opacity 0 without center gives A = 100 and x = 0, so nothing would show; the region is left as
  // it is and the call succeeds.
  if (!(x > 0)) return true;
  BitmapPtr layer(FreeImage_Allocate(int(w), int(h), 32));
  if (!layer) return false;
  const BYTE cb = BYTE(color >> 16), cg = BYTE(color >> 8), cr = BYTE(color);
  for (uint32_t y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(layer.get(), int(y));
    for (uint32_t i = 0; i < w; ++i, p += 4) {
      const uint32_t d = Depth(i, y, w, h);
      if (d < n) {
        p[FI_RGBA_BLUE] = cb, p[FI_RGBA_GREEN] = cg, p[FI_RGBA_RED] = cr;
        // Example with opacity 60 and n = 10: A = 40 and x = 6. Alpha is 255 - 102 = 153 at the
        // edge, 255 - P(70) = 77 at depth 5, and 255 - P(94) = 16 at depth 9.
        p[FI_RGBA_ALPHA] = BYTE(255 - P(A + int64_t(std::trunc(d * x))));
      }
      if (center) {
        p[FI_RGBA_BLUE] = cb, p[FI_RGBA_GREEN] = cg, p[FI_RGBA_RED] = cr;
        // Center mode turns the fade around. With A = 0 the edge ring ends at alpha 0 and the
        // rings toward depth n approach P(opacity), so the glow gathers inward.
        p[FI_RGBA_ALPHA] = BYTE(P(opacity) * (255 - p[FI_RGBA_ALPHA]) / 255);
      }
    }
  }
  // Unless precise is set, the hard steps between rings are smoothed by a Gaussian blur given n on
  // both axes. The layer is then composited at full opacity.
  if (!precise && !CGaussianBlur(layer.get(), n, n).Apply()) return false;
  return CImageCompositor(region, layer.get(), 0, 0, 100).Blend();
}

bool ApplySoftenBorder(FIBITMAP* region, uint32_t nSize, int32_t f, uint32_t background) {
  if (!IsFilterBitmap(region)) return false;
  const uint32_t w = FreeImage_GetWidth(region), h = FreeImage_GetHeight(region);
  // Opacity 100 would give x = 0 and E = 255 on every ring, so the call fails instead of changing
  // nothing.
  if (w < 2 || h < 2 || f == 100) return false;
  const uint32_t n = std::max<uint32_t>(1, std::min({nSize, w / 2, h / 2}));
  const double x = double(100 - f) / n;
  const bool is32 = FreeImage_GetBPP(region) == 32;
  // Every depth other than 32 bits is walked as 3-byte pixels.
  const unsigned step = is32 ? 4 : 3;
  // The colour value's top byte is blue, the same order the glow uses.
  const int bb = int(background >> 16 & 0xFF), bg = int(background >> 8 & 0xFF), br = int(background & 0xFF);
  for (uint32_t y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(region, int(y));
    for (uint32_t i = 0; i < w; ++i, p += step) {
      const uint32_t d = Depth(i, y, w, h);
      if (d >= n) continue;
      // E is the share that is kept. With f = 20 and n = 4, x = 20, so E = 51 at the edge (80 %
      // background, or alpha cut to a fifth) and E = 204 at depth 3.
      const int E = P(f + int64_t(std::trunc(d * x)));
      if (is32) {
        p[FI_RGBA_ALPHA] = BYTE(std::min(255, p[FI_RGBA_ALPHA] * E / 255));
      } else {
        const int D = 255 - E;
        p[FI_RGBA_BLUE] = ClampByte(p[FI_RGBA_BLUE] + (bb - p[FI_RGBA_BLUE]) * D / 255);
        p[FI_RGBA_GREEN] = ClampByte(p[FI_RGBA_GREEN] + (bg - p[FI_RGBA_GREEN]) * D / 255);
        p[FI_RGBA_RED] = ClampByte(p[FI_RGBA_RED] + (br - p[FI_RGBA_RED]) * D / 255);
      }
    }
  }
  return true;
}

bool ApplyInnerBevel(FIBITMAP* region, uint32_t nSize, uint32_t nSmoothness, bool invert, int32_t light, int32_t dark) {
  if (!IsFilterBitmap(region)) return false;
  const uint32_t w = FreeImage_GetWidth(region), h = FreeImage_GetHeight(region);
  if (w <= 1 || h <= 1) return false;
  // Band width is at least 1 and at most w / 2.
  const uint32_t s = std::min<uint32_t>(nSize == 0 ? 1 : nSize, w / 2);
  // Both band values pass through P, so the map holds bytes where 100 means a pixel stays
  // unchanged.
  BitmapPtr map = MakeBevelMap(w, h, s, uint32_t(P(light)), uint32_t(P(dark)), invert);
  if (!map) return false;
  if (!CAverageBlur(map.get(), nSmoothness).Apply()) return false;
  const unsigned step = FreeImage_GetBPP(region) / 8;
  for (uint32_t y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(region, int(y));
    const BYTE* m = FreeImage_GetScanLine(map.get(), int(y));
    for (uint32_t i = 0; i < w; ++i, p += step, m += 4) {
      const unsigned a = m[FI_RGBA_ALPHA];
      // Each colour channel is scaled by a / 100 and capped at 255. Light 60 gives 153, a factor
      // of 1.53; dark 20 gives 51, a factor of 0.51. A 32-bit alpha channel is not touched.
      for (int ch : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) p[ch] = BYTE(std::min(255u, p[ch] * a / 100));
    }
  }
  return true;
}

}  // namespace

BitmapPtr MakeBevelMap(uint32_t w, uint32_t h, uint32_t s, uint32_t light, uint32_t dark, bool invert) {
  BitmapPtr map(FreeImage_Allocate(int(w), int(h), 32));
  if (!map) return nullptr;
  // invert swaps which value goes to the left and top bands and which goes to the right and bottom
  // bands.
  const BYTE leftTop = BYTE(invert ? light : dark), rightBottom = BYTE(invert ? dark : light);
  const int64_t W = w, H = h, S = s;
  for (int64_t i = 0; i < H; ++i) {
    BYTE* p = FreeImage_GetScanLine(map.get(), int(i));
    for (int64_t j = 0; j < W; ++j, p += 4) {
      BYTE v;
      // The bands are tested in this order. Each side band stops at the diagonals (j < i, i < H -
      // j), so the corners split along mitres, and the top band takes whatever the others leave.
      if (j < S && j < i && i < H - j)
        v = leftTop;  // left band
      else if (i < S && i < j && j < W - i)
        v = rightBottom;  // bottom band
      else if (j > W - S && W - j < i && i < H - W + j)
        v = rightBottom;  // right band
      else if (i > H - S)
        v = leftTop;  // top band
      else
        v = 100;
      p[FI_RGBA_ALPHA] = v;
    }
  }
  return map;
}

namespace ops {

bool EffectInnerGlow(CImagingEngine& e, uint32_t nSize, int32_t nColor, int32_t nOpacity, bool bCenter, bool bPrecise,
                     Region region) {
  if (nSize == 0) return true;
  const uint32_t color = EffectColor(nColor);
  const int32_t opacity = EffectOpacity(nOpacity);
  return RunInRegion(e, region,
                     [&](FIBITMAP* b) { return ApplyInnerGlow(b, nSize, color, opacity, bCenter, bPrecise); });
}

bool EffectSoftenBorder(CImagingEngine& e, uint32_t nSize, int32_t nOpacity, Region region) {
  if (nSize == 0) return true;
  const int32_t f = EffectOpacity(nOpacity);
  const uint32_t background = std::min<uint32_t>(e.m_nBackgroundColor, 0xFFFFFF);
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplySoftenBorder(b, nSize, f, background); });
}

bool EffectInnerBevel(CImagingEngine& e, uint32_t nSize, uint32_t nSmoothness, bool bInvert, int32_t nLightOpacity,
                      int32_t nDarkOpacity, Region region) {
  // Unlike the glow and the softening, there is no shortcut for nSize 0; ApplyInnerBevel widens it
  // to 1.
  const int32_t light = EffectOpacity(nLightOpacity), dark = EffectOpacity(nDarkOpacity);
  return RunInRegion(e, region,
                     [&](FIBITMAP* b) { return ApplyInnerBevel(b, nSize, nSmoothness, bInvert, light, dark); });
}

}  // namespace ops
}  // namespace pixavon
