// Saving: PrepareForWrite's target-depth table, flattening, quantising and
// dithering, the GIF transparency table, icon sizes, HDR, the path rules of
// SaveToFile, regions, Base64, and that a write never changes the working image.
#include "io/save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base64.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "io/load.h"
#include "io/serialized.h"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Bytes;
using test::Pixel;

// A 48 x 48 picture: left half opaque red-ish, right half half-transparent
// blue-ish, the top-left 8 x 8 block fully transparent.
BitmapPtr Picture32() {
  BitmapPtr b = test::MakeBitmap(48, 48, 32);
  for (unsigned y = 0; y < 48; ++y)
    for (unsigned x = 0; x < 48; ++x)
      test::SetPixel(b.get(), x, y, x < 24 ? Pixel{20, uint8_t(y * 4), 220, 255} : Pixel{230, uint8_t(x * 3), 10, 128});
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 8; ++x) test::SetPixel(b.get(), x, y, Pixel{0, 0, 0, 0});
  return b;
}

// The engine as a load of a 32-bit PNG leaves it (depth to write 32).
void Put(CImagingEngine& e, BitmapPtr b, int format = 3, uint32_t depth = 0) {
  e.ResetState();
  const unsigned bpp = FreeImage_GetBPP(b.get());
  e.m_pImage = std::move(b);
  e.m_nFormat = e.m_nFormatOriginal = format;
  e.m_nBitsPerPixel = depth ? depth : bpp;
  e.m_bTransparent = bpp == 32;
}

// The bytes decoded by FreeImage (`fif` for formats without a signature).
BitmapPtr Decode(const Bytes& bytes, FREE_IMAGE_FORMAT fallback = FIF_UNKNOWN) {
  FIMEMORY* m = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
  FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(m, 0);
  if (fif == FIF_UNKNOWN) fif = fallback;
  BitmapPtr b(fif == FIF_UNKNOWN ? nullptr : FreeImage_LoadFromMemory(fif, m, 0));
  FreeImage_CloseMemory(m);
  return b;
}

FREE_IMAGE_FORMAT TypeOf(const Bytes& bytes) {
  FIMEMORY* m = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
  FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(m, 0);
  FreeImage_CloseMemory(m);
  return fif;
}

// Every byte of a bitmap's pixels (as the serialized stream holds them).
Bytes PixelBytes(FIBITMAP* b) {
  Bytes out;
  WriteSerializedBitmap(b, out);
  return out;
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFreeImage(); }
  test::TempDir dir;
  CImagingEngine e;
};

// --- The target-depth table ---

