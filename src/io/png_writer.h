// Our PNG writer: the same file FreeImage's PNG writer makes, pixels and
// chunks, with the image data compressed by libdeflate in pieces of rows on
// the thread pool.
//
// - Chunks: libpng writes the signature and every chunk before the image data
//   from the same settings FreeImage's writer gives it (IHDR, iCCP, PLTE,
//   tRNS, bKGD, pHYs, tIME, iTXt for the comments and XMP), so they are those
//   chunks byte for byte. The colour type follows FreeImage's rules: a 32-bit
//   bitmap whose alpha is 255 everywhere is written as RGB, a grey palette as
//   grey (inverted when it runs from white to black), a transparent palette
//   with its tRNS.
// - Rows: the filters libpng uses with FreeImage's settings, chosen the way
//   libpng chooses them (the least sum of absolute differences, earlier
//   filters winning ties): None, Sub and Paeth for 24 and 32 bits; all five
//   for 8-bit grey; None for palettes and depths below 8.
// - Compression: the filtered rows are cut into pieces whose size depends only
//   on the image (never on the thread count), each piece deflated on its own
//   and ended on a byte boundary with an empty stored block (what a zlib sync
//   flush writes); the pieces make one zlib stream, whose Adler-32 is combined
//   from the pieces'. The same bitmap gives the same bytes at any thread count.
// - FreeImage's PNG flags keep their meaning: the zlib level in the low four
//   bits (1 fastest to 9 smallest; 0 the default, 6), PNG_Z_NO_COMPRESSION
//   stored blocks. Interlaced output (PNG_INTERLACED) and bitmaps other than
//   standard ones of 1, 4, 8, 24 or 32 bits are left to FreeImage's writer.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixavon {

// Whether WritePng takes this bitmap with these flags.
bool PngWriterTakes(FIBITMAP* bitmap, int flags);

// The PNG file of the bitmap in `out`. False when the bitmap is not one
// PngWriterTakes accepts, or libpng refuses its chunks (an ICC profile it
// finds broken, say; FreeImage's writer then fails the same way).
bool WritePng(FIBITMAP* bitmap, int flags, std::vector<uint8_t>& out);

namespace png_detail {

// How the rows of a bitmap go into the file.
struct RowFormat {
  unsigned width = 0, height = 0;
  size_t rowBytes = 0;      // bytes of a row in the file, without the filter byte
  unsigned pixelBytes = 1;  // the filters' distance: bytes per pixel, at least 1
  unsigned filters = 0;     // PNG_FILTER_* mask
  enum Kind { kAsIs, kInverted, kBGR, kBGRA, kBGRAOpaque } kind = kAsIs;
};

// The row format of a bitmap PngWriterTakes accepts.
RowFormat RowFormatOf(FIBITMAP* bitmap);

// Row y (0 = top) of the bitmap as the file holds it, before filtering.
void FileRow(FIBITMAP* bitmap, const RowFormat& f, unsigned y, uint8_t* out);

// One filtered row (filter byte first, rowBytes + 1 bytes) from the row and the
// one above it (zeros above the first row). The plain form tries each filter in
// turn as libpng does; the fast form is the one the writer uses.
void FilterRowPlain(const RowFormat& f, const uint8_t* row, const uint8_t* above, uint8_t* out);
void FilterRowFast(const RowFormat& f, const uint8_t* row, const uint8_t* above, uint8_t* out);

// Every filtered row of the image in order, row by row with the plain form:
// what the zlib stream of the file decompresses to.
std::vector<uint8_t> FilteredImagePlain(FIBITMAP* bitmap);

// The rows of each piece the writer compresses on its own.
size_t RowsPerPiece(const RowFormat& f);

}  // namespace png_detail
}  // namespace pixavon
