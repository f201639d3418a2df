/*
 * Converts decoded bitmaps' colours to sRGB through lcms2 transforms built from their ICC
 * profiles, and recovers a PNG's embedded profile for FreeImage bitmaps. ConvertBitmapToSrgb
 * changes 24- and 32-bit pixels in place under RGB or grey profiles. CmykBitmapToSrgb makes a new
 * 24-bit bitmap from 32-bit CMYK through the embedded profile or a profile file. Both build one
 * uncached transform, run it on each row through ParallelRows, and then tag the result with the
 * sRGB bytes that SrgbProfileBytes makes once.
 */
#include "io/colour.h"

#include <lcms2.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/bitmaps.h"
#include "platform/options.h"
#include "platform/policy.h"
#include "platform/thread_pool.h"

namespace pixavon {

namespace {

constexpr const char* kDefaultCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// lcms2 handles are void pointers, so these deleters take void* and skip null.
struct ProfileCloser {
  void operator()(void* p) const {
    if (p) cmsCloseProfile(p);
  }
};
struct TransformDeleter {
  void operator()(void* t) const {
    if (t) cmsDeleteTransform(t);
  }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile OpenProfile(const void* data, size_t size) {
  // Fewer than 128 bytes cannot hold an ICC header, and more than 64 MiB is refused. Null data or
  // a failed parse gives null.
  if (!data || size < 128 || size > (64u << 20)) return nullptr;
  return Profile(cmsOpenProfileFromMem(data, cmsUInt32Number(size)));
}

Transform MakeTransform(cmsHPROFILE from, cmsUInt32Number inFormat, cmsUInt32Number outFormat) {
  // The sRGB profile only has to live until the transform is built.
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  // Relative colorimetric without black-point compensation; no cache, so
  // that rows on several threads share one transform.
  return Transform(
      cmsCreateTransform(from, inFormat, srgb.get(), outFormat, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
}

void TagSrgb(FIBITMAP* b) {
  const std::vector<uint8_t>& srgb = SrgbProfileBytes();
  // Any existing profile is dropped first. If the sRGB bytes could not be made, the bitmap ends
  // with no profile.
  FreeImage_DestroyICCProfile(b);
  if (!srgb.empty()) FreeImage_CreateICCProfile(b, const_cast<uint8_t*>(srgb.data()), long(srgb.size()));
}

std::vector<uint8_t> ReadProfileFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Empty for an unreadable file or one over 64 MiB; OpenProfile then refuses the empty bytes.
  if (!f) return {};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() > (64u << 20)) return {};
  return bytes;
}

}  // namespace

bool ColourToSrgb() { return CurrentPolicy()->colourSrgb; }

void AttachPngProfile(FIBITMAP* b, const uint8_t* data, size_t size) {
  const FIICCPROFILE* present = FreeImage_GetICCProfile(b);
  // Nothing is done for a bitmap that already has a profile, or for bytes that do not start with
  // the PNG signature.
  if (!b || (present && present->data && present->size > 0) || size < 8 ||
      std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0)
    return;
  // Chunks follow the 8-byte signature, each made of a 4-byte big-endian length n, a 4-byte type,
  // n body bytes and a 4-byte CRC, so the next chunk starts 12 + n bytes further on.
  size_t at = 8;
  while (at + 12 <= size) {
    const uint64_t n =
        uint64_t(data[at]) << 24 | uint64_t(data[at + 1]) << 16 | uint64_t(data[at + 2]) << 8 | data[at + 3];
    // Written as a subtraction so a huge n cannot wrap. A chunk running past the end stops the
    // search.
    if (n > size - at - 12) return;
    const uint8_t* type = data + at + 4;
    const uint8_t* body = data + at + 8;
    // iCCP must come before the image data, so reaching IDAT or IEND means there is no profile.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      // name (1-79 bytes), NUL, compression method 0, zlib stream
      const void* nul = std::memchr(body, 0, size_t(std::min<uint64_t>(n, 80)));
      if (!nul) return;
      // Skips the NUL and the compression byte: a 3-byte name puts the NUL at 3 and the zlib
      // stream at 5.
      const size_t start = size_t(static_cast<const uint8_t*>(nul) - body) + 2;
      if (start > n) return;
      // The inflated size is unknown, so 64 KiB is tried first and grown fourfold on Z_BUF_ERROR,
      // through 256 KiB, 1 MiB, 4 MiB and 16 MiB. Beyond that, or on any other zlib error, nothing
      // is attached.
      std::vector<uint8_t> profile(1u << 16);
      for (;;) {
        uLongf length = uLongf(profile.size());
        const int rc = uncompress(profile.data(), &length, body + start, uLong(n - start));
        if (rc == Z_OK) {
          profile.resize(length);
          break;
        }
        if (rc != Z_BUF_ERROR || profile.size() >= (16u << 20)) return;
        profile.resize(profile.size() * 4);
      }
      FreeImage_CreateICCProfile(b, profile.data(), long(profile.size()));
      return;
    }
    at += 12 + size_t(n);
  }
}

const std::vector<uint8_t>& SrgbProfileBytes() {
  // Built once, on first use. The first save with a null buffer asks for the size and the second
  // fills it; the result is empty if lcms2 fails.
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    Profile p(cmsCreate_sRGBProfile());
    cmsUInt32Number size = 0;
    if (p && cmsSaveProfileToMem(p.get(), nullptr, &size) && size > 0) {
      out.resize(size);
      if (!cmsSaveProfileToMem(p.get(), out.data(), &size)) out.clear();
    }
    return out;
  }();
  return bytes;
}