TEST_F(SaveTest, EveryWritableFormatWithItsDepth) {
  struct Row {
    int format;
    unsigned sourceBpp;
    int nBPP;
    FREE_IMAGE_FORMAT fif;  // what the bytes decode as
    unsigned fileBpp;       // depth of the decoded file (96 for float RGB)
  };
  const std::vector<Row> rows = {
      {1, 24, 0, FIF_BMP, 24},
      {1, 32, 0, FIF_BMP, 32},
      {1, 32, 24, FIF_BMP, 24},
      {1, 24, 16, FIF_BMP, 16},
      {1, 24, 8, FIF_BMP, 8},
      {1, 24, 4, FIF_BMP, 4},
      {1, 24, 1, FIF_BMP, 1},
      {1, 24, 12, FIF_BMP, 24},
      {2, 32, 0, FIF_JPEG, 24},
      {2, 24, 8, FIF_JPEG, 24},
      {3, 32, 0, FIF_PNG, 32},
      {3, 32, 24, FIF_PNG, 24},
      {3, 32, 32, FIF_PNG, 32},
      {3, 24, 16, FIF_PNG, 24},
      {3, 24, 8, FIF_PNG, 8},
      {3, 24, 4, FIF_PNG, 4},
      {3, 24, 1, FIF_PNG, 1},
      {4, 32, 0, FIF_GIF, 8},
      {4, 24, 24, FIF_GIF, 8},
      {5, 32, 0, FIF_TIFF, 32},
      {5, 24, 16, FIF_TIFF, 24},
      {5, 32, 8, FIF_TIFF, 8},
      {6, 32, 0, FIF_HDR, 96},
      {7, 32, 0, FIF_ICO, 32},
      {7, 24, 8, FIF_ICO, 8},
      {13, 24, 0, FIF_PBM, 1},
      {14, 24, 0, FIF_PBM, 1},
      {17, 32, 0, FIF_PBM, 8},
      {18, 24, 0, FIF_PBM, 8},
      {19, 32, 0, FIF_PBM, 24},
      {20, 24, 0, FIF_PBM, 24},
      {22, 32, 0, FIF_TARGA, 32},
      {22, 24, 4, FIF_TARGA, 8},
      {22, 32, 24, FIF_TARGA, 24},
      {23, 24, 0, FIF_WBMP, 1},
      {26, 32, 0, FIF_XPM, 8},  // written at 24 bits; FreeImage reads few colours back as a palette
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "format " << row.format << " from " << row.sourceBpp << " nBPP " << row.nBPP);
    BitmapPtr source = Picture32();
    if (row.sourceBpp == 24) source.reset(FreeImage_ConvertTo24Bits(source.get()));
    Put(e, std::move(source));
    Bytes bytes;
    ASSERT_TRUE(ops::SaveToStream(e, row.format, row.nBPP, {}, bytes));
    BitmapPtr back = Decode(bytes, row.fif);
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetBPP(back.get()), row.fileBpp);
    if (row.fif != FIF_WBMP) {
      EXPECT_EQ(TypeOf(bytes), row.fif);
    }
    // Writers that take no alpha get the flattened colours; those that keep it, the alpha.
    if (row.fileBpp == 32 && row.format != 1 && row.format != 7) {
      EXPECT_EQ(test::GetPixel(back.get(), 0, 0).a, row.sourceBpp == 32 ? 0 : 255);
      EXPECT_EQ(test::GetPixel(back.get(), 30, 5).a, row.sourceBpp == 32 ? 128 : 255);
    }
  }
  // Formats that cannot be written, and 0, fall back to the output format for streams.
  Put(e, Picture32());
  Bytes bytes;
  ASSERT_TRUE(ops::SaveToStream(e, 8, 0, {}, bytes));
  EXPECT_EQ(TypeOf(bytes), FIF_PNG);
  ASSERT_TRUE(ops::SaveToStream(e, 0, 0, {}, bytes));
  EXPECT_EQ(TypeOf(bytes), FIF_PNG);
}

TEST_F(SaveTest, FlatteningUsesTheBackgroundColour) {
  Put(e, Picture32());
  ops::SetBackgroundColor(e, 0x00FF00, -1);  // green
  for (int format : {1, 2}) {
    Bytes bytes;
    ASSERT_TRUE(ops::SaveToStream(e, format, 24, {}, bytes));
    BitmapPtr back = Decode(bytes);
    Pixel corner = test::GetPixel(back.get(), 3, 3);
    EXPECT_NEAR(corner.g, 255, format == 2 ? 8 : 0);
    EXPECT_NEAR(corner.r, 0, format == 2 ? 8 : 0);
  }
  // BMP at 32 bits: flattened and rebuilt, alpha 255 everywhere.
  Bytes bytes;
  ASSERT_TRUE(ops::SaveToStream(e, 1, 32, {}, bytes));
  BitmapPtr back = Decode(bytes);
  ASSERT_EQ(FreeImage_GetBPP(back.get()), 32u);
  EXPECT_EQ(test::GetPixel(back.get(), 0, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(test::GetPixel(back.get(), 30, 5).a, 255);
  // Half-transparent blue over green: (230 * 128 + 0 * 127) / 255 in FreeImage's compositing.
  EXPECT_NEAR(test::GetPixel(back.get(), 30, 5).b, 115, 1);
}

TEST_F(SaveTest, TransparentGifKeepsItsTransparentEntry) {
  // A GIF whose palette marks magenta transparent, loaded and saved again as GIF.
  BitmapPtr pic = test::MakeBitmap(16, 16, 24, 0x00FF00);
  for (unsigned x = 0; x < 8; ++x) test::SetPixel(pic.get(), x, 3, Pixel{255, 0, 255, 255});
  BitmapPtr pal(FreeImage_ColorQuantize(pic.get(), FIQ_WUQUANT));
  const RGBQUAD* p = FreeImage_GetPalette(pal.get());
  int magenta = -1;
  for (int i = 0; i < 256 && magenta < 0; ++i)
    if (p[i].rgbRed == 255 && p[i].rgbGreen == 0 && p[i].rgbBlue == 255) magenta = i;
  ASSERT_GE(magenta, 0);
  BYTE table[256];
  std::memset(table, 255, sizeof table);
  table[magenta] = 0;
  FreeImage_SetTransparencyTable(pal.get(), table, 256);
  ASSERT_TRUE(FreeImage_Save(FIF_GIF, pal.get(), dir.File("t.gif").c_str(), 0));

  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(dir.File("t.gif")), 0, false, false));
  ASSERT_EQ(ops::Transparency(e), 0xFF00FFu);
  ops::SetBackgroundColor(e, 0x000000, -1);  // not used: GIF flattens onto the transparency colour
  Bytes bytes;
  ASSERT_TRUE(ops::SaveToStream(e, 4, 0, {}, bytes));
  BitmapPtr back = Decode(bytes);
  ASSERT_TRUE(FreeImage_IsTransparent(back.get()));
  const BYTE index = FreeImage_GetScanLine(back.get(), 16 - 1 - 3)[2];
  const RGBQUAD entry = FreeImage_GetPalette(back.get())[index];
  EXPECT_EQ(FreeImage_GetTransparencyTable(back.get())[index], 0);
  EXPECT_EQ((entry.rgbRed << 16) | (entry.rgbGreen << 8) | entry.rgbBlue, 0xFF00FF);
  ASSERT_TRUE(ops::LoadFromStream(e, bytes.data(), bytes.size(), 0, false, false));
  EXPECT_EQ(ops::Transparency(e), 0xFF00FFu);

  // Without the transparent flag nothing is marked.
  Put(e, test::MakeBitmap(8, 8, 24, 0xFF00FF), 4, 8);
  ASSERT_TRUE(ops::SaveToStream(e, 4, 0, {}, bytes));
  EXPECT_FALSE(FreeImage_IsTransparent(Decode(bytes).get()));
}

