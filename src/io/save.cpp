#include "io/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "engine/base64.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pixavon {

namespace {

// Format values the target-depth table names besides those of formats.h.
enum : int32_t {
  kPBM = 13,
  kPBMRAW = 14,
  kPGM = 17,
  kPGMRAW = 18,
  kPPM = 19,
  kPPMRAW = 20,
  kTARGA = 22,
  kWBMP = 23,
  kXPM = 26,
};

bool IsPlainDepth(uint32_t d) { return d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32; }

bool IsIconSide(unsigned side) {
  static const unsigned kSides[] = {8, 10, 14, 16, 22, 24, 32, 40, 48, 64, 96, 128, 256};
  for (unsigned s : kSides)
    if (s == side) return true;
  return false;
}

// The 16-colour result of the quantiser is an 8-bit bitmap; it is packed into
// 4 bits so that the file has the depth asked for. Null when an index does
// not fit in 4 bits (the 8-bit bitmap is then written as it is).
BitmapPtr PackTo4Bits(FIBITMAP* b8) {
  const unsigned w = FreeImage_GetWidth(b8), h = FreeImage_GetHeight(b8);
  BitmapPtr b4(FreeImage_Allocate(int(w), int(h), 4));
  if (!b4) return nullptr;
  const RGBQUAD* from = FreeImage_GetPalette(b8);
  RGBQUAD* to = FreeImage_GetPalette(b4.get());
  if (!from || !to) return nullptr;
  std::memcpy(to, from, 16 * sizeof(RGBQUAD));
  const unsigned pitch = FreeImage_GetPitch(b4.get());
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* src = FreeImage_GetScanLine(b8, int(y));
    BYTE* dst = FreeImage_GetScanLine(b4.get(), int(y));
    std::memset(dst, 0, pitch);
    for (unsigned x = 0; x < w; ++x) {
      const BYTE index = src[x];
      if (index >= 16) return nullptr;
      dst[x >> 1] |= (x & 1) ? index : BYTE(index << 4);
    }
  }
  return b4;
}

// Writes all bytes to a regular file, created or replaced. A path that names
// something else (a pipe, a device, a folder) is refused without blocking.
// The bytes replace the file only once complete: a failed write (a full
// disk, say) leaves the file as it was.
bool WriteFileBytes(std::u16string_view path, const uint8_t* data, size_t size) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos)
    return NoteFailure(ErrorCode::BadArgument, "the file name is empty or holds a NUL character");
  errno = 0;
  if (ReplaceFile(ToUtf8(path), data, size, WriteDurability::kRenameOnly)) return true;
  const int code = errno;
  return NoteFailure(ErrorCode::Io,
                     "cannot write " + ToUtf8(path) +
                         (code ? std::string(": ") + std::strerror(code) : std::string(": not a regular file")));
}

// FreeImage's writer into a memory stream; `use(data, size)` sees the encoded
// bytes (at least one) before the stream is closed.
template <typename F>
bool Encode(const PreparedWrite& p, F&& use) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  if (!memory) return false;
  bool ok = FreeImage_SaveToMemory(p.fif, p.bitmap, memory, p.flags);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (ok) ok = FreeImage_AcquireMemory(memory, &data, &size) && data && size > 0;
  if (!ok) NoteFailure(ErrorCode::Decoder, "the encoder refused the image");
  try {
    if (ok) ok = use(static_cast<const uint8_t*>(data), size_t(size));
  } catch (const std::bad_alloc&) {
    ok = NoteFailure(ErrorCode::OutOfMemory, "out of memory while encoding");
  } catch (const std::exception& x) {
    ok = NoteFailure(ErrorCode::Internal, std::string("exception while encoding: ") + x.what());
  } catch (...) {
    ok = NoteFailure(ErrorCode::Internal, "unknown exception while encoding");
  }
  FreeImage_CloseMemory(memory);
  return ok;
}

}  // namespace

void WriteDepthFromBPP(int32_t nBPP, uint32_t nEngineDepth, uint32_t& nDepth, bool& bExplicit) {
  bExplicit = nBPP > 0 && IsPlainDepth(uint32_t(nBPP));
  nDepth = bExplicit ? uint32_t(nBPP) : nEngineDepth;
}

WriteSettings EngineWriteSettings(const CImagingEngine& e, int32_t nFormat, int32_t nBPP) {
  WriteSettings s;
  s.nFormat = nFormat;
  WriteDepthFromBPP(nBPP, e.m_nBitsPerPixel, s.nDepth, s.bExplicitDepth);
  s.nBackgroundColor = e.m_nBackgroundColor;
  s.bTransparent = e.m_bTransparent;
  s.nTransparencyColor = e.m_nTransparencyColor;
  s.bWebFilter = e.m_bWebFilter;
  s.nJPEGFlags = e.m_nJPEGFlags;
  return s;
}

