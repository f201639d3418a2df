// The extended formats (option "formats" = "extended"), ICC profiles kept
// across replacements and writes, EXIF orientation, and the Exif block in PNG
// output. Every file is made here by the libraries themselves: FreeImage
// writes WebP, JPEG 2000 and OpenEXR, libheif (through our writer) AVIF and
// HEIC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/rescale.h"
#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "io/exif.h"
#include "io/image_info.h"
#include "io/load.h"
#include "io/orientation.h"
#include "io/save.h"
#include "platform/files.h"
#include "platform/heif.h"
#include "platform/options.h"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Pixel;

// FreeImage's decoder over bytes in memory.
BitmapPtr LoadBytes(FREE_IMAGE_FORMAT fif, std::vector<uint8_t>& bytes) {
  // FreeImage_OpenMemory takes a non-const pointer, so the vector is passed by non-const
  // reference. The memory stream reads the vector's own bytes and is closed once the decode has
  // returned its bitmap.
  FIMEMORY* mem = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
  // If the bytes cannot be decoded, the pointer is null. Callers check it with ASSERT_TRUE before
  // using the bitmap.
  BitmapPtr b(FreeImage_LoadFromMemory(fif, mem, 0));
  FreeImage_CloseMemory(mem);
  return b;
}

// Sets the option for one scope.
class OptionScope {
 public:
  // Only the name pointer is kept, so it must stay alive until the destructor runs. Every use in
  // this file passes a string literal. The value is not checked.
  OptionScope(const char* name, const char* value) : m_name(name) { SetOption(name, value); }
  // The option is cleared, not restored to an earlier value. After the scope ends it is unset,
  // whatever it held before.
  ~OptionScope() { ClearOption(m_name); }

 private:
  const char* m_name;
};

// A 64 x 48 picture with smooth colours and, at 32 bits, an alpha ramp.
BitmapPtr Picture(unsigned bpp) {
  // All channels stay within a byte without wrapping. At x = 63, y = 47 and 32 bits, red is 252,
  // green 235, blue 191 and alpha 60 + 189 = 249. At 24 bits alpha is a constant 255.
  BitmapPtr b = test::MakeBitmap(64, 48, bpp);
  for (unsigned y = 0; y < 48; ++y)
    for (unsigned x = 0; x < 64; ++x)
      test::SetPixel(b.get(), x, y,
                     Pixel{uint8_t(x * 4), uint8_t(y * 5), uint8_t(128 + x), uint8_t(bpp == 32 ? 60 + x * 3 : 255)});
  return b;
}

// The largest difference of any channel between two bitmaps of one size.
int MaxDiff(FIBITMAP* a, FIBITMAP* b, bool alpha) {
  // Walks the size of `a` only, so `b` must be at least that large. A result of 0 means the two
  // are pixel-identical. With `alpha` false the alpha channel is ignored, so a 24-bit bitmap can
  // be compared with a decoded one.
  int worst = 0;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    for (unsigned x = 0; x < FreeImage_GetWidth(a); ++x) {
      Pixel p = test::GetPixel(a, x, y), q = test::GetPixel(b, x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (alpha) worst = std::max(worst, std::abs(p.a - q.a));
    }
  return worst;
}

// Each test gets its own temporary directory as a member. EnsureFreeImage runs before any bitmap
// is made.
class ExtendedFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFreeImage(); }
  test::TempDir dir;
};

TEST_F(ExtendedFormatsTest, OffByDefaultEveryAnswerIsTodays) {
  // The option is cleared first, so these answers hold whatever an earlier test left set. Without
  // "extended", a WebP file is unknown to every entry point: the load fails, the format and width
  // are 0, the name is empty, AVIF is not writable and ".avif" maps to nothing.
  ClearOption("formats");
  const std::string webp = dir.File("a.webp");
  BitmapPtr b = Picture(24);
  ASSERT_TRUE(FreeImage_Save(FIF_WEBP, b.get(), webp.c_str(), 0));
  CImagingEngine e;
  EXPECT_FALSE(ops::LoadFromFile(e, ToUtf16(webp), 0, false, false));
  EXPECT_EQ(ops::GetFormatFromFile(ToUtf16(webp)), 0);
  EXPECT_EQ(ops::GetWidthFromFile(ToUtf16(webp), false), 0u);
  EXPECT_EQ(ops::GetFormatFromString(u"WEBP"), 0);
  EXPECT_EQ(ops::FormatName(ops::kFormatWebP), u"");
  EXPECT_FALSE(ops::IsWritableFormat(ops::kFormatAVIF, false));
  EXPECT_EQ(FormatFromFileName(u"x.avif"), 0);
}

