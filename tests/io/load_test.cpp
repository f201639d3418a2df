// The load routine, the load members, Create and SetTransparency. Every
// fixture is made here: FreeImage writes most formats, the multi-page calls
// write multi-frame GIF and ICO files, TurboJPEG writes the CMYK JPEG, and the
// formats FreeImage only reads are built byte by byte from their layouts.
#include "io/load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <turbojpeg.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base64.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "io/exif.h"
#include "io/image_info.h"
#include "platform/text.h"
#include "support/encode.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Bytes;
using test::Pixel;

// --- Fixture builders ---

// A 20 x 12 24-bit picture with a colour pattern (distinct left and right halves).
BitmapPtr Picture(unsigned w = 20, unsigned h = 12) {
  BitmapPtr b = test::MakeBitmap(w, h, 24);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      test::SetPixel(b.get(), x, y, Pixel{uint8_t(x * 12), uint8_t(y * 20), uint8_t(x < w / 2 ? 200 : 40), 255});
  return b;
}

bool Save(FIBITMAP* b, FREE_IMAGE_FORMAT fif, const std::string& path, int flags = 0) {
  return b && FreeImage_Save(fif, b, path.c_str(), flags);
}

bool WriteBytes(const std::string& path, const Bytes& bytes) { return test::WriteFileBytes(path, bytes); }

void PutBE16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void PutBE32(Bytes& b, size_t at, uint32_t v) {
  PutBE16(b, at, uint16_t(v >> 16));
  PutBE16(b, at + 2, uint16_t(v));
}
void PutLE16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void PutLE32(Bytes& b, size_t at, uint32_t v) {
  PutLE16(b, at, uint16_t(v));
  PutLE16(b, at + 2, uint16_t(v >> 16));
}
void AppendBE32(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 24));
  b.push_back(uint8_t(v >> 16));
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}
// A PNG-style chunk: length, type, data, CRC of type and data.
void AppendChunk(Bytes& out, const char* type, const Bytes& data) {
  AppendBE32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  AppendBE32(out, Crc32(out.data() + start, out.size() - start));
}

// Sun raster, 24 bits, 4 x 2 (rows padded to 16 bits).
Bytes MakeRas() {
  Bytes b(32, 0);
  PutBE32(b, 0, 0x59a66a95);
  PutBE32(b, 4, 4);
  PutBE32(b, 8, 2);
  PutBE32(b, 12, 24);
  PutBE32(b, 16, 24);
  PutBE32(b, 20, 1);
  for (int i = 0; i < 24; ++i) b.push_back(uint8_t(i * 9));
  return b;
}

// PCX, 24 bits as three 8-bit planes, 4 x 2, every byte a literal (< 0xC0).
Bytes MakePcx() {
  Bytes b(128, 0);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  PutLE16(b, 8, 3);   // xmax
  PutLE16(b, 10, 1);  // ymax
  PutLE16(b, 12, 72);
  PutLE16(b, 14, 72);
  b[65] = 3;
  PutLE16(b, 66, 4);
  PutLE16(b, 68, 1);
  for (int i = 0; i < 2 * 3 * 4; ++i) b.push_back(uint8_t(i * 7));
  return b;
}

// SGI, verbatim, 3 channels of 1 byte, 4 x 2.
Bytes MakeSgi() {
  Bytes b(512, 0);
  PutBE16(b, 0, 474);
  b[2] = 0;
  b[3] = 1;
  PutBE16(b, 4, 3);
  PutBE16(b, 6, 4);
  PutBE16(b, 8, 2);
  PutBE16(b, 10, 3);
  PutBE32(b, 16, 255);
  for (int i = 0; i < 3 * 2 * 4; ++i) b.push_back(uint8_t(i * 10));
  return b;
}

// DDS, uncompressed 32-bit BGRA, w x h.
Bytes MakeDds(uint32_t w, uint32_t h, bool withPixels = true) {
  Bytes b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  PutLE32(b, 4, 124);
  PutLE32(b, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);  // caps, height, width, pixel format, pitch
  PutLE32(b, 12, h);
  PutLE32(b, 16, w);
  PutLE32(b, 20, w * 4);
  PutLE32(b, 76, 32);
  PutLE32(b, 80, 0x40 | 0x1);  // RGB with alpha
  PutLE32(b, 88, 32);
  PutLE32(b, 92, 0x00FF0000);
  PutLE32(b, 96, 0x0000FF00);
  PutLE32(b, 100, 0x000000FF);
  PutLE32(b, 104, 0xFF000000);
  PutLE32(b, 108, 0x1000);
  if (withPixels)
    for (uint32_t i = 0; i < w * h * 4; ++i) b.push_back(uint8_t(i % 4 == 3 ? 128 : i * 5));
  return b;
}

Bytes MakeXbm(uint64_t w, uint64_t h) {
  std::string text = "#define t_width " + std::to_string(w) + "\n#define t_height " + std::to_string(h) +
                     "\nstatic char t_bits[] = {\n0x01, 0x80, 0x0f, 0xf0 };\n";
  return Bytes(text.begin(), text.end());
}

// Koala (C64 multicolour): load address, 8000 bitmap bytes, 1000 screen
// bytes, 1000 colour bytes, background.
Bytes MakeKoala() {
  Bytes b(10003, 0);
  b[0] = 0x00;
  b[1] = 0x60;
  for (size_t i = 2; i < 8002; ++i) b[i] = uint8_t(i * 37);
  for (size_t i = 8002; i < 10002; ++i) b[i] = uint8_t(i & 0x0F);
  return b;
}

// Dr. Halo CUT, 8 bits, 4 x 2: each line a byte count, then runs.
Bytes MakeCut() {
  Bytes b = {4, 0, 2, 0, 0, 0};
  for (int line = 0; line < 2; ++line) {
    Bytes run = {0x04, uint8_t(10 + line), 20, 30, 40, 0x00};
    b.push_back(uint8_t(run.size()));
    b.push_back(0);
    b.insert(b.end(), run.begin(), run.end());
  }
  return b;
}