bool PrepareForWrite(FIBITMAP* bitmap, const WriteSettings& s, PreparedWrite& out) {
  out = PreparedWrite();
  const int32_t T = s.nFormat;
  if (!bitmap || T == ops::kFormatUnknown) return false;
  const unsigned g = FreeImage_GetBPP(bitmap);
  if (g == 0) return false;
  if (!ops::IsWritableFormat(T, s.bWebFilter))
    return NoteFailure(ErrorCode::UnsupportedFormat, ToUtf8(ops::FormatName(T)) + " cannot be written" +
                                                         (s.bWebFilter ? " with the web filter on" : ""));
  if (T == ops::kFormatIcon) {
    const unsigned w = FreeImage_GetWidth(bitmap);
    if (w != FreeImage_GetHeight(bitmap) || !IsIconSide(w))
      return NoteFailure(ErrorCode::BadArgument,
                         "an icon must be square with a side of 16, 24, 32, 48, 64, 128 or 256 (" + std::to_string(w) +
                             " x " + std::to_string(FreeImage_GetHeight(bitmap)) + ")");
  }

  // Target depth by format.
  unsigned t = IsPlainDepth(s.nDepth) ? s.nDepth : g;
  bool asItIs32 = false;  // a 32-bit bitmap written unchanged, with its alpha
  switch (T) {
    case ops::kFormatJPEG:
    case kPPM:
    case kPPMRAW:
    case kXPM:
    case ops::kFormatHDR: t = 24; break;
    case ops::kFormatPNG:
    case ops::kFormatTIFF:
      if (t == 16) t = 24;
      asItIs32 = !s.bExplicitDepth && g == 32;
      break;
    case kTARGA:
      if (t < 8) t = 8;
      asItIs32 = !s.bExplicitDepth && g == 32;
      break;
    case ops::kFormatGIF:
    case kPGM:
    case kPGMRAW: t = 8; break;
    case kPBM:
    case kPBMRAW:
    case kWBMP: t = 1; break;
    default:  // Icon, Bitmap
      break;
  }
  if (asItIs32) t = 32;

  BitmapPtr converted;
  if (!asItIs32 && (t != g || (T == ops::kFormatBitmap && t == 32))) {
    // Transparency is flattened onto a colour first: the background colour,
    // or for a transparent GIF the transparency colour, so that the quantiser
    // keeps that colour for the transparent entry.
    BitmapPtr flat;
    FIBITMAP* source = bitmap;
    if (g == 32) {
      const uint32_t c =
          (T == ops::kFormatGIF && (t == 4 || t == 8) && s.bTransparent) ? s.nTransparencyColor : s.nBackgroundColor;
      RGBQUAD quad;
      quad.rgbRed = BYTE(c & 0xFF);
      quad.rgbGreen = BYTE((c >> 8) & 0xFF);
      quad.rgbBlue = BYTE((c >> 16) & 0xFF);
      quad.rgbReserved = 0;
      flat.reset(FreeImage_Composite(bitmap, FALSE, &quad, nullptr));
      if (!flat) return false;
      source = flat.get();
    }
    switch (t) {
      case 1: converted.reset(FreeImage_Dither(source, FID_FS)); break;
      case 4:
      case 8: {
        BitmapPtr rgb;
        FIBITMAP* colours = source;
        if (FreeImage_GetBPP(source) != 24) {
          rgb.reset(FreeImage_ConvertTo24Bits(source));
          colours = rgb.get();
        }
        if (colours) converted.reset(FreeImage_ColorQuantizeEx(colours, FIQ_WUQUANT, t == 4 ? 16 : 256, 0, nullptr));
        if (converted && T == ops::kFormatGIF && s.bTransparent) {
          const unsigned count = FreeImage_GetColorsUsed(converted.get());
          const RGBQUAD* palette = FreeImage_GetPalette(converted.get());
          if (count > 0 && count <= 256 && palette) {
            BYTE table[256];
            std::memset(table, 255, sizeof table);
            const uint32_t c = s.nTransparencyColor;
            for (unsigned i = 0; i < count; ++i) {
              if (palette[i].rgbRed == (c & 0xFF) && palette[i].rgbGreen == ((c >> 8) & 0xFF) &&
                  palette[i].rgbBlue == ((c >> 16) & 0xFF)) {
                table[i] = 0;
                break;
              }
            }
            FreeImage_SetTransparencyTable(converted.get(), table, int(count));
          }
        }
        if (converted && t == 4 && FreeImage_GetBPP(converted.get()) == 8) {
          if (BitmapPtr packed = PackTo4Bits(converted.get())) converted = std::move(packed);
        }
        break;
      }
      case 16: converted.reset(FreeImage_ConvertTo16Bits555(source)); break;
      case 24:
        if (flat)
          converted = std::move(flat);  // the flattened bitmap is 24-bit already
        else
          converted.reset(FreeImage_ConvertTo24Bits(source));
        break;
      case 32: converted.reset(FreeImage_ConvertTo32Bits(source)); break;
      default: break;
    }
    if (!converted) return false;
  }

  unsigned finalDepth = t;
  if (T == ops::kFormatHDR) {
    BitmapPtr rgbf(FreeImage_ConvertToRGBF(converted ? converted.get() : bitmap));
    if (!rgbf || FreeImage_GetBPP(rgbf.get()) != 96) return false;
    converted = std::move(rgbf);
    finalDepth = 96;
  }

  const FREE_IMAGE_FORMAT fif = ops::FormatToFIF(T);
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif)) return false;
  // FreeImage reports float images by type, not by depth.
  if (finalDepth == 96 ? !FreeImage_FIFSupportsExportType(fif, FIT_RGBF)
                       : !FreeImage_FIFSupportsExportBPP(fif, int(finalDepth)))
    return NoteFailure(ErrorCode::BadArgument, ToUtf8(ops::FormatName(T)) + " cannot be written with " +
                                                   std::to_string(finalDepth) + " bits per pixel");

  out.converted = std::move(converted);
  out.bitmap = out.converted ? out.converted.get() : bitmap;
  out.fif = fif;
  out.flags = T == ops::kFormatJPEG ? s.nJPEGFlags : 0;
  out.nDepth = finalDepth;
  return true;
}