TEST_F(SaveTest, IconSizesAndHdr) {
  for (unsigned side : {16u, 22u, 48u, 256u}) {
    Put(e, test::MakeBitmap(side, side, 32, 0x123456));
    Bytes bytes;
    EXPECT_TRUE(ops::SaveToStream(e, 7, 0, {}, bytes)) << side;
  }
  // Sides 8, 10 and 14 pass the size test, but FreeImage's icon writer takes
  // nothing below 16: the write fails.
  Put(e, test::MakeBitmap(8, 8, 32, 0x123456));
  Bytes none;
  EXPECT_FALSE(ops::SaveToStream(e, 7, 0, {}, none));
  for (auto [w, h] : {std::pair{100u, 100u}, {48u, 32u}, {12u, 12u}, {512u, 512u}}) {
    Put(e, test::MakeBitmap(w, h, 32, 0x123456));
    Bytes bytes;
    EXPECT_FALSE(ops::SaveToStream(e, 7, 0, {}, bytes)) << w << "x" << h;
    EXPECT_TRUE(bytes.empty());
  }
  Put(e, test::MakeBitmap(6, 4, 24, 0x4080C0));
  Bytes bytes;
  ASSERT_TRUE(ops::SaveToStream(e, 6, 0, {}, bytes));
  BitmapPtr back = Decode(bytes);
  ASSERT_EQ(FreeImage_GetImageType(back.get()), FIT_RGBF);
  const FIRGBF* px = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(back.get(), 0));
  EXPECT_NEAR(px->red, 0xC0 / 255.0, 0.01);
  EXPECT_NEAR(px->blue, 0x40 / 255.0, 0.01);
}

TEST_F(SaveTest, JpegSettingsApplyToJpegOnly) {
  Put(e, test::MakeBitmap(32, 32, 24, 0x336699), 2, 24);
  Bytes plain, tuned, png, pngTuned;
  ASSERT_TRUE(ops::SaveToStream(e, 2, 0, {}, plain));
  ASSERT_TRUE(ops::SaveToStream(e, 3, 0, {}, png));
  ops::SetJPEGQuality(e, 90);
  ops::SetJPEGProgressive(e, true);
  ASSERT_TRUE(ops::SaveToStream(e, 2, 0, {}, tuned));
  ASSERT_TRUE(ops::SaveToStream(e, 3, 0, {}, pngTuned));
  EXPECT_EQ(png, pngTuned);
  auto hasMarker = [](const Bytes& b, uint8_t marker) {
    for (size_t i = 0; i + 1 < b.size(); ++i)
      if (b[i] == 0xFF && b[i + 1] == marker) return true;
    return false;
  };
  EXPECT_TRUE(hasMarker(tuned, 0xC2));  // progressive start of frame
  EXPECT_FALSE(hasMarker(plain, 0xC2));
  EXPECT_NE(plain, tuned);
}

// --- A write never changes the working image ---

