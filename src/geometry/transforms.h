// The size-changing and mirroring members of the working image: Resize, Crop,
// Expand, Shrink, the flips and the quarter turns. Each starts with HasImage
// and leaves the image unchanged when it fails.
#pragma once

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon::ops {

// mode: Exact 0, Fit 1, Zoom 2; resample: interpolation value (canvas.h).
bool Resize(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nResize, int32_t nResample);
// A width or height of 0 runs to the image's edge.
bool Crop(CImagingEngine& e, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight);
// Negative colour and opacity take the engine's background settings.
bool Expand(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor, int32_t nColor, int32_t nOpacity);
// The new area, if a dimension grows, takes the engine's background settings.
bool Shrink(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor);
bool FlipHorizontal(CImagingEngine& e, Region region);
bool FlipVertical(CImagingEngine& e, Region region);
// Quarter turns: counter-clockwise and clockwise.
bool RotateLeft(CImagingEngine& e);
bool RotateRight(CImagingEngine& e);

}  // namespace pixavon::ops
