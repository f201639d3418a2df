// EffectButton: a button look drawn over the whole image with four
// trapezoids along its edges, light at the top and left, dark at the bottom
// and right (swapped when sunken), plain or fading inward.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace pixavon::ops {

// nSize is the bevel width (0 counts as 1, at most half the width and half
// the height). Colours: negative 0, above 0xFFFFFF white; opacities:
// negative or above 100 count as 100.
bool EffectButton(CImagingEngine& e, uint32_t nSize, bool bSunken, bool bSmooth, int32_t nLightColor,
                  int32_t nLightOpacity, int32_t nDarkColor, int32_t nDarkOpacity);

}  // namespace pixavon::ops
