// Layer effects around the whole working image, which usually make the canvas
// larger: an outer glow, a drop shadow cast at an angle, and a border line
// (straight, or with rounded corners).
//
// They are compositions of other members' operations run one after the other
// on the working image: the silhouette is Mask (mode Normal), the canvas grows
// by Resize (Exact, Bicubic) or Expand (new area in the engine's background
// colour and opacity), the softening is FilterBlurGaussian, and a copy of the
// image as it was before the effect (the kept copy) is blended back on top
// with the compositor at opacity 100.
//
// Where this family differs from the common conventions:
// - Colours: negative is 0 (black), above 0xFFFFFF white; opacities: negative
//   or above 100 count as 100. Sizes and blur amounts count at most 250, the
//   shadow's angle at most 360.
// - A failing step does not leave a half-made effect behind: the sizes are
//   checked before anything changes, the glow and the shadow put the kept
//   copy back as the working image when a later step fails, and the border
//   draws its layer before it changes the image.
#pragma once

#include <cstdint>

#include "core/pen.h"
#include "engine/engine.h"

namespace pixavon {

// The offsets and blur margins of a shadow of size S and blur B at an angle
// (degrees, clockwise from straight up, at most 360), and the anchors and the
// position of the kept copy that put the shadow on the angle's side.
struct ShadowGeometry {
  uint32_t OX = 0, OY = 0;  // offset of the silhouette from the kept copy
  uint32_t BX = 0, BY = 0;  // blur radii, also the margins added for the blur
  int32_t firstAnchor = 0, secondAnchor = 0;
  uint32_t keptX = 0, keptY = 0;
};
ShadowGeometry ComputeShadowGeometry(uint32_t nSize, uint32_t nBlur, uint32_t nAngle);

// The ceiling rule of the shadow: a value within 1e-9 of an integer is that
// integer, any other value is rounded up. For non-negative values.
uint32_t CeilingRule(double d);

namespace ops {

// nSize and nBlur both 0: true at once (no image needed). Otherwise the
// silhouette is stretched to reach nSize pixels past every edge, then given a
// margin of nBlur pixels and blurred with that radius; the kept copy sits at
// (nSize + nBlur, nSize + nBlur). bKeepSize scales the result back to the
// image's size.
bool EffectOuterGlow(CImagingEngine& e, uint32_t nSize, uint32_t nBlur, int32_t nColor, int32_t nOpacity,
                     bool bKeepSize);

// nSize and nBlur both 0: true at once. The silhouette is offset by nSize
// pixels toward the angle (0 up, 90 right, 180 down, 270 left), the larger
// of the two offsets being nSize; the blur margin is added on the shadow's
// side.
bool EffectShadow(CImagingEngine& e, uint32_t nSize, uint32_t nBlur, int32_t nColor, int32_t nOpacity, uint32_t nAngle,
                  bool bKeepSize);

// A border of the resolved pen's width p around the image: the canvas grows by
// 2p (by 2p - 2 with rounded corners and p >= 2) and the border is drawn on a
// transparent layer that is blended on at the pen's opacity. nRadius 0 gives
// a straight border; a radius too large becomes half the image's shorter
// side. The corners of the image are rounded first (RoundEdges, background
// opacity 0). nBackgroundColor and nBackgroundOpacity negative: the engine's
// background settings (for the new area).
bool EffectBorder(CImagingEngine& e, uint32_t nRadius, bool bKeepSize, const PenArgs& pen, int32_t nBackgroundColor,
                  int32_t nBackgroundOpacity);

}  // namespace ops
}  // namespace pixavon