// IFF ILBM, 8 planes with a 256-entry colour map, 16 x 2, uncompressed.
Bytes MakeIff() {
  Bytes bmhd(20, 0);
  PutBE16(bmhd, 0, 16);
  PutBE16(bmhd, 2, 2);
  bmhd[8] = 8;
  bmhd[14] = 1;
  bmhd[15] = 1;
  PutBE16(bmhd, 16, 16);
  PutBE16(bmhd, 18, 2);
  Bytes cmap(256 * 3);
  for (size_t i = 0; i < cmap.size(); ++i) cmap[i] = uint8_t(i);
  Bytes body(2 * 8 * 2, 0);  // rows x planes x 2 bytes
  body[0] = 0xFF;            // plane 0 of row 0: the first 8 pixels get index 1
  auto chunk = [](Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    AppendBE32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
  };
  Bytes form = {'I', 'L', 'B', 'M'};
  chunk(form, "BMHD", bmhd);
  chunk(form, "CMAP", cmap);
  chunk(form, "BODY", body);
  Bytes out;
  chunk(out, "FORM", form);
  return out;
}

// MNG: signature, MHDR, the chunks of a PNG (IHDR to IEND), MEND.
Bytes MakeMng(const Bytes& png) {
  Bytes out = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes mhdr(28, 0);
  PutBE32(mhdr, 0, 20);
  PutBE32(mhdr, 4, 12);
  PutBE32(mhdr, 8, 1);
  PutBE32(mhdr, 24, 1);
  AppendChunk(out, "MHDR", mhdr);
  out.insert(out.end(), png.begin() + 8, png.end());
  AppendChunk(out, "MEND", {});
  return out;
}

// Photo CD: the 768 x 512 base image lies at a fixed offset of a large file.
// (A file of exactly the base image's end is taken for a camera RAW file by
// its size, so a few bytes follow.)
Bytes MakePcd() {
  Bytes b(0x30000 + 768 * 512 * 3 / 2 + 4096, 0);
  std::memcpy(&b[0x800], "PCD_IPI", 7);
  return b;
}

using test::EncodeToMemory;

// A 256-colour version of the picture; `transparentIndex` >= 0 marks one entry transparent.
BitmapPtr Paletted(FIBITMAP* picture, int transparentIndex = -1) {
  BitmapPtr b(FreeImage_ColorQuantize(picture, FIQ_WUQUANT));
  if (b && transparentIndex >= 0) {
    BYTE table[256];
    std::memset(table, 255, sizeof table);
    table[transparentIndex] = 0;
    FreeImage_SetTransparencyTable(b.get(), table, 256);
  }
  return b;
}

// --- Engine checks ---

struct Facts {
  int format, original;
  unsigned bpp;
  bool transparent;
  unsigned imageBpp;
};

Facts FactsOf(CImagingEngine& e) {
  return Facts{ops::Format(e), ops::FormatOriginal(e), ops::BitsPerPixel(e), ops::IsTransparent(e),
               e.m_pImage ? FreeImage_GetBPP(e.m_pImage.get()) : 0};
}

void ExpectSingleFrame(CImagingEngine& e) {
  EXPECT_EQ(ops::Frames(e), 1u);
  EXPECT_EQ(ops::Frame(e), 0u);
  EXPECT_FALSE(ops::IsAnimated(e));
  EXPECT_FALSE(ops::HasMultipleFrames(e));
  EXPECT_FALSE(ops::IsCMYK(e));
}

bool LoadFile(CImagingEngine& e, const std::string& path, uint32_t page = 0, bool web = false,
              bool transparency = false) {
  return ops::LoadFromFile(e, ToUtf16(path), page, web, transparency);
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFreeImage(); }
  test::TempDir dir;
  CImagingEngine e;
};

// --- Every row of the format table ---

struct FormatRow {
  const char* name;
  std::function<bool(const std::string&)> make;
  int format, original;
  unsigned bpp;
  bool transparent;
  bool fromMemory;  // the content alone identifies the format
};

