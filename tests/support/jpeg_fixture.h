// JPEG fixtures made in memory: TurboJPEG encodes a patterned image, an EXIF
// segment is built byte by byte as a little-endian TIFF structure and put
// after the start-of-image marker, and TurboJPEG decodes for exact pixel checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixavon::test {

using Bytes = std::vector<uint8_t>;

// A JPEG of width x height with a deterministic pattern; subsamp is a TJSAMP
// value (TJSAMP_420 gives 16 x 16 iMCUs, TJSAMP_444 8 x 8). With cmyk the file
// holds four CMYK components.
Bytes MakeJpeg(int width, int height, int subsamp, bool progressive = false, bool cmyk = false);

// Decoded RGB pixels (3 bytes a pixel, top row first) of a JPEG; false when it
// does not decode.
bool DecodeJpeg(const Bytes& jpeg, int& width, int& height, Bytes& rgb);

// One EXIF entry: tag, TIFF type (2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL,
// 7 UNDEFINED, 10 SRATIONAL), value count and the value's bytes (little-endian).
struct ExifEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  Bytes value;
};
ExifEntry ExifAscii(uint16_t tag, const std::string& text);
ExifEntry ExifShort(uint16_t tag, uint16_t value);
ExifEntry ExifRational(uint16_t tag, uint32_t num, uint32_t den);
ExifEntry ExifUndefined(uint16_t tag, const std::string& bytes);

// An APP1 segment "Exif\0\0" whose first IFD holds `main` and, when `exif` is
// not empty, a pointer to a second IFD (the EXIF IFD) holding `exif`.
Bytes BuildExifSegment(const std::vector<ExifEntry>& main, const std::vector<ExifEntry>& exif);
// The JPEG with the segment inserted right after its start-of-image marker.
Bytes InsertSegment(const Bytes& jpeg, const Bytes& segment);

// A camera-like EXIF segment: Make "PixCam", Model "PX-100", DateTime
// "2021:06:15 14:30:05", Orientation 6, Copyright "Test Shots", ExposureTime
// 1/250, FNumber 28/10, ISOSpeedRatings 200, ExifVersion "0231", Flash 16,
// FocalLength 50/1.
Bytes CameraExifSegment();

bool WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);

}  // namespace pixavon::test