TEST_F(ExtendedFormatsTest, TableRows) {
  OptionScope on("formats", "extended");
  struct Row {
    int value;
    std::u16string_view name, mime, ext;
    bool writable;
  };
  // The extended values run from 30 to 37. RAW is the only read-only row, and the web filter
  // (second argument true) refuses every one of them.
  const Row rows[] = {
      {30, u"WEBP", u"image/webp", u".webp", true},
      {31, u"JP2", u"image/jp2", u".jp2", true},
      {32, u"J2K", u"image/x-jp2-codestream", u".j2k", true},
      {33, u"EXR", u"image/x-exr", u".exr", true},
      {34, u"JXR", u"image/jxr", u".jxr", true},
      {35, u"RAW", u"image/x-dcraw", u".raw", false},
      {36, u"AVIF", u"image/avif", u".avif", true},
      {37, u"HEIC", u"image/heic", u".heic", true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ops::FormatName(r.value), r.name);
    EXPECT_EQ(ops::FormatMIME(r.value), r.mime);
    EXPECT_EQ(ops::FormatExtension(r.value), r.ext);
    EXPECT_EQ(ops::IsWritableFormat(r.value, false), r.writable) << r.value;
    EXPECT_FALSE(ops::IsWritableFormat(r.value, true)) << "the web filter keeps its three formats";
    EXPECT_EQ(ops::GetFormatFromString(r.name), r.value);
  }
  // 38 is one past the last extended value, so it has no name.
  EXPECT_EQ(ops::FormatName(38), u"");
  // Upper-case "x.AVIF" still maps to AVIF, so the extension match does not depend on case.
  EXPECT_EQ(FormatFromFileName(u"x.AVIF"), ops::kFormatAVIF);
  EXPECT_EQ(FormatFromFileName(u"x.heic"), ops::kFormatHEIC);
  EXPECT_EQ(FormatFromFileName(u"x.webp"), ops::kFormatWebP);
}

TEST_F(ExtendedFormatsTest, FreeImageFormatsLoadAndAreNamed) {
  OptionScope on("formats", "extended");
  BitmapPtr b = Picture(24);
  struct Case {
    const char* file;
    FREE_IMAGE_FORMAT fif;
    std::u16string_view name;
  };
  // Each format is saved by FreeImage with default flags and then read back through the engine's
  // own load, name and width queries.
  const Case cases[] = {{"a.webp", FIF_WEBP, u"WEBP"}, {"a.jp2", FIF_JP2, u"JP2"}, {"a.j2k", FIF_J2K, u"J2K"}};
  for (const Case& c : cases) {
    const std::string path = dir.File(c.file);
    ASSERT_TRUE(FreeImage_Save(c.fif, b.get(), path.c_str(), 0)) << c.file;
    CImagingEngine e;
    ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(path), 0, false, false)) << c.file;
    EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 64u);
    EXPECT_EQ(FreeImage_GetHeight(e.m_pImage.get()), 48u);
    EXPECT_EQ(std::u16string_view(ops::GetFormatAsStringFromFile(e, ToUtf16(path))), c.name);
    EXPECT_EQ(ops::FormatName(e.m_nFormat), c.name);
    EXPECT_EQ(ops::GetWidthFromFile(ToUtf16(path), false), 64u);
  }
  // OpenEXR: float pixels, tone-mapped on load like HDR.
  BitmapPtr f(FreeImage_ConvertToRGBF(b.get()));
  const std::string exr = dir.File("a.exr");
  ASSERT_TRUE(FreeImage_Save(FIF_EXR, f.get(), exr.c_str(), 0));
  CImagingEngine e;
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(exr), 0, false, false));
  EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 64u);
  EXPECT_EQ(std::u16string_view(ops::GetFormatAsStringFromFile(e, ToUtf16(exr))), u"EXR");
  // And written back as EXR.
  std::vector<uint8_t> bytes;
  // SaveToStream fills `bytes` in memory. DetectMemoryFormat then has to recognise EXR from the
  // content alone.
  ASSERT_TRUE(ops::SaveToStream(e, ops::kFormatEXR, 0, Region{}, bytes));
  EXPECT_EQ(ops::DetectMemoryFormat(bytes.data(), bytes.size()), ops::kFormatEXR);
}