bool WriteBitmapToMemory(FIBITMAP* bitmap, const WriteSettings& settings, std::vector<uint8_t>& out) {
  out.clear();
  EnsureFreeImage();
  PreparedWrite prepared;
  if (!PrepareForWrite(bitmap, settings, prepared)) return false;
  const bool ok = Encode(prepared, [&](const uint8_t* data, size_t size) {
    out.assign(data, data + size);
    return true;
  });
  if (!ok) out.clear();
  return ok;
}

// The image is encoded in memory first and the file is written only when
// the encoding succeeded, so a failed encode never touches the destination.
bool WriteBitmapToFile(FIBITMAP* bitmap, const WriteSettings& settings, std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  EnsureFreeImage();
  PreparedWrite prepared;
  if (!PrepareForWrite(bitmap, settings, prepared)) return false;
  return Encode(prepared, [&](const uint8_t* data, size_t size) { return WriteFileBytes(path, data, size); });
}

int32_t FormatFromFileName(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return ops::kFormatUnknown;
  EnsureFreeImage();
  return ops::FormatFromFIF(FreeImage_GetFIFFromFilename(ToUtf8(path).c_str()));
}

namespace ops {

bool SaveToFile(CImagingEngine& e, std::optional<std::u16string_view> strFile, int32_t nFormat, int32_t nBPP,
                Region r) {
  if (!HasImage(e)) return false;
  int32_t format = e.m_nFormat;
  std::u16string path;
  if (strFile && !strFile->empty()) {
    format = nFormat == kFormatUnknown ? FormatFromFileName(*strFile) : nFormat;
    if (!IsWritableFormat(format, e.m_bWebFilter))
      return Fail(e, ErrorCode::UnsupportedFormat,
                  format == kFormatUnknown ? "no writable format for the file name " + ToUtf8(*strFile)
                                           : ToUtf8(FormatName(format)) + " cannot be written" +
                                                 (e.m_bWebFilter ? " with the web filter on" : ""));
    path = *strFile;
  } else {
    // Back to the file the image came from, in its own format only.
    if (!e.m_strFilePath || e.m_strFilePath->empty() || !IsWritableFormat(e.m_nFormat, e.m_bWebFilter) ||
        e.m_nFormat != e.m_nFormatOriginal)
      return Fail(e, ErrorCode::BadArgument,
                  "no file name, and the image cannot be written back to the file it came from in its own format");
    path = *e.m_strFilePath;
  }
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!region.Image()) return false;
  return WriteBitmapToFile(region.Image(), EngineWriteSettings(e, format, nBPP), path);
}

bool SaveToStream(CImagingEngine& e, int32_t nFormat, int32_t nBPP, Region r, std::vector<uint8_t>& out) {
  out.clear();
  if (!HasImage(e)) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!region.Image()) return false;
  const int32_t format = IsWritableFormat(nFormat, e.m_bWebFilter) ? nFormat : e.m_nFormat;
  return WriteBitmapToMemory(region.Image(), EngineWriteSettings(e, format, nBPP), out);
}

std::optional<std::u16string> SaveToBase64(CImagingEngine& e, int32_t nFormat, int32_t nBPP, Region region) {
  std::vector<uint8_t> bytes;
  if (!SaveToStream(e, nFormat, nBPP, region, bytes)) return std::nullopt;
  return EncodeBase64(bytes.data(), bytes.size());
}

const char16_t* GetBase64String(CImagingEngine& e, Region region) {
  ClearResult(e.m_strResultBase64);
  std::optional<std::u16string> text = SaveToBase64(e, kFormatUnknown, 0, region);
  if (!text) return nullptr;
  return SetResult(e.m_strResultBase64, std::move(*text));
}

}  // namespace ops
}  // namespace pixavon
