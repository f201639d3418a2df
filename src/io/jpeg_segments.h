// The one walk over a JPEG's marker segments, up to its image data: the
// decoder guards (the frame header's size, the Exif blocks' directories)
// and the Exif block's place for the orientation and lossless members all
// read the segments through it.
#pragma once

#include <cstdint>
#include <functional>

#include "io/guards.h"

namespace pixavon {

struct JpegSegment {
  uint8_t marker = 0;   // the byte after 0xFF
  uint64_t at = 0;      // where its 0xFF is
  uint32_t length = 0;  // its length field (the payload and the field itself); 0 for a marker without one
};

enum class JpegWalk {
  End,      // the image data (SOS), the end of the image (EOI) or of the bytes was reached
  Stopped,  // the visitor stopped the walk
  Broken,   // no start-of-image marker, a byte other than 0xFF where a marker belongs
            // (unless garbage is skipped as libjpeg does), or a length below 2
};

// Walks the segments of `size` bytes read through `read`, from the
// start-of-image marker on; `visit` returns false to stop. Fill bytes
// (0xFF 0xFF) are passed over; the markers without a length (TEM, RSTn,
// SOI) are visited with length 0. With skipGarbage, bytes between segments
// that are no marker are passed over, as libjpeg does.
JpegWalk WalkJpegSegments(const SourceReader& read, uint64_t size, bool skipGarbage,
                          const std::function<bool(const JpegSegment&)>& visit);

// The same over bytes in memory.
JpegWalk WalkJpegSegments(const uint8_t* data, size_t size, bool skipGarbage,
                          const std::function<bool(const JpegSegment&)>& visit);

// Whether a marker starts a frame (SOF0-SOF15 but DHT, JPG and DAC).
inline bool IsJpegFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace pixavon
