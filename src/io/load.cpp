#include "io/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/fill_blend.h"
#include "engine/base64.h"
#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "io/colour.h"
#include "io/decode.h"
#include "io/guards.h"
#include "io/orientation.h"
#include "io/warnings.h"
#include "platform/files.h"
#include "platform/heif.h"
#include "platform/http.h"
#include "platform/policy.h"
#include "platform/text.h"

namespace pixavon {

namespace {

// The decoded image's size against the limits (the header was checked
// before decoding; a decoder may still deliver another size).
bool SideFits(FIBITMAP* b, LastError& why) {
  return GuardDecodedSize(FreeImage_GetWidth(b), FreeImage_GetHeight(b), why);
}

// Notes a guard's or a check's reason for the paths that have no engine at
// hand, and fails.
bool Refuse(const LastError& why) {
  if (why.code != ErrorCode::None) NoteFailure(why.code, why.text);
  return false;
}

// A decoded image within the limits; records why not.
bool Decoded(const BitmapPtr& image, int format, LastError& why) {
  if (!image) {
    if (why.code == ErrorCode::None) {
      why.code = ErrorCode::Decoder;
      why.text = "cannot decode the " + ToUtf8(ops::FormatName(format)) + " data";
    }
    return Refuse(why);
  }
  return SideFits(image.get(), why) || Refuse(why);
}

// One source of bytes for the load routine: a FreeImage memory stream over
// the caller's bytes, or over the whole content of a regular file, read once.
// FreeImage's decoders read from it: some of them (run-length TGA, for one)
// seek and read again for every pixel once a damaged file runs out of data,
// which through a file handle took half a minute of system calls for a 19 KB
// file and takes a blink in memory.
class InputSource {
 public:
  InputSource() = default;
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;
  ~InputSource() = default;

  // False for an empty path, a path that is not a regular file (a pipe or a
  // device could block the decoder), no bytes, or more bytes than a memory
  // stream holds (4 GiB).
  bool Open(const LoadSource& source) {
    const uint8_t* data = source.data;
    size_t size = source.size;
    if (!source.path.empty()) {
      if (source.path.find(u'\0') != std::u16string_view::npos)
        return NoteFailure(ErrorCode::BadArgument, "the file name holds a NUL character");
      m_path = source.path;
      std::string error;
      if (!ReadRegularFile(ToUtf8(source.path), m_content, &error)) return NoteFailure(ErrorCode::Io, error);
      data = m_content.data();
      size = m_content.size();
    }
    if (!data || size == 0) return NoteFailure(ErrorCode::BadArgument, "no bytes to load");
    if (size > 0xFFFFFFFFull)
      return NoteFailure(ErrorCode::TooLarge, std::to_string(size) + " bytes exceed the 4 GiB a memory stream holds");
    m_data = data;
    m_size = size;
    return true;
  }

  // The format value of the content (then, for a file, of the extension); 0
  // when unknown or not readable.
  int DetectFormat() {
    if (!m_path.empty()) return ops::DetectFileFormat(m_path);
    return ops::DetectMemoryFormat(m_data, m_size);
  }

  // The decoder's image (null when it gives none, or when the isolated
  // decoder failed: then with the reason in `why`).
  BitmapPtr Load(FREE_IMAGE_FORMAT fif, int flags, LastError& why) {
    DecodeJob job;
    job.fif = fif;
    job.flags = flags;
    DecodeOutcome decoded;
    if (!Decode(job, m_data, m_size, decoded, why)) return nullptr;
    if (!decoded.warnings.empty() && m_warnings.find(decoded.warnings) == std::string::npos)
      m_warnings += (m_warnings.empty() ? "" : "; ") + decoded.warnings;
    return std::move(decoded.image);
  }

  // What the decoder warned about in the loads so far.
  const std::string& Warnings() const { return m_warnings; }

  BitmapPtr LoadHeif() { return DecodeHeifBitmap(m_data, m_size); }

  uint64_t Size() const { return m_size; }

  const uint8_t* Data() const { return m_data; }

