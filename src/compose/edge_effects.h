// Edge effects inside the image (or a region) without changing its size: an
// inner glow running inward from the edges, a border softened toward
// transparency or the background colour, and an inner bevel that brightens
// and darkens the edges.
//
// Where this family differs from the common conventions:
// - Ring depth: a pixel's depth is min(x, w - 1 - x, y, h - 1 - y), 0 on the
//   outermost ring. The glow and the softening reach n = min(nSize, w / 2,
//   h / 2) rings (at least 1).
// - P(p) = min(p, 100) * 255 / 100 is an opacity as a byte.
// - Colours: negative is 0, above 0xFFFFFF white; opacities: negative or above
//   100 count as 100.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// The inner bevel's map before smoothing: alpha per pixel (columns j from the
// left, scan lines i from the bottom) of a new 32-bit bitmap, 100 where the
// image stays and the light or dark value in the four bands.
BitmapPtr MakeBevelMap(uint32_t w, uint32_t h, uint32_t s, uint32_t light, uint32_t dark, bool invert);

namespace ops {

// nSize 0: true at once (no image needed).
bool EffectInnerGlow(CImagingEngine& e, uint32_t nSize, int32_t nColor, int32_t nOpacity, bool bCenter, bool bPrecise,
                     Region region);
// nSize 0: true at once. False for opacity 100 (nothing would change).
bool EffectSoftenBorder(CImagingEngine& e, uint32_t nSize, int32_t nOpacity, Region region);
// Band width nSize (0 counts as 1, at most half the width), smoothed by the
// average blur with nSmoothness.
bool EffectInnerBevel(CImagingEngine& e, uint32_t nSize, uint32_t nSmoothness, bool bInvert, int32_t nLightOpacity,
                      int32_t nDarkOpacity, Region region);

}  // namespace ops
}  // namespace pixavon
