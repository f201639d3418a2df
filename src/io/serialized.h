// The serialized bitmap stream: raw pixels with a small header, used to carry
// bitmaps between objects and calls without encoding.
//
// Layout (numbers little-endian, unsigned 32-bit):
//   0  "SBMP"            magic
//   4  0                 reserved byte
//   5  L                 total length: 23 + W * H * c
//   9  W, 13 H           width and height in pixels
//   17 depth             24 or 32 bits per pixel
//   21 0                 reserved byte
//   22 pixel rows        H rows of W * c bytes (c = 4 for 32 bits, else 3),
//                        scan line 0 (the bottom row) first, no padding
//   L-1 0                trailer byte
//
// The writer takes 24-bit and 32-bit bitmaps only, and only when L fits in 32
// bits. The reader accepts depths 24 and 32 only, sides 1 to 65535, and a
// length field equal to 23 + W * H * c that is no larger than the bytes
// supplied; it never reads past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// Writes a 24-bit or 32-bit bitmap as a stream into `out` (replacing its
// contents). False (out empty) for a null bitmap, another depth, a length that
// does not fit in 32 bits, or when memory runs out.
bool WriteSerializedBitmap(FIBITMAP* bitmap, std::vector<uint8_t>& out);

// Reads a stream into a new bitmap; null when the stream is refused.
BitmapPtr ReadSerializedBitmap(const uint8_t* data, size_t size);

namespace ops {

// The working image, or a region of it, as a stream (empty on failure).
bool Serialize(CImagingEngine& e, Region region, std::vector<uint8_t>& out);
// Replaces the working image's pixels by the stream's bitmap; with no image
// it first creates one of the stream's size (formats from Create).
bool Deserialize(CImagingEngine& e, const uint8_t* data, size_t size);
// Clears the engine, then Deserialize.
bool LoadFromSerializedStream(CImagingEngine& e, const uint8_t* data, size_t size);

}  // namespace ops
}  // namespace pixavon
