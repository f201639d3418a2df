// FreeImage_Rotate's turn computed here, byte for byte, with its passes on the
// thread pool.
//
// FreeImage turns by a multiple of 90 degrees (a plain copy) followed, for
// what is left (-45..45 degrees), by three shears: one horizontal, one
// vertical, one horizontal. Each shear moves every row (or column) by its own
// offset and blends neighbouring pixels with a running remainder along that
// row (or column), so rows (columns) are independent of each other: they are
// split over the pool. The offsets that FreeImage accumulates from one column
// or row to the next are accumulated here in the same order before the split.
//
// Reimplemented: 8-bit (the background's first byte is the palette index),
// 24- and 32-bit bitmaps, and the 16-bit and float types FreeImage turns
// (UINT16, RGB16, RGBA16, FLOAT, RGBF, RGBAF). Anything else (1-bit, which
// FreeImage turns by right angles only, 4-bit, 16-bit 5-6-5) goes to
// FreeImage_Rotate itself. `background` is null (black) or one pixel of the
// bitmap's own layout (bytes per pixel as FreeImage_GetLine / width), as
// FreeImage_Rotate reads it. The result carries what FreeImage_Rotate gives
// it: the palette, transparency table and background colour of an 8-bit
// bitmap, and the metadata.
#pragma once

#include <FreeImage.h>

#include "engine/engine.h"

namespace pixavon {

// True when TurnByShears computes the turn itself rather than calling FreeImage.
bool TurnedHere(FIBITMAP* bitmap);

// FreeImage_Rotate(bitmap, degrees, background): counter-clockwise for positive
// angles. Null when FreeImage would give null (no pixels, failed allocation, a
// 1-bit bitmap turned by other than a right angle, an unsupported type).
BitmapPtr TurnByShears(FIBITMAP* bitmap, double degrees, const void* background);

// The same, one row or column at a time on the caller, in FreeImage's order:
// the reference the pooled passes are compared with.
BitmapPtr TurnByShearsPlain(FIBITMAP* bitmap, double degrees, const void* background);

}  // namespace pixavon
