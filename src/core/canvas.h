// Canvas helpers of the geometry family, shared across the system: cropping,
// changing the canvas size (with painted or stretched borders), rescaling the
// working image, and the rules that turn the colour and opacity arguments of
// the geometry members into engine defaults.
//
// Where this family differs from the common conventions (engine/engine.h):
// - The bitmaps are 24- or 32-bit; positions count from the top-left pixel.
// - A helper that replaces a bitmap unloads the old one only once the new one
//   exists, so a failure leaves the caller's bitmap as it was (except where a
//   helper says otherwise).
// - Anchors: Center 0, TopLeft 1, TopCenter 2, TopRight 3, MiddleLeft 4,
//   MiddleRight 5, BottomLeft 6, BottomCenter 7, BottomRight 8. Horizontally
//   0, 2 and 7 are centred and 3, 5 and 8 right-aligned; vertically 0, 4 and 5
//   are centred and 6, 7 and 8 bottom-aligned; all others align to the left or
//   top.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/defaults.h"
#include "engine/engine.h"

namespace pixavon {

// The largest side a working image may have.
inline constexpr uint32_t kMaxCanvasSide = 65536;

// The FreeImage filter of an interpolation value: Bicubic 0 (Catmull-Rom),
// BicubicSmoother 1 (B-spline), BicubicSharper 2 (bicubic), Bilinear 3; any
// other value (NearestNeighbor 4 among them) gives the box filter.
FREE_IMAGE_FILTER FilterFromResample(int32_t resample);

// Replaces the bitmap by its rectangle (left, top, width, height). A left or
// top outside the bitmap is pulled to the last column or row, and a size that
// reaches past an edge is cut at it. False for an empty bitmap or rectangle,
// or when the copy cannot be made (the bitmap is then unchanged).
bool CropBitmap(BitmapPtr& bitmap, uint32_t left, uint32_t top, uint32_t width, uint32_t height);
bool CropBitmap(FIBITMAP*& bitmap, uint32_t left, uint32_t top, uint32_t width, uint32_t height);

// Gives the bitmap a canvas of newWidth x newHeight, placing the image by the
// anchor: a dimension that shrinks is cropped, one that grows gets a border.
// The border is painted in `color` at `opacity` (a negative colour counts as
// white, a negative opacity as 0; values above 0xFFFFFF and 100 are cut to
// them), and on 32-bit images the image's own transparent pixels are blended
// over that fill. With stretchEdges the border is not painted: the canvas
// starts as the image stretched to the new size (box filter), so the border
// repeats the pixels near each edge; the convolution and neighbourhood filters
// use this form to give their kernels something to read past the edges.
// False when the size is 0, above 65536, unchanged, or a step fails; the
// bitmap is then unchanged, except that a failing final blend leaves the new
// canvas in place.
bool ResizeCanvas(BitmapPtr& bitmap, uint32_t newWidth, uint32_t newHeight, int32_t anchor, int32_t color,
                  int32_t opacity, bool stretchEdges);
bool ResizeCanvas(FIBITMAP*& bitmap, uint32_t newWidth, uint32_t newHeight, int32_t anchor, int32_t color,
                  int32_t opacity, bool stretchEdges);

// Places a transformed image on a fresh canvas of its own size painted (on
// 32-bit images) in the colour at the opacity, so that the image's
// transparent parts show the background; the canvas replaces `bitmap`. The
// result is the blend's. On 24-bit images the canvas would receive an exact
// copy of the image, so the image itself takes the bitmap's place. False,
// with `bitmap` unchanged, when the canvas cannot be allocated.
bool PlaceOnBackground(BitmapPtr& bitmap, BitmapPtr image, uint32_t color, int32_t opacity);

}  // namespace pixavon
