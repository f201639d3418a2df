// Saving: the working image, or a rectangle of it, as a file, a byte stream
// or Base64 text in any writable format.
//
// Every write goes through PrepareForWrite, which picks the depth the format
// can hold (the target-depth table below), flattens transparency onto a colour
// where the format keeps none, dithers to 1 bit or quantises to a palette, and
// hands a converted copy to FreeImage's writer. The bitmap given to a write is
// never changed: every conversion works on a new bitmap.
//
// Target depth t (starting from the depth asked for, or the bitmap's own):
//   JPEG, PPM, PPMRAW, XPM      24
//   PNG, TIFF                   t, 16 becomes 24; a 32-bit bitmap with no
//                               explicit depth is written as it is (with alpha)
//   TARGA                       t, below 8 becomes 8; 32-bit as for PNG
//   GIF, PGM, PGMRAW            8 (palette)
//   PBM, PBMRAW, WBMP           1 (Floyd-Steinberg dither)
//   HDR                         24, then 96-bit float RGB
//   Icon                        t; square sides of 8, 10, 14, 16, 22, 24, 32,
//                               40, 48, 64, 96, 128 or 256 pixels only
//   Bitmap                      t; at 32 bits always flattened and rebuilt,
//                               so alpha is never written
// With the extended formats:
//   WebP, JP2, J2K, JXR,        24; a 32-bit bitmap with no explicit depth is
//   AVIF, HEIC                  written as it is (with alpha), as is an
//                               explicit 32
//   EXR                         24, then 96-bit float RGB
// WebP, AVIF and HEIC take their lossy quality from the JPEG flags (WebP is
// lossless at quality 100); the others use the writer's defaults.
//
// A converted copy carries the ICC profile and metadata of the bitmap it
// stands for, so the writers that keep them (JPEG, PNG, TIFF, WebP, AVIF,
// HEIC) write them. PNG output carries the Exif block of the bitmap as an
// eXIf chunk (FreeImage's PNG writer leaves it out).
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// What a write needs besides the bitmap.
struct WriteSettings {
  int32_t nFormat = 0;                     // format value (the format table)
  uint32_t nDepth = 0;                     // depth D asked for
  bool bExplicitDepth = false;             // X: D came from the caller (nBPP), not from the engine
  uint32_t nBackgroundColor = 0xFFFFFF;    // flattening colour (0x00BBGGRR)
  bool bTransparent = false;               // the image carries transparency
  uint32_t nTransparencyColor = 0xFFFFFF;  // the GIF transparent colour
  bool bWebFilter = false;                 // only JPEG, PNG and GIF are writable
  int32_t nJPEGFlags = 128;                // JPEG writer flags (quality code, progressive bit)
};

// The outcome of PrepareForWrite: the bitmap to hand to the writer (the given
// bitmap itself or `converted`), the FreeImage format and the writer flags.
struct PreparedWrite {
  BitmapPtr converted;
  FIBITMAP* bitmap = nullptr;
  FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
  int flags = 0;
  uint32_t nDepth = 0;        // final depth (96 for HDR and EXR)
  int32_t nFormat = 0;        // the format value written
  int nQuality = 75;          // lossy quality of WebP, AVIF and HEIC (from the JPEG flags)
  std::vector<uint8_t> exif;  // PNG: the Exif block to add as an eXIf chunk
};

// Depth D and the explicit flag X of a write: nBPP when it is 1, 4, 8, 16, 24
// or 32, else the engine's depth to write.
void WriteDepthFromBPP(int32_t nBPP, uint32_t nEngineDepth, uint32_t& nDepth, bool& bExplicit);

// The settings of a member's write from the engine record.
WriteSettings EngineWriteSettings(const CImagingEngine& e, int32_t nFormat, int32_t nBPP);

// Prepares a bitmap for writing. False when the format is 0 or not writable
// (with the settings' web filter), an icon has an unsupported size, a
// conversion fails, or FreeImage cannot write the format at the final depth.
bool PrepareForWrite(FIBITMAP* bitmap, const WriteSettings& settings, PreparedWrite& out);

// PrepareForWrite, then FreeImage's writer to a file or to memory (a new
// buffer in `out`; an empty result is a failure).
bool WriteBitmapToFile(FIBITMAP* bitmap, const WriteSettings& settings, std::u16string_view path);
bool WriteBitmapToMemory(FIBITMAP* bitmap, const WriteSettings& settings, std::vector<uint8_t>& out);

// The format named by a file name's extension (0 when none or not in the table).
int32_t FormatFromFileName(std::u16string_view path);

namespace ops {

// strFile: the path given (nothing, or an empty text, means the path the image
// was loaded from, allowed only while the output format is the original one).
bool SaveToFile(CImagingEngine& e, std::optional<std::u16string_view> strFile, int32_t nFormat, int32_t nBPP,
                Region region);
bool SaveToStream(CImagingEngine& e, int32_t nFormat, int32_t nBPP, Region region, std::vector<uint8_t>& out);
// Base64 text of the SaveToStream bytes; nothing on failure.
std::optional<std::u16string> SaveToBase64(CImagingEngine& e, int32_t nFormat, int32_t nBPP, Region region);
// As SaveToBase64 with the output format and the depth to write; the text is
// kept in m_strResultBase64 (nullptr on failure).
const char16_t* GetBase64String(CImagingEngine& e, Region region);

}  // namespace ops
}  // namespace pixavon
