/*
 * Walks a JPEG's marker segments from the start-of-image marker, handing each to a visitor; the
 * memory overload wraps its bytes in a bounds-checked reader and runs the same walk.
 */
#include "io/jpeg_segments.h"

#include <cstring>

namespace pixavon {

JpegWalk WalkJpegSegments(const SourceReader& read, uint64_t size, bool skipGarbage,
                          const std::function<bool(const JpegSegment&)>& visit) {
  uint8_t m[4];
  if (size < 4 || !read(0, m, 2) || m[0] != 0xFF || m[1] != 0xD8) return JpegWalk::Broken;
  uint64_t at = 2;
  // Four bytes are read per step, marker and length field, so fewer left or a failed read ends the
  // walk as End.
  while (at + 4 <= size && read(at, m, 4)) {
    if (m[0] != 0xFF) {
      if (!skipGarbage) return JpegWalk::Broken;
      ++at;
      continue;
    }
    JpegSegment s;
    s.marker = m[1];
    s.at = at;
    if (s.marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (s.marker == 0xD9 || s.marker == 0xDA) return JpegWalk::End;
    if (s.marker == 0x00 || s.marker == 0x01 || (s.marker >= 0xD0 && s.marker <= 0xD8)) {  // no length field
      if (!visit(s)) return JpegWalk::Stopped;
      at += 2;
      continue;
    }
    s.length = uint32_t(m[2]) << 8 | m[3];
    if (s.length < 2) return JpegWalk::Broken;
    if (!visit(s)) return JpegWalk::Stopped;
    // The length counts its own two bytes: a segment at 2 with length 16 puts the next marker at 2
    // + 2 + 16 = 20.
    at += 2 + uint64_t(s.length);
  }
  return JpegWalk::End;
}

JpegWalk WalkJpegSegments(const uint8_t* data, size_t size, bool skipGarbage,
                          const std::function<bool(const JpegSegment&)>& visit) {
  const SourceReader read = [&](uint64_t offset, uint8_t* buffer, size_t n) {
    if (!data || offset > size || n > size - offset) return false;
    std::memcpy(buffer, data + offset, n);
    return true;
  };
  return WalkJpegSegments(read, size, skipGarbage, visit);
}

}  // namespace pixavon