TEST_F(SaveTest, WritesLeaveTheWorkingImageAlone) {
  Put(e, Picture32());
  FIBITMAP* before = e.m_pImage.get();
  const Bytes pixels = PixelBytes(before);
  ops::SetBackgroundColor(e, 0x00FF00, -1);
  e.m_nTransparencyColor = 0x0000FF;
  for (int format : {1, 2, 3, 4, 5, 6, 13, 17, 19, 22, 23, 26}) {
    for (int bpp : {0, 1, 4, 8, 16, 24, 32}) {
      Bytes bytes;
      ops::SaveToStream(e, format, bpp, {}, bytes);
      ops::SaveToStream(e, format, bpp, Region{5, 5, 10, 10}, bytes);
    }
  }
  EXPECT_TRUE(ops::SaveToFile(e, ToUtf16(dir.File("x.gif")), 0, 0, {}));
  ASSERT_TRUE(ops::GetBase64String(e, {}));
  EXPECT_EQ(e.m_pImage.get(), before);
  EXPECT_EQ(PixelBytes(e.m_pImage.get()), pixels);
  EXPECT_EQ(e.m_nFormat, 3);
  EXPECT_EQ(e.m_nBitsPerPixel, 32u);
}

// --- SaveToFile's path and format rules ---

TEST_F(SaveTest, SaveToFilePathRules) {
  const std::string png = dir.File("in.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, Picture32().get(), png.c_str(), 0));
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(png), 0, false, false));
  // No path: back to the loaded file in its own format.
  ASSERT_TRUE(ops::SaveToFile(e, std::nullopt, 2, 0, {}));  // nFormat is ignored
  EXPECT_EQ(FreeImage_GetFileType(png.c_str(), 0), FIF_PNG);
  ASSERT_TRUE(ops::SaveToFile(e, std::u16string_view(), 0, 0, {}));
  ASSERT_TRUE(ops::SetFormat(e, 2));
  EXPECT_FALSE(ops::SaveToFile(e, std::nullopt, 0, 0, {}));
  ASSERT_TRUE(ops::SetFormat(e, 3));

  // A name: the extension picks the format unless nFormat is given.
  EXPECT_TRUE(ops::SaveToFile(e, ToUtf16(dir.File("out.png")), 0, 0, {}));
  EXPECT_EQ(FreeImage_GetFileType(dir.File("out.png").c_str(), 0), FIF_PNG);
  EXPECT_TRUE(ops::SaveToFile(e, ToUtf16(dir.File("jpeg.png")), 2, 0, {}));
  EXPECT_EQ(FreeImage_GetFileType(dir.File("jpeg.png").c_str(), 0), FIF_JPEG);
  EXPECT_TRUE(ops::SaveToFile(e, ToUtf16(dir.File("out.tif")), 0, 0, {}));
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("out.xyz")), 0, 0, {}));
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("out.psd")), 0, 0, {}));
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("out.png")), 8, 0, {}));

  // With the web filter only JPEG, PNG and GIF are written.
  ops::SetWebFilter(e, true);
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("web.tif")), 0, 0, {}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("web.tif")));
  EXPECT_TRUE(ops::SaveToFile(e, ToUtf16(dir.File("web.gif")), 0, 0, {}));
  ops::SetWebFilter(e, false);

  // Places that are not regular files, and missing folders, fail without blocking.
  ASSERT_EQ(mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("pipe.png")), 0, 0, {}));
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.path().string()), 3, 0, {}));
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("no/such/folder.png")), 0, 0, {}));
  EXPECT_FALSE(ops::SaveToFile(e, std::u16string(u"a\0b.png", 7), 0, 0, {}));

  // A failed encoding leaves an existing destination as it was.
  test::WriteFileBytes(dir.File("keep.ico"), Bytes{1, 2, 3});
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("keep.ico")), 0, 0, Region{0, 0, 30, 20}));
  EXPECT_EQ(test::ReadFileBytes(dir.File("keep.ico")), (Bytes{1, 2, 3}));

  // A replaced file keeps its permissions; a link keeps naming its file, which
  // is the one replaced; no temporary file stays behind.
  const std::string target = dir.File("target.png"), link = dir.File("link.png");
  test::WriteFileBytes(target, Bytes{1, 2, 3});
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(ops::SaveToFile(e, ToUtf16(link), 0, 0, {}));
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FreeImage_GetFileType(target.c_str(), 0), FIF_PNG);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string().rfind(".pixavon-", 0), 0u) << entry.path();

  // Images that did not come from a file have no path to go back to.
  ASSERT_TRUE(ops::Create(e, 4, 4, true, -1, -1, 3));
  EXPECT_FALSE(ops::SaveToFile(e, std::nullopt, 0, 0, {}));
  e.ResetState();
  EXPECT_FALSE(ops::SaveToFile(e, ToUtf16(dir.File("none.png")), 0, 0, {}));
}

