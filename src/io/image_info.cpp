#include "io/image_info.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/formats.h"
#include "io/decode.h"
#include "io/guards.h"
#include "io/load.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/text.h"

namespace pixavon {

namespace {

// Load flags of the examination: CMYK JPEG and TIFF files keep their four
// channels, so that they can be recognised.
int InfoLoadFlags(int nFormat) {
  if (nFormat == ops::kFormatJPEG) return JPEG_ACCURATE | JPEG_CMYK;
  if (nFormat == ops::kFormatTIFF) return TIFF_CMYK;
  return 0;
}

}  // namespace

void CImageInfo::Clear() {
  m_pImage.reset();
  m_strFilePath.reset();
  m_strExif.reset();
  m_nFormat = 0;
  m_nWidth = m_nHeight = m_nBitsPerPixel = m_nFrames = 0;
  m_bIsCMYK = m_bIsAnimated = m_bHasMultipleFrames = false;
}

bool CImageInfo::Fill(std::u16string_view path, std::u16string_view url, bool bWebFilter, LastError* why) {
  Clear();
  if (path.empty() && url.empty()) return false;
  EnsureFreeImage();

  // The source: the bytes of a regular file (a pipe or a device could block
  // the call or feed it without end) or the downloaded bytes, in a memory
  // stream that outlives every FreeImage call reading it. FreeImage reads
  // from memory: some decoders seek and read again for every pixel of a
  // damaged file, which through a file handle is a storm of system calls.
  std::vector<uint8_t> body;
  int format = ops::kFormatUnknown;
  if (!path.empty()) {
    // The bytes first: only a regular file is opened (without blocking), and
    // only then is its format detected from the path.
    const std::string file = ToUtf8(path);
    std::string error;
    if (path.find(u'\0') == std::u16string_view::npos && ReadRegularFile(file, body, &error))
      format = ops::DetectFileFormat(path);
    else
      return NoteFailure(ErrorCode::Io, error.empty() ? "cannot read " + file : error);
  } else {
    DownloadFailure failure;
    if (!DownloadURL(url, body, PolicyHttpLimits(), &failure)) {
      LastError reason;
      DownloadFailureReason(failure, reason);
      if (why) *why = reason;
      return NoteFailure(reason.code, reason.text);
    }
    format = ops::DetectMemoryFormat(body.data(), body.size());
  }
  if (format == ops::kFormatUnknown) return NoteFailure(ErrorCode::UnsupportedFormat, "unknown image format");
  if (body.empty() || body.size() > UINT32_MAX) return false;
  if (bWebFilter && !ops::IsWebFormat(format))
    return NoteFailure(ErrorCode::UnsupportedFormat,
                       ToUtf8(ops::FormatName(format)) + " is refused by the web filter (JPEG, PNG and GIF only)");
  FREE_IMAGE_FORMAT fif = ops::FormatToFIF(format);
  int flags = InfoLoadFlags(format);
  // The same guards as the load routine: the header's size and structure
  // before the decoder reads anything.
  LastError refused;
  LastError& failure = why ? *why : refused;
  const bool heif = ops::IsHeifFormat(format);
  // With isolation on, the guards' header read and the decode in one helper job.
  std::optional<DecodeAhead> ahead;
  if (!heif) ahead.emplace(fif, flags, body.data(), body.size());
  if (!heif && !GuardDecoderInput(format, fif, flags, body.data(), body.size(), failure))
    return NoteFailure(failure.code, failure.text);
  BitmapPtr image;
  if (heif) {
    image = DecodeHeifBitmap(body.data(), body.size());
  } else {
    DecodeJob job;
    job.fif = fif;
    job.flags = flags;
    DecodeOutcome decoded;
    if (!Decode(job, body.data(), body.size(), decoded, failure)) return NoteFailure(failure.code, failure.text);
    image = std::move(decoded.image);
  }
  if (!image) return NoteFailure(ErrorCode::Decoder, "cannot decode the " + ToUtf8(ops::FormatName(format)) + " data");
  if (!GuardDecodedSize(FreeImage_GetWidth(image.get()), FreeImage_GetHeight(image.get()), failure))
    return NoteFailure(failure.code, failure.text);

  m_nFormat = format;
  m_nWidth = FreeImage_GetWidth(image.get());
  m_nHeight = FreeImage_GetHeight(image.get());
  m_nBitsPerPixel = FreeImage_GetBPP(image.get());
  m_nFrames = 1;
  m_bIsCMYK = FreeImage_GetColorType(image.get()) == FIC_CMYK;
  m_pImage = std::move(image);
  m_strFilePath = std::u16string(path);  // empty for a URL

  // Frames of icons and GIFs: a source that does not open counts as one frame.
  if (format == ops::kFormatIcon || format == ops::kFormatGIF) {
    DecodeJob job;
    job.kind = DecodeJob::Frames;
    job.fif = fif;
    job.countOnly = true;
    DecodeOutcome decoded;
    if (!Decode(job, body.data(), body.size(), decoded, failure)) {
      Clear();
      return NoteFailure(failure.code, failure.text);
    }
    const uint32_t pages = decoded.pages;
    if (pages > 0) m_nFrames = pages;
    if (pages > 1) {
      m_bHasMultipleFrames = true;
      m_bIsAnimated = format == ops::kFormatGIF;
    }
  }
  return true;
}

namespace ops {

namespace {

const CImageInfo* Record(const CImagingEngine& e) { return e.m_pInfo.get(); }

std::u16string_view RecordPath(const CImagingEngine& e) {
  const CImageInfo* r = Record(e);
  return r && r->m_strFilePath ? std::u16string_view(*r->m_strFilePath) : std::u16string_view();
}

// The old record goes first, so that even a failed call leaves a new, empty one.
CImageInfo& NewRecord(CImagingEngine& e) {
  e.m_pInfo.reset();
  e.m_pInfo = OwnAbove(new CImageInfo());
  return *e.m_pInfo;
}

// Fills a temporary record and hands it to `take`; `failure` when the file
// cannot be examined.
template <typename T, typename F>
T FromFile(std::u16string_view strFile, bool bWebFilter, T failure, F take) {
  CImageInfo info;
  if (!info.Fill(strFile, {}, bWebFilter)) return failure;
  return take(info);
}

}  // namespace

bool GetInfoFromFile(CImagingEngine& e, std::u16string_view strFile, bool bWebFilter) {
  LastError why;
  if (NewRecord(e).Fill(strFile, {}, bWebFilter, &why)) return true;
  return why.code == ErrorCode::None ? false : Fail(e, why.code, why.text);
}

bool GetInfoFromURL(CImagingEngine& e, std::u16string_view strURL, bool bWebFilter) {
  LastError why;
  if (NewRecord(e).Fill({}, strURL, bWebFilter, &why)) return true;
  return why.code == ErrorCode::None ? false : Fail(e, why.code, why.text);
}

int FormatFromInfo(const CImagingEngine& e) { return Record(e) ? Record(e)->m_nFormat : 0; }
unsigned WidthFromInfo(const CImagingEngine& e) { return Record(e) ? Record(e)->m_nWidth : 0; }
unsigned HeightFromInfo(const CImagingEngine& e) { return Record(e) ? Record(e)->m_nHeight : 0; }
unsigned BitsPerPixelFromInfo(const CImagingEngine& e) { return Record(e) ? Record(e)->m_nBitsPerPixel : 0; }
unsigned FramesFromInfo(const CImagingEngine& e) { return Record(e) ? Record(e)->m_nFrames : 0; }

float MegaPixelsFromInfo(const CImagingEngine& e) {
  const CImageInfo* r = Record(e);
  if (!r) return 0;
  return float(r->m_nHeight) * float(r->m_nWidth) / 1000000.0f;
}

bool IsCMYKFromInfo(const CImagingEngine& e) { return Record(e) && Record(e)->m_bIsCMYK; }
bool IsAnimatedFromInfo(const CImagingEngine& e) { return Record(e) && Record(e)->m_bIsAnimated; }
bool HasMultipleFramesFromInfo(const CImagingEngine& e) { return Record(e) && Record(e)->m_bHasMultipleFrames; }

bool IsSupportedFromInfo(const CImagingEngine& e) { return IsWritableFormat(FormatFromInfo(e), e.m_bWebFilter); }

const char16_t* FormatAsStringFromInfo(CImagingEngine& e) {
  int format = FormatFromInfo(e);
  if (format == kFormatUnknown) return ClearResult(e.m_strResultInfoFormat);
  return SetResult(e.m_strResultInfoFormat, std::u16string(FormatName(format)));
}

const char16_t* MIMEFromInfo(CImagingEngine& e) {
  int format = FormatFromInfo(e);
  if (format == kFormatUnknown) return ClearResult(e.m_strResultInfoMIME);
  return SetResult(e.m_strResultInfoMIME, std::u16string(FormatMIME(format)));
}

const char16_t* FilePathFromInfo(CImagingEngine& e) {
  const CImageInfo* r = Record(e);
  return r && r->m_strFilePath ? r->m_strFilePath->c_str() : nullptr;
}

const char16_t* FileFolderFromInfo(CImagingEngine& e) { return GetFileFolderFromFile(e, RecordPath(e)); }
const char16_t* FileNameFromInfo(CImagingEngine& e) { return GetFileNameFromFile(e, RecordPath(e)); }
const char16_t* FileExtensionFromInfo(CImagingEngine& e) { return GetFileExtensionFromFile(e, RecordPath(e)); }
const char16_t* FileWithoutFolderFromInfo(CImagingEngine& e) { return GetFileWithoutFolderFromFile(e, RecordPath(e)); }

unsigned GetWidthFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, 0u, [](const CImageInfo& i) { return i.m_nWidth; });
}
unsigned GetHeightFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, 0u, [](const CImageInfo& i) { return i.m_nHeight; });
}
unsigned GetBitsPerPixelFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, 0u, [](const CImageInfo& i) { return i.m_nBitsPerPixel; });
}
unsigned GetFramesFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, 0u, [](const CImageInfo& i) { return i.m_nFrames; });
}
float GetMegaPixelsFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, 0.0f,
                  [](const CImageInfo& i) { return float(i.m_nHeight) * float(i.m_nWidth) / 1000000.0f; });
}
bool GetIsCMYKFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, false, [](const CImageInfo& i) { return i.m_bIsCMYK; });
}
bool GetIsAnimatedFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, false, [](const CImageInfo& i) { return i.m_bIsAnimated; });
}
bool GetHasMultipleFramesFromFile(std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, false, [](const CImageInfo& i) { return i.m_bHasMultipleFrames; });
}
bool GetIsSupportedFromFile(const CImagingEngine& e, std::u16string_view strFile, bool bWebFilter) {
  return FromFile(strFile, bWebFilter, false,
                  [&](const CImageInfo& i) { return IsWritableFormat(i.m_nFormat, e.m_bWebFilter); });
}

}  // namespace ops
}  // namespace pixavon
