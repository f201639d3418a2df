// The decoder guards on every path that decodes outside bytes. Each fixture
// is a reproducer of a fault FreeImage's decoders showed without the guard
// (heap corruption, an endless loop, gigabytes allocated for a few bytes),
// built here byte by byte.
#include "io/guards.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "compose/file_ops.h"
#include "engine/properties.h"
#include "io/exif.h"
#include "io/image_info.h"
#include "io/load.h"
#include "io/second_image.h"
#include "platform/heif.h"
#include "platform/options.h"
#include "platform/text.h"
#include "support/encode.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Bytes;

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Put(Bytes& b, size_t at, uint32_t v, int n, bool big) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * (big ? n - 1 - i : i)));
}

// Targa, 64 x 64, run-length true colour with a depth byte of 15.
Bytes Tga15() {
  Bytes b(18, 0);
  b[2] = 10;
  Put(b, 12, 64, 2, false);
  Put(b, 14, 64, 2, false);
  b[16] = 15;
  for (int i = 0; i < 40; ++i) {
    b.push_back(0x7F);
    b.insert(b.end(), 256, 1);
  }
  return b;
}

// Found by fuzz_load: 23 bytes of Targa declaring 4351 x 12833 at 16 bits.
Bytes TgaBomb() {
  Bytes b(23, 0);
  b[2] = 2;
  Put(b, 12, 4351, 2, false);
  Put(b, 14, 12833, 2, false);
  b[16] = 16;
  return b;
}

// Radiance HDR declaring a negative height.
Bytes HdrNegativeHeight() {
  Bytes b = FromText("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y -5 +X 10\n");
  b.resize(b.size() + 400, 0);
  return b;
}

// Sun raster with a height of 0xFFFFFFFF.
Bytes RasHugeHeight() {
  Bytes b(48, 0);
  Put(b, 0, 0x59A66A95, 4, true);
  Put(b, 4, 4, 4, true);
  Put(b, 8, 0xFFFFFFFFu, 4, true);
  Put(b, 12, 8, 4, true);
  Put(b, 16, 16, 4, true);
  Put(b, 20, 1, 4, true);
  return b;
}

// DDS with a width of 0xFFFFFFFF (uncompressed 32-bit).
Bytes DdsHugeWidth() {
  Bytes b(192, 0);
  std::memcpy(b.data(), "DDS ", 4);
  Put(b, 4, 124, 4, false);
  Put(b, 8, 0x100F, 4, false);
  Put(b, 12, 4, 4, false);
  Put(b, 16, 0xFFFFFFFFu, 4, false);
  Put(b, 76, 32, 4, false);
  Put(b, 80, 0x41, 4, false);
  Put(b, 88, 32, 4, false);
  Put(b, 92, 0xFF0000, 4, false);
  Put(b, 96, 0xFF00, 4, false);
  Put(b, 100, 0xFF, 4, false);
  Put(b, 104, 0xFF000000u, 4, false);
  return b;
}

Bytes XpmHuge() {
  return FromText(
      "/* XPM */\nstatic char *x[] = {\n\"65535 65535 2 1\",\n\"a c #000000\",\n\"b c #FFFFFF\",\n\"ab\"\n};\n");
}

// 64 x 64 needs 512 values; 12 are there.
Bytes XbmTruncated() {
  std::string s = "#define t_width 64\n#define t_height 64\nstatic char t_bits[] = {\n";
  for (int i = 0; i < 12; ++i) s += "0x00, ";
  return FromText(s);
}

Bytes XbmHuge() {
  return FromText("#define t_width 60000\n#define t_height 60000\nstatic char t_bits[] = {\n0x00, 0x01 };\n");
}