TEST_F(LoadTest, EveryReadableFormatLoadsWithItsFacts) {
  BitmapPtr pic = Picture();
  BitmapPtr gray(FreeImage_ConvertToGreyscale(pic.get()));
  BitmapPtr mono(FreeImage_Threshold(pic.get(), 100));
  BitmapPtr pal = Paletted(pic.get());
  BitmapPtr four(FreeImage_ConvertTo4Bits(pic.get()));
  BitmapPtr rgba(FreeImage_ConvertTo32Bits(pic.get()));
  test::SetPixel(rgba.get(), 0, 0, Pixel{1, 2, 3, 0});
  BitmapPtr rgb16(FreeImage_ConvertToType(pic.get(), FIT_RGB16));
  BitmapPtr rgbf(FreeImage_ConvertToRGBF(pic.get()));
  BitmapPtr icon32(FreeImage_ConvertTo32Bits(Picture(32, 32).get()));
  Bytes png = EncodeToMemory(pic.get(), FIF_PNG);

  auto saveAs = [](FIBITMAP* b, FREE_IMAGE_FORMAT fif, int flags = 0) {
    return [b, fif, flags](const std::string& p) { return Save(b, fif, p, flags); };
  };
  auto bytes = [](Bytes data) { return [data](const std::string& p) { return WriteBytes(p, data); }; };

  const std::vector<FormatRow> rows = {
      {"24.bmp", saveAs(pic.get(), FIF_BMP), 1, 1, 24, false, true},
      {"8.bmp", saveAs(gray.get(), FIF_BMP), 1, 1, 8, false, true},
      {"4.bmp", saveAs(four.get(), FIF_BMP), 1, 1, 4, false, true},
      {"1.bmp", saveAs(mono.get(), FIF_BMP), 1, 1, 1, false, true},
      {"32.bmp", saveAs(rgba.get(), FIF_BMP), 1, 1, 32, true, true},
      {"a.jpg", saveAs(pic.get(), FIF_JPEG), 2, 2, 24, false, true},
      {"24.png", saveAs(pic.get(), FIF_PNG), 3, 3, 24, true, true},
      {"48.png", saveAs(rgb16.get(), FIF_PNG), 3, 3, 24, true, true},
      {"8.gif", saveAs(pal.get(), FIF_GIF), 4, 4, 8, false, true},
      {"a.tif", saveAs(pic.get(), FIF_TIFF), 5, 5, 24, false, true},
      {"a.hdr", saveAs(rgbf.get(), FIF_HDR), 6, 6, 24, false, true},
      {"a.ico", saveAs(icon32.get(), FIF_ICO), 7, 7, 32, true, true},
      {"a.psd", saveAs(pic.get(), FIF_PSD), 2, 8, 24, false, true},
      {"a.jng", saveAs(pic.get(), FIF_JNG), 2, 9, 24, false, true},
      // Koala pictures decode to 4 bits, which JPEG cannot hold: written as Bitmap.
      {"a.koa", bytes(MakeKoala()), 1, 10, 24, false, true},
      {"a.iff", bytes(MakeIff()), 2, 11, 8, false, true},
      {"a.mng", bytes(MakeMng(png)), 2, 12, 24, false, true},
      {"a.pbm", saveAs(mono.get(), FIF_PBM, PNM_SAVE_ASCII), 13, 13, 1, false, true},
      {"raw.pbm", saveAs(mono.get(), FIF_PBMRAW), 14, 14, 1, false, true},
      {"a.pcd", bytes(MakePcd()), 2, 15, 24, false, false},
      {"a.pcx", bytes(MakePcx()), 2, 16, 24, false, true},
      {"a.pgm", saveAs(gray.get(), FIF_PGM, PNM_SAVE_ASCII), 17, 17, 8, false, true},
      {"raw.pgm", saveAs(gray.get(), FIF_PGMRAW), 18, 18, 8, false, true},
      {"a.ppm", saveAs(pic.get(), FIF_PPM, PNM_SAVE_ASCII), 19, 19, 24, false, true},
      {"raw.ppm", saveAs(pic.get(), FIF_PPMRAW), 20, 20, 24, false, true},
      {"a.ras", bytes(MakeRas()), 2, 21, 24, false, true},
      {"a.tga", saveAs(pic.get(), FIF_TARGA), 22, 22, 24, false, true},
      {"a.wbmp", saveAs(mono.get(), FIF_WBMP), 23, 23, 1, false, false},
      {"a.cut", bytes(MakeCut()), 2, 24, 8, false, false},
      {"a.xbm", bytes(MakeXbm(16, 2)), 1, 25, 24, false, true},
      {"a.xpm", saveAs(pic.get(), FIF_XPM), 26, 26, 8, false, true},  // read as a palette image
      {"a.dds", bytes(MakeDds(4, 2)), 2, 27, 32, true, true},
      {"a.sgi", bytes(MakeSgi()), 2, 29, 24, false, true},
  };
  for (const FormatRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.File(row.name);
    ASSERT_TRUE(row.make(path));
    ASSERT_TRUE(LoadFile(e, path));
    Facts f = FactsOf(e);
    EXPECT_EQ(f.format, row.format);
    EXPECT_EQ(f.original, row.original);
    EXPECT_EQ(f.bpp, row.bpp);
    EXPECT_EQ(f.transparent, row.transparent);
    EXPECT_EQ(f.imageBpp, row.transparent ? 32u : 24u);
    EXPECT_EQ(FreeImage_GetImageType(e.m_pImage.get()), FIT_BITMAP);
    ExpectSingleFrame(e);
    EXPECT_EQ(e.m_strFilePath.value_or(u""), ToUtf16(path));
    // Examining the file without loading it names the same format.
    EXPECT_EQ(ops::GetFormatFromFile(ToUtf16(path)), row.original);

    Bytes data = test::ReadFileBytes(path);
    CImagingEngine m;
    EXPECT_EQ(ops::LoadFromStream(m, data.data(), data.size(), 0, false, false), row.fromMemory);
    if (row.fromMemory) {
      EXPECT_EQ(ops::Format(m), row.format);
      EXPECT_EQ(ops::FormatOriginal(m), row.original);
      EXPECT_EQ(ops::BitsPerPixel(m), row.bpp);
      EXPECT_FALSE(m.m_strFilePath.has_value());
    }
  }

  // FreeImage reads no G3 fax files: the row is never loaded.
  ASSERT_TRUE(WriteBytes(dir.File("a.g3"), Bytes(64, 0)));
  EXPECT_FALSE(LoadFile(e, dir.File("a.g3")));
  // Unknown content with an unknown extension.
  ASSERT_TRUE(WriteBytes(dir.File("a.xyz"), Bytes(64, 0x55)));
  EXPECT_FALSE(LoadFile(e, dir.File("a.xyz")));
}

TEST_F(LoadTest, PixelsArriveTopDownAndUnchanged) {
  BitmapPtr pic = Picture();
  ASSERT_TRUE(Save(pic.get(), FIF_BMP, dir.File("p.bmp")));
  ASSERT_TRUE(LoadFile(e, dir.File("p.bmp")));
  for (unsigned y : {0u, 5u, 11u})
    for (unsigned x : {0u, 9u, 10u, 19u})
      EXPECT_EQ(test::GetPixel(e.m_pImage.get(), x, y), test::GetPixel(pic.get(), x, y));
}

