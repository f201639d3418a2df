// Loading and creation of the working image.
//
// One load routine serves every way an image comes in (file path, byte
// stream, Base64 text, URL): it detects the format from the content (then, for
// a path, from the extension), decodes it with FreeImage, refuses sides above
// 65536 pixels (checked from the header before the pixels are decoded where the
// plug-in can read a header alone), reloads CMYK files as RGB, brings HDR,
// 16-bit and other pixel types to a plain bitmap, picks a frame of a
// multi-frame ICO or GIF file and ends with a 24-bit or 32-bit FIT_BITMAP.
// It reports what it learned about the file (formats, depth to write, CMYK,
// frames, transparency) in a LoadResult, which the load members copy into the
// engine record.
//
// Families that take a second image (masks, textures, insert, histograms) use
// LoadBitmapFromFile / LoadBitmapFromMemory: the image-only load, which never
// touches an engine record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "io/guards.h"

namespace pixavon {

// Where the bytes come from: a path (non-empty) or a block of memory (data not
// null, size not 0). Exactly one of them is used; the path wins when both are set.
struct LoadSource {
  std::u16string_view path;
  const uint8_t* data = nullptr;
  size_t size = 0;

  static LoadSource File(std::u16string_view p) {
    LoadSource s;
    s.path = p;
    return s;
  }
  static LoadSource Memory(const uint8_t* d, size_t n) {
    LoadSource s;
    s.data = d;
    s.size = n;
    return s;
  }
};

// Inputs of the load routine.
struct LoadRequest {
  LoadSource source;
  uint32_t nPage = 0;             // 0: automatic; 1-based frame of an ICO or GIF file
  bool bWebFilter = false;        // refuse formats other than JPEG, PNG and GIF
  bool bEngineWebFilter = false;  // the engine's web filter: decides the output format
  bool bTransparency = false;     // deliver 32 bits and write 32 bits
  int32_t nFormatDefault = 0;     // output format for files whose own format cannot be written

  // Which results are asked for. Without the CMYK result, a CMYK file is not
  // detected (JPEG loads with the accurate flag only, TIFF with no flag);
  // without the frame results the multi-page source is never opened.
  bool bWantCMYK = true;
  bool bWantFrames = true;

  // Draft decoding of a JPEG (other formats ignore it): the smallest of the
  // scales 1/1, 1/2, 1/4 and 1/8 that leaves the image at least
  // nDraftWidth wide and nDraftHeight high (0: any). With bDraftFit the two
  // values are a box the image will be fitted into keeping its aspect ratio,
  // so only the fitted size has to be reached.
  bool bDraft = false;
  bool bDraftFit = false;
  uint32_t nDraftWidth = 0, nDraftHeight = 0;
};

// The scale denominator (1, 2, 4 or 8) of a draft decode of a width x height
// JPEG for a request of the kind described in LoadRequest.
unsigned DraftDenominator(uint32_t width, uint32_t height, uint32_t wantWidth, uint32_t wantHeight, bool fit);

// Results of the load routine. On failure every field has the value below
// (and the image is null).
struct LoadResult {
  BitmapPtr image;              // 24-bit or 32-bit FIT_BITMAP, at most 65536 x 65536
  int32_t nFormat = 0;          // output format
  int32_t nFormatOriginal = 0;  // format of the file
  uint32_t nBitsPerPixel = 0;   // depth to write
  int32_t nJPEGFlags = 128;     // always 128
  bool bIsCMYK = false;
  bool bIsAnimated = false;         // a GIF with more than one frame
  bool bHasMultipleFrames = false;  // an ICO or GIF with more than one frame
  uint32_t nFrames = 0;             // frames of the file (1 for a single-frame file)
  uint32_t nFrame = 0;              // 1-based frame loaded; 0 for a single-frame file
  bool bTransparent = false;
  uint32_t nTransparencyColor = 0xFFFFFF;
  // The file's own size and the draft reduction the JPEG was decoded with
  // (1 for a full decode, 2, 4 or 8).
  uint32_t nFileWidth = 0, nFileHeight = 0;
  uint32_t nDraftDenominator = 1;
  // What the decoder warned about (truncated data, corrupt segments; "; "
  // between messages), empty when nothing: a load that succeeds keeps it.
  std::string warning;
  LastError failure;  // why a guard refused the input (kept on failure)
};

// Largest width and height of a loaded or created image.
inline constexpr uint32_t kMaxImageSide = 65536;

// The full load routine. True when an image was loaded; `out` is reset first,
// and on failure holds the failure values.
bool RunLoad(const LoadRequest& request, LoadResult& out);

// Reduced load of the EXIF-from-file members: the image only, with page 0, the
// given web filter, the engine web filter off, no forced transparency and no
// default format. Null on failure.
BitmapPtr LoadImageOnly(const LoadSource& source, bool bWebFilter);

// Reduced load of the File* members: image, output and original formats, depth
// to write, JPEG flags and transparency, with page 0, bWebFilter used as both
// web filters, no forced transparency and no default format (an unwritable
// format becomes Bitmap). CMYK and frame results are not produced.
bool LoadFileReduced(const LoadSource& source, bool bWebFilter, LoadResult& out);
// The same with a draft request (LoadRequest) for a JPEG source.
bool LoadFileReducedDraft(const LoadSource& source, bool bWebFilter, uint32_t nWidth, uint32_t nHeight, bool bFit,
                          LoadResult& out);

// A second image for another family (mask, texture, insert, histogram): the
// image-only load. Returns a 24-bit or 32-bit FIT_BITMAP, or null.

// An AVIF or HEIC picture as a 24-bit or (with alpha) 32-bit bitmap with its
// ICC profile and Exif block. Null when libheif is missing or refuses the
// data, or a side is above the limit.
BitmapPtr DecodeHeifBitmap(const uint8_t* data, size_t size);

BitmapPtr LoadBitmapFromFile(std::u16string_view path, bool bWebFilter = false);
BitmapPtr LoadBitmapFromMemory(const uint8_t* data, size_t size, bool bWebFilter = false);

namespace ops {

// Load members: each clears the engine first (ResetState), so a failed load
// leaves no image. Only LoadFromFile remembers the path. Each takes the
// engine's pending draft request (Draft), which applies to that load only.
bool LoadFromFile(CImagingEngine& e, std::u16string_view strFile, uint32_t nPage, bool bWebFilter, bool bTransparency);
bool LoadFromStream(CImagingEngine& e, const uint8_t* data, size_t size, uint32_t nPage, bool bWebFilter,
                    bool bTransparency);
bool LoadFromBase64(CImagingEngine& e, std::u16string_view strBase64, uint32_t nPage, bool bWebFilter,
                    bool bTransparency);
bool LoadFromURL(CImagingEngine& e, std::u16string_view strURL, uint32_t nPage, bool bWebFilter, bool bTransparency);

// A blank working image of nWidth x nHeight (1 to 65536 each) in one colour
// (0x00BBGGRR; negative or above 0xFFFFFF gives white) and, when transparent
// (32 bits), one opacity (negative gives 0, above 100 gives 100).
bool Create(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, bool bTransparency, int32_t nBackgroundColor,
            int32_t nBackgroundOpacity, int32_t nFormat);

// Switches the working image between 24 and 32 bits and stores nMask (-1:
// leave the colour alone) as the transparency or background colour.
bool SetTransparency(CImagingEngine& e, bool bTransparency, int32_t nMask);

// Asks the next load of this engine to decode a JPEG in draft size (see
// LoadRequest); 0 for a side means any, 0 for both a full decode. Always true.
bool Draft(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight);

}  // namespace ops
}  // namespace pixavon