// Saves the working image in `format`, loads the bytes again, and returns
// the worst channel error against `reference`.
int RoundTrip(CImagingEngine& e, int format, FIBITMAP* reference, bool alpha, std::vector<uint8_t>& bytes) {
  // Clears the caller's vector, because RoundTrip is called more than once on one engine.
  bytes.clear();
  // Failures return -1 to -4, one code per step, which keeps them apart from a real difference of
  // 0 or more. Callers check this with EXPECT_GE(err, 0) or EXPECT_EQ.
  if (!ops::SaveToStream(e, format, 0, Region{}, bytes)) return -1;
  CImagingEngine back;
  if (!ops::LoadFromStream(back, bytes.data(), bytes.size(), 0, false, false)) return -2;
  // The reloaded engine must report the format just written, detected from the bytes with no file
  // name to go by.
  if (back.m_nFormatOriginal != format) return -3;
  // A round trip with alpha must come back at 32 bits, and one without alpha at 24 bits.
  if (FreeImage_GetBPP(back.m_pImage.get()) != (alpha ? 32u : 24u)) return -4;
  return MaxDiff(reference, back.m_pImage.get(), alpha);
}

TEST_F(ExtendedFormatsTest, WebPKeepsAlphaAndFollowsTheJpegQuality) {
  OptionScope on("formats", "extended");
  BitmapPtr ref = Picture(32);
  const std::string path = dir.File("alpha.webp");
  // WEBP_LOSSLESS makes the file an exact copy of the reference. The engine's load must then match
  // it with a difference of 0.
  ASSERT_TRUE(FreeImage_Save(FIF_WEBP, ref.get(), path.c_str(), WEBP_LOSSLESS));
  CImagingEngine e;
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(path), 0, false, false));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_TRUE(e.m_bTransparent);
  EXPECT_EQ(MaxDiff(ref.get(), e.m_pImage.get(), true), 0);
  EXPECT_EQ(e.m_nFormat, ops::kFormatWebP);

  std::vector<uint8_t> lossless, lossy;
  // JPEG flags 128 stand for quality 100: lossless.
  EXPECT_EQ(RoundTrip(e, ops::kFormatWebP, ref.get(), true, lossless), 0);
  // Lowers the quality from the engine's default. The next WebP save then takes the lossy path.
  ops::SetJPEGQuality(e, 60);
  const int err = RoundTrip(e, ops::kFormatWebP, ref.get(), true, lossy);
  EXPECT_GT(err, 0);  // quality 60 is lossy
  EXPECT_LE(err, 40);
  // The two encodings must differ as bytes too, not only in their pixel error.
  EXPECT_NE(lossy, lossless);
}

TEST_F(ExtendedFormatsTest, AvifAndHeicLoadSaveAndReload) {
  OptionScope on("formats", "extended");
  // Skips the whole test without libheif. A format whose encoder is missing is skipped quietly by
  // the `continue` below.
  if (!HeifAvailable()) GTEST_SKIP() << "libheif is not installed";
  for (int format : {int(ops::kFormatAVIF), int(ops::kFormatHEIC)}) {
    const HeifKind kind = format == ops::kFormatAVIF ? HeifKind::AVIF : HeifKind::HEIC;
    if (!HeifCanEncode(kind)) continue;
    for (unsigned bpp : {24u, 32u}) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", " << bpp << " bits");
      BitmapPtr ref = Picture(bpp);
      CImagingEngine e;
      // The engine is filled by hand instead of by a load: a clone of the reference, PNG as both
      // recorded formats, and the depth. This gives the save a known source.
      e.m_pImage.reset(FreeImage_Clone(ref.get()));
      e.m_nFormat = e.m_nFormatOriginal = ops::kFormatPNG;
      e.m_nBitsPerPixel = bpp;
      ops::SetJPEGQuality(e, 90);
      std::vector<uint8_t> bytes;
      // `alpha` is true only for the 32-bit picture. RoundTrip then expects 32 bits back and
      // compares alpha as well.
      const int err = RoundTrip(e, format, ref.get(), bpp == 32, bytes);
      EXPECT_GE(err, 0);
      EXPECT_LE(err, 48);  // lossy 4:2:0 coding of a small picture
      // Detected by content and named, also from a file.
      const std::string path = dir.File(format == ops::kFormatAVIF ? "p.bin" : "p.heic");
      ASSERT_TRUE(test::WriteFileBytes(path, bytes));
      EXPECT_EQ(ops::GetFormatFromFile(ToUtf16(path)), format);
      EXPECT_EQ(ops::GetWidthFromFile(ToUtf16(path), false), 64u);
      EXPECT_EQ(ops::GetHeightFromFile(ToUtf16(path), false), 48u);
      CImagingEngine named;
      EXPECT_EQ(std::u16string_view(ops::GetFormatAsStringFromFile(named, ToUtf16(path))),
                format == ops::kFormatAVIF ? u"AVIF" : u"HEIC");
    }
  }
  // Without the option the same bytes are unknown.
  ClearOption("formats");
  // p.heic is the file written in the HEIC pass of the loop. With the option cleared, the same
  // content must give format 0.
  const std::string path = dir.File("p.heic");
  EXPECT_EQ(ops::GetFormatFromFile(ToUtf16(path)), 0);
}

