// Free rotation and straightening.
//
// Angles are degrees; a positive angle turns the picture clockwise (FreeImage
// counts counter-clockwise, so the angle is passed as 360 - x). Colours and
// opacities reaching the core operations are already resolved (0x00BBGGRR,
// 0 to 100); the members resolve the engine defaults first.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// Sizing modes of RotateBitmap.
enum RotateMode : int32_t { kRotateFit = 0, kRotateResize = 1, kRotateExpand = 2, kRotateCrop = 3, kRotateMask = 4 };

// Turns the bitmap by `degrees`. Fit shrinks the turned picture into the old
// size, Resize squeezes it to exactly the old size, Expand (and any other
// value) keeps the whole turned picture, Crop cuts the old size from its
// centre, Mask keeps the size and fills the uncovered corners by mirroring.
// On 32-bit bitmaps the uncovered corners show the colour at the opacity.
// False, with the bitmap unchanged, when the turn fails; a failing final blend
// leaves the new canvas in place. A NaN or infinite angle is refused.
bool RotateBitmap(BitmapPtr& bitmap, float degrees, int32_t mode, uint32_t color, int32_t opacity);

// Turns the bitmap by `degrees` (cut to -45..45) keeping its size, then cuts
// away the margins the turn leaves uncovered. False, with the bitmap
// unchanged, when the turn or the cut fails or the margins leave nothing.
bool StraightenBitmap(BitmapPtr& bitmap, float degrees, uint32_t color, int32_t opacity);

namespace ops {

// 0 degrees: true at once, with or without an image. Negative colour and
// opacity take the engine's background settings.
bool Rotate(CImagingEngine& e, float nDegrees, int32_t nRotation, int32_t nColor, int32_t nOpacity);
bool Straighten(CImagingEngine& e, float nDegrees, int32_t nColor, int32_t nOpacity);

}  // namespace ops
}  // namespace pixavon
