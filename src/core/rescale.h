// Rescaling with FreeImage_Rescale's arithmetic, on the pool.
//
// For 24- and 32-bit images the filters, the weights, the order of every sum,
// the rounding of the intermediate image to bytes and the result's header and
// metadata are FreeImage's, so the bytes are the same (a test compares them
// over sizes, filters and thread counts). What differs is the organisation:
// the result is made in strips of rows, each on a thread of its own, and the
// intermediate image is kept only a filter window deep per strip instead of
// whole. Other kinds of image, and a rescale to the same size, go to
// FreeImage_Rescale itself.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// Whether RescaleLikeFreeImage computes `source`'s rescale itself (24- and
// 32-bit images), keeping only a few intermediate rows per thread; other
// images go to FreeImage_Rescale and its whole intermediate image.
bool RescalesHere(FIBITMAP* source);

// What FreeImage_Rescale(source, width, height, filter) returns: null where
// it gives null (no pixels, a size of 0 or less, an unknown filter, an
// allocation that fails).
BitmapPtr RescaleLikeFreeImage(FIBITMAP* source, int width, int height, FREE_IMAGE_FILTER filter);

// FreeImage_Rescale of `source` to width x height with `filter` (through
// RescaleLikeFreeImage); null when
// MayMakeBitmap refuses the result, when the result and the rescaler's
// intermediate image do not fit in the memory available, or when FreeImage
// fails.
BitmapPtr RescaleBitmap(FIBITMAP* source, uint64_t width, uint64_t height, FREE_IMAGE_FILTER filter);

}  // namespace pixavon