bool ConvertBitmapToSrgb(FIBITMAP* b, std::string& note) {
  const unsigned bpp = FreeImage_GetBPP(b);
  const FIICCPROFILE* icc = FreeImage_GetICCProfile(b);
  // Other depths, or a bitmap without a profile, are left as they are and reported as success.
  if (!b || (bpp != 24 && bpp != 32) || !icc || !icc->data || icc->size <= 0) return true;
  Profile from = OpenProfile(icc->data, size_t(icc->size));
  if (!from) {
    note = "the embedded ICC profile cannot be read; the colours are kept as decoded";
    return true;
  }
  const cmsColorSpaceSignature space = cmsGetColorSpace(from.get());
  const bool alpha = bpp == 32;
  const cmsUInt32Number outFormat = alpha ? TYPE_BGRA_8 : TYPE_BGR_8;
  cmsUInt32Number inFormat = 0;
  // RGB profiles read pixels in the same BGR or BGRA layout they write. Grey profiles read one
  // byte per pixel.
  if (space == cmsSigRgbData)
    inFormat = outFormat;
  else if (space == cmsSigGrayData)
    inFormat = TYPE_GRAY_8;  // the grey channel is taken from each pixel's green byte
  else
    return true;  // a CMYK profile on RGB pixels: nothing sensible to do
  Transform t = MakeTransform(from.get(), inFormat, outFormat);
  if (!t) {
    note = "the embedded ICC profile cannot be used; the colours are kept as decoded";
    return true;
  }
  const unsigned width = FreeImage_GetWidth(b), height = FreeImage_GetHeight(b), step = bpp / 8;
  void* transform = t.get();
  const bool gray = space == cmsSigGrayData;
  ParallelRows(height, [&](size_t y) {
    BYTE* row = FreeImage_GetScanLine(b, int(y));
    // The grey bytes are gathered into their own buffer because the output overwrites the row.
    // Alpha is saved as well and restored afterwards, since the output format covers the alpha
    // byte.
    if (gray) {
      std::vector<uint8_t> g(width);
      for (unsigned x = 0; x < width; ++x) g[x] = row[x * step + FI_RGBA_GREEN];
      std::vector<uint8_t> a;
      if (alpha) {
        a.resize(width);
        for (unsigned x = 0; x < width; ++x) a[x] = row[x * step + FI_RGBA_ALPHA];
      }
      cmsDoTransform(transform, g.data(), row, width);
      if (alpha)
        for (unsigned x = 0; x < width; ++x) row[x * step + FI_RGBA_ALPHA] = a[x];
    } else {
      // In place: lcms2 reads each pixel before it writes it. Alpha is not
      // touched (no cmsFLAGS_COPY_ALPHA needed in place).
      cmsDoTransform(transform, row, row, width);
    }
  });
  // Tagged only after every row is converted, so the profile describes the new values.
  TagSrgb(b);
  return true;
}

BitmapPtr CmykBitmapToSrgb(FIBITMAP* cmyk, bool inverted, std::string& note) {
  if (!cmyk || FreeImage_GetBPP(cmyk) != 32) return nullptr;
  Profile from;
  const FIICCPROFILE* icc = FreeImage_GetICCProfile(cmyk);
  if (icc && icc->data && icc->size > 0) {
    from = OpenProfile(icc->data, size_t(icc->size));
    // An embedded profile of another colour space is ignored in favour of the fallback file.
    if (from && cmsGetColorSpace(from.get()) != cmsSigCmykData) from.reset();
  }
  if (!from) {
    // The option cmyk_profile names the file; when it is empty or unset, the built-in path is
    // used.
    std::string path = GetOption("cmyk_profile").value_or("");
    if (path.empty()) path = kDefaultCmykProfile;
    const std::vector<uint8_t> bytes = ReadProfileFile(path);
    from = OpenProfile(bytes.data(), bytes.size());
    if (from && cmsGetColorSpace(from.get()) != cmsSigCmykData) from.reset();
    if (!from) {
      note = "no CMYK profile (" + path + " cannot be read); the CMYK values were converted without one";
      return nullptr;
    }
  }
  // FreeImage's CMYK bitmaps hold C, M, Y, K in the bytes of B, G, R, A order
  // as the file gave them.
  const cmsUInt32Number inFormat = inverted ? (TYPE_CMYK_8 | FLAVOR_SH(1)) : TYPE_CMYK_8;
  Transform t = MakeTransform(from.get(), inFormat, TYPE_BGR_8);
  if (!t) {
    note = "the CMYK profile cannot be used; the CMYK values were converted without one";
    return nullptr;
  }
  const unsigned width = FreeImage_GetWidth(cmyk), height = FreeImage_GetHeight(cmyk);
  // The result is a new bitmap, and the CMYK input is left unchanged.
  BitmapPtr out = AllocateBitmap(width, height, 24);
  if (!out) return nullptr;
  void* transform = t.get();
  ParallelRows(height, [&](size_t y) {
    cmsDoTransform(transform, FreeImage_GetScanLine(cmyk, int(y)), FreeImage_GetScanLine(out.get(), int(y)), width);
  });
  // Resolution and metadata are carried over, and TagSrgb then replaces the profile with sRGB.
  FreeImage_SetDotsPerMeterX(out.get(), FreeImage_GetDotsPerMeterX(cmyk));
  FreeImage_SetDotsPerMeterY(out.get(), FreeImage_GetDotsPerMeterY(cmyk));
  FreeImage_CloneMetadata(out.get(), cmyk);
  TagSrgb(out.get());
  return out;
}

}  // namespace pixavon