// --- Web filter ---

TEST_F(LoadTest, WebFilterArgumentRefusesAndEngineFilterConverts) {
  BitmapPtr pic = Picture();
  ASSERT_TRUE(Save(pic.get(), FIF_TIFF, dir.File("a.tif")));
  ASSERT_TRUE(Save(pic.get(), FIF_PNG, dir.File("a.png")));
  EXPECT_FALSE(LoadFile(e, dir.File("a.tif"), 0, true));
  EXPECT_FALSE(ops::IsLoaded(e));
  EXPECT_TRUE(LoadFile(e, dir.File("a.png"), 0, true));

  ops::SetWebFilter(e, true);
  ASSERT_TRUE(LoadFile(e, dir.File("a.tif")));
  EXPECT_EQ(ops::Format(e), ops::FormatDefault(e));
  EXPECT_EQ(ops::Format(e), 2);
  EXPECT_EQ(ops::FormatOriginal(e), 5);
  EXPECT_EQ(ops::BitsPerPixel(e), 24u);

  // An unwritable format falls back to the default format, or to Bitmap when the default is 0.
  ops::SetWebFilter(e, false);
  ASSERT_TRUE(WriteBytes(dir.File("a.ras"), MakeRas()));
  ASSERT_TRUE(ops::SetFormatDefault(e, 3));
  ASSERT_TRUE(LoadFile(e, dir.File("a.ras")));
  EXPECT_EQ(ops::Format(e), 3);
  const std::u16string ras = ToUtf16(dir.File("a.ras"));
  LoadRequest rq;
  rq.source = LoadSource::File(ras);
  LoadResult r;
  ASSERT_TRUE(RunLoad(rq, r));
  EXPECT_EQ(r.nFormat, 1);
  EXPECT_EQ(r.nFormatOriginal, 21);
}

// --- Transparency and depth ---

TEST_F(LoadTest, GifTransparencyAndForcedTransparency) {
  BitmapPtr pic = Picture();
  BitmapPtr pal = Paletted(pic.get(), 3);
  const RGBQUAD entry = FreeImage_GetPalette(pal.get())[3];
  const uint32_t colour = entry.rgbRed | entry.rgbGreen << 8 | entry.rgbBlue << 16;
  ASSERT_TRUE(Save(pal.get(), FIF_GIF, dir.File("t.gif")));
  ASSERT_TRUE(LoadFile(e, dir.File("t.gif")));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_TRUE(ops::IsTransparent(e));
  EXPECT_EQ(ops::Transparency(e), colour);
  EXPECT_EQ(ops::BitsPerPixel(e), 8u);

  BitmapPtr opaque = Paletted(pic.get());
  ASSERT_TRUE(Save(opaque.get(), FIF_GIF, dir.File("o.gif")));
  ASSERT_TRUE(LoadFile(e, dir.File("o.gif")));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 24u);
  EXPECT_EQ(ops::Transparency(e), 0xFFFFFFFFu);
  EXPECT_EQ(ops::BitsPerPixel(e), 8u);

  // bTransparency: 32 bits delivered and 32 bits to write.
  ASSERT_TRUE(LoadFile(e, dir.File("o.gif"), 0, false, true));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_EQ(ops::BitsPerPixel(e), 32u);
  ASSERT_TRUE(Save(pic.get(), FIF_JPEG, dir.File("a.jpg")));
  ASSERT_TRUE(LoadFile(e, dir.File("a.jpg"), 0, false, true));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_EQ(ops::BitsPerPixel(e), 32u);
  EXPECT_TRUE(ops::IsTransparent(e));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 3, 3).a, 255);
}

TEST_F(LoadTest, CmykJpegLoadsAsRgb) {
  Bytes cmyk = test::MakeJpeg(16, 8, TJSAMP_444, false, true);
  ASSERT_FALSE(cmyk.empty());
  ASSERT_TRUE(WriteBytes(dir.File("c.jpg"), cmyk));
  ASSERT_TRUE(LoadFile(e, dir.File("c.jpg")));
  EXPECT_TRUE(ops::IsCMYK(e));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 24u);
  EXPECT_EQ(ops::BitsPerPixel(e), 24u);
  EXPECT_EQ(ops::Format(e), 2);
  EXPECT_EQ(ops::Width(e), 16u);
  // The same file as FreeImage decodes it to RGB.
  BitmapPtr rgb(FreeImage_Load(FIF_JPEG, dir.File("c.jpg").c_str(), JPEG_ACCURATE));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 5, 3), test::GetPixel(rgb.get(), 5, 3));

  // The reduced loads do not look for CMYK.
  LoadResult r;
  ASSERT_TRUE(LoadFileReduced(LoadSource::File(ToUtf16(dir.File("c.jpg"))), false, r));
  EXPECT_FALSE(r.bIsCMYK);
  EXPECT_EQ(FreeImage_GetBPP(r.image.get()), 24u);

  Bytes plain = test::MakeJpeg(16, 8, TJSAMP_444);
  ASSERT_TRUE(ops::LoadFromStream(e, plain.data(), plain.size(), 0, false, false));
  EXPECT_FALSE(ops::IsCMYK(e));
}

// --- Frames ---

bool WriteMultiPage(const std::string& path, FREE_IMAGE_FORMAT fif, const std::vector<FIBITMAP*>& pages) {
  FIMULTIBITMAP* m = FreeImage_OpenMultiBitmap(fif, path.c_str(), TRUE, FALSE, TRUE, 0);
  if (!m) return false;
  for (FIBITMAP* p : pages) FreeImage_AppendPage(m, p);
  return FreeImage_CloseMultiBitmap(m, 0);
}

