#include "io/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "engine/base64.h"
#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "io/png_writer.h"

#include "io/metadata.h"
#include "platform/files.h"
#include "platform/heif.h"
#include "platform/options.h"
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

// The quality (1-100) the JPEG flags stand for: the low bits, or FreeImage's
// named levels.
int QualityOfJPEGFlags(int32_t flags) {
  const int32_t q = flags & ~0x2000;  // without the progressive bit
  if (q >= 1 && q <= 100) return q;
  switch (q) {
    case JPEG_QUALITYSUPERB: return 100;
    case JPEG_QUALITYGOOD: return 75;
    case JPEG_QUALITYNORMAL: return 50;
    case JPEG_QUALITYAVERAGE: return 25;
    case JPEG_QUALITYBAD: return 10;
    default: return 75;
  }
}

// The Exif block of a bitmap as it sits in a file (TIFF header first), or
// nothing.
std::vector<uint8_t> ExifBlockOf(FIBITMAP* b) {
  FITAG* tag = nullptr;
  if (!b || !FreeImage_GetMetadata(FIMD_EXIF_RAW, b, "ExifRaw", &tag) || !tag) return {};
  const auto* data = static_cast<const uint8_t*>(FreeImage_GetTagValue(tag));
  size_t size = FreeImage_GetTagLength(tag);
  if (!data) return {};
  if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) data += 6, size -= 6;
  if (size < 8 || !(std::memcmp(data, "II", 2) == 0 || std::memcmp(data, "MM", 2) == 0)) return {};
  return std::vector<uint8_t>(data, data + size);
}

// AVIF and HEIC through libheif: the bitmap's rows (24 or 32 bits) as
// interleaved RGB(A), top row first, with its ICC profile and Exif block.
bool EncodeHeif(const PreparedWrite& p, std::vector<uint8_t>& out) {
  FIBITMAP* b = p.bitmap;
  const unsigned bpp = FreeImage_GetBPP(b);
  if (bpp != 24 && bpp != 32) return false;
  HeifPicture picture;
  picture.width = FreeImage_GetWidth(b);
  picture.height = FreeImage_GetHeight(b);
  picture.alpha = bpp == 32;
  const unsigned channels = bpp / 8;
  const uint64_t bytes = uint64_t(picture.width) * channels * picture.height;
  if (bytes > SIZE_MAX / 2) return false;
  picture.pixels.resize(size_t(bytes));
  for (unsigned y = 0; y < picture.height; ++y) {
    const BYTE* src = FreeImage_GetScanLine(b, int(picture.height - 1 - y));
    uint8_t* dst = picture.pixels.data() + size_t(y) * picture.width * channels;
    for (unsigned x = 0; x < picture.width; ++x, src += channels, dst += channels) {
      dst[0] = src[FI_RGBA_RED];
      dst[1] = src[FI_RGBA_GREEN];
      dst[2] = src[FI_RGBA_BLUE];
      if (channels == 4) dst[3] = src[FI_RGBA_ALPHA];
    }
  }
  if (const FIICCPROFILE* icc = FreeImage_GetICCProfile(b); icc && icc->data && icc->size > 0) {
    const auto* d = static_cast<const uint8_t*>(icc->data);
    picture.icc.assign(d, d + icc->size);
  }
  picture.exif = ExifBlockOf(b);
  return HeifEncode(picture, p.nFormat == ops::kFormatAVIF ? HeifKind::AVIF : HeifKind::HEIC, p.nQuality, out);
}

// The process option "png_compression" (PIXAVON_PNG_COMPRESSION), the zlib
// level 0 to 9 of PNG output, trades size for time (a service answering
// PNG sets 1). Unset, or any other value, keeps the writer's default (6):
// the bytes written before the option existed.
int PngCompressionFlags() {
  std::optional<std::string> v = GetOption("png_compression");
  if (!v || v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '9') return PNG_DEFAULT;
  const int level = (*v)[0] - '0';
  return level == 0 ? PNG_Z_NO_COMPRESSION : level;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The encoder's bytes plus anything it leaves out: FreeImage's PNG writer
// drops the Exif block, so it goes in as an eXIf chunk right after IHDR.
bool FinishEncoded(const PreparedWrite& p, const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (p.fif == FIF_PNG && !p.exif.empty() && p.exif.size() < 0x7FFFFFFF) {
    constexpr size_t kAfterIHDR = 8 + 8 + 13 + 4;  // signature, IHDR chunk
    if (size < kAfterIHDR || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint32_t n = uint32_t(p.exif.size());
    out.reserve(size + 12 + n);
    out.insert(out.end(), data, data + kAfterIHDR);
    const uint8_t length[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), length, length + 4);
    const size_t typeAt = out.size();
    const uint8_t type[4] = {'e', 'X', 'I', 'f'};
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), p.exif.begin(), p.exif.end());
    const uint32_t crc = Crc32(out.data() + typeAt, 4 + n);
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.insert(out.end(), c, c + 4);
    out.insert(out.end(), data + kAfterIHDR, data + size);
    return true;
  }
  return false;  // nothing to add: the caller uses the bytes as they are
}

