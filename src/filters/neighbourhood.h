// Neighbourhood and light effects: median and despeckle, oil paint, soft glow,
// zoom and radial blurs, tile reflect and the lens flare. Each output pixel
// gathers many source pixels along a window, a ray, an arc or a tile pattern.
//
// Where this family differs from the common conventions:
// - Windows read past the edges from the padded copy of core/pixels.h (the
//   box-stretched border), with a grey copy of it (luminance in blue, green
//   and red) as the sort key of the median and the oil paint.
// - The blurs along rays and arcs weight their samples by alpha (255 on
//   24-bit) and, on 32-bit, average the alpha as well.
// - Scan lines count rows from the bottom; rows count from the top.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// Tile reflect of a 24- or 32-bit bitmap: 17 samples a pixel through the
// tangent-curved tiles. TileReflect runs rows on the thread pool and, for
// unturned tiles (angle 0), computes the sample columns and rows once each;
// TileReflectPlain is the pixel-by-pixel reference it is compared with.
bool TileReflect(FIBITMAP* image, int32_t nAngle, uint32_t nSize, int32_t nCurvature, bool alphaBlending);
bool TileReflectPlain(FIBITMAP* image, int32_t nAngle, uint32_t nSize, int32_t nCurvature, bool alphaBlending);

}  // namespace pixavon

namespace pixavon::ops {

// Window side 2 for levels below 2, else min(nLevel, 25).
bool FilterMedian(CImagingEngine& e, uint32_t nLevel, Region region);
// FilterMedian with level 2.
bool FilterDespeckle(CImagingEngine& e, Region region);
// Radius 0 counts as 1; at most 15.
bool FilterOilPaint(CImagingEngine& e, uint32_t nRadius, Region region);
bool FilterSoftGlow(CImagingEngine& e, uint32_t nBlur, int32_t nBrightness, int32_t nContrast, Region region);
bool FilterBlurZoom(CImagingEngine& e, uint32_t nAmount, Region region);
bool FilterBlurRadial(CImagingEngine& e, uint32_t nAngle, Region region);
bool FilterTileReflect(CImagingEngine& e, int32_t nAngle, uint32_t nSize, int32_t nCurvature, bool bAlphaBlending,
                       Region region);
// The flare centre in region pixels from the top-left, limited to the last
// column and row.
bool FilterLensFlare(CImagingEngine& e, uint32_t nX, uint32_t nY, Region region);

}  // namespace pixavon::ops