TEST_F(LoadTest, AnimatedGifFrames) {
  std::vector<BitmapPtr> frames;
  std::vector<FIBITMAP*> raw;
  for (int i = 0; i < 5; ++i) {
    BitmapPtr colour = test::MakeBitmap(8, 6, 24, uint32_t(0x10 * (i + 1)));  // red 0x10, 0x20, ...
    frames.emplace_back(FreeImage_ColorQuantize(colour.get(), FIQ_WUQUANT));
    raw.push_back(frames.back().get());
  }
  const std::string path = dir.File("anim.gif");
  ASSERT_TRUE(WriteMultiPage(path, FIF_GIF, raw));
  const Bytes data = test::ReadFileBytes(path);

  struct Case {
    uint32_t page;
    bool ok;
    unsigned frame;
    uint8_t red;
  };
  for (Case c : {Case{0, true, 1, 0x10}, Case{1, true, 1, 0x10}, Case{3, true, 3, 0x30}, Case{5, true, 5, 0x50},
                 Case{6, false, 0, 0}}) {
    SCOPED_TRACE(c.page);
    for (bool memory : {false, true}) {
      bool ok =
          memory ? ops::LoadFromStream(e, data.data(), data.size(), c.page, false, false) : LoadFile(e, path, c.page);
      EXPECT_EQ(ok, c.ok);
      if (!ok) {
        EXPECT_FALSE(ops::IsLoaded(e));
        continue;
      }
      EXPECT_EQ(ops::Frames(e), 5u);
      EXPECT_EQ(ops::Frame(e), c.frame);
      EXPECT_TRUE(ops::IsAnimated(e));
      EXPECT_TRUE(ops::HasMultipleFrames(e));
      EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 2, 2).r, c.red);
    }
  }

  // A single-frame GIF: Frames 1, Frame 0, whatever the page.
  ASSERT_TRUE(WriteMultiPage(dir.File("one.gif"), FIF_GIF, {raw[0]}));
  ASSERT_TRUE(LoadFile(e, dir.File("one.gif"), 4));
  ExpectSingleFrame(e);

  // Without the frame results the first frame loads and nothing is counted.
  LoadResult r;
  ASSERT_TRUE(LoadFileReduced(LoadSource::File(ToUtf16(path)), false, r));
  EXPECT_EQ(r.nFrames, 1u);
  EXPECT_FALSE(r.bIsAnimated);
}

// An icon file of several images, assembled from single-image icons that
// FreeImage writes (its multi-page writer drops the palette transparency
// that becomes an 8-bit icon's mask).
Bytes AssembleIcon(const std::vector<FIBITMAP*>& images) {
  std::vector<Bytes> singles;
  for (FIBITMAP* b : images) singles.push_back(EncodeToMemory(b, FIF_ICO));
  Bytes out(6 + 16 * singles.size(), 0);
  PutLE16(out, 2, 1);
  PutLE16(out, 4, uint16_t(singles.size()));
  for (size_t i = 0; i < singles.size(); ++i) {
    const Bytes& one = singles[i];
    std::memcpy(&out[6 + 16 * i], &one[6], 12);  // size, colours, planes, depth, data size
    PutLE32(out, 6 + 16 * i + 12, uint32_t(out.size()));
    out.insert(out.end(), one.begin() + 22, one.end());
  }
  return out;
}

TEST_F(LoadTest, IconPageChoice) {
  // 16 x 16 at 8 bits, 32 x 32 at 32 bits, 48 x 48 at 8 bits; the third
  // icon's black palette entry is transparent, so its mask marks that pixel.
  BitmapPtr small(FreeImage_ColorQuantize(test::MakeBitmap(16, 16, 24, 0x0000FF).get(), FIQ_WUQUANT));
  BitmapPtr mid = test::MakeBitmap(32, 32, 32, 0x00FF00, 200);
  BitmapPtr big24 = test::MakeBitmap(48, 48, 24, 0xFF0000);
  test::SetPixel(big24.get(), 0, 0, Pixel{0, 0, 0, 255});
  BitmapPtr big(FreeImage_ColorQuantize(big24.get(), FIQ_WUQUANT));
  {
    const RGBQUAD* pal = FreeImage_GetPalette(big.get());
    BYTE table[256];
    std::memset(table, 255, sizeof table);
    for (int i = 0; i < 256; ++i)
      if (pal[i].rgbRed == 0 && pal[i].rgbGreen == 0 && pal[i].rgbBlue == 0) {
        table[i] = 0;
        break;
      }
    FreeImage_SetTransparencyTable(big.get(), table, 256);
  }
  ASSERT_TRUE(WriteBytes(dir.File("multi.ico"), AssembleIcon({small.get(), mid.get(), big.get()})));
  const std::string path = dir.File("multi.ico");

  struct Case {
    uint32_t page;
    bool ok;
    unsigned width, frame;
  };
  for (Case c :
       {Case{0, true, 32, 2}, Case{1, true, 16, 1}, Case{2, true, 32, 2}, Case{3, true, 48, 3}, Case{4, false, 0, 0}}) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(LoadFile(e, path, c.page), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(ops::Width(e), c.width);
    EXPECT_EQ(ops::Frames(e), 3u);
    EXPECT_EQ(ops::Frame(e), c.frame);
    EXPECT_TRUE(ops::HasMultipleFrames(e));
    EXPECT_FALSE(ops::IsAnimated(e));
    EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  }
  // The 48 x 48 icon has 8 bits: it is read again with its mask as alpha.
  ASSERT_TRUE(LoadFile(e, path, 3));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 0, 0).a, 0);  // the mask became alpha
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 5, 5).a, 255);
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 5, 5).b, 255);
}

// --- The side limit ---

