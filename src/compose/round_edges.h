// RoundEdges: cuts the corners of the image (or a region) to a rounded
// rectangle; what lies outside gives way to a background colour.
#pragma once

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon::ops {

// nRadius 0 counts as 1; a radius too large for the region becomes half its
// shorter side. nBackgroundColor and nBackgroundOpacity negative: the
// background settings.
bool RoundEdges(CImagingEngine& e, uint32_t nRadius, bool bAntiAliasing, int32_t nBackgroundColor,
                int32_t nBackgroundOpacity, Region region);

}  // namespace pixavon::ops
