// The working image as a plain array of pixels and back (pxGetPixels,
// pxSetPixels): rows from the top, bytes R G B or R G B A per pixel, any
// stride of at least a row. No file format is involved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

namespace pixavon::ops {

// What a pixel copy answers: done, or which kind of refusal (the reason is
// recorded in the engine as well).
enum class PixelCopy { Done, NoImage, BadArgument, NoMemory, Unexpected };

// Copies the working image into `buffer` (height rows of `stride` bytes,
// `channels` 3 or 4; an image without alpha reads as opaque). Refused, with
// the reason recorded, when there is no image, the channels or the stride
// are wrong, or the image is not 24 or 32 bits. The buffer must be non-null.
PixelCopy CopyPixelsTo(CImagingEngine& e, uint8_t* buffer, size_t stride, uint32_t channels);

// Replaces the working image with width x height pixels read from `buffer`
// (channels 3 gives a 24-bit image, 4 a 32-bit one with that alpha); the
// engine is left as Create leaves it: no file behind the image, the default
// format. Refused, with the image unchanged and the reason recorded, for a bad
// size, channel count or stride, or an image the machine cannot hold. The
// buffer must be non-null.
PixelCopy ReplaceWithPixels(CImagingEngine& e, uint32_t width, uint32_t height, uint32_t channels,
                            const uint8_t* buffer, size_t stride);

}  // namespace pixavon::ops
