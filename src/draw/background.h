// Backgrounds: the image (or a region of it) laid over a solid colour or a
// checkerboard, and a rectangle faded toward a background colour with an
// opacity gradient. They work on pixels directly (no drawing surface), in the
// region frame, with CImageFill and CImageCompositor; only 24- and 32-bit
// images are painted.
#pragma once

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon::ops {

// nColor negative: the background colour setting; nOpacity negative: the
// background opacity setting.
bool DrawBackground(CImagingEngine& e, int32_t nColor, int32_t nOpacity, int32_t nOverlayOpacity, Region region);
// Cells of nSize pixels (0 counts as 1), the top-left one light; colours
// negative: white and 0xCCCCCC.
bool DrawCheckerboard(CImagingEngine& e, uint32_t nSize, int32_t nColorLight, int32_t nColorDark, int32_t nOpacity,
                      int32_t nOverlayOpacity, Region region);
// Fades the rectangle from nOpacityBegin (left, or top when nGradient is
// Vertical) to nOpacityEnd toward the background colour and opacity
// (negative: the settings).
bool DrawRectangleTransparent(CImagingEngine& e, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight,
                              int32_t nOpacityBegin, int32_t nOpacityEnd, int32_t nGradient, int32_t nBackgroundColor,
                              int32_t nBackgroundOpacity);

}  // namespace pixavon::ops