// A BMP header that declares w x h at 24 bits, followed by a few bytes only.
Bytes HugeBmp(uint32_t w, uint32_t h) {
  Bytes b(54 + 64, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLE32(b, 2, uint32_t(b.size()));
  PutLE32(b, 10, 54);
  PutLE32(b, 14, 40);
  PutLE32(b, 18, w);
  PutLE32(b, 22, h);
  PutLE16(b, 26, 1);
  PutLE16(b, 28, 24);
  return b;
}

// A PNG whose header declares w x h (8-bit grey), with a tiny image stream.
Bytes HugePng(uint32_t w, uint32_t h) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr(13, 0);
  PutBE32(ihdr, 0, w);
  PutBE32(ihdr, 4, h);
  ihdr[8] = 8;
  AppendChunk(out, "IHDR", ihdr);
  AppendChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  AppendChunk(out, "IEND", {});
  return out;
}

TEST_F(LoadTest, SidesAboveTheLimitAreRefused) {
  for (const auto& [name, data] : std::vector<std::pair<std::string, Bytes>>{
           {"wide.bmp", HugeBmp(65537, 1)},
           {"tall.bmp", HugeBmp(1, 70000)},
           {"huge.bmp", HugeBmp(0x7FFFFFFF, 0x7FFFFFFF)},
           {"wide.png", HugePng(65537, 1)},
           {"huge.png", HugePng(1000000, 1000000)},
           {"wide.dds", MakeDds(65537, 1, false)},
           {"huge.dds", MakeDds(0xFFFFFFFF, 0xFFFFFFFF, false)},
           {"wide.xbm", MakeXbm(65537, 1)},
           {"huge.xbm", MakeXbm(4000000000ull, 4000000000ull)},
       }) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteBytes(dir.File(name), data));
    EXPECT_FALSE(LoadFile(e, dir.File(name)));
    EXPECT_FALSE(ops::IsLoaded(e));
    EXPECT_FALSE(ops::LoadFromStream(e, data.data(), data.size(), 0, false, false));
  }
  // A real image one pixel wider than the limit decodes but is refused; at the limit it loads.
  BitmapPtr line = test::MakeBitmap(65537, 1, 24, 0x123456);
  ASSERT_TRUE(Save(line.get(), FIF_PNG, dir.File("line.png")));
  EXPECT_FALSE(LoadFile(e, dir.File("line.png")));
  BitmapPtr edge = test::MakeBitmap(65536, 1, 24, 0x123456);
  ASSERT_TRUE(Save(edge.get(), FIF_PNG, dir.File("edge.png")));
  EXPECT_TRUE(LoadFile(e, dir.File("edge.png")));
  EXPECT_EQ(ops::Width(e), 65536u);
}

// A 2 x 1 RGB Photoshop file whose rows are run-length packed: each channel
// row is the literal run {1, v, v}.
Bytes SmallPsd() {
  Bytes b(26, 0);
  std::memcpy(b.data(), "8BPS", 4);
  PutBE16(b, 4, 1);
  PutBE16(b, 12, 3);           // channels
  PutBE32(b, 14, 1);           // rows
  PutBE32(b, 18, 2);           // columns
  PutBE16(b, 22, 8);           // depth
  PutBE16(b, 24, 3);           // RGB
  b.resize(b.size() + 12, 0);  // colour mode, resources, layers: empty
  b.insert(b.end(), {0, 1});   // run-length packed
  b.insert(b.end(), {0, 3, 0, 3, 0, 3});
  b.insert(b.end(), {1, 200, 200, 1, 100, 100, 1, 50, 50});
  return b;
}

// A one-entry icon of a 2 x 2 bitmap at `bpp` bits with its mask.
Bytes SmallIcon(uint16_t bpp) {
  const uint32_t palette = bpp <= 8 ? (1u << bpp) * 4 : 0, bytes = 40 + palette + 8 * 2 + 4 * 2;
  Bytes b(6 + 16 + bytes, 0);
  PutLE16(b, 2, 1);
  PutLE16(b, 4, 1);
  b[6] = 2;
  b[7] = 2;
  PutLE16(b, 6 + 6, bpp);
  PutLE32(b, 6 + 8, bytes);
  PutLE32(b, 6 + 12, 22);
  PutLE32(b, 22, 40);
  PutLE32(b, 22 + 4, 2);
  PutLE32(b, 22 + 8, 4);
  PutLE16(b, 22 + 12, 1);
  PutLE16(b, 22 + 14, bpp);
  return b;
}

TEST_F(LoadTest, BrokenPhotoshopAndIconDataIsRefusedBeforeDecoding) {
  // The whole files load.
  const Bytes psd = SmallPsd();
  ASSERT_TRUE(ops::LoadFromStream(e, psd.data(), psd.size(), 0, false, false));
  EXPECT_EQ(ops::Width(e), 2u);
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 0), (Pixel{50, 100, 200, 255}));
  const Bytes ico = SmallIcon(24);
  ASSERT_TRUE(ops::LoadFromStream(e, ico.data(), ico.size(), 0, false, false));
  EXPECT_EQ(ops::Width(e), 2u);

  // A row whose run gives 17 bytes for a 2-byte scan line, a file cut inside
  // the row-length table or the rows, an icon of 33 bits per pixel or cut
  // inside its pixels: FreeImage would write past its buffers.
  Bytes overrun = psd;
  overrun[overrun.size() - 3] = 0xF0;
  Bytes shortIcon = ico;
  shortIcon.resize(ico.size() - 20);
  Bytes deepIcon = SmallIcon(24);
  PutLE16(deepIcon, 22 + 14, 33);
  // A JPEG whose first Exif directory claims 6922 entries in a block of a
  // few dozen bytes: FreeImage's Exif reader would read past the block.
  const Bytes exifJpeg = test::InsertSegment(test::MakeJpeg(16, 16, TJSAMP_444),
                                             test::BuildExifSegment({test::ExifAscii(0x010F, "Maker")}, {}));
  ASSERT_TRUE(ops::LoadFromStream(e, exifJpeg.data(), exifJpeg.size(), 0, false, false));
  EXPECT_EQ(std::u16string(ops::GetExif(e, u"Make")), u"Maker");
  Bytes manyEntries = exifJpeg;
  ASSERT_EQ(manyEntries[20], 1);  // SOI, APP1 header, "Exif\0\0", TIFF header: the count of IFD0
  manyEntries[21] = 0x1B;
  const std::vector<std::pair<std::string, Bytes>> broken = {
      {"entries.jpg", manyEntries},
      {"overrun.psd", overrun},
      {"cut-table.psd", Bytes(psd.begin(), psd.begin() + 42)},
      {"cut-rows.psd", Bytes(psd.begin(), psd.end() - 2)},
      {"deep.ico", deepIcon},
      {"short.ico", shortIcon},
  };
  for (const auto& [name, data] : broken) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ops::LoadFromStream(e, data.data(), data.size(), 0, false, false));
    ASSERT_TRUE(WriteBytes(dir.File(name), data));
    EXPECT_FALSE(LoadFile(e, dir.File(name)));
    EXPECT_FALSE(ops::IsLoaded(e));
    EXPECT_FALSE(ops::GetInfoFromFile(e, ToUtf16(dir.File(name)), false));
  }
}