TEST_F(ExtendedFormatsTest, WebFilterRefusesTheExtendedFormats) {
  OptionScope on("formats", "extended");
  BitmapPtr b = Picture(24);
  const std::string path = dir.File("w.webp");
  ASSERT_TRUE(FreeImage_Save(FIF_WEBP, b.get(), path.c_str(), 0));
  CImagingEngine e;
  // The fourth argument (web filter) is true, so the load is refused even though the option is on.
  // The plain load that follows succeeds.
  EXPECT_FALSE(ops::LoadFromFile(e, ToUtf16(path), 0, true, false));
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(path), 0, false, false));
  EXPECT_TRUE(ops::SetFormat(e, ops::kFormatWebP));
  // RAW is the read-only row of the table, so the engine refuses it as an output format.
  EXPECT_FALSE(ops::SetFormat(e, ops::kFormatRAW));
}

// --- ICC profiles ---

// A small but well-formed RGB display profile header followed by tag bytes;
// the writers copy the bytes as they are.
std::vector<uint8_t> DisplayP3LikeProfile() {
  // The profile is 560 bytes. Everything not set below stays zero.
  std::vector<uint8_t> icc(560, 0);
  const uint32_t size = uint32_t(icc.size());
  // Stores the profile size big-endian in the first four bytes. For 560 these are 0, 0, 2 and
  // 0x30.
  icc[0] = uint8_t(size >> 24), icc[1] = uint8_t(size >> 16), icc[2] = uint8_t(size >> 8), icc[3] = uint8_t(size);
  std::memcpy(&icc[4], "appl", 4);
  icc[8] = 4;  // version 4.0
  std::memcpy(&icc[12], "mntr", 4);
  std::memcpy(&icc[16], "RGB ", 4);
  std::memcpy(&icc[20], "XYZ ", 4);
  std::memcpy(&icc[36], "acsp", 4);
  // The D50 illuminant of the connection space (PNG writers check it).
  const uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::memcpy(&icc[68], d50, sizeof d50);
  const char* desc = "Display P3 test profile";
  std::memcpy(&icc[200], desc, std::strlen(desc));
  // Fills the tag area with a pattern truncated to a byte, so a copy that drops or shifts bytes is
  // caught. For example, i = 300 gives 2100 mod 256 = 52.
  for (size_t i = 300; i < icc.size(); ++i) icc[i] = uint8_t(i * 7);
  return icc;
}

std::vector<uint8_t> ProfileOf(FIBITMAP* b) {
  const FIICCPROFILE* p = FreeImage_GetICCProfile(b);
  // Returns an empty vector when there is no profile, no data or a size of 0 or less. Tests can
  // then compare directly against the expected bytes.
  if (!p || !p->data || p->size <= 0) return {};
  const auto* d = static_cast<const uint8_t*>(p->data);
  return std::vector<uint8_t>(d, d + p->size);
}

