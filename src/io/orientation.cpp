/*
 * Reads a bitmap's Exif orientation, turns and mirrors its pixels into orientation 1, and writes
 * the tag back as 1, both in FreeImage's parsed main Exif tags and in the raw Exif block kept
 * under the "ExifRaw" key. OrientationValue is the single parser of raw blocks, and both
 * PatchExifOrientation and ReadExifOrientation go through it. FindJpegExif and FindPngExif locate
 * a block in file bytes. AttachExifBlock stores a block under the key where AutoOrientBitmap and
 * SetExifOrientation look for it. AutoOrientBitmap reads the tag, then runs ApplyOrientation, and
 * only after that calls SetExifOrientation.
 */
#include "io/orientation.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/shear_turn.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"
#include "io/jpeg_segments.h"
#include "platform/options.h"

namespace pixavon {

namespace {

// Compared against the tag of each raw directory entry, and set as the tag id of the parsed tag
// that SetExifOrientation writes.
constexpr uint16_t kOrientationTag = 0x0112;

// The turned copy takes the metadata and then replaces the caller's bitmap. If the turn fails, the
// original bitmap stays in place and false is returned.
bool Turn(BitmapPtr& bitmap, double degrees) {
  BitmapPtr turned = TurnByShears(bitmap.get(), degrees, nullptr);
  if (!turned) return false;
  CopyMetadataForReplacement(bitmap.get(), turned.get());
  bitmap = std::move(turned);
  return true;
}

}  // namespace

// Only a SHORT tag with at least one value counts. Its first value is read as a native uint16_t,
// and a value outside 1-8 gives 0, the same as having no tag.
int ExifOrientation(FIBITMAP* bitmap) {
  FITAG* tag = nullptr;
  if (!bitmap || !FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) || !tag) return 0;
  if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1) return 0;
  const uint16_t v = *static_cast<const uint16_t*>(FreeImage_GetTagValue(tag));
  return v >= 1 && v <= 8 ? int(v) : 0;
}

bool ApplyOrientation(BitmapPtr& bitmap, int orientation) {
  if (!bitmap) return false;
  // FreeImage turns counter-clockwise for positive angles.
  switch (orientation) {
    // Mirrors work in place on the same bitmap; only the turns replace it.
    case 2: return FreeImage_FlipHorizontal(bitmap.get()) != FALSE;
    case 3: return Turn(bitmap, 180);
    case 4: return FreeImage_FlipVertical(bitmap.get()) != FALSE;
    // Orientation 5 is a clockwise quarter turn (negative degrees here) followed by a left-right
    // mirror. Because && short-circuits, a failed turn skips the mirror.
    case 5: return Turn(bitmap, -90) && FreeImage_FlipHorizontal(bitmap.get()) != FALSE;
    // Orientation 6 needs a clockwise quarter turn to display, hence -90.
    case 6: return Turn(bitmap, -90);
    case 7: return Turn(bitmap, -90) && FreeImage_FlipVertical(bitmap.get()) != FALSE;
    case 8: return Turn(bitmap, 90);
    // 0, 1 and any other value leave the pixels alone and count as success.
    default: return true;
  }
}

namespace {

// The two value bytes of the orientation entry in the first directory of a
// raw Exif block, and the block's byte order; null when there is none.
uint8_t* OrientationValue(uint8_t* t, size_t n, bool& little) {
  // The block may carry the six-byte APP1 prefix, as FreeImage keeps it, or be a bare TIFF
  // structure, as in a PNG's eXIf chunk. Either way t ends at the TIFF header.
  if (n >= 6 && std::memcmp(t, "Exif\0\0", 6) == 0) t += 6, n -= 6;
  // The first eight bytes hold the byte-order mark, the magic number and the offset of the first
  // directory.
  if (n < 8) return nullptr;
  little = t[0] == 'I' && t[1] == 'I';
  if (!little && !(t[0] == 'M' && t[1] == 'M')) return nullptr;
  auto u16 = [&](size_t at) { return little ? uint32_t(t[at] | t[at + 1] << 8) : uint32_t(t[at] << 8 | t[at + 1]); };
  auto u32 = [&](size_t at) { return little ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2)); };
  // Offsets count from the TIFF header. They are held in 64 bits so that ifd + 2 and entry + 12
  // are compared with n without wrapping.
  const uint64_t ifd = u32(4);
  if (ifd + 2 > n) return nullptr;
  const uint64_t count = u16(size_t(ifd));
  for (uint64_t k = 0; k < count; ++k) {
    // Each entry is 12 bytes: tag, type, count and four value bytes, and a single SHORT sits in
    // the first two of those. Example: with the directory at 8 and the orientation entry second,
    // entry = 8 + 2 + 12 = 22 and its value bytes start at 30.
    const uint64_t entry = ifd + 2 + 12 * k;
    if (entry + 12 > n) return nullptr;
    if (u16(size_t(entry)) != kOrientationTag) continue;
    // An orientation entry of another type or count ends the search without a result, so it is
    // neither read nor patched.
    if (u16(size_t(entry) + 2) != 3 /* SHORT */ || u32(size_t(entry) + 4) != 1) return nullptr;
    return t + entry + 8;
  }
  return nullptr;
}

}  // namespace

