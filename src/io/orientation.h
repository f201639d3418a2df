// EXIF orientation: reading the tag (1-8) of a bitmap, turning and mirroring
// the pixels into orientation 1, and writing the tag back as 1 (in the
// metadata model and in the raw Exif block that the JPEG and PNG writers
// copy into files).
//
// Orientation n says how the stored picture is to be turned for display:
//   1 as stored          5 transposed (mirrored along the main diagonal)
//   2 mirrored left-right 6 turned 90 degrees clockwise
//   3 turned 180 degrees  7 transversed (mirrored along the other diagonal)
//   4 mirrored top-bottom 8 turned 90 degrees counter-clockwise
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// The bitmap's orientation tag; 0 when it has none or a value outside 1-8.
int ExifOrientation(FIBITMAP* bitmap);
// Turns and mirrors the pixels so that a picture of the given orientation
// shows as orientation 1 (quarter turns and mirrors only, no resampling); the
// bitmap may be replaced. 1 and 0 change nothing.
bool ApplyOrientation(BitmapPtr& bitmap, int orientation);
// Writes the orientation tag in the metadata model and in the raw Exif
// block (when the block has an orientation entry).
void SetExifOrientation(FIBITMAP* bitmap, uint16_t value);
// The orientation entry of the first directory of a raw Exif block (TIFF
// header first, or after "Exif\0\0"), rewritten in place; false when the
// block has none.
bool PatchExifOrientation(uint8_t* block, size_t size, uint16_t value);
// The orientation (1-8) the first directory of a raw Exif block names; 0
// when it has none or another value.
int ReadExifOrientation(const uint8_t* block, size_t size);
// The "Exif\0\0" APP1 block of a JPEG held in memory (its bytes after the
// segment length): false when the segments before the frame hold none.
bool FindJpegExif(const uint8_t* data, size_t size, size_t& offset, size_t& length);
// The same for the eXIf chunk of a PNG (its data: a TIFF structure), among
// the chunks before the image data.
bool FindPngExif(const uint8_t* data, size_t size, size_t& offset, size_t& length);
// Keeps an Exif block (a TIFF structure) with a bitmap the way FreeImage
// keeps a JPEG's, so the writers copy it and the orientation can be read.
void AttachExifBlock(FIBITMAP* bitmap, const uint8_t* tiff, size_t size);

// The option "auto_orient" = 1 (PIXAVON_AUTO_ORIENT): every load orients.
bool AutoOrientOnLoad();

// Turns the bitmap into orientation 1 and sets its tag to 1; true also when
// there was nothing to do. The tag is read from the metadata, or else from
// the raw Exif block kept with the bitmap.
bool AutoOrientBitmap(BitmapPtr& bitmap);

namespace ops {

// The working image into orientation 1 (pxAutoOrient). False without an image.
bool AutoOrient(CImagingEngine& e);

}  // namespace ops
}  // namespace pixavon