TEST(Profiles, CopyMetadataForReplacement) {
  EnsureFreeImage();
  const std::vector<uint8_t> icc = DisplayP3LikeProfile();
  BitmapPtr from = test::MakeBitmap(8, 8, 24), to = test::MakeBitmap(4, 4, 24);
  // The FreeImage call takes a non-const pointer, hence the const_cast. The bytes are only read.
  FreeImage_CreateICCProfile(from.get(), const_cast<uint8_t*>(icc.data()), long(icc.size()));
  FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, from.get(), "Comment", "kept");
  CopyMetadataForReplacement(from.get(), to.get());
  EXPECT_EQ(ProfileOf(to.get()), icc);
  FITAG* tag = nullptr;
  EXPECT_TRUE(FreeImage_GetMetadata(FIMD_COMMENTS, to.get(), "Comment", &tag));
  // A CMYK profile does not go onto RGB pixels.
  std::vector<uint8_t> cmyk = icc;
  // Bytes 16 to 19 hold the profile's colour space. Switching them to CMYK makes the profile unfit
  // for RGB pixels.
  std::memcpy(&cmyk[16], "CMYK", 4);
  BitmapPtr c = test::MakeBitmap(8, 8, 24), rgb = test::MakeBitmap(8, 8, 24);
  FreeImage_CreateICCProfile(c.get(), cmyk.data(), long(cmyk.size()));
  CopyMetadataForReplacement(c.get(), rgb.get());
  EXPECT_TRUE(ProfileOf(rgb.get()).empty());
  // A null source, and a bitmap copied onto itself, only have to return without failing.
  CopyMetadataForReplacement(nullptr, rgb.get());
  CopyMetadataForReplacement(rgb.get(), rgb.get());
}

// The profile inside a PNG's iCCP chunk (name, NUL, method, deflated bytes).
std::vector<uint8_t> PngProfile(const std::vector<uint8_t>& png) {
  // Starts past the 8-byte PNG signature. Each chunk takes 12 + n bytes (length, type, data, CRC),
  // so a chunk of n = 100 at offset 33 is followed by the next at 145.
  for (size_t i = 8; i + 12 <= png.size();) {
    const size_t n = size_t(png[i]) << 24 | size_t(png[i + 1]) << 16 | size_t(png[i + 2]) << 8 | png[i + 3];
    // Stops at a chunk whose declared length runs past the end of the buffer.
    if (i + 12 + n > png.size()) break;
    if (std::memcmp(&png[i + 4], "iCCP", 4) == 0) {
      const uint8_t* d = &png[i + 8];
      const size_t name = std::strlen(reinterpret_cast<const char*>(d));
      // The data must hold at least the name, its NUL and the one method byte before the deflated
      // profile.
      if (name + 2 > n) break;
      std::vector<uint8_t> out(1 << 20);
      // Decompresses into a 1 MiB buffer and then trims it to the count returned. A count of 0
      // leaves an empty vector.
      const DWORD got = FreeImage_ZLibUncompress(out.data(), DWORD(out.size()), const_cast<uint8_t*>(d + name + 2),
                                                 DWORD(n - name - 2));
      out.resize(got);
      return out;
    }
    i += 12 + n;
  }
  return {};
}

TEST(Profiles, ResizedJpegKeepsItsProfileInJpegAndPng) {
  EnsureFreeImage();
  test::TempDir dir;
  const std::vector<uint8_t> icc = DisplayP3LikeProfile();
  BitmapPtr b = Picture(24);
  FreeImage_CreateICCProfile(b.get(), const_cast<uint8_t*>(icc.data()), long(icc.size()));
  const std::string jpg = dir.File("p3.jpg");
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, b.get(), jpg.c_str(), 90));

  CImagingEngine e;
  // The fifth argument asks for 32 bits. The profile must therefore survive a depth conversion
  // before the rescale.
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(jpg), 0, false, true));  // 32 bits: a depth conversion too
  ASSERT_EQ(ProfileOf(e.m_pImage.get()), icc);
  BitmapPtr smaller = RescaleBitmap(e.m_pImage.get(), 32, 24, FILTER_CATMULLROM);
  ASSERT_TRUE(smaller);
  // The rescaled bitmap replaces the working image. The saves below then show whether the profile
  // followed the rescale.
  e.m_pImage = std::move(smaller);
  for (int format : {int(ops::kFormatJPEG), int(ops::kFormatPNG)}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ops::SaveToStream(e, format, 0, Region{}, bytes)) << e.m_lastError.text;
    CImagingEngine back;
    ASSERT_TRUE(ops::LoadFromStream(back, bytes.data(), bytes.size(), 0, false, false));
    EXPECT_EQ(FreeImage_GetWidth(back.m_pImage.get()), 32u);
    // FreeImage's PNG reader drops a profile its checks do not like, so the
    // PNG's own iCCP chunk is compared.
    EXPECT_EQ(format == ops::kFormatPNG ? PngProfile(bytes) : ProfileOf(back.m_pImage.get()), icc)
        << "format " << format;
  }
}

// --- Orientation ---

