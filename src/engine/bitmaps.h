// Allocation of bitmaps whose size a caller chooses (rescaling: core/rescale.h).
//
// Allocation asks the memory check of platform/memory.h first: a size the machine
// cannot hold gives null (and the member false) instead of an allocation
// whose pages would get the process killed when touched.
#pragma once

#include <FreeImage.h>

#include "engine/engine.h"

namespace pixavon {

// Whether an image of width x height pixels of `bpp` bits may be made: within
// the policy's max_output_pixels and the memory available. A refusal notes
// its reason ("too large" for the policy, "out of memory" for the memory).
bool MayMakeBitmap(uint64_t width, uint64_t height, unsigned bpp);

// Pixel rows from this size on go into memory of our own (huge pages where
// the kernel can, see platform/pixel_memory.h); smaller ones into FreeImage's.
constexpr uint64_t kOwnPixelsFrom = 1u << 20;

// A zero-filled bitmap over pixel memory of our own, released with it by
// BitmapDeleter; null when that memory cannot be had. `rowBytes` is pitch x
// height.
BitmapPtr AllocateOverOwnPixels(uint32_t type, uint32_t width, uint32_t height, uint32_t bpp, uint32_t pitch,
                                uint32_t red, uint32_t green, uint32_t blue, uint64_t rowBytes);

// FreeImage_Allocate (all bytes zero; 24- and 32-bit rows from kOwnPixelsFrom
// in pixel memory of our own, which costs a few page faults instead of one a
// page); null when the size is 0, above what FreeImage takes, or refused by
// MayMakeBitmap.
BitmapPtr AllocateBitmap(uint64_t width, uint64_t height, unsigned bpp);

// AllocateBitmap without asking MayMakeBitmap, for work images whose size the
// caller has already answered for (a rescale's result, say); null when the
// size is 0 or above what FreeImage takes, or the allocation fails.
BitmapPtr AllocatePixels(uint64_t width, uint64_t height, unsigned bpp);

// A copy of `b`'s pixels to read from while `b` changes: same size, type,
// depth and rows, without palette, metadata or profile. 24- and 32-bit rows
// of kOwnPixelsFrom and more go into pixel memory of our own and are copied
// on the pool (FreeImage_Clone copies them on one thread into memory whose
// every page faults on first touch); other bitmaps are cloned. Null when the
// memory cannot be had.
BitmapPtr CopyPixels(FIBITMAP* b);

// What a bitmap that replaces another keeps of it: FreeImage's conversions,
// rescaling and rotation copy the metadata models but drop the ICC profile,
// and a bitmap made anew has neither. Copies the ICC profile of `from` to
// `to` (unless the profile describes CMYK and `to` is not CMYK), and the
// metadata models and resolution when `to` has no metadata at all. Pixels
// are not touched. Nothing happens when either is null or both are the same.
void CopyMetadataForReplacement(FIBITMAP* from, FIBITMAP* to);

}  // namespace pixavon
