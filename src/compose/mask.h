// Masks: Mask turns the pixels of the image (or a region) into one colour
// while keeping (Normal), inverting (Invert) or ignoring (Overlay: a colour
// overlay) their transparency; the mask overlay uses the alpha channel of a
// second, 32-bit image as a stencil, so that the image gives way to a
// background colour where the stencil is transparent.
//
// Where this family differs from the common conventions:
// - Mask works on a clone of the region, which replaces the working image (the
//   whole image) or is pasted back (a rectangle).
// - P(p) = min(p, 100) * 255 / 100 is an opacity as a byte.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"
#include "io/second_image.h"

namespace pixavon {

enum : int32_t { kMaskNormal = 0, kMaskInvert = 1, kMaskOverlay = 2 };

// The mask of one bitmap in place: colour 0x00BBGGRR (0..0xFFFFFF), alpha A
// (0..255), mode, and the background colour that a 24-bit bitmap mixes the
// colour with in the Normal and Invert modes.
bool ApplyMask(FIBITMAP* bitmap, uint32_t color, uint32_t A, int32_t mode, uint32_t background);

// The stencil operation: the stencil's alpha (inverted with `invert`) keeps
// the bitmap; where it is transparent the bitmap takes the background colour
// at background alpha t. The stencil must be 32-bit; one of another size is
// stretched to the bitmap's size first (Catmull-Rom).
bool ApplyMaskOverlay(FIBITMAP* bitmap, FIBITMAP* stencil, bool invert, uint32_t background, uint32_t t);

namespace ops {

// Colour: negative gives 0, above 0xFFFFFF white; opacity: negative or above
// 100 gives 100; a mode other than 0..2 is Normal.
bool Mask(CImagingEngine& e, int32_t nMaskColor, int32_t nMaskOpacity, int32_t nMask, Region region);
// Colour and opacity: negative takes the engine's background setting.
bool MaskOverlay(CImagingEngine& e, const SecondImageSource& stencil, bool bInvert, int32_t nBackgroundColor,
                 int32_t nBackgroundOpacity, Region region);

}  // namespace ops
}  // namespace pixavon