// A JPEG APP1 Exif segment holding one orientation entry.
std::vector<uint8_t> ExifApp1(uint16_t orientation) {
  // The TIFF block is 26 bytes: an 8-byte little-endian header, a 2-byte entry count, one 12-byte
  // entry with the value stored inline, and 4 bytes for the next-directory offset.
  std::vector<uint8_t> tiff = {'I',  'I',  42, 0, 8, 0, 0, 0,  // header, first directory at 8
                               1,    0,                        // one entry
                               0x12, 0x01, 3,  0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0,  // Orientation SHORT 1
                               0,    0,    0,  0};                                            // no next directory
  // The APP1 marker, two length bytes filled in below, and the six-byte "Exif" identifier with its
  // two NULs.
  std::vector<uint8_t> seg = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  for (uint8_t b : tiff) seg.push_back(b);  // (an insert here trips a false -Warray-bounds of GCC 12)
  // The segment length counts itself but not the marker. That is 10 + 26 - 2 = 34 here.
  const size_t length = seg.size() - 2;
  seg[2] = uint8_t(length >> 8);
  seg[3] = uint8_t(length);
  return seg;
}

TEST(Orientation, EveryOrientationComesOutUprightPixelForPixel) {
  EnsureFreeImage();
  test::TempDir dir;
  // 5 x 3 blocks of 8 x 8 pixels, each block one colour: a JPEG at quality
  // 100 without chroma subsampling decodes such blocks exactly, whichever
  // way the picture is stored.
  const unsigned W = 40, H = 24;
  // Every block differs: red steps by 40 across the 5 columns, green by 80 down the 3 rows. Only
  // the top-left block gets blue 250, so a mirror or a turn moves it where it can be seen.
  auto colourAt = [](unsigned x, unsigned y) {
    const unsigned bx = x / 8, by = y / 8;
    return Pixel{uint8_t(40 * bx), uint8_t(80 * by), uint8_t(bx == 0 && by == 0 ? 250 : 20), 255};
  };
  BitmapPtr upright = test::MakeBitmap(W, H, 24);
  for (unsigned y = 0; y < H; ++y)
    for (unsigned x = 0; x < W; ++x) test::SetPixel(upright.get(), x, y, colourAt(x, y));
  const int flags = JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444 | JPEG_BASELINE;
  const std::string reference = dir.File("o1.jpg");
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, upright.get(), reference.c_str(), flags));
  CImagingEngine expected;
  // The reference goes through the engine's own load, so the oriented results are compared against
  // the same decoder.
  ASSERT_TRUE(ops::LoadFromFile(expected, ToUtf16(reference), 0, false, false));

  // Auto-orientation stays on for the rest of the test, so each load below rotates the stored
  // pixels back.
  OptionScope autoOrient("auto_orient", "1");
  for (int o = 2; o <= 8; ++o) {
    SCOPED_TRACE(testing::Message() << "orientation " << o);
    // Orientations 5 to 8 swap the axes, so those pictures are stored as 24 × 40.
    const bool swapped = o >= 5;
    BitmapPtr stored = test::MakeBitmap(swapped ? H : W, swapped ? W : H, 24);
    for (unsigned y = 0; y < H; ++y)
      for (unsigned x = 0; x < W; ++x) {
        unsigned sx, sy;
        test::StoredPosition(o, W, H, x, y, sx, sy);
        test::SetPixel(stored.get(), sx, sy, colourAt(x, y));
      }
    FIMEMORY* mem = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_JPEG, stored.get(), mem, flags));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    // Keeps the 2-byte start-of-image marker, puts the APP1 segment straight after it, and then
    // appends the rest of the encoded file.
    std::vector<uint8_t> file(data, data + 2);  // SOI
    const std::vector<uint8_t> app1 = ExifApp1(uint16_t(o));
    file.insert(file.end(), app1.begin(), app1.end());
    file.insert(file.end(), data + 2, data + size);
    // The bytes have been copied out first, because `data` points into the memory stream being
    // closed.
    FreeImage_CloseMemory(mem);

    CImagingEngine e;
    ASSERT_TRUE(ops::LoadFromStream(e, file.data(), file.size(), 0, false, false));
    ASSERT_EQ(FreeImage_GetWidth(e.m_pImage.get()), W);
    ASSERT_EQ(FreeImage_GetHeight(e.m_pImage.get()), H);
    EXPECT_EQ(MaxDiff(expected.m_pImage.get(), e.m_pImage.get(), false), 0);
    // After turning, the tag reads 1, so a later load or orient does not turn the picture a second
    // time.
    EXPECT_EQ(ExifOrientation(e.m_pImage.get()), 1);
    // The written file carries orientation 1 as well.
    std::vector<uint8_t> out;
    ASSERT_TRUE(ops::SaveToStream(e, ops::kFormatJPEG, 0, Region{}, out));
    BitmapPtr reread = LoadBytes(FIF_JPEG, out);
    ASSERT_TRUE(reread);
    EXPECT_EQ(ExifOrientation(reread.get()), 1);
  }
}