bool PatchExifOrientation(uint8_t* t, size_t n, uint16_t value) {
  bool little = true;
  uint8_t* v = OrientationValue(t, n, little);
  if (!v) return false;
  // The value is written in the block's own byte order: 6 becomes 06 00 in a little-endian block
  // and 00 06 in a big-endian one.
  v[0] = uint8_t(little ? value : value >> 8);
  v[1] = uint8_t(little ? value >> 8 : value);
  return true;
}

int ReadExifOrientation(const uint8_t* block, size_t size) {
  bool little = true;
  // The const_cast only lets the shared parser be reused; nothing is written through it here.
  const uint8_t* v = OrientationValue(const_cast<uint8_t*>(block), size, little);
  if (!v) return 0;
  const int value = little ? (v[0] | v[1] << 8) : (v[0] << 8 | v[1]);
  return value >= 1 && value <= 8 ? value : 0;
}

bool FindPngExif(const uint8_t* data, size_t size, size_t& offset, size_t& length) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  size_t at = 8;
  // Each chunk takes 12 bytes besides its data: length, type and CRC.
  while (at + 12 <= size) {
    const uint64_t n =
        uint64_t(data[at]) << 24 | uint64_t(data[at + 1]) << 16 | uint64_t(data[at + 2]) << 8 | data[at + 3];
    const uint8_t* type = data + at + 4;
    // Written as size - at - 12 so the comparison cannot overflow; the loop condition keeps that
    // subtraction from going below zero.
    if (n > size - at - 12) return false;
    if (std::memcmp(type, "eXIf", 4) == 0) {
      // The offset skips the chunk's length and type fields, so the span handed back is the bare
      // TIFF structure.
      offset = at + 8;
      length = size_t(n);
      return true;
    }
    // The walk stops at the first IDAT or IEND, so an eXIf chunk placed after the image data is
    // not found.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
    at += 12 + size_t(n);
  }
  return false;
}

void AttachExifBlock(FIBITMAP* bitmap, const uint8_t* tiff, size_t size) {
  // Empty blocks are ignored, and so are blocks whose size plus the six prefix bytes would not fit
  // a DWORD.
  if (!bitmap || !tiff || size == 0 || size > 0xFFFF0000u) return;
  // Kept as FreeImage keeps a JPEG's block, so that the writers copy it.
  std::vector<uint8_t> raw{'E', 'x', 'i', 'f', 0, 0};
  raw.insert(raw.end(), tiff, tiff + size);
  if (FITAG* tag = FreeImage_CreateTag()) {
    FreeImage_SetTagKey(tag, "ExifRaw");
    FreeImage_SetTagType(tag, FIDT_BYTE);
    FreeImage_SetTagCount(tag, DWORD(raw.size()));
    FreeImage_SetTagLength(tag, DWORD(raw.size()));
    FreeImage_SetTagValue(tag, raw.data());
    FreeImage_SetMetadata(FIMD_EXIF_RAW, bitmap, "ExifRaw", tag);
    // FreeImage_SetMetadata stores its own copy of the tag, so the local one is deleted.
    FreeImage_DeleteTag(tag);
  }
}

