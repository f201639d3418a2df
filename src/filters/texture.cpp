/*
 * Tiles a rescaled copy of a texture over an image, centred, and either shifts each pixel's colour
 * against the texel's brightness or blends the texel in. Apply sizes the tile, takes each axis's
 * offset from Origin, then reads for each pixel the texel at that offset plus the pixel's
 * position, modulo the tile side.
 */
#include "filters/texture.h"

#include <algorithm>
#include <cmath>

#include "core/fill_blend.h"
#include "core/pixels.h"
#include "core/rescale.h"

namespace pixavon {

CTextureFilter::CTextureFilter(FIBITMAP* image, FIBITMAP* texture, int32_t nOpacity, bool bOverlay, int32_t nScaling)
    : m_image(image), m_texture(texture), m_strength(OpacityToAlpha(nOpacity)), m_overlay(bOverlay) {
  // A scaling of 30 acts as 50 and one of 500 as 200.
  m_scale = double(std::clamp(nScaling, 50, 200)) / 100;
}

uint32_t CTextureFilter::Origin(uint32_t W, uint32_t w) {
  // For W=100 and w=30 the offset is (30-10)/2=10, giving 20 columns, two whole tiles, then 20
  // columns. A tile wider than the image shows its centre: W=100 and w=160 start at column 30.
  if (w < W) return (w - W % w) / 2;
  if (W < w) return (w - W) / 2;
  return 0;
}

bool CTextureFilter::Apply() {
  if (!IsFilterBitmap(m_image) || !IsFilterBitmap(m_texture)) return false;
  const uint32_t texW = FreeImage_GetWidth(m_texture), texH = FreeImage_GetHeight(m_texture);
  BitmapPtr tile;
  if (m_scale != 1) {
    const double sw = std::trunc(texW * m_scale), sh = std::trunc(texH * m_scale);
    // A one-pixel side at scale 0.5 truncates to 0, and the call fails.
    if (sw < 1 || sh < 1) return false;
    tile = RescaleLikeFreeImage(m_texture, int(sw), int(sh), FILTER_CATMULLROM);
  } else {
    tile.reset(FreeImage_Clone(m_texture));
  }
  if (!IsFilterBitmap(tile.get())) return false;

  const uint32_t W = FreeImage_GetWidth(m_image), H = FreeImage_GetHeight(m_image);
  const uint32_t w = FreeImage_GetWidth(tile.get()), h = FreeImage_GetHeight(tile.get());
  const uint32_t ox = Origin(W, w), oy = Origin(H, h);
  const unsigned step = FreeImage_GetBPP(m_image) / 8, tstep = FreeImage_GetBPP(tile.get()) / 8;
  const bool image32 = step == 4, tile32 = tstep == 4;
  const int S = int(m_strength);
  for (uint32_t y = 0; y < H; ++y) {
    BYTE* d = RowFromTop(m_image, y);
    const BYTE* trow = RowFromTop(tile.get(), (oy + y) % h);
    for (uint32_t x = 0; x < W; ++x, d += step) {
      const BYTE* t = trow + size_t((ox + x) % w) * tstep;
      const int ta = tile32 ? t[FI_RGBA_ALPHA] : 255;
      if (!m_overlay) {
        const int o = tile32 ? S - S * ta / 255 : 0;
        // For an opaque white texel at S=255, u=381*255/765=127, so the pixel darkens by 127; a
        // black texel gives -128 and lightens the pixel. The image's alpha channel is left as it
        // was.
        const int u = (t[FI_RGBA_BLUE] + t[FI_RGBA_GREEN] + t[FI_RGBA_RED] - 384) * (S - o) / 765;
        for (int ch : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) d[ch] = ClampByte(d[ch] - u);
      } else {
        const uint32_t k = uint32_t(ta * S / 255);
        if (image32)
          BlendPixel32(d, t, k);
        else
          BlendPixel24(d, t, k);
      }
    }
  }
  return true;
}

namespace ops {

bool FilterTexture(CImagingEngine& e, const SecondImageSource& source, int32_t nOpacity, bool bOverlay,
                   int32_t nScaling, Region region) {
  if (!HasImageCheck(e)) return false;
  // The texture is loaded only after the image check, and it stays alive until RunInRegion
  // returns.
  BitmapPtr texture = LoadSecondImage(source);
  if (!texture) return false;
  return RunInRegion(
      e, region, [&](FIBITMAP* b) { return CTextureFilter(b, texture.get(), nOpacity, bOverlay, nScaling).Apply(); });
}

}  // namespace ops
}  // namespace pixavon