// FreeImage's PNG reader skips the eXIf chunk; the load keeps it, so a PNG
// turns upright too, exactly (a lossless format), and keeps its block.
TEST(Orientation, PngWithAnExifChunkComesOutUprightExactly) {
  EnsureFreeImage();
  const unsigned W = 5, H = 3;
  auto colourAt = [](unsigned x, unsigned y) { return Pixel{uint8_t(50 * x), uint8_t(100 * y), uint8_t(x * y), 255}; };
  BitmapPtr upright = test::MakeBitmap(W, H, 24);
  for (unsigned y = 0; y < H; ++y)
    for (unsigned x = 0; x < W; ++x) test::SetPixel(upright.get(), x, y, colourAt(x, y));
  // Unlike the JPEG test, orientation 1 is included. The PNG round trip must hold without any turn
  // too.
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(testing::Message() << "orientation " << o);
    const bool swapped = o >= 5;
    CImagingEngine writer;
    writer.m_pImage = test::MakeBitmap(swapped ? H : W, swapped ? W : H, 24);
    for (unsigned y = 0; y < H; ++y)
      for (unsigned x = 0; x < W; ++x) {
        unsigned sx, sy;
        test::StoredPosition(o, W, H, x, y, sx, sy);
        test::SetPixel(writer.m_pImage.get(), sx, sy, colourAt(x, y));
      }
    const std::vector<uint8_t> app1 = ExifApp1(uint16_t(o));
    // Skips the 10-byte marker, length and "Exif" identifier, so only the TIFF block is attached
    // to the bitmap.
    AttachExifBlock(writer.m_pImage.get(), app1.data() + 10, app1.size() - 10);
    std::vector<uint8_t> png;
    ASSERT_TRUE(ops::SaveToStream(writer, ops::kFormatPNG, 0, Region{}, png));

    // With the option cleared, the load must keep the stored layout exactly. AutoOrient is then
    // asked for by hand.
    ClearOption("auto_orient");
    CImagingEngine asStored;
    ASSERT_TRUE(ops::LoadFromStream(asStored, png.data(), png.size(), 0, false, false));
    EXPECT_EQ(MaxDiff(writer.m_pImage.get(), asStored.m_pImage.get(), false), 0);
    ASSERT_TRUE(ops::AutoOrient(asStored));
    EXPECT_EQ(MaxDiff(upright.get(), asStored.m_pImage.get(), false), 0);
    // The scope ends with this loop iteration, so the option is cleared again before the next
    // orientation.
    OptionScope autoOrient("auto_orient", "1");
    CImagingEngine e;
    ASSERT_TRUE(ops::LoadFromStream(e, png.data(), png.size(), 0, false, false));
    EXPECT_EQ(MaxDiff(upright.get(), e.m_pImage.get(), false), 0);
    // Written again, the block goes along with tag 1.
    std::vector<uint8_t> again;
    ASSERT_TRUE(ops::SaveToStream(e, ops::kFormatPNG, 0, Region{}, again));
    size_t at = 0, length = 0;
    // FindPngExif gives the offset and length of the block inside the written PNG. Its tag must
    // now read 1.
    ASSERT_TRUE(FindPngExif(again.data(), again.size(), at, length));
    EXPECT_EQ(ReadExifOrientation(again.data() + at, length), 1);
  }
}

TEST(Orientation, ByRequestWithoutTheOption) {
  EnsureFreeImage();
  ClearOption("auto_orient");
  CImagingEngine e;
  // With no working image there is nothing to turn, so AutoOrient returns false.
  EXPECT_FALSE(ops::AutoOrient(e));  // no image
  e.m_pImage = test::MakeBitmap(6, 2, 24);
  test::SetPixel(e.m_pImage.get(), 0, 0, Pixel{1, 2, 3, 255});
  SetExifOrientation(e.m_pImage.get(), 6);
  ASSERT_EQ(ExifOrientation(e.m_pImage.get()), 6);
  ASSERT_TRUE(ops::AutoOrient(e));
  // Orientation 6 swaps the axes, so the 6 × 2 image becomes 2 × 6.
  EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 2u);
  EXPECT_EQ(FreeImage_GetHeight(e.m_pImage.get()), 6u);
  // The stored top-left goes to the top-right when turned clockwise.
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 0), (Pixel{1, 2, 3, 255}));
  EXPECT_EQ(ExifOrientation(e.m_pImage.get()), 1);
  // The tag is now 1, so a second call still succeeds but leaves the size unchanged.
  ASSERT_TRUE(ops::AutoOrient(e));  // nothing more to do
  EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 2u);
}

