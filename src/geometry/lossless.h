// Lossless JPEG transforms: turning, mirroring and cropping a JPEG file on
// disk by moving its DCT coefficients, so nothing is decoded and re-encoded
// and no quality is lost. They never touch the working image or a setting.
//
// - Partial iMCU blocks at the right and bottom edges, which cannot be moved
//   without re-encoding, are trimmed away by the turns and mirrors (a 100 x 100
//   image with 16 x 16 iMCUs can come out 96 pixels wide or high).
// - A crop rectangle is clamped to the image and its left and top edges move
//   down to the iMCU grid, the width and height growing by the same amount,
//   so the right and bottom edges stay where they were asked to be.
// - Extra markers of the source (EXIF and other APPn segments, comments) are
//   copied to the result unchanged.
// - The result is written to a temporary file in the destination's folder and
//   renamed over the destination only when it is complete, so a failed
//   transform leaves the destination as it was, also when it is the source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

enum class LosslessOp {
  FlipHorizontal,  // mirror along the vertical axis
  FlipVertical,    // mirror along the horizontal axis
  Rotate90,        // clockwise
  Rotate180,
  Rotate270,   // counter-clockwise
  Transpose,   // mirror along the main diagonal
  Transverse,  // mirror along the other diagonal
};

// A crop rectangle in pixels (x, y from the top-left).
struct CropRect {
  uint32_t x = 0, y = 0, w = 0, h = 0;
};

// The rectangle from (left, top) to (right, bottom), exclusive, clamped to an
// image of width x height and aligned to an iMCU grid of mcuWidth x mcuHeight.
// False when the clamped rectangle is empty.
bool AlignCropRect(uint32_t width, uint32_t height, uint32_t mcuWidth, uint32_t mcuHeight, uint64_t left, uint64_t top,
                   uint64_t right, uint64_t bottom, CropRect& out);

// The transforms on UTF-8 paths (the destination may be the source). They do
// not check the format first; a source that is not a JPEG fails in the
// transform. False on any failure, with the destination left as it was.
bool JpegTransformFile(const std::string& source, const std::string& destination, LosslessOp op);
// Turns and mirrors a JPEG upright as the orientation tag of its Exif block
// says (2-8) and sets the tag to 1, moving coefficients only (partial edge
// blocks are trimmed as by the turns). A file without a tag, or with tag 1,
// is copied unchanged to a different destination and left alone in place.
// `orientation` receives the tag found (0 for none).
bool JpegAutoOrientFile(const std::string& source, const std::string& destination, int& orientation);
// Crops to the rectangle from (left, top) to (right, bottom), clamped and
// aligned as AlignCropRect says; the whole image gives an unchanged copy.
bool JpegCropFile(const std::string& source, const std::string& destination, uint64_t left, uint64_t top,
                  uint64_t right, uint64_t bottom);

namespace ops {

// The Lossless* members. strSaveAs is the destination when given (an empty
// text is used as the path and fails), else the source is replaced. The source
// must be a JPEG by detection of its format by path (signature first, then
// extension).
bool LosslessTransform(CImagingEngine& e, std::u16string_view strFile, const std::optional<std::u16string>& strSaveAs,
                       LosslessOp op);
// A zero nWidth or nHeight means "to the right or bottom edge".
bool LosslessCrop(CImagingEngine& e, std::u16string_view strFile, uint32_t nLeft, uint32_t nTop, uint32_t nWidth,
                  uint32_t nHeight, const std::optional<std::u16string>& strSaveAs);

}  // namespace ops
}  // namespace pixavon