// 46 bytes: FORM of an odd size, a header chunk, and a chunk cut short.
Bytes IffTruncated() {
  Bytes b = FromText("FORM....ILBMBMHD....");
  Put(b, 4, 1001, 4, true);
  Put(b, 16, 20, 4, true);
  Bytes header(20, 0);
  Put(header, 0, 16, 2, true);
  Put(header, 2, 16, 2, true);
  header[8] = 8;
  header[10] = 1;
  b.insert(b.end(), header.begin(), header.end());
  Bytes tail = FromText("CMAP\0\0");
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// 154 bytes declaring 60000 x 60000 at 24 bits.
Bytes BmpBomb() {
  Bytes b(154, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, 154, 4, false);
  Put(b, 10, 54, 4, false);
  Put(b, 14, 40, 4, false);
  Put(b, 18, 60000, 4, false);
  Put(b, 22, 60000, 4, false);
  Put(b, 26, 1, 2, false);
  Put(b, 28, 24, 2, false);
  return b;
}

// A PNG header declaring w x h, with a tiny data chunk.
Bytes PngDeclaring(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Bytes ihdr(13, 0);
  Put(ihdr, 0, w, 4, true);
  Put(ihdr, 4, h, 4, true);
  ihdr[8] = 8;
  ihdr[9] = 2;
  b.insert(b.end(), ihdr.begin(), ihdr.end());
  b.insert(b.end(), {0, 0, 0, 0});  // CRC, not checked before the size
  Bytes end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

// 35 bytes: a GIF whose one frame declares 20000 x 20000.
Bytes GifBomb() {
  Bytes b = FromText("GIF89a");
  Bytes screen(7, 0);
  Put(screen, 0, 20000, 2, false);
  Put(screen, 2, 20000, 2, false);
  b.insert(b.end(), screen.begin(), screen.end());
  Bytes frame(10, 0);
  frame[0] = 0x2C;
  Put(frame, 5, 20000, 2, false);
  Put(frame, 7, 20000, 2, false);
  b.insert(b.end(), frame.begin(), frame.end());
  b.insert(b.end(), {0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B});
  b.resize(35, 0);
  return b;
}

struct Case {
  const char* name;
  const char* extension;  // the format of some fixtures is known only by the extension
  Bytes (*make)();
};

const Case kFaults[] = {
    {"tga15", ".tga", Tga15},
    {"tga-bomb", ".tga", TgaBomb},
    {"hdr-negative-height", ".hdr", HdrNegativeHeight},
    {"ras-huge-height", ".ras", RasHugeHeight},
    {"dds-huge-width", ".dds", DdsHugeWidth},
    {"xpm-huge", ".xpm", XpmHuge},
    {"xbm-truncated", ".xbm", XbmTruncated},
    {"xbm-huge", ".xbm", XbmHuge},
    {"iff-truncated", ".iff", IffTruncated},
    {"bmp-bomb", ".bmp", BmpBomb},
    {"png-bomb", ".png", [] { return PngDeclaring(20000, 20000); }},
    {"png-wide", ".png", [] { return PngDeclaring(100000, 100000); }},
    {"gif-bomb", ".gif", GifBomb},
};

class DecoderGuards : public ::testing::Test {
 protected:
  // These tests call the operations without a member's frame, which would
  // forget a reason noted on the thread by an earlier call.
  void SetUp() override { NotedFailure().Clear(); }
  test::TempDir dir;
  std::u16string Write(const Case& c) {
    std::string path = dir.File(std::string(c.name) + c.extension);
    EXPECT_TRUE(test::WriteFileBytes(path, c.make()));
    return ToUtf16(path);
  }
};

// Every path that decodes refuses every reproducer (without crashing,
// hanging or allocating what the header declares), and the load members
// record why.
TEST_F(DecoderGuards, EveryPathRefusesEveryReproducer) {
  for (const Case& c : kFaults) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.make();
    const std::u16string path = Write(c);
    CImagingEngine e;
    EXPECT_FALSE(ops::LoadFromFile(e, path, 0, false, false));
    EXPECT_NE(e.m_lastError.code, ErrorCode::None);
    EXPECT_FALSE(e.m_pImage);
    e.m_lastError.Clear();
    EXPECT_FALSE(ops::LoadFromStream(e, bytes.data(), bytes.size(), 0, false, false));
    EXPECT_FALSE(ops::GetInfoFromFile(e, path, false));
    EXPECT_EQ(ops::GetWidthFromFile(path, false), 0u);
    EXPECT_EQ(ops::GetExifFromFile(e, path, u"Make", false), nullptr);
    EXPECT_FALSE(LoadSecondImage(SecondImageSource::FromFile(path)));
    EXPECT_FALSE(LoadSecondImage(SecondImageSource::FromStream(bytes.data(), bytes.size())));
    FileTarget target;
    target.strFile = path;
    const std::u16string out = path + u".png";
    target.strSaveAs = out;
    EXPECT_FALSE(ops::FileConvert(e, target));
  }
}

TEST_F(DecoderGuards, ReasonsNameTheFault) {
  CImagingEngine e;
  const Bytes wide = PngDeclaring(100000, 100000);
  EXPECT_FALSE(ops::LoadFromStream(e, wide.data(), wide.size(), 0, false, false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::TooLarge);
  EXPECT_EQ(e.m_lastError.text, "100000 x 100000 exceeds 65536 pixels a side");

  e.m_lastError.Clear();
  const Bytes bomb = BmpBomb();
  EXPECT_FALSE(ops::LoadFromStream(e, bomb.data(), bomb.size(), 0, false, false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::TooLarge);
  EXPECT_EQ(e.m_lastError.text, "60000 x 60000 exceeds the policy's 268402689 pixels");

  test::TempDir dir;
  const std::string path = dir.File("x.xbm");
  ASSERT_TRUE(test::WriteFileBytes(path, XbmTruncated()));
  e.m_lastError.Clear();
  EXPECT_FALSE(ops::GetInfoFromFile(e, ToUtf16(path), false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::Decoder);
  EXPECT_EQ(e.m_lastError.text, "the XBM file holds fewer values than its size needs");
}

// The guards refuse what is broken, not what is merely large or unusual:
// whole files of the guarded formats still load.
TEST_F(DecoderGuards, WholeFilesStillLoad) {
  BitmapPtr picture = test::MakeBitmap(40, 30, 24, 0x336699);
  for (FREE_IMAGE_FORMAT fif : {FIF_BMP, FIF_PNG, FIF_TARGA, FIF_XPM, FIF_PPMRAW, FIF_GIF, FIF_JPEG, FIF_HDR}) {
    SCOPED_TRACE(FreeImage_GetFormatFromFIF(fif));
    FIMEMORY* memory = FreeImage_OpenMemory();
    BitmapPtr source(fif == FIF_GIF   ? FreeImage_ColorQuantize(picture.get(), FIQ_WUQUANT)
                     : fif == FIF_HDR ? FreeImage_ConvertToRGBF(picture.get())
                                      : FreeImage_Clone(picture.get()));
    ASSERT_TRUE(FreeImage_SaveToMemory(fif, source.get(), memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    CImagingEngine e;
    if (fif == FIF_TARGA) {
      // Targa is known by its extension only.
      test::TempDir dir;
      std::string path = dir.File("p.tga");
      ASSERT_TRUE(test::WriteFileBytes(path, Bytes(data, data + size)));
      EXPECT_TRUE(ops::LoadFromFile(e, ToUtf16(path), 0, false, false));
    } else {
      EXPECT_TRUE(ops::LoadFromStream(e, data, size, 0, false, false));
    }
    if (e.m_pImage) {
      EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 40u);
    }
    FreeImage_CloseMemory(memory);
  }
}

TEST_F(DecoderGuards, PolicyLimitsPixelsAndDecoders) {
  BitmapPtr picture = test::MakeBitmap(100, 100, 24, 0x336699);
  FIMEMORY* memory = FreeImage_OpenMemory();
  ASSERT_TRUE(FreeImage_SaveToMemory(FIF_PNG, picture.get(), memory, 0));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  CImagingEngine e;
  ASSERT_TRUE(SetOption("max_input_pixels", "9999"));
  EXPECT_FALSE(ops::LoadFromStream(e, data, size, 0, false, false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::TooLarge);
  EXPECT_EQ(e.m_lastError.text, "100 x 100 exceeds the policy's 9999 pixels");
  ASSERT_TRUE(SetOption("max_input_pixels", "10000"));
  EXPECT_TRUE(ops::LoadFromStream(e, data, size, 0, false, false));
  ClearOption("max_input_pixels");

  ASSERT_TRUE(SetOption("decoders", "jpeg, bmp"));
  e.m_lastError.Clear();
  EXPECT_FALSE(ops::LoadFromStream(e, data, size, 0, false, false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::Policy);
  EXPECT_EQ(e.m_lastError.text, "the policy does not allow the png decoder");
  ASSERT_TRUE(SetOption("policy", "strict"));
  ClearOption("decoders");
  EXPECT_TRUE(ops::LoadFromStream(e, data, size, 0, false, false));
  ClearOption("policy");
  FreeImage_CloseMemory(memory);
}

// Found by fuzz_load: a colour entry of 64 characters or more overflowed the
// XPM decoder's colour-name buffer on the stack (stack smashing). Named and hexadecimal
// colours of ordinary length still load.
TEST_F(DecoderGuards, FuzzFindings) {
  const std::string longName(70, 'q');
  const Bytes xpm = FromText("/* XPM */\nstatic char *x[] = {\n\"2 1 2 1\",\n\"a c " + longName +
                             "\",\n\"b c #FFFFFF\",\n\"ab\"\n};\n");
  CImagingEngine e;
  EXPECT_FALSE(ops::LoadFromStream(e, xpm.data(), xpm.size(), 0, false, false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::Decoder);
  const Bytes named =
      FromText("/* XPM */\nstatic char *x[] = {\n\"2 1 2 1\",\n\"a c red\",\n\"b c #0000FFFF0000\",\n\"ab\"\n};\n");
  ASSERT_TRUE(ops::LoadFromStream(e, named.data(), named.size(), 0, false, false));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 0, 0), (test::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 0), (test::Pixel{0, 255, 0, 255}));
}

// Found by fuzz_load: FreeImage parses the maker notes of the makers it
// knows as directories and trusts their value offsets and types (a heap
// overflow copying a tag). Such a note is refused as damaged; a sound one,
// and any note of a maker whose notes FreeImage does not parse, loads.
TEST_F(DecoderGuards, MakerNotesAreCheckedWhereFreeImageParsesThem) {
  // A maker note holding one directory with one entry (tag 2).
  auto note = [](const std::string& head, uint16_t type, uint32_t count, uint32_t offset) {
    std::string b = head;
    const uint8_t entry[] = {1,
                             0,
                             2,
                             0,
                             uint8_t(type),
                             uint8_t(type >> 8),
                             uint8_t(count),
                             uint8_t(count >> 8),
                             uint8_t(count >> 16),
                             uint8_t(count >> 24),
                             uint8_t(offset),
                             uint8_t(offset >> 8),
                             uint8_t(offset >> 16),
                             uint8_t(offset >> 24),
                             0,
                             0,
                             0,
                             0};
    b.append(reinterpret_cast<const char*>(entry), sizeof entry);
    return b;
  };
  const std::string nikon3("Nikon\0\x02\x10\0\0II*\0\x08\0\0\0", 18);
  const struct {
    const char* make;
    std::string note;
    bool loads;
  } cases[] = {
      {"Canon", note("", 3, 4, 0x00FFFF00), false},                  // values far past the block
      {"Canon", note("", 0, 5, 0), false},                           // a type that does not exist
      {"Canon", note("", 3, 1, 7), true},                            // one value, held in the entry
      {"NIKON CORPORATION", note(nikon3, 3, 4, 0x00FFFF00), false},  // counted from its own header
      {"NIKON CORPORATION", note(nikon3, 3, 1, 7), true},
      {"Apple", note("", 3, 4, 0x00FFFF00), true},  // not parsed by FreeImage
  };
  const Bytes plain = test::MakeJpeg(16, 16, TJSAMP_444);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.make << " " << c.loads);
    const Bytes jpeg = test::InsertSegment(
        plain, test::BuildExifSegment({test::ExifAscii(0x010F, c.make)}, {test::ExifUndefined(0x927C, c.note)}));
    CImagingEngine e;
    EXPECT_EQ(ops::LoadFromStream(e, jpeg.data(), jpeg.size(), 0, false, false), c.loads);
    if (!c.loads) {
      EXPECT_EQ(e.m_lastError.text, "the file's structure is damaged");
    }
  }
}

namespace {
// An APP1 Exif segment: an empty first directory at `first`, then a
// thumbnail directory naming `length` bytes at `offset` (0: right after
// it), with `thumbnail` there.
Bytes ExifWithThumbnail(uint32_t first, uint32_t offset, uint32_t length, const Bytes& thumbnail) {
  Bytes tiff = {'I', 'I', 42, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0};
  Put(tiff, 4, first, 4, false);
  const Bytes ifd1 = {2,    0, 0x01, 0x02, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x02,
                      0x02, 4, 0,    1,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  tiff.insert(tiff.end(), ifd1.begin(), ifd1.end());
  Put(tiff, 14 + 2 + 8, offset ? offset : uint32_t(tiff.size()), 4, false);
  Put(tiff, 14 + 2 + 12 + 8, length, 4, false);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  Put(segment, 2, uint32_t(segment.size() - 2), 2, true);
  return segment;
}
}  // namespace

// Found by fuzz_load (the first also in CI): FreeImage reads a first
// directory at offset 0 (the header's bytes as its entry count), copies the
// Exif thumbnail by the length the block names, and decodes that thumbnail
// with its own Exif block. Each is refused before FreeImage reads the file.
TEST_F(DecoderGuards, ExifThumbnailsAndTheFirstDirectory) {
  const Bytes plain = test::MakeJpeg(16, 16, TJSAMP_444), small = test::MakeJpeg(8, 8, TJSAMP_444);
  const Bytes brokenThumbnail = test::InsertSegment(small, ExifWithThumbnail(0, 0, 1, {}));
  const struct {
    const char* what;
    Bytes segment;
    bool loads;
  } cases[] = {
      {"a sound thumbnail", ExifWithThumbnail(8, 0, uint32_t(small.size()), small), true},
      {"a thumbnail past the block", ExifWithThumbnail(8, 0, 0xFFFFFF01u, small), false},
      {"a thumbnail starting past the block", ExifWithThumbnail(8, 0x7FFFFFF0u, 16, small), false},
      {"a first directory at 0", ExifWithThumbnail(0, 0, uint32_t(small.size()), small), false},
      {"a thumbnail with a broken block", ExifWithThumbnail(8, 0, uint32_t(brokenThumbnail.size()), brokenThumbnail),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes jpeg = test::InsertSegment(plain, c.segment);
    CImagingEngine e;
    EXPECT_EQ(ops::LoadFromStream(e, jpeg.data(), jpeg.size(), 0, false, false), c.loads);
    if (!c.loads) {
      EXPECT_EQ(e.m_lastError.text, "the file's structure is damaged");
    }
  }
}

// Found by fuzz_load: a Photoshop file of 40 bits a channel made FreeImage's
// reader size its rows one way and fill them another (a heap overflow). The
// depths the format has load.
TEST_F(DecoderGuards, PhotoshopDepths) {
  for (uint32_t depth : {8u, 40u}) {
    SCOPED_TRACE(depth);
    Bytes psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3};
    Put(psd, 22, depth, 2, true);
    psd.resize(psd.size() + 12 + 2, 0);                            // three empty sections, raw rows
    psd.resize(psd.size() + 3 * 2 * ((2 * depth + 7) / 8), 0x80);  // channels x rows x row bytes
    CImagingEngine e;
    EXPECT_EQ(ops::LoadFromStream(e, psd.data(), psd.size(), 0, false, false), depth == 8);
  }
}

// From fuzz_lossless: libjpeg skips bytes that are not a marker, so the
// frame header's size is read past such garbage too.
TEST(JpegGuard, FrameHeaderAfterGarbage) {
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  jpeg.insert(jpeg.end(), {0x12, 0x34, 0x00, 0xFF, 0x00});  // garbage, then a stuffed byte
  jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0x00, 0x11, 8, 0xFF, 0xF0, 0xFF, 0xF0, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
  LastError why;
  EXPECT_FALSE(GuardDecoderInput(2, FIF_JPEG, 0, jpeg.data(), jpeg.size(), why));
  EXPECT_EQ(why.code, ErrorCode::TooLarge);
  EXPECT_EQ(why.text, "65520 x 65520 exceeds the policy's 268402689 pixels");
}

TEST(GuardDecodedSizeTest, SidesAndPixels) {
  LastError why;
  EXPECT_TRUE(GuardDecodedSize(65536, 1, why));
  EXPECT_TRUE(GuardDecodedSize(16383, 16383, why));
  EXPECT_FALSE(GuardDecodedSize(65537, 1, why));
  EXPECT_FALSE(GuardDecodedSize(16384, 16384, why));
  EXPECT_FALSE(GuardDecodedSize(0, 5, why));
}

}  // namespace
}  // namespace pixavon

namespace pixavon {
namespace {

// --- Decoders that never returned, and images made of missing data ------------

// A JNG signature followed by 125 zero bytes: zero-length chunks without a
// name, and no end chunk.
Bytes JngZeros() {
  Bytes b = {0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  b.resize(133, 0);
  return b;
}

// An OpenEXR file: the signature, version 2, then attributes as given.
Bytes ExrWith(const Bytes& attributes) {
  Bytes b = {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
  for (uint8_t byte : attributes) b.push_back(byte);  // (insert trips GCC 12's false array-bounds warning)
  b.resize(b.size() + 64, 0);
  return b;
}

Bytes ExrHugeAttribute() {
  Bytes a = FromText("channels");
  a.push_back(0);
  const Bytes type = FromText("chlist");
  a.insert(a.end(), type.begin(), type.end());
  a.insert(a.end(), {0, 0xF0, 0xFF, 0xFF, 0x7F});  // a size of 2 GB
  return ExrWith(a);
}

Bytes ExrEndlessName() {
  Bytes a(300, 'n');  // a name with no zero after it
  return ExrWith(a);
}

// A progressive JPEG whose script repeats one AC scan 20 000 times.
Bytes ScanBomb() {
  const Bytes jpeg = test::MakeJpeg(64, 64, TJSAMP_420, true);
  // The first scan whose spectral selection starts above 0 (an AC scan),
  // with its data up to the next marker.
  size_t at = 2, scan = 0, scanEnd = 0;
  while (at + 4 <= jpeg.size() && !scanEnd) {
    const uint8_t marker = jpeg[at + 1];
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (marker != 0xDA) {
      at += 2 + length;
      continue;
    }
    const size_t components = jpeg[at + 4];
    const uint8_t ss = jpeg[at + 5 + 2 * components];
    size_t end = at + 2 + length;
    while (end + 1 < jpeg.size() &&
           !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
      ++end;
    if (ss > 0) scan = at, scanEnd = end;
    at = end;
  }
  EXPECT_NE(scanEnd, 0u) << "no AC scan in the progressive fixture";
  Bytes b(jpeg.begin(), jpeg.begin() + long(scanEnd));
  for (int i = 0; i < 20000; ++i) b.insert(b.end(), jpeg.begin() + long(scan), jpeg.begin() + long(scanEnd));
  b.insert(b.end(), jpeg.begin() + long(scanEnd), jpeg.end());
  return b;
}

// 154 bytes of Windows bitmap declaring 16383 x 16383 uncompressed.
Bytes BmpMissingRows() {
  Bytes b = BmpBomb();
  Put(b, 18, 16383, 4, false);
  Put(b, 22, 16383, 4, false);
  return b;
}

// A TIFF of 1000 x 1000 grey bytes, uncompressed, in one strip the size of
// the image of which the file holds 100 bytes.
Bytes TiffShortStrip() {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint16_t entries[][2] = {{256, 1000}, {257, 1000}, {258, 8},    {259, 1}, {262, 1},
                                 {273, 0},    {277, 1},    {278, 1000}, {279, 0}};
  const size_t count = sizeof entries / sizeof entries[0], data = 8 + 2 + 12 * count + 4;
  b.resize(data + 100, 0x55);
  Put(b, 8, uint32_t(count), 2, false);
  for (size_t k = 0; k < count; ++k) {
    const size_t e = 10 + 12 * k;
    Put(b, e, entries[k][0], 2, false);
    Put(b, e + 2, 4, 2, false);  // LONG
    Put(b, e + 4, 1, 4, false);
    Put(b, e + 8, entries[k][0] == 273 ? uint32_t(data) : entries[k][0] == 279 ? 1000000u : entries[k][1], 4, false);
  }
  Put(b, 10 + 12 * count, 0, 4, false);
  return b;
}

// An encoded picture cut short by `cut` bytes.
Bytes Encoded(FREE_IMAGE_FORMAT fif, unsigned bpp, int flags, size_t cut) {
  // Drawn in colour, then brought to the depth asked (the pixel helpers
  // write whole colour pixels).
  BitmapPtr picture = test::MakeBitmap(40, 30, bpp == 32 ? 32 : 24, 0x336699);
  if (bpp == 8) picture.reset(FreeImage_ConvertToGreyscale(picture.get()));
  if (bpp == 1) picture.reset(FreeImage_Threshold(picture.get(), 128));
  Bytes b = test::EncodeToMemory(picture.get(), fif, flags);
  EXPECT_FALSE(b.empty());
  b.resize(b.size() - std::min(cut, b.size()));
  return b;
}

// A whole OpenEXR file (40 x 30, half floats).
Bytes ExrPicture() {
  BitmapPtr picture = test::MakeBitmap(40, 30, 24, 0x336699);
  BitmapPtr rgbf(FreeImage_ConvertToRGBF(picture.get()));
  FIMEMORY* memory = FreeImage_OpenMemory();
  EXPECT_TRUE(FreeImage_SaveToMemory(FIF_EXR, rgbf.get(), memory, EXR_DEFAULT));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  Bytes b(data, data + size);
  FreeImage_CloseMemory(memory);
  return b;
}

// Each answers false, with a reason, within 2 s: in this process and in the
// isolated helper. Before the guards the first three never returned (or took
// 54 s) and the last ones loaded as true with hundreds of megabytes of grey.
TEST_F(DecoderGuards, EndlessDecodersAndMissingDataAnswerFalseQuickly) {
  const struct {
    const char* name;
    const char* extension;
    Bytes bytes;
    ErrorCode code;
    const char* reason;
  } cases[] = {
      {"jng-zeros", ".jng", JngZeros(), ErrorCode::Decoder, "does not start with its header chunk"},
      {"exr-huge-attribute", ".exr", ExrHugeAttribute(), ErrorCode::Decoder, "size runs past the file"},
      {"exr-endless-name", ".exr", ExrEndlessName(), ErrorCode::Decoder, "name or type does not end"},
      {"scan-bomb", ".jpg", ScanBomb(), ErrorCode::Decoder, "more than 256 scans"},
      {"bmp-missing", ".bmp", BmpMissingRows(), ErrorCode::Decoder,
       "holds 100 bytes of pixel data where its header needs"},
      {"ppm-missing", ".ppm", FromText("P6\n16383 16383\n255\n"), ErrorCode::Decoder,
       "holds 0 bytes of pixel data where its header needs 805208067"},
      {"bmp-cut", ".bmp", Encoded(FIF_BMP, 24, 0, 8), ErrorCode::Decoder, "pixel data"},
      {"ppm-cut", ".ppm", Encoded(FIF_PPMRAW, 24, 0, 1), ErrorCode::Decoder, "pixel data"},
      {"pgm-text-short", ".pgm", FromText("P2\n1000 1000\n255\n1 2 3\n"), ErrorCode::Decoder, "pixel data"},
      {"tga-cut", ".tga", Encoded(FIF_TARGA, 24, 0, 1000), ErrorCode::Decoder, "pixel data"},
      {"tiff-short-strip", ".tif", TiffShortStrip(), ErrorCode::Decoder,
       "holds 100 bytes of pixel data where its header needs 1000000"},
  };
  ASSERT_EQ(cases[0].bytes.size(), 133u);
  ASSERT_EQ(cases[5].bytes.size(), 19u);
  ASSERT_GT(cases[3].bytes.size(), 20000u * 10);
  ASSERT_TRUE(SetOption("formats", "extended"));  // OpenEXR among them
  for (const char* isolate : {"0", "1"}) {
    ASSERT_TRUE(SetOption("isolate_decoding", isolate));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " isolated " + isolate);
      NotedFailure().Clear();
      const std::string path = dir.File(std::string(c.name) + c.extension);
      ASSERT_TRUE(test::WriteFileBytes(path, c.bytes));
      const auto start = std::chrono::steady_clock::now();
      CImagingEngine e;
      EXPECT_FALSE(ops::LoadFromStream(e, c.bytes.data(), c.bytes.size(), 0, false, false));
      EXPECT_EQ(e.m_lastError.code, c.code);
      EXPECT_NE(e.m_lastError.text.find(c.reason), std::string::npos) << e.m_lastError.text;
      EXPECT_FALSE(e.m_pImage);
      e.m_lastError.Clear();
      EXPECT_FALSE(ops::LoadFromFile(e, ToUtf16(path), 0, false, false));
      EXPECT_FALSE(ops::GetInfoFromFile(e, ToUtf16(path), false));
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LT(seconds, 2.0);
    }
  }
  ClearOption("isolate_decoding");
  ClearOption("formats");
}

// The line is drawn at the data, not the kind of file: the same files whole
// (and compressed ones, whose data may legitimately be small) still load.
TEST_F(DecoderGuards, WholeFilesOfTheCheckedKindsLoad) {
  const struct {
    const char* extension;
    Bytes bytes;
  } cases[] = {
      {".bmp", Encoded(FIF_BMP, 24, 0, 0)},          {".bmp", Encoded(FIF_BMP, 32, 0, 0)},
      {".ppm", Encoded(FIF_PPMRAW, 24, 0, 0)},       {".ppm", Encoded(FIF_PPM, 24, 0, 0)},
      {".pgm", Encoded(FIF_PGM, 8, 0, 0)},           {".pbm", Encoded(FIF_PBMRAW, 1, 0, 0)},
      {".tga", Encoded(FIF_TARGA, 32, 0, 0)},        {".tga", Encoded(FIF_TARGA, 24, TARGA_SAVE_RLE, 0)},
      {".tif", Encoded(FIF_TIFF, 24, TIFF_NONE, 0)}, {".tif", Encoded(FIF_TIFF, 24, TIFF_DEFLATE, 0)},
      {".tif", Encoded(FIF_TIFF, 24, TIFF_LZW, 0)},  {".tif", Encoded(FIF_TIFF, 8, TIFF_PACKBITS, 0)},
      {".png", Encoded(FIF_PNG, 24, 0, 0)},          {".exr", ExrPicture()},
  };
  ASSERT_TRUE(SetOption("formats", "extended"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    NotedFailure().Clear();
    const std::string path = dir.File(std::string("whole") + c.extension);
    ASSERT_TRUE(test::WriteFileBytes(path, c.bytes));
    CImagingEngine e;
    EXPECT_TRUE(ops::LoadFromFile(e, ToUtf16(path), 0, false, false)) << e.m_lastError.text;
    if (e.m_pImage) {
      EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 40u);
    }
  }
  ClearOption("formats");
}

}  // namespace
}  // namespace pixavon

namespace pixavon {
namespace {

// Found by fuzz_formats: FreeImage's PICT reader ran without end on these 83
// bytes (a JNG seed mutated). No path reads PICT; the guards refuse it should
// anything ask, at once.
TEST_F(DecoderGuards, PictIsRefusedOutright) {
  const Bytes pict = {0x34, 0x68, 0x65, 0x69, 0x66, 0x33, 0x42, 0x6F, 0x78, 0x45, 0x00, 0x10, 0x4A, 0x48,
                      0x26, 0x52, 0x00, 0x00, 0x00, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E,
                      0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E,
                      0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x04, 0x00, 0x00, 0x00, 0x04,
                      0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x49, 0x45, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  LastError why;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(GuardDecoderInput(0, FIF_PICT, 0, pict.data(), pict.size(), why));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(why.text, "PICT files are not read");
  CImagingEngine e;  // and the load routine does not know the bytes as any format
  EXPECT_FALSE(ops::LoadFromStream(e, pict.data(), pict.size(), 0, false, false));
}

}  // namespace
}  // namespace pixavon

namespace pixavon {
namespace {

// Found by fuzz_formats: this 489-byte AVIF decodes to a picture smaller than
// its container declares, and the rows were copied by the declared size, past
// the end of the decoded plane (a crash under the sanitizers). It is refused.
TEST_F(DecoderGuards, HeifPictureSmallerThanDeclaredIsRefused) {
  if (!HeifAvailable()) GTEST_SKIP() << "libheif is not installed";
  const Bytes avif = {
      0x00, 0x00, 0x00, 0x1C, 0x66, 0x74, 0x79, 0x70, 0x61, 0x76, 0x69, 0x66, 0x00, 0x00, 0x00, 0x00, 0x61, 0x76, 0x69,
      0x66, 0x6D, 0x69, 0x66, 0x31, 0x6D, 0x69, 0x61, 0x66, 0x00, 0x00, 0x01, 0x98, 0x6D, 0x65, 0x74, 0x61, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x68, 0x64, 0x6C, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70,
      0x69, 0x63, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x0E, 0x70, 0x69, 0x74, 0x6D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x34, 0x69, 0x6C, 0x6F, 0x63,
      0x00, 0x00, 0x00, 0x00, 0x44, 0x40, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0xBC, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xD0, 0x00, 0x01, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x38, 0x69, 0x69, 0x6E, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x02, 0x00, 0x00, 0x00, 0x15, 0x69, 0x6E, 0x66, 0x65, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x61, 0x76,
      0x30, 0x31, 0x00, 0x00, 0x00, 0x00, 0x15, 0x69, 0x6E, 0x66, 0x65, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
      0x61, 0x76, 0x30, 0x31, 0x00, 0x00, 0x00, 0x00, 0xD7, 0x69, 0x70, 0x72, 0x70, 0x00, 0x00, 0x00, 0xB1, 0x69, 0x70,
      0x63, 0x6F, 0x00, 0x00, 0x00, 0x13, 0x63, 0x6F, 0x6C, 0x72, 0x6E, 0x63, 0x6C, 0x78, 0x00, 0x02, 0x00, 0x02, 0x00,
      0x06, 0x80, 0x00, 0x00, 0x00, 0x0C, 0x61, 0x76, 0x31, 0x43, 0x81, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x14, 0x6B,
      0x73, 0x70, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x0E,
      0x70, 0x69, 0x78, 0x69, 0x00, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x38, 0x61, 0x75, 0x78, 0x43, 0x00,
      0x00, 0x00, 0x00, 0x75, 0x72, 0x6E, 0x3A, 0x6D, 0x70, 0x65, 0x67, 0x3A, 0x6D, 0x70, 0x65, 0x67, 0x42, 0x3A, 0x63,
      0x69, 0x63, 0x70, 0x3A, 0x73, 0x79, 0x73, 0x74, 0x65, 0x6D, 0x73, 0x3A, 0x61, 0x75, 0x78, 0x69, 0x6C, 0x69, 0x61,
      0x72, 0x79, 0x3A, 0x61, 0x6C, 0x70, 0x68, 0x61, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x61, 0x76, 0x31, 0x43, 0x81, 0x00,
      0x0C, 0x00, 0x00, 0x00, 0x00, 0x14, 0x69, 0x73, 0x70, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00,
      0x00, 0x41, 0x18, 0x00, 0x00, 0x00, 0x10, 0x70, 0x69, 0x78, 0x69, 0x00, 0x00, 0x00, 0x00, 0x03, 0x08, 0x08, 0x08,
      0x00, 0x00, 0x00, 0x1E, 0x69, 0x70, 0x6D, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x04,
      0x81, 0x86, 0x07, 0x88, 0x00, 0x02, 0x04, 0x82, 0x03, 0x84, 0x85, 0x00, 0x00, 0x00, 0x1A, 0x69, 0x72, 0x65, 0x66,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x61, 0x75, 0x78, 0x6C, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x35, 0x6D, 0x64, 0x61, 0x74, 0x12, 0x00, 0x0A, 0x05, 0x18, 0x11, 0x3F, 0x76, 0x15, 0x32, 0x09, 0x10,
      0x00, 0x00, 0x41, 0xE8, 0xC4, 0x58, 0x81, 0x80, 0x12, 0x00, 0x0A, 0x09, 0x18, 0x11, 0x3F, 0x76, 0x08, 0x10, 0x10,
      0x34, 0x20, 0x32, 0x0A, 0x10, 0x00, 0x00, 0x00, 0x2F, 0x35, 0xC3, 0x65, 0x35, 0xDF};
  EXPECT_FALSE(DecodeHeifBitmap(avif.data(), avif.size()));
}

}  // namespace
}  // namespace pixavon