// The encoded bytes, finished (FinishEncoded), handed to `use`.
template <typename F>
bool UseEncoded(const PreparedWrite& p, const uint8_t* data, size_t size, F&& use) {
  bool ok = true;
  try {
    std::vector<uint8_t> finished;
    if (FinishEncoded(p, data, size, finished))
      ok = use(finished.data(), finished.size());
    else
      ok = use(data, size);
  } catch (const std::bad_alloc&) {
    ok = NoteFailure(ErrorCode::OutOfMemory, "out of memory while encoding");
  } catch (const std::exception& x) {
    ok = NoteFailure(ErrorCode::Internal, std::string("exception while encoding: ") + x.what());
  } catch (...) {
    ok = NoteFailure(ErrorCode::Internal, "unknown exception while encoding");
  }
  return ok;
}

// The writer (FreeImage's, or libheif's for AVIF and HEIC) into memory;
// `use(data, size)` sees the encoded bytes (at least one).
template <typename F>
bool Encode(const PreparedWrite& p, F&& use) {
  if (ops::IsHeifFormat(p.nFormat)) {
    std::vector<uint8_t> bytes;
    if (!EncodeHeif(p, bytes) || bytes.empty()) return false;
    return use(bytes.data(), bytes.size());
  }
  // PNG through our own writer (png_writer.h); FreeImage's writer takes
  // what it leaves (interlaced output, unusual bitmaps).
  std::vector<uint8_t> png;
  if (p.fif == FIF_PNG && WritePng(p.bitmap, p.flags, png)) return UseEncoded(p, png.data(), png.size(), use);
  FIMEMORY* memory = FreeImage_OpenMemory();
  if (!memory) return false;
  bool ok = FreeImage_SaveToMemory(p.fif, p.bitmap, memory, p.flags);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (ok) ok = FreeImage_AcquireMemory(memory, &data, &size) && data && size > 0;
  if (!ok) NoteFailure(ErrorCode::Decoder, "the encoder refused the image");
  if (ok) ok = UseEncoded(p, static_cast<const uint8_t*>(data), size_t(size), use);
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
    case ops::kFormatWebP:
    case ops::kFormatJP2:
    case ops::kFormatJ2K:
    case ops::kFormatJXR:
    case ops::kFormatAVIF:
    case ops::kFormatHEIC:
      // 24 bits, or a 32-bit bitmap as it is (with its alpha).
      asItIs32 = !s.bExplicitDepth && g == 32;
      if (t != 32) t = 24;
      break;
    case ops::kFormatEXR: t = 24; break;  // then float RGB, as for HDR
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
  if (T == ops::kFormatHDR || T == ops::kFormatEXR) {
    BitmapPtr rgbf(FreeImage_ConvertToRGBF(converted ? converted.get() : bitmap));
    if (!rgbf || FreeImage_GetBPP(rgbf.get()) != 96) return false;
    converted = std::move(rgbf);
    finalDepth = 96;
  }

  const FREE_IMAGE_FORMAT fif = ops::FormatToFIF(T);
  const std::string depthText =
      ToUtf8(ops::FormatName(T)) + " cannot be written with " + std::to_string(finalDepth) + " bits per pixel";
  if (ops::IsHeifFormat(T)) {
    if (!ops::FormatWritesDepth(T, finalDepth)) return NoteFailure(ErrorCode::BadArgument, depthText);
  } else {
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif)) return false;
    // FreeImage reports float images by type, not by depth.
    if (finalDepth == 96 ? !FreeImage_FIFSupportsExportType(fif, FIT_RGBF)
                         : !FreeImage_FIFSupportsExportBPP(fif, int(finalDepth)))
      return NoteFailure(ErrorCode::BadArgument, depthText);
  }

  out.converted = std::move(converted);
  out.bitmap = out.converted ? out.converted.get() : bitmap;
  // A converted copy writes the ICC profile and the metadata of the bitmap
  // it stands for.
  if (out.converted) CopyMetadataForReplacement(bitmap, out.converted.get());
  // What the output may carry of the metadata (option metadata), applied to
  // the bitmap the writer gets: a copy when nothing was converted.
  if (const Policy::Metadata level = OutputMetadataLevel(); level != Policy::Metadata::Keep) {
    if (!out.converted) {
      out.converted.reset(FreeImage_Clone(bitmap));
      if (!out.converted) return NoteFailure(ErrorCode::OutOfMemory, "cannot copy the image to write its metadata");
      out.bitmap = out.converted.get();
    }
    ApplyOutputMetadata(out.bitmap, level);
  }
  out.fif = fif;
  out.nFormat = T;
  out.nQuality = QualityOfJPEGFlags(s.nJPEGFlags);
  out.flags = T == ops::kFormatJPEG ? s.nJPEGFlags : 0;
  if (T == ops::kFormatWebP) out.flags = out.nQuality >= 100 ? WEBP_LOSSLESS : out.nQuality;
  if (T == ops::kFormatPNG) {
    out.exif = ExifBlockOf(out.bitmap);
    out.flags = PngCompressionFlags();
  }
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

int32_t FormatFromFileName(std::u16string_view path) { return ops::FormatOfExtension(path); }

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