TEST(Orientation, PatchesTheRawBlockInEitherByteOrder) {
  std::vector<uint8_t> le = ExifApp1(8);
  // Drops the 4 bytes of marker and length, keeping the "Exif" identifier in front of the TIFF
  // block.
  std::vector<uint8_t> block(le.begin() + 4, le.end());  // "Exif\0\0" + TIFF
  ASSERT_TRUE(PatchExifOrientation(block.data(), block.size(), 1));
  // Index 24 is 6 bytes of identifier, 8 of header, 2 of entry count and 8 into the entry. That is
  // the low byte of the little-endian value.
  EXPECT_EQ(block[6 + 8 + 2 + 8], 1);
  // A big-endian block with no "Exif" identifier. Its value is held in bytes 18 and 19 as 0 and 6,
  // and both forms are accepted.
  std::vector<uint8_t> be = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(PatchExifOrientation(be.data(), be.size(), 1));
  EXPECT_EQ(be[18], 0);
  EXPECT_EQ(be[19], 1);
  std::vector<uint8_t> cut(be.begin(), be.begin() + 12);
  // Twelve bytes end before the directory's entry, so the patch fails.
  EXPECT_FALSE(PatchExifOrientation(cut.data(), cut.size(), 1));
}

// --- Exif in PNG ---

TEST(PngExif, PngOutputCarriesTheExifBlockAsAnExifChunk) {
  EnsureFreeImage();
  BitmapPtr b = Picture(24);
  FIMEMORY* mem = FreeImage_OpenMemory();
  ASSERT_TRUE(FreeImage_SaveToMemory(FIF_JPEG, b.get(), mem, 90));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(mem, &data, &size);
  std::vector<uint8_t> file(data, data + 2);
  // Orientation 3 is used with auto-orient off, so the block is written as it was read and can be
  // compared byte for byte.
  const std::vector<uint8_t> app1 = ExifApp1(3);
  file.insert(file.end(), app1.begin(), app1.end());
  file.insert(file.end(), data + 2, data + size);
  FreeImage_CloseMemory(mem);

  ClearOption("auto_orient");
  CImagingEngine e;
  ASSERT_TRUE(ops::LoadFromStream(e, file.data(), file.size(), 0, false, false));
  std::vector<uint8_t> png;
  ASSERT_TRUE(ops::SaveToStream(e, ops::kFormatPNG, 0, Region{}, png));
  // The chunk follows IHDR: length, type, the TIFF block, CRC.
  const std::vector<uint8_t> tiff(app1.begin() + 10, app1.end());
  // 33 is the 8-byte signature plus the 25-byte IHDR chunk (12 + 13). The eXIf chunk is expected
  // straight after it.
  ASSERT_GT(png.size(), 33 + 12 + tiff.size());
  const uint8_t* chunk = png.data() + 33;
  EXPECT_EQ(uint32_t(chunk[0]) << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3], tiff.size());
  EXPECT_EQ(std::memcmp(chunk + 4, "eXIf", 4), 0);
  EXPECT_EQ(std::vector<uint8_t>(chunk + 8, chunk + 8 + tiff.size()), tiff);
  // A PNG reader accepts the chunk (its CRC is right) and the pixels are whole.
  BitmapPtr back = LoadBytes(FIF_PNG, png);
  ASSERT_TRUE(back);
  // The PNG reader loaded the file, and its pixels must match the engine's image exactly.
  EXPECT_EQ(MaxDiff(back.get(), e.m_pImage.get(), false), 0);
  // Without an Exif block nothing is added.
  CImagingEngine plain;
  plain.m_pImage = Picture(24);
  plain.m_nFormat = ops::kFormatPNG;
  ASSERT_TRUE(ops::SaveToStream(plain, ops::kFormatPNG, 0, Region{}, png));
  // Offset 37 is the type field of whatever chunk follows IHDR. Without a block it must not be
  // eXIf.
  EXPECT_NE(std::memcmp(png.data() + 37, "eXIf", 4), 0);
}

}  // namespace
}  // namespace pixavon