// --- Failures ---

TEST_F(LoadTest, FailuresLeaveTheEngineCleared) {
  BitmapPtr pic = Picture();
  ASSERT_TRUE(Save(pic.get(), FIF_PNG, dir.File("a.png")));
  const Bytes png = test::ReadFileBytes(dir.File("a.png"));
  ASSERT_TRUE(mkfifo(dir.File("fifo.png").c_str(), 0600) == 0);
  ASSERT_TRUE(WriteBytes(dir.File("cut.png"), Bytes(png.begin(), png.begin() + 40)));
  std::filesystem::create_directories(dir.File("folder.png"));

  const std::vector<std::function<bool()>> failures = {
      [&] { return LoadFile(e, ""); },
      [&] { return LoadFile(e, dir.File("missing.png")); },
      [&] { return LoadFile(e, dir.File("fifo.png")); },  // never blocks on a pipe
      [&] { return LoadFile(e, dir.File("folder.png")); },
      [&] { return LoadFile(e, dir.File("cut.png")); },
      [&] { return ops::LoadFromFile(e, std::u16string(u"a\0b.png", 7), 0, false, false); },
      [&] { return ops::LoadFromStream(e, nullptr, 10, 0, false, false); },
      [&] { return ops::LoadFromStream(e, png.data(), 0, 0, false, false); },
      [&] { return ops::LoadFromStream(e, png.data(), 20, 0, false, false); },
      [&] { return ops::LoadFromBase64(e, u"", 0, false, false); },
      [&] { return ops::LoadFromBase64(e, u"!!!!", 0, false, false); },
      [&] { return ops::LoadFromBase64(e, u"AAAAAAAA", 0, false, false); },
      [&] { return ops::LoadFromURL(e, u"", 0, false, false); },
      [&] { return ops::LoadFromURL(e, u"ftp://127.0.0.1/a.png", 0, false, false); },
      [&] { return ops::LoadFromURL(e, u"http://127.0.0.1:1/a.png", 0, false, false); },
  };
  for (size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(LoadFile(e, dir.File("a.png")));
    ops::SetBackgroundColor(e, 0x123456, 40);
    e.m_nPenWidth = 7;
    EXPECT_FALSE(failures[i]());
    EXPECT_FALSE(e.m_pImage);
    EXPECT_EQ(ops::Format(e), 0);
    EXPECT_EQ(e.m_nFormat, 0);
    EXPECT_FALSE(e.m_strFilePath.has_value());
    EXPECT_EQ(ops::BackgroundColor(e), 0xFFFFFFu);
    EXPECT_EQ(e.m_nPenWidth, 1u);
    EXPECT_EQ(e.m_nJPEGFlags, 128);
  }
}

TEST_F(LoadTest, StreamAndBase64LoadTheSameImage) {
  BitmapPtr pic = Picture();
  ASSERT_TRUE(Save(pic.get(), FIF_PNG, dir.File("a.png")));
  const Bytes png = test::ReadFileBytes(dir.File("a.png"));
  std::optional<std::u16string> text = EncodeBase64(png.data(), png.size());
  ASSERT_TRUE(text);
  ASSERT_TRUE(ops::LoadFromBase64(e, *text, 0, false, false));
  EXPECT_EQ(ops::Format(e), 3);
  EXPECT_EQ(ops::Width(e), 20u);
  EXPECT_FALSE(e.m_strFilePath.has_value());
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 15, 4), (Pixel{180, 80, 40, 255}));
  // The web filter argument applies to streams too.
  ASSERT_TRUE(Save(pic.get(), FIF_BMP, dir.File("a.bmp")));
  const Bytes bmp = test::ReadFileBytes(dir.File("a.bmp"));
  EXPECT_FALSE(ops::LoadFromStream(e, bmp.data(), bmp.size(), 0, true, false));
  EXPECT_TRUE(ops::LoadFromStream(e, bmp.data(), bmp.size(), 0, false, false));
}