// --- Regions, streams and Base64 ---

TEST_F(SaveTest, RegionsStreamsAndBase64) {
  Put(e, Picture32());
  Bytes bytes;
  ASSERT_TRUE(ops::SaveToStream(e, 3, 0, Region{10, 10, 0, 0}, bytes));
  BitmapPtr back = Decode(bytes);
  EXPECT_EQ(FreeImage_GetWidth(back.get()), 38u);
  EXPECT_EQ(FreeImage_GetHeight(back.get()), 38u);
  EXPECT_EQ(test::GetPixel(back.get(), 20, 0), test::GetPixel(e.m_pImage.get(), 30, 10));
  ASSERT_TRUE(ops::SaveToStream(e, 3, 0, Region{20, 4, 8, 6}, bytes));
  back = Decode(bytes);
  EXPECT_EQ(FreeImage_GetWidth(back.get()), 8u);
  EXPECT_EQ(test::GetPixel(back.get(), 7, 5), test::GetPixel(e.m_pImage.get(), 27, 9));

  // GetBase64String: the output format and depth to write, kept in the engine.
  Bytes whole;
  ASSERT_TRUE(ops::SaveToStream(e, 0, 0, {}, whole));
  const char16_t* text = ops::GetBase64String(e, {});
  ASSERT_TRUE(text);
  EXPECT_EQ(e.m_strResultBase64.value(), std::u16string(text));
  Bytes decoded;
  ASSERT_TRUE(DecodeBase64(text, decoded));
  EXPECT_EQ(decoded, whole);
  std::optional<std::u16string> gif = ops::SaveToBase64(e, 4, 0, Region{0, 0, 4, 4});
  ASSERT_TRUE(gif);
  ASSERT_TRUE(DecodeBase64(*gif, decoded));
  EXPECT_EQ(FreeImage_GetWidth(Decode(decoded).get()), 4u);

  // Nothing loaded: nothing written, the Base64 text cleared.
  e.ResetState();
  EXPECT_FALSE(ops::SaveToStream(e, 3, 0, {}, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ops::SaveToBase64(e, 3, 0, {}));
  EXPECT_EQ(ops::GetBase64String(e, {}), nullptr);
  EXPECT_FALSE(e.m_strResultBase64.has_value());
}

TEST_F(SaveTest, PrepareForWriteDirectly) {
  BitmapPtr b = test::MakeBitmap(8, 8, 24, 0x102030);
  PreparedWrite p;
  WriteSettings s;
  s.nFormat = 3;
  ASSERT_TRUE(PrepareForWrite(b.get(), s, p));
  EXPECT_EQ(p.bitmap, b.get());  // nothing to convert: the bitmap itself
  EXPECT_FALSE(p.converted);
  EXPECT_EQ(p.fif, FIF_PNG);
  EXPECT_EQ(p.flags, 0);
  s.nFormat = 2;
  s.nJPEGFlags = 90 | 0x2000;
  ASSERT_TRUE(PrepareForWrite(b.get(), s, p));
  EXPECT_EQ(p.flags, 90 | 0x2000);
  s.nFormat = 5;
  s.bWebFilter = true;
  EXPECT_FALSE(PrepareForWrite(b.get(), s, p));
  s.nFormat = 0;
  s.bWebFilter = false;
  EXPECT_FALSE(PrepareForWrite(b.get(), s, p));
  s.nFormat = 99;
  EXPECT_FALSE(PrepareForWrite(b.get(), s, p));
  s.nFormat = 3;
  EXPECT_FALSE(PrepareForWrite(nullptr, s, p));

  uint32_t d;
  bool x;
  for (auto [bpp, depth, expl] :
       {std::tuple{24, 24u, true}, {1, 1u, true}, {12, 7u, false}, {0, 7u, false}, {-24, 7u, false}, {96, 7u, false}}) {
    WriteDepthFromBPP(bpp, 7, d, x);
    EXPECT_EQ(d, depth);
    EXPECT_EQ(x, expl);
  }
  EXPECT_EQ(FormatFromFileName(u"a/b.JPG"), 2);
  EXPECT_EQ(FormatFromFileName(u"b.tga"), 22);
  EXPECT_EQ(FormatFromFileName(u"b.exr"), 0);
  EXPECT_EQ(FormatFromFileName(u"noext"), 0);
}

}  // namespace
}  // namespace pixavon