 private:
  std::u16string_view m_path;
  std::vector<uint8_t> m_content;  // a file's bytes
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  std::string m_warnings;
};

bool IsPlainDepth(unsigned bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Brings any pixel type to a FIT_BITMAP of 1, 4, 8, 16, 24 or 32 bits: HDR
// images are tone-mapped, 16-bit-per-channel images reduced to 8 bits per
// channel, other types scaled linearly.
bool NormalisePixelType(BitmapPtr& image) {
  FIBITMAP* b = image.get();
  BitmapPtr next;
  switch (FreeImage_GetImageType(b)) {
    case FIT_BITMAP:
      if (IsPlainDepth(FreeImage_GetBPP(b))) return true;
      next.reset(FreeImage_ConvertToType(b, FIT_BITMAP, TRUE));
      break;
    case FIT_RGBF: next.reset(FreeImage_ToneMapping(b, FITMO_DRAGO03, 0, 0)); break;
    case FIT_RGBAF: {
      BitmapPtr rgbf(FreeImage_ConvertToRGBF(b));
      if (!rgbf) return false;
      next.reset(FreeImage_ToneMapping(rgbf.get(), FITMO_DRAGO03, 0, 0));
      break;
    }
    case FIT_RGB16: next.reset(FreeImage_ConvertTo24Bits(b)); break;
    case FIT_RGBA16: next.reset(FreeImage_ConvertTo32Bits(b)); break;
    default: next.reset(FreeImage_ConvertToType(b, FIT_BITMAP, TRUE)); break;
  }
  if (!next) return false;
  CopyMetadataForReplacement(image.get(), next.get());
  image = std::move(next);
  if (!IsPlainDepth(FreeImage_GetBPP(image.get()))) {
    BitmapPtr wide(FreeImage_ConvertTo32Bits(image.get()));
    if (!wide) return false;
    image = std::move(wide);
  }
  return true;
}

// Step 9 of the routine: frames of an ICO or GIF file. `frames` gets the
// number of frames counted (0 when the file is not multi-page or has one
// page); the image may be replaced by another page (picked by DecodeFrames in
// io/decode.cpp), or unloaded when nPage is beyond the last frame. False when
// the isolated decoder failed (the reason in out.failure).
bool PickFrame(InputSource& in, FREE_IMAGE_FORMAT fif, uint32_t nPage, BitmapPtr& image, LoadResult& out,
               uint32_t& frames) {
  frames = 0;
  DecodeJob job;
  job.kind = DecodeJob::Frames;
  job.fif = fif;
  job.page = nPage;
  job.handWidth = FreeImage_GetWidth(image.get());
  job.handDepth = FreeImage_GetBPP(image.get());
  DecodeOutcome decoded;
  if (!Decode(job, in.Data(), size_t(in.Size()), decoded, out.failure)) return false;
  if (decoded.pages < 2) return true;
  const uint32_t n = decoded.pages;
  out.bHasMultipleFrames = true;
  out.nFrame = 1;
  if (decoded.action == DecodeOutcome::Drop) {
    image.reset();
  } else if (decoded.action == DecodeOutcome::Replace) {
    image = std::move(decoded.image);
    if (image) out.nFrame = decoded.page;
  }
  if (fif == FIF_GIF) out.bIsAnimated = true;
  frames = n;
  return true;
}

bool RunLoadSteps(const LoadRequest& rq, LoadResult& out) {
  InputSource in;
  if (!in.Open(rq.source)) return false;

  // Original format: from the content (then the extension).
  const int original = in.DetectFormat();
  if (original == ops::kFormatUnknown) return NoteFailure(ErrorCode::UnsupportedFormat, "unknown image format");
  if (rq.bWebFilter && !ops::IsWebFormat(original))
    return NoteFailure(ErrorCode::UnsupportedFormat,
                       ToUtf8(ops::FormatName(original)) + " is refused by the web filter (JPEG, PNG and GIF only)");
  const FREE_IMAGE_FORMAT fif = ops::FormatToFIF(original);

  int flags = 0;
  if (fif == FIF_JPEG)
    flags = rq.bWantCMYK ? (JPEG_ACCURATE | JPEG_CMYK) : JPEG_ACCURATE;
  else if (fif == FIF_TIFF)
    flags = rq.bWantCMYK ? TIFF_CMYK : 0;
  else if (fif == FIF_ICO)
    flags = ICO_MAKEALPHA;

  // The integrity check comes before FreeImage reads anything, the header
  // included (its header-only read parses the metadata too).
  const bool heif = ops::IsHeifFormat(original);
  // With isolation on, the guards' header read and the decode in one helper
  // job (a draft decode reads the header again with other flags).
  std::optional<DecodeAhead> ahead;
  if (!heif && !(fif == FIF_JPEG && rq.bDraft)) ahead.emplace(fif, flags, in.Data(), size_t(in.Size()));
  if (!heif && !GuardDecoderInput(original, fif, flags, in.Data(), size_t(in.Size()), out.failure))
    return Refuse(out.failure);
  // A draft decode: the JPEG reader takes the longest side it should reach in
  // the upper 16 bits of its flags and picks the largest reduction of 2, 4
  // or 8 that stays at or above it, so the side at the chosen scale selects
  // exactly that scale.
  int draftBits = 0;
  if (fif == FIF_JPEG && rq.bDraft) {
    BitmapPtr header = in.Load(fif, JPEG_ACCURATE | FIF_LOAD_NOPIXELS, out.failure);
    if (out.failure.code != ErrorCode::None) return Refuse(out.failure);
    if (header) {
      const uint32_t w = FreeImage_GetWidth(header.get()), h = FreeImage_GetHeight(header.get());
      const unsigned denom = DraftDenominator(w, h, rq.nDraftWidth, rq.nDraftHeight, rq.bDraftFit);
      if (denom > 1) {
        draftBits = int(std::max(w, h) / denom) << 16;
        out.nDraftDenominator = denom;
        out.nFileWidth = w;
        out.nFileHeight = h;
      }
    }
  }
  flags |= draftBits;
  BitmapPtr image = heif ? in.LoadHeif() : in.Load(fif, flags, out.failure);
  // A decoder that gave up says why in its messages.
  if (!image && out.failure.code == ErrorCode::None && !in.Warnings().empty())
    out.failure = LastError{ErrorCode::Decoder,
                            "cannot decode the " + ToUtf8(ops::FormatName(original)) + " data: " + in.Warnings()};
  if (!Decoded(image, original, out.failure)) return false;
  if (out.nDraftDenominator == 1) {
    out.nFileWidth = FreeImage_GetWidth(image.get());
    out.nFileHeight = FreeImage_GetHeight(image.get());
  }

  int output = original;
  if (!ops::IsWritableFormat(original, rq.bEngineWebFilter))
    output = rq.nFormatDefault != 0 ? rq.nFormatDefault : int(ops::kFormatBitmap);

  // A CMYK file is decoded again as RGB. FreeImage delivers CMYK pixels only
  // when asked to with its CMYK flags, so the test runs only after such a load.
  const bool cmykFlags = (fif == FIF_JPEG && (flags & JPEG_CMYK)) || (fif == FIF_TIFF && (flags & TIFF_CMYK));
  std::string colourNote;
  bool srgbDone = false;
  if (cmykFlags) {
    if (FreeImage_GetColorType(image.get()) == FIC_CMYK && ColourToSrgb()) {
      // colour = srgb: the CMYK values through their profile (or the default one).
      if (BitmapPtr rgb = CmykBitmapToSrgb(image.get(), false, colourNote)) {
        image = std::move(rgb);
        out.bIsCMYK = true;
        srgbDone = true;
      }
    }
    if (!srgbDone && FreeImage_GetColorType(image.get()) == FIC_CMYK) {
      image.reset();
      image = in.Load(fif, fif == FIF_JPEG ? (JPEG_ACCURATE | draftBits) : 0, out.failure);
      if (!Decoded(image, original, out.failure)) return false;
      out.bIsCMYK = true;
    }
  }

  // A picture the decoder warned about: kept with its warning, or refused
  // under the policy's fail_on.
  out.warning = in.Warnings();
  if (const std::string refusal = WarningRefusal(out.warning, CurrentPolicy()->failOn); !refusal.empty())
    return NoteFailure(ErrorCode::Decoder, refusal);
  if (FreeImage_GetBPP(image.get()) == 0)
    return NoteFailure(ErrorCode::Decoder, "the " + ToUtf8(ops::FormatName(original)) + " data has no pixels");
  if (!NormalisePixelType(image)) return NoteFailure(ErrorCode::Decoder, "cannot convert the pixel type");

  uint32_t frames = 0;
  if (rq.bWantFrames && (fif == FIF_ICO || fif == FIF_GIF)) {
    if (!PickFrame(in, fif, rq.nPage, image, out, frames)) return Refuse(out.failure);
    if (image && !SideFits(image.get(), out.failure)) return Refuse(out.failure);
  }
  if (!image) return false;
  // FreeImage's PNG reader skips the eXIf chunk: kept as the raw block, the
  // writers copy it and the orientation can be applied.
  size_t exifAt = 0, exifLength = 0;
  FITAG* raw = nullptr;
  if (fif == FIF_PNG && !FreeImage_GetMetadata(FIMD_EXIF_RAW, image.get(), "ExifRaw", &raw) &&
      FindPngExif(in.Data(), size_t(in.Size()), exifAt, exifLength))
    AttachExifBlock(image.get(), in.Data() + exifAt, exifLength);
  if (AutoOrientOnLoad() && !AutoOrientBitmap(image)) return false;

  // Depth and transparency.
  const unsigned d = FreeImage_GetBPP(image.get());
  const bool isPNG = original == ops::kFormatPNG, isGIF = original == ops::kFormatGIF;
  if (d < 24 || (rq.bTransparency && d != 32) || (d == 24 && isPNG)) {
    bool to32 = rq.bTransparency;
    if (isGIF) {
      RGBQUAD* palette = FreeImage_GetPalette(image.get());
      BYTE* table = FreeImage_GetTransparencyTable(image.get());
      const unsigned count =
          std::min(FreeImage_GetColorsUsed(image.get()), FreeImage_GetTransparencyCount(image.get()));
      if (palette && table) {
        for (unsigned i = 0; i < count; ++i) {
          if (table[i] == 0) {
            out.nTransparencyColor =
                uint32_t(palette[i].rgbRed) | uint32_t(palette[i].rgbGreen) << 8 | uint32_t(palette[i].rgbBlue) << 16;
            out.bTransparent = true;
            to32 = true;
            break;
          }
        }
      }
    } else if (isPNG) {
      out.bTransparent = true;
      to32 = true;
    }
    BitmapPtr converted(to32 ? FreeImage_ConvertTo32Bits(image.get()) : FreeImage_ConvertTo24Bits(image.get()));
    if (!converted) return NoteFailure(ErrorCode::OutOfMemory, "cannot convert the pixels to 24 or 32 bits");
    CopyMetadataForReplacement(image.get(), converted.get());
    image = std::move(converted);
    // The depth to write stays the file's when the output format can hold it;
    // otherwise the image is written as a Bitmap of its new depth.
    if (ops::FormatWritesDepth(output, d)) {
      out.nBitsPerPixel = d;
    } else {
      output = ops::kFormatBitmap;
      out.nBitsPerPixel = FreeImage_GetBPP(image.get());
    }
    if (rq.bTransparency) out.nBitsPerPixel = 32;
  } else {
    out.nBitsPerPixel = d;
  }

  // colour = srgb: the pixels through the embedded profile to sRGB.
  if (!srgbDone && ColourToSrgb() && fif == FIF_PNG) AttachPngProfile(image.get(), in.Data(), size_t(in.Size()));
  if (!srgbDone && ColourToSrgb() && !ConvertBitmapToSrgb(image.get(), colourNote))
    return NoteFailure(ErrorCode::OutOfMemory, "cannot convert the colours to sRGB");
  if (!colourNote.empty()) out.warning += (out.warning.empty() ? "" : "; ") + colourNote;

  if (FreeImage_GetBPP(image.get()) == 32) out.bTransparent = true;
  out.nFrames = frames ? frames : 1;
  out.nJPEGFlags = 128;
  out.nFormat = output;
  out.nFormatOriginal = original;
  out.image = std::move(image);
  return true;
}

void StoreLoad(CImagingEngine& e, LoadResult& r) {
  e.ReplaceImage(std::move(r.image));
  e.m_nFormat = r.nFormat;
  e.m_nFormatOriginal = r.nFormatOriginal;
  e.m_nBitsPerPixel = r.nBitsPerPixel;
  e.m_nJPEGFlags = r.nJPEGFlags;
  e.m_bIsCMYK = r.bIsCMYK;
  e.m_bIsAnimated = r.bIsAnimated;
  e.m_bHasMultipleFrames = r.bHasMultipleFrames;
  e.m_nFrames = r.nFrames;
  e.m_nFrame = r.nFrame;
  e.m_bTransparent = r.bTransparent;
  e.m_nTransparencyColor = r.nTransparencyColor;
  e.m_strLastWarning = std::move(r.warning);
}

LoadRequest MemberRequest(const CImagingEngine& e, const LoadSource& source, uint32_t nPage, bool bWebFilter,
                          bool bTransparency) {
  LoadRequest rq;
  rq.source = source;
  rq.nPage = nPage;
  rq.bWebFilter = bWebFilter;
  rq.bEngineWebFilter = e.m_bWebFilter;
  rq.bTransparency = bTransparency;
  rq.nFormatDefault = e.m_nFormatDefault;
  return rq;
}

// The engine's pending draft request, taken: it serves one load only.
struct DraftRequest {
  bool bOn = false;
  uint32_t nWidth = 0, nHeight = 0;
};
DraftRequest TakeDraft(CImagingEngine& e) {
  DraftRequest d{e.m_bDraftPending, e.m_nDraftWidth, e.m_nDraftHeight};
  e.m_bDraftPending = false;
  e.m_nDraftWidth = e.m_nDraftHeight = 0;
  return d;
}

// The load into the engine, which was cleared by the caller.
bool LoadIntoEngine(CImagingEngine& e, const LoadSource& source, uint32_t nPage, bool bWebFilter, bool bTransparency,
                    const DraftRequest& draft) {
  LoadResult result;
  LoadRequest rq = MemberRequest(e, source, nPage, bWebFilter, bTransparency);
  rq.bDraft = draft.bOn;
  rq.nDraftWidth = draft.nWidth;
  rq.nDraftHeight = draft.nHeight;
  if (!RunLoad(rq, result)) {
    if (result.failure.code != ErrorCode::None) Fail(e, result.failure.code, result.failure.text);
    return false;
  }
  StoreLoad(e, result);
  return true;
}

}  // namespace

bool RunLoad(const LoadRequest& request, LoadResult& out) {
  out = LoadResult();
  EnsureFreeImage();
  bool ok = false;
  try {
    ok = RunLoadSteps(request, out);
  } catch (const std::bad_alloc&) {
    ok = NoteFailure(ErrorCode::OutOfMemory, "out of memory while loading");
  } catch (const std::exception& x) {
    ok = NoteFailure(ErrorCode::Internal, std::string("exception while loading: ") + x.what());
  } catch (...) {
    ok = NoteFailure(ErrorCode::Internal, "unknown exception while loading");
  }
  if (!ok) {
    LastError why = std::move(out.failure);
    out = LoadResult();
    out.failure = std::move(why);
  }
  return ok;
}

BitmapPtr LoadImageOnly(const LoadSource& source, bool bWebFilter) {
  LoadRequest rq;
  rq.source = source;
  rq.bWebFilter = bWebFilter;
  rq.bWantCMYK = false;
  rq.bWantFrames = false;
  LoadResult result;
  if (!RunLoad(rq, result)) return nullptr;
  return std::move(result.image);
}

bool LoadFileReduced(const LoadSource& source, bool bWebFilter, LoadResult& out) {
  LoadRequest rq;
  rq.source = source;
  rq.bWebFilter = bWebFilter;
  rq.bEngineWebFilter = bWebFilter;
  rq.bWantCMYK = false;
  rq.bWantFrames = false;
  return RunLoad(rq, out);
}

BitmapPtr LoadBitmapFromFile(std::u16string_view path, bool bWebFilter) {
  if (path.empty()) return nullptr;
  return LoadImageOnly(LoadSource::File(path), bWebFilter);
}

BitmapPtr LoadBitmapFromMemory(const uint8_t* data, size_t size, bool bWebFilter) {
  if (!data || size == 0) return nullptr;
  return LoadImageOnly(LoadSource::Memory(data, size), bWebFilter);
}

BitmapPtr DecodeHeifBitmap(const uint8_t* data, size_t size) {
  HeifPicture picture;
  if (!HeifDecode(data, size, false, kMaxImageSide, picture)) return nullptr;
  const unsigned channels = picture.alpha ? 4 : 3;
  BitmapPtr b = AllocateBitmap(picture.width, picture.height, channels * 8);
  if (!b) return nullptr;
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* src = picture.pixels.data() + size_t(y) * picture.width * channels;
    BYTE* dst = FreeImage_GetScanLine(b.get(), int(picture.height - 1 - y));
    for (uint32_t x = 0; x < picture.width; ++x, src += channels, dst += channels) {
      dst[FI_RGBA_RED] = src[0];
      dst[FI_RGBA_GREEN] = src[1];
      dst[FI_RGBA_BLUE] = src[2];
      if (channels == 4) dst[FI_RGBA_ALPHA] = src[3];
    }
  }
  if (!picture.icc.empty()) FreeImage_CreateICCProfile(b.get(), picture.icc.data(), long(picture.icc.size()));
  if (!picture.exif.empty()) AttachExifBlock(b.get(), picture.exif.data(), picture.exif.size());
  return b;
}

unsigned DraftDenominator(uint32_t width, uint32_t height, uint32_t wantWidth, uint32_t wantHeight, bool fit) {
  if (width == 0 || height == 0) return 1;
  uint64_t needW = wantWidth, needH = wantHeight;
  if (fit && wantWidth != 0 && wantHeight != 0) {
    // Fitted into the box: the side that limits the fit decides, the other
    // follows from the aspect ratio (rounded up, so the draft never falls short).
    if (uint64_t(wantWidth) * height <= uint64_t(wantHeight) * width) {
      needH = (uint64_t(wantWidth) * height + width - 1) / width;
    } else {
      needW = (uint64_t(wantHeight) * width + height - 1) / height;
    }
  }
  if (needW == 0 && needH == 0) return 1;
  for (unsigned denom : {8u, 4u, 2u}) {
    // The JPEG decoder's size at 1/denom, rounded up.
    const uint64_t w = (uint64_t(width) + denom - 1) / denom, h = (uint64_t(height) + denom - 1) / denom;
    if (w >= needW && h >= needH) return denom;
  }
  return 1;
}

bool LoadFileReducedDraft(const LoadSource& source, bool bWebFilter, uint32_t nWidth, uint32_t nHeight, bool bFit,
                          LoadResult& out) {
  LoadRequest rq;
  rq.source = source;
  rq.bWebFilter = bWebFilter;
  rq.bEngineWebFilter = bWebFilter;
  rq.bWantCMYK = false;
  rq.bWantFrames = false;
  rq.bDraft = true;
  rq.bDraftFit = bFit;
  rq.nDraftWidth = nWidth;
  rq.nDraftHeight = nHeight;
  return RunLoad(rq, out);
}

namespace {

bool LoadStreamWithDraft(CImagingEngine& e, const uint8_t* data, size_t size, uint32_t nPage, bool bWebFilter,
                         bool bTransparency, const DraftRequest& draft) {
  if (!data || size == 0) return Fail(e, ErrorCode::BadArgument, "no bytes to load");
  LoadIntoEngine(e, LoadSource::Memory(data, size), nPage, bWebFilter, bTransparency, draft);
  return ops::IsLoaded(e) || Fail(e, ErrorCode::Failed, "failed");
}

}  // namespace

namespace ops {

bool LoadFromFile(CImagingEngine& e, std::u16string_view strFile, uint32_t nPage, bool bWebFilter, bool bTransparency) {
  const DraftRequest draft = TakeDraft(e);
  e.ResetState();
  if (strFile.empty()) return Fail(e, ErrorCode::BadArgument, "strFile is empty");
  if (!LoadIntoEngine(e, LoadSource::File(strFile), nPage, bWebFilter, bTransparency, draft)) return false;
  e.m_strFilePath = std::u16string(strFile);
  return true;
}

bool LoadFromStream(CImagingEngine& e, const uint8_t* data, size_t size, uint32_t nPage, bool bWebFilter,
                    bool bTransparency) {
  const DraftRequest draft = TakeDraft(e);
  e.ResetState();
  return LoadStreamWithDraft(e, data, size, nPage, bWebFilter, bTransparency, draft);
}

bool LoadFromBase64(CImagingEngine& e, std::u16string_view strBase64, uint32_t nPage, bool bWebFilter,
                    bool bTransparency) {
  // Like every load, a failed one leaves the engine cleared, also when the
  // text does not decode.
  const DraftRequest draft = TakeDraft(e);
  e.ResetState();
  std::vector<uint8_t> bytes;
  if (!DecodeBase64(strBase64, bytes)) return Fail(e, ErrorCode::BadArgument, "strBase64 holds no Base64 data");
  return LoadStreamWithDraft(e, bytes.data(), bytes.size(), nPage, bWebFilter, bTransparency, draft);
}

bool LoadFromURL(CImagingEngine& e, std::u16string_view strURL, uint32_t nPage, bool bWebFilter, bool bTransparency) {
  const DraftRequest draft = TakeDraft(e);
  e.ResetState();
  std::vector<uint8_t> body;
  DownloadFailure failure;
  if (!DownloadURL(strURL, body, PolicyHttpLimits(), &failure) || body.empty()) {
    LastError why;
    DownloadFailureReason(failure, why);
    return Fail(e, why.code, why.text);
  }
  return LoadIntoEngine(e, LoadSource::Memory(body.data(), body.size()), nPage, bWebFilter, bTransparency, draft);
}

bool Draft(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight) {
  e.m_bDraftPending = true;
  e.m_nDraftWidth = nWidth;
  e.m_nDraftHeight = nHeight;
  return true;
}

bool Create(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, bool bTransparency, int32_t nBackgroundColor,
            int32_t nBackgroundOpacity, int32_t nFormat) {
  const uint32_t color =
      (nBackgroundColor < 0 || nBackgroundColor >= 0x1000000) ? 0xFFFFFFu : uint32_t(nBackgroundColor);
  const int32_t opacity = nBackgroundOpacity < 0 ? 0 : std::min(nBackgroundOpacity, 100);
  e.ResetState();
  if (nWidth < 1 || nHeight < 1)
    return Fail(
        e, ErrorCode::BadArgument,
        "nWidth and nHeight must be 1 or more (" + std::to_string(nWidth) + " x " + std::to_string(nHeight) + ")");
  if (nWidth > kMaxImageSide || nHeight > kMaxImageSide)
    return Fail(e, ErrorCode::TooLarge,
                std::to_string(nWidth) + " x " + std::to_string(nHeight) + " exceeds " + std::to_string(kMaxImageSide) +
                    " pixels a side");
  EnsureFreeImage();
  BitmapPtr image(AllocateBitmap(nWidth, nHeight, bTransparency ? 32 : 24));
  if (!image)
    return Fail(e, ErrorCode::OutOfMemory,
                "cannot allocate " + std::to_string(nWidth) + " x " + std::to_string(nHeight) + " pixels");
  if (!CImageFill(image.get(), int32_t(color), opacity).Fill()) return false;
  e.ReplaceImage(std::move(image));
  e.m_nFormat = e.m_nFormatOriginal = nFormat;
  e.m_nBackgroundColor = color;
  e.m_nBackgroundOpacity = uint32_t(opacity);
  e.m_nBitsPerPixel = bTransparency ? 32 : 24;
  if (!IsWritableFormat(nFormat, false)) e.m_nFormat = e.m_nFormatDefault;
  if (bTransparency) {
    e.m_bTransparent = true;
    e.m_nTransparencyColor = color;
  }
  return true;
}

bool SetTransparency(CImagingEngine& e, bool bTransparency, int32_t nMask) {
  if (!IsLoaded(e)) return false;
  const unsigned d = FreeImage_GetBPP(e.m_pImage.get());
  e.m_bTransparent = bTransparency;
  if (nMask != -1) {
    const uint32_t mask = nMask < 0 ? 0u : (nMask >= 0x1000000 ? 0xFFFFFFu : uint32_t(nMask));
    (bTransparency ? e.m_nTransparencyColor : e.m_nBackgroundColor) = mask;
  }
  if ((bTransparency && d == 24) || (!bTransparency && d == 32)) {
    const uint32_t background = e.m_nBackgroundColor;
    if (e.EditImage([&](BitmapPtr& b) { return ConvertBitmapDepth(b, bTransparency, background); }) &&
        e.m_nBitsPerPixel == d)
      e.m_nBitsPerPixel = FreeImage_GetBPP(e.m_pImage.get());
  }
  return true;
}

}  // namespace ops
}  // namespace pixavon
