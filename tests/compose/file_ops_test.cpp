/*
 * Runs the file-level operations of the imaging object against real files in a temporary
 * directory: each File call reads a source, transforms it, and writes it either back in place or
 * to a save-as path. Expected results come from the lossless JPEG transform, from FreeImage
 * decoding and turning the same file itself, or from the pattern's known pixels. The fixture owns
 * one object `o`, a missing-argument variant and the shared result `r`, so the tests that loop
 * over calls reset `r` to true first. A false result then shows that the call itself wrote it.
 * SetUp must run before any fixture file is saved, because the helpers write through FreeImage.
 */
#include "compose/file_ops.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <filesystem>
#include <functional>

#include "geometry/lossless.h"
#include "geometry/patterns.h"
#include "io/orientation.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"
#include "platform/text.h"
#include "support/jpeg_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

namespace fs = std::filesystem;

// The format comes from the file's contents, not its extension, so an output written under a
// misleading name still loads; the returned pointer owns the bitmap.
BitmapPtr LoadFI(const std::string& path, int flags = 0) {
  return BitmapPtr(FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), flags));
}

// Reads the signature bytes, which lets tests check which format a call actually wrote, whatever
// the file name says.
FREE_IMAGE_FORMAT TypeOf(const std::string& path) { return FreeImage_GetFileType(path.c_str(), 0); }

// Encodes into a FreeImage memory stream and returns an empty buffer when saving or acquiring
// fails, so callers check `empty()` before comparing.
Bytes EncodeFI(FIBITMAP* b, FREE_IMAGE_FORMAT fif, int flags) {
  Bytes out;
  FIMEMORY* m = FreeImage_OpenMemory();
  BYTE* data = nullptr;
  DWORD size = 0;
  // The acquired pointer refers to the stream's own buffer, so the bytes are copied out before
  // CloseMemory releases it.
  if (FreeImage_SaveToMemory(fif, b, m, flags) && FreeImage_AcquireMemory(m, &data, &size))
    out.assign(data, data + size);
  FreeImage_CloseMemory(m);
  return out;
}

// Each test gets a fresh temporary directory and a fresh object, so files and engine state never
// carry over between tests.
class FileOps : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFreeImage(); }

  // A fixture file of the pattern in a FreeImage format.
  std::string Save(const std::string& name, FIBITMAP* b, FREE_IMAGE_FORMAT fif) {
    // Paths come from the temporary directory; a failed save is reported with the file name but
    // does not stop the test.
    std::string path = dir.File(name);
    EXPECT_TRUE(FreeImage_Save(fif, b, path.c_str(), 0)) << name;
    return path;
  }
  // The pattern is 24-bit, so tests that compare against `PatternPixel(..., 32)` rely on the
  // loaded file gaining an alpha channel.
  std::string Pattern(const std::string& name, unsigned w, unsigned h, FREE_IMAGE_FORMAT fif) {
    BitmapPtr b = MakePattern(w, h, 24);
    return Save(name, b.get(), fif);
  }
  // Writes the bytes unchanged rather than re-encoding them, so two fixture files made from the
  // same buffer start byte-identical and can be compared exactly after a transform.
  std::string Jpeg(const std::string& name, const Bytes& bytes) {
    std::string path = dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  TempDir dir;
  // Constructed directly in the fixture rather than through CreateInstance, so the typed methods
  // are called without late binding.
  CPixavonImaging o;
  // Passed wherever an optional argument is left out.
  Variant miss = Missing();
  // Output of every call in the fixture; a stale true from an earlier call would hide a failure,
  // so the loops overwrite it before each call.
  VARIANT_BOOL r = PX_VARIANT_FALSE;
};

// Both helpers take narrow paths, matching the fixture's `std::string` file names.
Bstr B(const std::string& s) { return Bstr(s.c_str()); }
Variant V(const std::string& s) { return Variant(s.c_str()); }

}  // namespace

