// Clear and Opacity: members that change the image's coverage rather than its
// geometry. Negative colour and opacity arguments take the engine's background
// settings; a colour above 0xFFFFFF is white and an opacity above 100 is 100.
#pragma once

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon::ops {

// Paints the rectangle in the colour, and on 32-bit images at the opacity, in
// place. The rectangle is read like a region (unsigned; a width or height of 0,
// or one reaching past the edge, runs to the edge). False, with nothing
// painted, when the left or top lies outside the image.
bool Clear(CImagingEngine& e, int32_t nColor, int32_t nOpacity, Region rect);

// Lays the region at nOpacity (above 100 counts as 100) over the colour at the
// background opacity. The result is pasted at the region's position, so a
// region whose left or top lies outside the image gives false.
bool Opacity(CImagingEngine& e, uint32_t nOpacity, int32_t nColor, int32_t nBackgroundOpacity, Region region);

}  // namespace pixavon::ops