bool FindJpegExif(const uint8_t* data, size_t size, size_t& offset, size_t& length) {
  bool found = false;
  WalkJpegSegments(data, size, false, [&](const JpegSegment& s) {
    // The Exif block sits among the APPn segments before the frame.
    if (IsJpegFrameMarker(s.marker)) return false;
    // Segments without a length, which are markers standing alone, are stepped over.
    if (s.length == 0) return true;
    if (s.length > size - s.at - 2) return false;
    if (s.marker == 0xE1 && s.length >= 8 && std::memcmp(data + s.at + 4, "Exif\0\0", 6) == 0) {
      // s.at is the marker's position. Two marker bytes and two length bytes come before the
      // block, and the length counts its own two bytes, hence length - 2.
      offset = size_t(s.at) + 4;
      length = s.length - 2;
      found = true;
      return false;
    }
    return true;
  });
  return found;
}

void SetExifOrientation(FIBITMAP* bitmap, uint16_t value) {
  if (!bitmap) return;
  // The parsed tag is written even when the bitmap had no orientation tag before.
  if (FITAG* tag = FreeImage_CreateTag()) {
    FreeImage_SetTagKey(tag, "Orientation");
    FreeImage_SetTagID(tag, kOrientationTag);
    FreeImage_SetTagType(tag, FIDT_SHORT);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, 2);
    FreeImage_SetTagValue(tag, &value);
    FreeImage_SetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", tag);
    FreeImage_DeleteTag(tag);
  }
  // The raw block is patched as well, because the writers copy it. A block without an orientation
  // entry is left as it is and is not given one.
  FITAG* raw = nullptr;
  if (!FreeImage_GetMetadata(FIMD_EXIF_RAW, bitmap, "ExifRaw", &raw) || !raw) return;
  const auto* data = static_cast<const uint8_t*>(FreeImage_GetTagValue(raw));
  if (!data) return;
  // The block is patched in a copy that is then stored again under the same key.
  std::vector<uint8_t> block(data, data + FreeImage_GetTagLength(raw));
  if (!PatchExifOrientation(block.data(), block.size(), value)) return;
  if (FITAG* tag = FreeImage_CreateTag()) {
    FreeImage_SetTagKey(tag, "ExifRaw");
    FreeImage_SetTagType(tag, FIDT_BYTE);
    FreeImage_SetTagCount(tag, DWORD(block.size()));
    FreeImage_SetTagLength(tag, DWORD(block.size()));
    FreeImage_SetTagValue(tag, block.data());
    FreeImage_SetMetadata(FIMD_EXIF_RAW, bitmap, "ExifRaw", tag);
    FreeImage_DeleteTag(tag);
  }
}

// Only the exact text 1 turns this on; an absent option, 0 or any other value leaves loading
// unoriented.
bool AutoOrientOnLoad() {
  std::optional<std::string> v = GetOption("auto_orient");
  return v && *v == "1";
}

bool AutoOrientBitmap(BitmapPtr& bitmap) {
  if (!bitmap) return false;
  int orientation = ExifOrientation(bitmap.get());
  // A block FreeImage did not parse (a PNG's eXIf chunk) still says it.
  FITAG* raw = nullptr;
  if (orientation == 0 && FreeImage_GetMetadata(FIMD_EXIF_RAW, bitmap.get(), "ExifRaw", &raw) && raw &&
      FreeImage_GetTagValue(raw))
    orientation =
        ReadExifOrientation(static_cast<const uint8_t*>(FreeImage_GetTagValue(raw)), FreeImage_GetTagLength(raw));
  // 0 (no readable tag) and 1 need nothing and count as success.
  if (orientation <= 1) return true;
  if (!ApplyOrientation(bitmap, orientation)) return false;
  // The tag is rewritten only after ApplyOrientation succeeded.
  SetExifOrientation(bitmap.get(), 1);
  return true;
}

namespace ops {

// The working image is turned through m_pImage, which may be replaced; any failure of the turn is
// reported as out of memory.
bool AutoOrient(CImagingEngine& e) {
  if (!HasImage(e)) return Fail(e, ErrorCode::NoImage, "no image is loaded");
  if (!AutoOrientBitmap(e.m_pImage)) return Fail(e, ErrorCode::OutOfMemory, "the image could not be turned");
  return true;
}

}  // namespace ops
}  // namespace pixavon