TEST_F(FileOps, JpegQuarterTurnsAndFlipsAreLossless) {
  // 64 x 48 at 4:2:0 divides into whole 16 x 16 MCUs in both directions, so a lossless turn has no
  // partial edge blocks to drop.
  const Bytes jpeg = MakeJpeg(64, 48, TJSAMP_420);
  const std::string a = Jpeg("a.jpg", jpeg), ref = Jpeg("ref.jpg", jpeg);

  // In place, without strSaveAs: exactly the lossless transform's bytes.
  o.FileRotateRight(B(a), miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // The reference copy goes through the same lossless routine in place, so equal bytes show the
  // call did no decode and re-encode.
  ASSERT_TRUE(JpegTransformFile(ref, ref, LosslessOp::Rotate90));
  EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(ref));
  BitmapPtr turned = LoadFI(a);
  // A quarter turn swaps the sides: 64 x 48 becomes 48 x 64.
  EXPECT_EQ(FreeImage_GetWidth(turned.get()), 48u);
  EXPECT_EQ(FreeImage_GetHeight(turned.get()), 64u);

  // To strSaveAs: the source stays.
  const std::string b = Jpeg("b.jpg", jpeg), ref2 = Jpeg("ref2.jpg", jpeg), out = dir.File("left.jpg");
  // Left is the 270-degree lossless operation; the save-as path gets the result while the source
  // keeps the original bytes.
  o.FileRotateLeft(B(b), miss, miss, V(out), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  ASSERT_TRUE(JpegTransformFile(ref2, ref2, LosslessOp::Rotate270));
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(ref2));
  EXPECT_EQ(ReadFileBytes(b), jpeg);

  // An empty strSaveAs, or one that is not a text, means the source itself.
  const std::string c = Jpeg("c.jpg", jpeg), ref3 = Jpeg("ref3.jpg", jpeg);
  // Both calls work on `c` in place, and the reference applies the vertical flip and then the
  // horizontal flip in the same order, so only the composite is compared.
  o.FileFlipVertical(B(c), miss, miss, Variant(u""), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o.FileFlipHorizontal(B(c), miss, miss, Variant(int32_t(7)), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  ASSERT_TRUE(JpegTransformFile(ref3, ref3, LosslessOp::FlipVertical));
  ASSERT_TRUE(JpegTransformFile(ref3, ref3, LosslessOp::FlipHorizontal));
  EXPECT_EQ(ReadFileBytes(c), ReadFileBytes(ref3));

  // nFormat JPEG under a .png name keeps the destination a JPEG: lossless too.
  const std::string d = Jpeg("d.jpg", jpeg), ref4 = Jpeg("ref4.jpg", jpeg), named = dir.File("named.png");
  // nFormat decides the output format over the `.png` extension, so the lossless path is still
  // taken and the bytes match the reference.
  o.FileFlipHorizontal(B(d), miss, miss, V(named), Variant(u"JPEG"), &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  ASSERT_TRUE(JpegTransformFile(ref4, ref4, LosslessOp::FlipHorizontal));
  EXPECT_EQ(ReadFileBytes(named), ReadFileBytes(ref4));
}

TEST_F(FileOps, DisabledLosslessDecodesTurnsAndEncodesAtFlags128) {
  const Bytes jpeg = MakeJpeg(64, 48, TJSAMP_420);
  const std::string a = Jpeg("a.jpg", jpeg), src = Jpeg("src.jpg", jpeg);
  // The `true` argument disables the lossless route, so the file is decoded, turned and encoded
  // again.
  o.FileRotateRight(B(a), Variant(true), miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);

  BitmapPtr decoded(FreeImage_Load(FIF_JPEG, src.c_str(), JPEG_ACCURATE));
  // FreeImage turns positive angles counter-clockwise, so -90 gives the same clockwise turn as
  // RotateRight.
  BitmapPtr turned(FreeImage_Rotate(decoded.get(), -90, nullptr));
  // The call must encode with exactly the flags value 128 for the bytes to match this reference.
  const Bytes want = EncodeFI(turned.get(), FIF_JPEG, 128);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(ReadFileBytes(a), want);
}

TEST_F(FileOps, JpegToPngIsDecodedAndWritten) {
  const std::string a = Jpeg("a.jpg", MakeJpeg(40, 24, TJSAMP_444)), out = dir.File("out.png");
  // A PNG destination rules out a lossless JPEG transform, so the source is decoded with the
  // accurate DCT, flipped and written.
  o.FileFlipHorizontal(B(a), miss, miss, V(out), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  EXPECT_EQ(TypeOf(out), FIF_PNG);
  BitmapPtr want(FreeImage_Load(FIF_JPEG, a.c_str(), JPEG_ACCURATE));
  ASSERT_TRUE(FreeImage_FlipHorizontal(want.get()));
  BitmapPtr got = LoadFI(out);
  // Compared with FreeImage's own accurate decode and flip, so the call must use the same decoder
  // flags.
  EXPECT_TRUE(SamePixels(got.get(), want.get()));
}

TEST_F(FileOps, Resize) {
  const std::string src = Pattern("src.png", 100, 100, FIF_PNG), out = dir.File("out.png");
  const Bytes before = ReadFileBytes(src);

  // Asking for the present size is refused, and no output file is created.
  o.FileResize(B(src), 100, 100, miss, V(out), miss, &r);  // the present size
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_FALSE(fs::exists(out));
  o.FileResize(B(src), 100, 100, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  // A zero width is refused as well, and none of these refusals rewrites the source.
  o.FileResize(B(src), 0, 50, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(ReadFileBytes(src), before);

  // 70000 is clamped to 65536 columns while the height stays 50; the aspect ratio is not kept.
  o.FileResize(B(src), 70000, 50, miss, V(out), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr got = LoadFI(out);
  EXPECT_EQ(FreeImage_GetWidth(got.get()), 65536u);
  EXPECT_EQ(FreeImage_GetHeight(got.get()), 50u);
}

TEST_F(FileOps, RotateZeroRewritesAndOtherAnglesTurnClockwise) {
  BitmapPtr pattern = MakePattern(40, 30, 24);
  // An 8-bit grey source checks the depth rule: the rewritten file holds 24 bits, so it is
  // compared with the grey image widened to 24 bits.
  BitmapPtr grey(FreeImage_ConvertTo8Bits(pattern.get()));
  const std::string src = Save("grey.bmp", grey.get(), FIF_BMP);
  BitmapPtr wantGrey(FreeImage_ConvertTo24Bits(grey.get()));

  // 0 degrees: true, and the file is written again (at the decoded depth).
  o.FileRotate(B(src), Variant(0.0), miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr again = LoadFI(src);
  // Even at 0 degrees the call decodes and writes the file again, which is why the depth changes
  // from 8 to 24.
  EXPECT_EQ(FreeImage_GetBPP(again.get()), 24u);
  EXPECT_TRUE(SamePixels(again.get(), wantGrey.get()));

  const std::string out = dir.File("turned.bmp");
  // A 90-degree turn of the 40 x 30 source gives 30 x 40.
  o.FileRotate(B(src), Variant(90.0), miss, miss, V(out), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr turned = LoadFI(out);
  ASSERT_EQ(FreeImage_GetWidth(turned.get()), 30u);
  ASSERT_EQ(FreeImage_GetHeight(turned.get()), 40u);
  // Clockwise: the left column of the source becomes the top row.
  for (unsigned x = 0; x < 30; ++x) EXPECT_EQ(GetPixel(turned.get(), x, 0), GetPixel(wantGrey.get(), 0, 29 - x));
}

TEST_F(FileOps, ExpandAndShrinkPadByTheirColour) {
  BitmapPtr pattern = MakePattern(4, 4, 24);
  const std::string src = Save("src.png", pattern.get(), FIF_PNG);
  const std::string plain = dir.File("plain.png"), blue = dir.File("blue.png"), shrunk = dir.File("shrunk.png");

  // With no anchor the 4 x 4 source is centred in 8 x 8, at offset (8 - 4) / 2 = 2, so source (0,
  // 0) lands at (2, 2).
  o.FileExpand(B(src), 8, 8, miss, miss, miss, V(plain), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // The colour 0xFF0000 comes out as red 255 in the padding, which is also fully opaque, unlike
  // the default transparent white.
  o.FileExpand(B(src), 8, 8, Variant(u"TopLeft"), Variant(int32_t(0xFF0000)), miss, V(blue), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr a = LoadFI(plain), b = LoadFI(blue);
  ASSERT_EQ(FreeImage_GetBPP(a.get()), 32u);  // a PNG keeps its alpha
  EXPECT_EQ(GetPixel(a.get(), 0, 0), (Pixel{255, 255, 255, 0}));
  EXPECT_EQ(GetPixel(a.get(), 7, 7), (Pixel{255, 255, 255, 0}));
  EXPECT_EQ(GetPixel(a.get(), 2, 2), PatternPixel(0, 0, 32));  // centred
  EXPECT_EQ(GetPixel(b.get(), 7, 7), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(GetPixel(b.get(), 0, 0), PatternPixel(0, 0, 32));  // top left

  // Shrinking 4 x 4 to 2 x 2 anchored bottom right keeps source columns and rows 2 and 3, so (0,
  // 0) comes from (2, 2) and (1, 1) from (3, 3).
  o.FileShrink(B(src), 2, 2, Variant(u"BottomRight"), miss, V(shrunk), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr s = LoadFI(shrunk);
  ASSERT_EQ(FreeImage_GetWidth(s.get()), 2u);
  EXPECT_EQ(GetPixel(s.get(), 0, 0), PatternPixel(2, 2, 32));
  EXPECT_EQ(GetPixel(s.get(), 1, 1), PatternPixel(3, 3, 32));
}

TEST_F(FileOps, UnwritableSourceFormatNeedsADestination) {
  // FreeImage can write Photoshop files, but the format table does not count
  // the format as writable, so the file cannot be rewritten in place.
  const std::string psd = Pattern("src.psd", 8, 8, FIF_PSD), out = dir.File("crop.png");
  ASSERT_EQ(TypeOf(psd), FIF_PSD);
  const Bytes before = ReadFileBytes(psd);
  // With no destination the call would have to write PSD in place, which is refused, and the file
  // keeps its bytes.
  o.FileCrop(B(psd), 0, 0, 2, 2, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(ReadFileBytes(psd), before);

  // The crop at x 1, y 2, size 2 x 3 maps output (0, 0) to source (1, 2) and output (1, 2) to
  // source (2, 4).
  o.FileCrop(B(psd), 1, 2, 2, 3, miss, V(out), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr got = LoadFI(out);
  ASSERT_EQ(FreeImage_GetWidth(got.get()), 2u);
  ASSERT_EQ(FreeImage_GetHeight(got.get()), 3u);
  EXPECT_EQ(GetPixel(got.get(), 0, 0).r, PatternPixel(1, 2, 24).r);
  EXPECT_EQ(GetPixel(got.get(), 1, 2).g, PatternPixel(2, 4, 24).g);
}

TEST_F(FileOps, WebFilterRefusesOtherSources) {
  const std::string tiff = Pattern("src.tif", 20, 20, FIF_TIFF), out = dir.File("out.png");
  const Bytes before = ReadFileBytes(tiff);
  // The same two variants serve all eleven calls: the web filter switched on and a PNG
  // destination.
  Variant web(true), dest = V(out);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"FileConvert", [&] { o.FileConvert(B(tiff), web, dest, miss, &r); }},
      {"FileCrop", [&] { o.FileCrop(B(tiff), 0, 0, 5, 5, web, dest, miss, &r); }},
      {"FileExpand", [&] { o.FileExpand(B(tiff), 30, 30, miss, miss, web, dest, miss, &r); }},
      {"FileFlipHorizontal", [&] { o.FileFlipHorizontal(B(tiff), miss, web, dest, miss, &r); }},
      {"FileFlipVertical", [&] { o.FileFlipVertical(B(tiff), miss, web, dest, miss, &r); }},
      {"FileResize", [&] { o.FileResize(B(tiff), 10, 10, web, dest, miss, &r); }},
      {"FileRotate", [&] { o.FileRotate(B(tiff), Variant(30.0), miss, web, dest, miss, &r); }},
      {"FileRotateLeft", [&] { o.FileRotateLeft(B(tiff), miss, web, dest, miss, &r); }},
      {"FileRotateRight", [&] { o.FileRotateRight(B(tiff), miss, web, dest, miss, &r); }},
      {"FileShrink", [&] { o.FileShrink(B(tiff), 10, 10, miss, web, dest, miss, &r); }},
      {"FileThumbnail", [&] { o.FileThumbnail(B(tiff), 10, miss, miss, miss, web, dest, miss, &r); }},
  };
  // Each call must report false and create no output file; the name in the message identifies the
  // failing member.
  for (const auto& [name, call] : calls) {
    r = PX_VARIANT_TRUE;
    call();
    EXPECT_EQ(r, PX_VARIANT_FALSE) << name;
    EXPECT_FALSE(fs::exists(out)) << name;
  }
  // None of the refusals may rewrite the TIFF source either.
  EXPECT_EQ(ReadFileBytes(tiff), before);

  // Without the web filter the same file is rewritten in place.
  o.FileFlipHorizontal(B(tiff), miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // Rewritten in place, the file keeps its TIFF format.
  EXPECT_EQ(TypeOf(tiff), FIF_TIFF);
}

TEST_F(FileOps, WorkingImageIsNeverTouched) {
  const std::string loaded = Pattern("loaded.png", 30, 20, FIF_PNG);
  const std::string other = Jpeg("other.jpg", MakeJpeg(32, 32, TJSAMP_420));
  o.LoadFromFile(B(loaded), miss, miss, miss, &r);
  ASSERT_EQ(r, PX_VARIANT_TRUE);
  CImagingEngine& e = *o.Engine();
  // A deep copy is taken, because the engine's bitmap pointer would still show the same (possibly
  // changed) pixels.
  BitmapPtr snapshot = Clone(e.m_pImage.get());
  const int32_t format = e.m_nFormat, original = e.m_nFormatOriginal;
  const uint32_t bpp = e.m_nBitsPerPixel;
  const bool transparent = e.m_bTransparent;

  // Rewriting the very file the working image came from must still leave the image in memory as
  // loaded.
  o.FileFlipVertical(B(loaded), miss, miss, miss, miss, &r);  // the very file the image came from
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o.FileThumbnail(B(loaded), 10, miss, Variant(u"Mirror"), miss, miss, V(dir.File("t.png")), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o.FileRotateLeft(B(other), miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o.FileConvert(B(other), miss, V(dir.File("c.gif")), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // A 1 x 1 resize in place succeeds and overwrites `loaded.png`; the engine is still expected to
  // keep its pixels and path.
  o.FileResize(B(loaded), 1, 1, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);

  EXPECT_TRUE(SamePixels(e.m_pImage.get(), snapshot.get()));
  EXPECT_EQ(e.m_nFormat, format);
  EXPECT_EQ(e.m_nFormatOriginal, original);
  EXPECT_EQ(e.m_nBitsPerPixel, bpp);
  EXPECT_EQ(e.m_bTransparent, transparent);
  ASSERT_TRUE(e.m_strFilePath);
  // The recorded path stays the file that was loaded, even though other files were processed
  // since.
  EXPECT_EQ(*e.m_strFilePath, ToUtf16(loaded));
}

TEST_F(FileOps, FailuresLeaveTheDestinationUntouched) {
  const std::string src = Pattern("src.png", 10, 10, FIF_PNG), dest = dir.File("dest.png");
  // Any write by a failing call would replace these four bytes, so comparing them proves the
  // destination was left as it was.
  const Bytes marker = {'k', 'e', 'e', 'p'};
  ASSERT_TRUE(WriteFileBytes(dest, marker));
  Variant d = V(dest);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"crop of zero width", [&] { o.FileCrop(B(src), 0, 0, 0, 5, miss, d, miss, &r); }},
      {"resize to the present size", [&] { o.FileResize(B(src), 10, 10, miss, d, miss, &r); }},
      {"unwritable nFormat", [&] { o.FileConvert(B(src), miss, d, Variant(u"Photoshop"), &r); }},
      {"canvas above 65536", [&] { o.FileExpand(B(src), 70000, 10, miss, miss, miss, d, miss, &r); }},
      {"thumbnail of no box", [&] { o.FileThumbnail(B(src), 0, miss, miss, miss, miss, d, miss, &r); }},
      {"missing source", [&] { o.FileConvert(B(dir.File("none.png")), miss, d, miss, &r); }},
      {"web filter against a TIFF destination", [&] { o.FileConvert(B(src), Variant(true), d, Variant(u"TIFF"), &r); }},
  };
  // `r` is reset each time so a failure cannot be masked by the previous call's false.
  for (const auto& [name, call] : calls) {
    r = PX_VARIANT_TRUE;
    call();
    EXPECT_EQ(r, PX_VARIANT_FALSE) << name;
    EXPECT_EQ(ReadFileBytes(dest), marker) << name;
  }
}

TEST_F(FileOps, ConvertLoadsAndWrites) {
  BitmapPtr pattern = MakePattern(12, 10, 24);
  const std::string src = Save("src.png", pattern.get(), FIF_PNG);
  struct Case {
    const char* saveAs;
    const char16_t* format;
    bool web;
    FREE_IMAGE_FORMAT want;
  } cases[] = {
      {"out.jpg", nullptr, false, FIF_JPEG},   // by the extension
      {"out.dat", u"Bitmap", false, FIF_BMP},  // nFormat wins
      {"out.tif", nullptr, false, FIF_TIFF},
      {"out.gif", nullptr, true, FIF_GIF},  // a web format under the web filter
  };
  // Without nFormat the extension picks the format; with it, nFormat wins, as the `.dat` case
  // written as a bitmap shows.
  for (const Case& c : cases) {
    const std::string out = dir.File(c.saveAs);
    o.FileConvert(B(src), Variant(c.web), V(out), c.format ? Variant(c.format) : miss, &r);
    EXPECT_EQ(r, PX_VARIANT_TRUE) << c.saveAs;
    EXPECT_EQ(TypeOf(out), c.want) << c.saveAs;
  }
  // The PNG loads as 32 bits; a bitmap file gets them flattened, alpha 255.
  BitmapPtr bmp = LoadFI(dir.File("out.dat"));
  // The bitmap file holds 32 bits, so it is narrowed to 24 bits before the pixel comparison with
  // the pattern.
  ASSERT_EQ(FreeImage_GetBPP(bmp.get()), 32u);
  BitmapPtr rgb(FreeImage_ConvertTo24Bits(bmp.get()));
  EXPECT_TRUE(SamePixels(rgb.get(), pattern.get()));

  // Without a destination: the file is written again in its own format; a
  // different nFormat cannot be honoured in place and fails.
  o.FileConvert(B(src), miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // An empty destination means in place, and nFormat PNG matches the source's own format, so this
  // succeeds.
  o.FileConvert(B(src), miss, Variant(u""), Variant(u"PNG"), &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  const Bytes before = ReadFileBytes(src);
  // JPEG differs from the source's format and cannot be written in place, so the call fails and
  // the PNG keeps its bytes and type.
  o.FileConvert(B(src), miss, miss, Variant(u"JPEG"), &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(ReadFileBytes(src), before);
  EXPECT_EQ(TypeOf(src), FIF_PNG);
}

TEST_F(FileOps, PathsWithANulOrABrokenSurrogateAreRefused) {
  const std::string src = Pattern("src.png", 10, 10, FIF_PNG);
  const std::u16string good = ToUtf16(src);
  std::u16string nulSource = good;
  // Text after a NUL would be cut off by a narrow path, leaving the valid `src.png`; the call must
  // refuse the whole string instead.
  nulSource.push_back(u'\0');
  nulSource += u"x";
  std::u16string nulDest = ToUtf16(dir.File("out.png"));
  nulDest.push_back(u'\0');
  nulDest += u".bmp";
  std::u16string surrogate = ToUtf16(dir.File("out"));
  // 0xD800 is a high surrogate with no low surrogate after it, so the path has no valid UTF-8
  // form.
  surrogate.push_back(char16_t(0xD800));
  surrogate += u".png";

  o.FileConvert(Bstr(nulSource), miss, V(dir.File("a.png")), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  o.FileConvert(Bstr(good), miss, Variant(std::u16string_view(nulDest)), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  o.FileFlipHorizontal(Bstr(good), miss, miss, Variant(std::u16string_view(surrogate)), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_FALSE(fs::exists(dir.File("a.png")));
  EXPECT_FALSE(fs::exists(dir.File("out.png")));
  // Only `src.png` may remain, proving that no refused call wrote a file under a truncated or
  // altered name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(FileOps, ThumbnailFlattensOntoTheColour) {
  const std::string src = Pattern("src.png", 400, 300, FIF_PNG);
  const std::string png = dir.File("t.png"), white = dir.File("white.jpg"), red = dir.File("red.jpg");
  // The box of 100 sets the width; the Mirror style accounts for the height of 112 rather than the
  // 75 of a plain scale.
  o.FileThumbnail(B(src), 100, miss, Variant(u"Mirror"), miss, miss, V(png), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  BitmapPtr t = LoadFI(png);
  EXPECT_EQ(FreeImage_GetWidth(t.get()), 100u);
  EXPECT_EQ(FreeImage_GetHeight(t.get()), 112u);
  // The PNG keeps the reflection's alpha as a 32-bit image.
  EXPECT_EQ(FreeImage_GetBPP(t.get()), 32u);

  // Written as JPEG, the transparent end of the reflection takes the colour.
  o.FileThumbnail(B(src), 100, miss, Variant(u"Mirror"), miss, miss, V(white), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o.FileThumbnail(B(src), 100, miss, Variant(u"Mirror"), Variant(u"#FF0000"), miss, V(red), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // Row 111 is the last row, where the reflection is transparent; written as JPEG it is flattened
  // onto white by default or onto the given red, with loose limits for JPEG loss.
  const Pixel w = GetPixel(LoadFI(white).get(), 50, 111), c = GetPixel(LoadFI(red).get(), 50, 111);
  EXPECT_GT(w.r, 240);
  EXPECT_GT(w.g, 240);
  EXPECT_GT(w.b, 240);
  EXPECT_GT(c.r, 230);
  EXPECT_LT(c.g, 30);
  EXPECT_LT(c.b, 30);
}

TEST_F(FileOps, MembersAreBound) {
  for (const char16_t* name :
       {u"FileConvert", u"FileCrop", u"FileExpand", u"FileFlipHorizontal", u"FileFlipVertical", u"FileResize",
        u"FileRotate", u"FileRotateLeft", u"FileRotateRight", u"FileShrink", u"FileThumbnail", u"Thumbnail"}) {
    int32_t id = 0;
    // Every name, `Thumbnail` included, must resolve to a dispatch id.
    ASSERT_EQ(CPixavonImaging::GetIDsOfNames(name, &id), PX_S_OK);
    Variant result;
    // With no arguments a call may still fail, but never with member-not-found, which would mean
    // the id is not wired to a method.
    EXPECT_NE(o.Invoke(id, DISPATCH_METHOD, nullptr, 0, nullptr, 0, &result), PX_DISP_E_MEMBERNOTFOUND) << ToUtf8(name);
  }
  // By name, with positional arguments: FileResize of a missing file is false.
  int32_t id = 0;
  // The lower-case name resolves too, so the lookup ignores case.
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"fileresize", &id), PX_S_OK);
  // Positional arguments in declaration order: the source path, then width and height.
  Variant args[] = {Variant(dir.File("none.png").c_str()), Variant(int32_t(5)), Variant(int32_t(5))};
  Variant result;
  // Invoke itself succeeds; the method's false result arrives as a boolean variant.
  ASSERT_EQ(o.Invoke(id, DISPATCH_METHOD, args, 3, nullptr, 0, &result), PX_S_OK);
  EXPECT_EQ(result.vt, PX_VT_BOOL);
  EXPECT_EQ(result.u.boolVal, PX_VARIANT_FALSE);
}

namespace {

// Returns 0 when the file has no EXIF segment; otherwise the tag is read from the segment's offset
// and length.
int OrientationOfFile(const Bytes& jpeg) {
  size_t at = 0, length = 0;
  return FindJpegExif(jpeg.data(), jpeg.size(), at, length) ? ReadExifOrientation(jpeg.data() + at, length) : 0;
}

}  // namespace

TEST_F(FileOps, AutoOrientTurnsAJpegUprightWithoutDecoding) {
  // 48 x 32 stored at 4:4:4 (8 x 8 blocks): every turn is whole blocks, nothing trimmed.
  const int SW = 48, SH = 32;
  // Decoded once without a tag, the buffer `stored` gives the reference pixels in stored
  // orientation.
  const Bytes plain = MakeJpeg(SW, SH, TJSAMP_444);
  int sw = 0, sh = 0;
  Bytes stored;
  ASSERT_TRUE(DecodeJpeg(plain, sw, sh, stored));
  // Inside this loop `o` is the orientation number and hides the fixture's object; the calls go
  // through `ops` directly.
  for (int o = 2; o <= 8; ++o) {
    SCOPED_TRACE(testing::Message() << "orientation " << o);
    // 0x0112 is the EXIF orientation tag, inserted into an otherwise identical file for each value
    // from 2 to 8.
    const Bytes tagged = InsertSegment(plain, BuildExifSegment({ExifShort(0x0112, uint16_t(o))}, {}));
    const std::string in = Jpeg("in" + std::to_string(o) + ".jpg", tagged), out = dir.File("up.jpg");
    FileTarget target;
    const std::u16string source = ToUtf16(in);
    target.strFile = source;
    target.strSaveAs = ToUtf16(out);
    ASSERT_TRUE(ops::FileAutoOrient(target, false));
    EXPECT_EQ(ReadFileBytes(in), tagged);  // the source stays

    const Bytes result = ReadFileBytes(out);
    // The turned file must carry orientation 1, or a viewer would turn it a second time.
    EXPECT_EQ(OrientationOfFile(result), 1);
    int w = 0, h = 0;
    Bytes upright;
    ASSERT_TRUE(DecodeJpeg(result, w, h, upright));
    // Orientations 5 to 8 swap the sides, so 48 x 32 becomes 32 x 48.
    ASSERT_EQ(w, o >= 5 ? SH : SW);
    ASSERT_EQ(h, o >= 5 ? SW : SH);
    // Moving coefficients changes the inverse transform's rounding only; the
    // neighbouring turn or mirror (same size) would differ by far more.
    auto worst = [&](int orientation) {
      int most = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          unsigned sx = 0, sy = 0;
          // Maps each upright position back to the stored pixel it should come from under the
          // given orientation.
          StoredPosition(orientation, unsigned(w), unsigned(h), unsigned(x), unsigned(y), sx, sy);
          for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(upright[(size_t(y) * w + x) * 3 + c]) -
                                           int(stored[(size_t(sy) * SW + sx) * 3 + c])));
        }
      return most;
    };
    // Pairs each orientation with another of the same output size (for example 6 with 8), so that
    // a comparison against the wrong mapping has matching dimensions; entries 0 and 1 are never
    // used.
    static constexpr int kNeighbour[9] = {0, 0, 4, 2, 3, 7, 8, 5, 6};
    EXPECT_LE(worst(o), 3);
    // A difference above 40 under the neighbouring mapping shows that the pattern separates the
    // orientations, so the limit of 3 above is meaningful.
    EXPECT_GT(worst(kNeighbour[o]), 40);
  }

  // No tag, or tag 1: in place nothing changes; to another file, a copy.
  for (const Bytes& upright : {plain, InsertSegment(plain, BuildExifSegment({ExifShort(0x0112, 1)}, {}))}) {
    const std::string in = Jpeg("plain.jpg", upright), out = dir.File("copy.jpg");
    FileTarget target;
    const std::u16string source = ToUtf16(in);
    target.strFile = source;
    // Without a save-as path an upright file is left with its bytes unchanged.
    ASSERT_TRUE(ops::FileAutoOrient(target, false));
    EXPECT_EQ(ReadFileBytes(in), upright);
    // The same target with a destination added now copies the bytes unchanged.
    target.strSaveAs = ToUtf16(out);
    ASSERT_TRUE(ops::FileAutoOrient(target, false));
    EXPECT_EQ(ReadFileBytes(out), upright);
  }
}

TEST_F(FileOps, AutoOrientThroughTheCInterface) {
  PxObject* p = nullptr;
  ASSERT_EQ(pxCreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK);
  const Bytes tagged = InsertSegment(MakeJpeg(48, 32, TJSAMP_444), BuildExifSegment({ExifShort(0x0112, 6)}, {}));
  const std::string in = Jpeg("six.jpg", tagged);
  // A null save-as means in place; 1 is success, and tag 6 turns 48 x 32 into 32 x 48.
  EXPECT_EQ(pxFileAutoOrient(p, in.c_str(), nullptr), 1);  // in place
  int w = 0, h = 0;
  Bytes rgb;
  const Bytes turned = ReadFileBytes(in);
  ASSERT_TRUE(DecodeJpeg(turned, w, h, rgb));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(OrientationOfFile(turned), 1);

  const std::string missing = dir.File("missing.jpg");
  EXPECT_EQ(pxFileAutoOrient(p, missing.c_str(), nullptr), 0);
  const char* why = nullptr;
  // After a failure the last error is nonzero and its text names the missing file.
  EXPECT_NE(pxLastError(p, &why), 0);
  EXPECT_NE(std::string(why).find("missing.jpg"), std::string::npos) << why;
  // A null path is refused with 0 as well.
  EXPECT_EQ(pxFileAutoOrient(p, nullptr, nullptr), 0);
  pxRelease(p);
}
