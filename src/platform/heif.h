// HEIF containers (AVIF with AV1 pictures, HEIC with HEVC pictures) through
// libheif, opened with dlopen on first use: libheif brings the AV1 and HEVC
// codecs with it (some ten libraries, several milliseconds of start-up), and
// most processes never touch one of these files.
//
// Pixels cross this interface as 8-bit interleaved RGB or RGBA rows, top row
// first, with no padding between rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixavon {

enum class HeifKind { None, AVIF, HEIC };

// The kind of a HEIF file by its 'ftyp' box (major brand, then the
// compatible brands); None for anything else. Reads at most `size` bytes.
HeifKind HeifKindOf(const uint8_t* data, size_t size);

// True when libheif could be opened (the first call opens it).
bool HeifAvailable();
// True when libheif has an encoder for the kind.
bool HeifCanEncode(HeifKind kind);

struct HeifPicture {
  uint32_t width = 0, height = 0;
  bool alpha = false;           // RGBA rows, else RGB
  std::vector<uint8_t> pixels;  // empty after a header-only read
  std::vector<uint8_t> icc;     // the ICC profile, when the file has one
  std::vector<uint8_t> exif;    // the Exif block (TIFF header first), when the file has one
};

// Decodes the primary image. With headerOnly the size and the alpha flag are
// read without decoding pixels. Sides above maxSide are refused before any
// decoding. False when libheif is missing or refuses the data.
bool HeifDecode(const uint8_t* data, size_t size, bool headerOnly, uint32_t maxSide, HeifPicture& out);

// Encodes a picture as the kind; quality 1-100 for lossy coding. The ICC
// profile and the Exif block go along when they are not empty.
bool HeifEncode(const HeifPicture& picture, HeifKind kind, int quality, std::vector<uint8_t>& out);

}  // namespace pixavon
