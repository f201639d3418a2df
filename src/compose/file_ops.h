// Whole-file operations: load an image file, apply one transform, write the
// result back to the same file or to another path, in the same or another
// format, in a single call. The working image and every engine setting are
// left alone; nothing loaded here ever becomes the working image.
//
// One routine serves every member:
// 1. The file is loaded with the File* reduced load (bWebFilter refuses
//    anything but JPEG, PNG and GIF and also acts as the engine web filter,
//    so a format that cannot be written gets the output format Bitmap).
// 2. Destination: with a non-empty strSaveAs, that path in nFormat, or, when
//    nFormat is 0, in the format its extension names; the format must be
//    writable (web filter off at this step). Without strSaveAs (an empty
//    text counts as none) the file is rewritten in place, only while its
//    output format is its own format and writable; nFormat is then ignored
//    (FileConvert instead fails for a nFormat other than the file's).
// 3. Flips and quarter turns of a JPEG written as JPEG are done losslessly on
//    the compressed data (partial edge blocks are trimmed), unless
//    bDisableLossless is set; so is turning a JPEG upright by its EXIF
//    orientation (pxFileAutoOrient).
// 4. Otherwise the transform runs on the decoded image and the result is
//    written at the image's own depth (adjusted by the format table), with
//    JPEG flags 128, the transparency found by the load, the background
//    colour below and the web filter bWebFilter.
// A failure before the write leaves the destination untouched; the encoded
// file is written only once encoding has succeeded.
//
// Colour arguments (nBackgroundColor): -1 means none given, which paints in
// white at opacity 0; any other value is used as given, fully opaque. The
// same colour (white when none is given) flattens transparency for formats
// that keep none; it is all that FileThumbnail uses it for.
//
// Paths holding a NUL or an unpaired surrogate are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

// Operation codes of the shared routine.
enum FileOperation : int32_t {
  kFileConvert = 0,  // no transform: load and write
  kFileFlipHorizontal = 1,
  kFileFlipVertical = 2,
  kFileRotateLeft = 3,
  kFileRotateRight = 4,
  kFileRotate = 5,
  kFileResize = 6,
  kFileThumbnail = 7,
  kFileCrop = 8,
  kFileCanvas = 9,       // FileShrink and FileExpand
  kFileAutoOrient = 10,  // upright by the EXIF orientation, the tag set to 1
};

// Source and destination of a File* call.
struct FileTarget {
  std::u16string_view strFile;
  bool bWebFilter = false;
  std::optional<std::u16string> strSaveAs;  // none, or an empty text: back to strFile
  int32_t nFormat = 0;                      // format value; 0: by strSaveAs's extension
};

// The transform and its own values; each code reads only the fields it needs.
struct FileTransform {
  int32_t nCode = kFileConvert;
  bool bDisableLossless = false;     // 1-4: always decode and re-encode
  float nDegrees = 0;                // 5
  uint32_t nLeft = 0, nTop = 0;      // 8
  uint32_t nWidth = 0, nHeight = 0;  // 6, 7, 8, 9
  int32_t nAnchor = 0;               // 9 (anchor value)
  int32_t nEffect = 0;               // 7 (thumbnail effect value)
  int32_t nBackgroundColor = -1;     // 5, 7, 9 and the write's background colour
};

// The shared routine. For kFileConvert, without strSaveAs a nFormat other
// than 0 that differs from the file's output format fails: a conversion to
// another format needs a destination.
bool RunFileOperation(const FileTarget& target, const FileTransform& transform);

namespace ops {

// The File* members. None reads or changes the engine.
bool FileConvert(CImagingEngine& e, const FileTarget& t);
bool FileFlipHorizontal(CImagingEngine& e, const FileTarget& t, bool bDisableLossless);
bool FileFlipVertical(CImagingEngine& e, const FileTarget& t, bool bDisableLossless);
bool FileRotateLeft(CImagingEngine& e, const FileTarget& t, bool bDisableLossless);
bool FileRotateRight(CImagingEngine& e, const FileTarget& t, bool bDisableLossless);
// A whole file turned upright by its EXIF orientation (no member: the C
// call pxFileAutoOrient). A file without a tag or with tag 1 is written as
// it is.
bool FileAutoOrient(const FileTarget& t, bool bDisableLossless);
// 0 degrees rewrites the file unchanged; other angles turn clockwise and
// enlarge the canvas to hold the whole picture.
bool FileRotate(CImagingEngine& e, const FileTarget& t, float nDegrees, int32_t nBackgroundColor);
// Rescales to exactly nWidth x nHeight (each cut to 65536, Catmull-Rom);
// false for a zero side or the present size.
bool FileResize(CImagingEngine& e, const FileTarget& t, uint32_t nWidth, uint32_t nHeight);
// The thumbnail rules with Bicubic interpolation and a 50 % reflection.
bool FileThumbnail(CImagingEngine& e, const FileTarget& t, uint32_t nWidth, uint32_t nHeight, int32_t nEffect,
                   int32_t nBackgroundColor);
// False for a zero width or height.
bool FileCrop(CImagingEngine& e, const FileTarget& t, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight);
// Canvas changes by the anchor; Shrink pads (where a side grows) in white at opacity 0.
bool FileShrink(CImagingEngine& e, const FileTarget& t, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor);
bool FileExpand(CImagingEngine& e, const FileTarget& t, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor,
                int32_t nBackgroundColor);

}  // namespace ops
}  // namespace pixavon