TEST_F(LoadTest, SecondImageHelpersLeaveTheEngineAlone) {
  BitmapPtr pic = Picture();
  ASSERT_TRUE(Save(Paletted(pic.get()).get(), FIF_GIF, dir.File("a.gif")));
  ASSERT_TRUE(Save(pic.get(), FIF_TIFF, dir.File("a.tif")));
  BitmapPtr b = LoadBitmapFromFile(ToUtf16(dir.File("a.gif")));
  ASSERT_TRUE(b);
  EXPECT_EQ(FreeImage_GetBPP(b.get()), 24u);
  EXPECT_EQ(FreeImage_GetImageType(b.get()), FIT_BITMAP);
  EXPECT_FALSE(LoadBitmapFromFile(ToUtf16(dir.File("a.tif")), true));
  EXPECT_FALSE(LoadBitmapFromFile(u""));
  const Bytes png = EncodeToMemory(pic.get(), FIF_PNG);
  BitmapPtr m = LoadBitmapFromMemory(png.data(), png.size());
  ASSERT_TRUE(m);
  EXPECT_EQ(FreeImage_GetBPP(m.get()), 32u);
  EXPECT_FALSE(LoadBitmapFromMemory(png.data(), 8));
  EXPECT_FALSE(LoadBitmapFromMemory(nullptr, 8));
  EXPECT_FALSE(e.m_pImage);

  LoadResult r;
  ASSERT_TRUE(LoadFileReduced(LoadSource::File(ToUtf16(dir.File("a.tif"))), false, r));
  EXPECT_EQ(r.nFormat, 5);
  EXPECT_EQ(r.nBitsPerPixel, 24u);
  EXPECT_EQ(r.nJPEGFlags, 128);
  ASSERT_TRUE(LoadFileReduced(LoadSource::File(ToUtf16(dir.File("a.gif"))), false, r));
  EXPECT_EQ(r.nFormat, 4);
  EXPECT_EQ(r.nBitsPerPixel, 8u);
}

// --- Create and SetTransparency ---

TEST_F(LoadTest, CreateDefaultsAndBounds) {
  ASSERT_TRUE(ops::Create(e, 100, 50, true, -1, -1, 0));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 99, 49), (Pixel{255, 255, 255, 0}));
  EXPECT_EQ(ops::Format(e), ops::FormatDefault(e));
  EXPECT_EQ(ops::FormatOriginal(e), 0);
  EXPECT_TRUE(ops::IsTransparent(e));
  EXPECT_EQ(ops::BitsPerPixel(e), 32u);
  EXPECT_EQ(ops::Transparency(e), 0xFFFFFFu);
  EXPECT_EQ(ops::BackgroundOpacity(e), 0u);

  for (auto [w, h] : {std::pair{0u, 10u}, {65537u, 10u}, {10u, 0u}, {10u, 65537u}}) {
    ASSERT_TRUE(ops::Create(e, 4, 4, true, -1, -1, 0));
    EXPECT_FALSE(ops::Create(e, w, h, true, -1, -1, 0));
    EXPECT_FALSE(e.m_pImage);
    EXPECT_EQ(e.m_nFormat, 0);
  }

  struct Case {
    int32_t colour, opacity;
    Pixel px;
  };
  for (Case c : {Case{0x1000000, 150, {255, 255, 255, 255}}, Case{0x0000FF, 50, {0, 0, 255, 127}},
                 Case{0x102030, -7, {0x10, 0x20, 0x30, 0}}, Case{-5, 100, {255, 255, 255, 255}}}) {
    ASSERT_TRUE(ops::Create(e, 3, 2, true, c.colour, c.opacity, 0));
    EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 2, 1), c.px);
  }
  EXPECT_EQ(ops::BackgroundColor(e), 0xFFFFFFu);
  EXPECT_EQ(ops::BackgroundOpacity(e), 100u);

  // 24 bits, a named format, and a format that cannot be written.
  ASSERT_TRUE(ops::Create(e, 5, 5, false, 0x00FF00, 100, 3));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 24u);
  EXPECT_EQ(ops::BitsPerPixel(e), 24u);
  EXPECT_FALSE(ops::IsTransparent(e));
  EXPECT_EQ(ops::Format(e), 3);
  EXPECT_EQ(ops::FormatOriginal(e), 3);
  ASSERT_TRUE(ops::Create(e, 5, 5, false, 0, 100, 8));
  EXPECT_EQ(ops::Format(e), 2);
  EXPECT_EQ(ops::FormatOriginal(e), 8);
  ASSERT_TRUE(ops::Create(e, 65536, 1, false, 0, 100, 0));
}

TEST_F(LoadTest, SetTransparencySwitchesDepth) {
  EXPECT_FALSE(ops::SetTransparency(e, true, -1));

  ASSERT_TRUE(ops::Create(e, 4, 4, true, 0x0000FF, 0, 0));  // transparent red
  ops::SetBackgroundColor(e, 0x00FF00, -1);
  ASSERT_TRUE(ops::SetTransparency(e, false, -1));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 24u);
  EXPECT_EQ(ops::BitsPerPixel(e), 24u);
  EXPECT_FALSE(ops::IsTransparent(e));
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 1), (Pixel{0, 255, 0, 255}));  // flattened onto green

  ASSERT_TRUE(ops::SetTransparency(e, true, 0x123456));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_EQ(ops::BitsPerPixel(e), 32u);
  EXPECT_EQ(ops::Transparency(e), 0x123456u);
  EXPECT_EQ(test::GetPixel(e.m_pImage.get(), 1, 1).a, 255);

  // The mask colour is bounded and goes to the background colour when switching off.
  ASSERT_TRUE(ops::SetTransparency(e, false, 0x2000000));
  EXPECT_EQ(ops::BackgroundColor(e), 0xFFFFFFu);
  ASSERT_TRUE(ops::SetTransparency(e, true, -8));
  EXPECT_EQ(ops::Transparency(e), 0u);

  // A depth to write that differs from the image's stays as it was.
  BitmapPtr pic = Picture();
  ASSERT_TRUE(Save(Paletted(pic.get()).get(), FIF_GIF, dir.File("a.gif")));
  ASSERT_TRUE(LoadFile(e, dir.File("a.gif")));
  ASSERT_TRUE(ops::SetTransparency(e, true, -1));
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_EQ(ops::BitsPerPixel(e), 8u);
}

}  // namespace
}  // namespace pixavon
