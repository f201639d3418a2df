// EXIF and other metadata as text, from the working image, from the record of
// the last examined file (GetInfoFromFile / GetInfoFromURL) or from a file.
//
// A key is looked up in FreeImage's metadata models in their numeric order
// (comments, EXIF main, EXIF, GPS, maker note, interoperability, IPTC, XMP,
// GeoTIFF, animation, custom); the first model that holds it renders the tag
// as FreeImage's readable text (exposure times, f-numbers with an F prefix,
// focal lengths in millimetres, flash and metering descriptions). A missing
// key, an empty key or no image gives no text.
//
// Result buffers: the working image's and a file's texts go to
// m_strResultExif, the record's to the record's own m_strExif.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

// The named EXIF members and their keys.
enum class ExifField {
  DateTaken,               // "DateTime"
  Copyright,               // "Copyright"
  HorizontalResolution,    // "XResolution"
  VerticalResolution,      // "YResolution"
  Compression,             // "Compression"
  ResolutionUnit,          // "ResolutionUnit"
  CompressedBitsPerPixel,  // "CompressedBitsPerPixel"
  Orientation,             // "Orientation"
  CameraMaker,             // "Make"
  CameraModel,             // "Model"
  FStop,                   // "FNumber"
  ExposureTime,            // "ExposureTime"
  ExposureBias,            // "ExposureBiasValue"
  ISOSpeed,                // "ISOSpeedRatings"
  FocalLength,             // "FocalLength"
  MaxAperture,             // "MaxApertureValue"
  MeteringMode,            // "MeteringMode"
  SubjectDistance,         // "SubjectDistance"
  FlashMode,               // "Flash"
  FlashEnergy,             // "FlashEnergy"
  LightSource,             // "LightSource"
  ProgramMode,             // "ExposureProgram"
  Version,                 // "ExifVersion"
};
std::u16string_view ExifKey(ExifField field);

// The text of the tag `key` in the bitmap's metadata, or nothing.
std::optional<std::u16string> ReadExifText(FIBITMAP* bitmap, std::u16string_view key);

namespace ops {

// The tag in the working image (nothing when no image is loaded).
const char16_t* GetExif(CImagingEngine& e, std::u16string_view strTag);
// The tag in the record's image (nothing without a record or image).
const char16_t* GetExifFromInfo(CImagingEngine& e, std::u16string_view strTag);
// The tag in a file, decoded with the image-only load (page 0, the given web
// filter) and released at once.
const char16_t* GetExifFromFile(CImagingEngine& e, std::u16string_view strFile, std::u16string_view strTag,
                                bool bWebFilter);

inline const char16_t* Exif(CImagingEngine& e, ExifField f) { return GetExif(e, ExifKey(f)); }
inline const char16_t* ExifFromInfo(CImagingEngine& e, ExifField f) { return GetExifFromInfo(e, ExifKey(f)); }
inline const char16_t* GetExifFieldFromFile(CImagingEngine& e, std::u16string_view strFile, ExifField f,
                                            bool bWebFilter) {
  return GetExifFromFile(e, strFile, ExifKey(f), bWebFilter);
}

}  // namespace ops
}  // namespace pixavon
