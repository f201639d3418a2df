#include "geometry/lossless.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "pixavon/imaging.hpp"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

std::u16string U(const std::string& s) { return ToUtf16(s); }

struct Image {
  int w = 0, h = 0;
  Bytes rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

Image Decode(const std::string& path) {
  Image im;
  EXPECT_TRUE(DecodeJpeg(ReadFileBytes(path), im.w, im.h, im.rgb)) << path;
  return im;
}

// Largest channel difference between b and a read through a coordinate map.
template <typename Map>
int MaxDiff(const Image& a, const Image& b, Map map) {
  int worst = 0;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) {
      auto [sx, sy] = map(x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(b.At(x, y)[c]) - int(a.At(sx, sy)[c])));
    }
  return worst;
}

size_t FileCount(const std::filesystem::path& dir) {
  return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

bool Contains(const Bytes& hay, const Bytes& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

std::optional<std::u16string> To(const std::string& path) { return U(path); }

}  // namespace

TEST(LosslessAlign, ClampsAndMovesTheCornerToTheGrid) {
  struct Case {
    uint64_t left, top, right, bottom;
    bool ok;
    CropRect r;
  } cases[] = {
      {16, 16, ~0ull, ~0ull, true, {16, 16, 624, 464}},  // to the edges
      {20, 10, 50, 40, true, {16, 0, 34, 40}},           // corner moves down, size grows
      {0, 0, 640, 480, true, {0, 0, 640, 480}},          // whole image
      {600, 470, 9000, 9000, true, {592, 464, 48, 16}},  // clamped to the image
      {640, 0, 700, 10, false, {}},                      // starts at the right edge: empty
      {10, 20, 10, 30, false, {}},                       // no width
  };
  for (const Case& c : cases) {
    CropRect r;
    ASSERT_EQ(AlignCropRect(640, 480, 16, 16, c.left, c.top, c.right, c.bottom, r), c.ok) << c.left << "," << c.top;
    if (!c.ok) continue;
    EXPECT_EQ(r.x, c.r.x);
    EXPECT_EQ(r.y, c.r.y);
    EXPECT_EQ(r.w, c.r.w);
    EXPECT_EQ(r.h, c.r.h);
  }
}

// On a JPEG whose sides are multiples of the iMCU, turning one way and back (or
// mirroring twice) gives back exactly the original pixels; a single step moves
// the pixels where the operation says (within the decoder's rounding).
TEST(Lossless, TurnsAndMirrorsWithoutReencoding) {
  TempDir dir;
  struct Case {
    const char* name;
    LosslessOp there, back;
    bool swaps;
    std::pair<int, int> (*map)(int x, int y, int w, int h);  // pixel of the result -> pixel of the source
  } cases[] = {
      {"left/right", LosslessOp::Rotate270, LosslessOp::Rotate90, true,
       [](int x, int y, int w, int h) {
         return std::pair{w - 1 - y, x};
       }},
      {"right/left", LosslessOp::Rotate90, LosslessOp::Rotate270, true,
       [](int x, int y, int w, int h) {
         return std::pair{y, h - 1 - x};
       }},
      {"180", LosslessOp::Rotate180, LosslessOp::Rotate180, false,
       [](int x, int y, int w, int h) {
         return std::pair{w - 1 - x, h - 1 - y};
       }},
      {"flip h", LosslessOp::FlipHorizontal, LosslessOp::FlipHorizontal, false,
       [](int x, int y, int w, int h) {
         return std::pair{w - 1 - x, y};
       }},
      {"flip v", LosslessOp::FlipVertical, LosslessOp::FlipVertical, false,
       [](int x, int y, int w, int h) {
         return std::pair{x, h - 1 - y};
       }},
  };
  for (int subsamp : {TJSAMP_444, TJSAMP_420}) {
    std::string src = dir.File("src.jpg"), mid = dir.File("mid.jpg"), back = dir.File("back.jpg");
    ASSERT_TRUE(WriteFileBytes(src, MakeJpeg(64, 48, subsamp)));
    Image original = Decode(src);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " subsamp " + std::to_string(subsamp));
      ASSERT_TRUE(JpegTransformFile(src, mid, c.there));
      Image turned = Decode(mid);
      EXPECT_EQ(turned.w, c.swaps ? 48 : 64);
      EXPECT_EQ(turned.h, c.swaps ? 64 : 48);
      // 4:4:4 blocks decode independently, so only the inverse DCT's rounding differs.
      if (subsamp == TJSAMP_444) {
        EXPECT_LE(MaxDiff(original, turned, [&](int x, int y) { return c.map(x, y, 64, 48); }), 4);
      }
      ASSERT_TRUE(JpegTransformFile(mid, back, c.back));
      Image restored = Decode(back);
      EXPECT_EQ(restored.w, 64);
      EXPECT_EQ(restored.h, 48);
      EXPECT_EQ(restored.rgb, original.rgb);
    }
  }
}

TEST(Lossless, PartialEdgeBlocksAreTrimmed) {
  TempDir dir;
  std::string src = dir.File("odd.jpg"), dst = dir.File("out.jpg");
  ASSERT_TRUE(WriteFileBytes(src, MakeJpeg(100, 70, TJSAMP_420)));
  ASSERT_TRUE(JpegTransformFile(src, dst, LosslessOp::Rotate90));
  Image r = Decode(dst);
  // The source's partial bottom row of 16-pixel blocks (6 pixels) would become
  // the left edge, so it goes; its partial right column ends at the bottom and stays.
  EXPECT_EQ(r.w, 64);
  EXPECT_EQ(r.h, 100);
}

TEST(Lossless, CropsOnTheIMCUGrid) {
  TempDir dir;
  CImagingEngine e;
  // 640 x 480, 4:4:4 (8 x 8 iMCUs): left 16, top 16 and no size crops to (16, 16)-(640, 480).
  std::string src = dir.File("big.jpg"), dst = dir.File("crop.jpg");
  ASSERT_TRUE(WriteFileBytes(src, MakeJpeg(640, 480, TJSAMP_444)));
  Image original = Decode(src);
  ASSERT_TRUE(ops::LosslessCrop(e, U(src), 16, 16, 0, 0, To(dst)));
  Image cropped = Decode(dst);
  EXPECT_EQ(cropped.w, 624);
  EXPECT_EQ(cropped.h, 464);
  EXPECT_EQ(MaxDiff(original, cropped, [](int x, int y) { return std::pair{x + 16, y + 16}; }), 0);

  // 4:2:0 (16 x 16 iMCUs): (20, 10) size 30 x 30 becomes (16, 0) size 34 x 40.
  std::string src420 = dir.File("420.jpg");
  ASSERT_TRUE(WriteFileBytes(src420, MakeJpeg(64, 48, TJSAMP_420)));
  ASSERT_TRUE(ops::LosslessCrop(e, U(src420), 20, 10, 30, 30, To(dst)));
  Image aligned = Decode(dst);
  EXPECT_EQ(aligned.w, 34);
  EXPECT_EQ(aligned.h, 40);

  // Only a width: the height runs to the bottom. A size past the edge is clamped.
  ASSERT_TRUE(ops::LosslessCrop(e, U(src), 0, 0, 100, 0, To(dst)));
  EXPECT_EQ(Decode(dst).w, 100);
  EXPECT_EQ(Decode(dst).h, 480);
  ASSERT_TRUE(ops::LosslessCrop(e, U(src), 600, 400, 5000, 5000, To(dst)));
  EXPECT_EQ(Decode(dst).w, 40);
  EXPECT_EQ(Decode(dst).h, 80);

  // A rectangle that starts outside the image is empty: refused, destination untouched.
  Bytes before = ReadFileBytes(dst);
  EXPECT_FALSE(ops::LosslessCrop(e, U(src), 640, 0, 0, 0, To(dst)));
  EXPECT_FALSE(ops::LosslessCrop(e, U(src), 0, 480, 10, 0, To(dst)));
  EXPECT_EQ(ReadFileBytes(dst), before);
}

TEST(Lossless, KeepsExifAndOtherMarkers) {
  TempDir dir;
  Bytes segment = CameraExifSegment();
  std::string src = dir.File("exif.jpg"), dst = dir.File("out.jpg");
  ASSERT_TRUE(WriteFileBytes(src, InsertSegment(MakeJpeg(32, 32, TJSAMP_420), segment)));
  ASSERT_TRUE(JpegTransformFile(src, dst, LosslessOp::Rotate90));
  EXPECT_TRUE(Contains(ReadFileBytes(dst), Bytes(segment.begin() + 2, segment.end())));
  ASSERT_TRUE(JpegCropFile(src, dst, 8, 8, 24, 24));
  EXPECT_TRUE(Contains(ReadFileBytes(dst), Bytes(segment.begin() + 2, segment.end())));
}

TEST(Lossless, SourceAndDestination) {
  TempDir dir;
  CImagingEngine e;
  std::string src = dir.File("a.jpg"), dst = dir.File("b.jpg");
  Bytes jpeg = MakeJpeg(32, 16, TJSAMP_420);
  ASSERT_TRUE(WriteFileBytes(src, jpeg));

  // A destination apart from the source leaves the source as it was.
  ASSERT_TRUE(ops::LosslessTransform(e, U(src), To(dst), LosslessOp::FlipHorizontal));
  EXPECT_EQ(ReadFileBytes(src), jpeg);
  EXPECT_NE(ReadFileBytes(dst), jpeg);

  // Without a destination the source is turned in place, keeping its permissions.
  ASSERT_EQ(chmod(src.c_str(), 0640), 0);
  ASSERT_TRUE(ops::LosslessTransform(e, U(src), std::nullopt, LosslessOp::Rotate90));
  Image turned = Decode(src);
  EXPECT_EQ(turned.w, 16);
  EXPECT_EQ(turned.h, 32);
  struct stat st;
  ASSERT_EQ(stat(src.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FileCount(dir.path()), 2u);  // no temporary file stays behind

  // A destination given as an empty text is used as the path, and fails.
  EXPECT_FALSE(ops::LosslessTransform(e, U(src), std::u16string(), LosslessOp::Rotate90));
  // A destination in a folder that does not exist fails.
  EXPECT_FALSE(ops::LosslessTransform(e, U(src), To(dir.File("missing/x.jpg")), LosslessOp::Rotate90));
  // A destination that is a folder is not replaced.
  std::filesystem::create_directory(dir.path() / "folder.jpg");
  EXPECT_FALSE(ops::LosslessTransform(e, U(src), To(dir.File("folder.jpg")), LosslessOp::Rotate90));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.jpg"));
}

// Anything that is not a JPEG by content is refused, and a failure never
// touches the destination (also when it is the source).
TEST(Lossless, RefusesAndLeavesTheDestination) {
  TempDir dir;
  CImagingEngine e;
  std::string png = dir.File("p.png"), pngNamedJpg = dir.File("p.jpg"), broken = dir.File("broken.jpg"),
              dst = dir.File("dst.jpg");
  {
    BitmapPtr b = MakeBitmap(16, 16, 24, 0x336699);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, b.get(), png.c_str(), 0));
  }
  std::filesystem::copy_file(png, pngNamedJpg);
  Bytes jpeg = MakeJpeg(32, 32, TJSAMP_420);
  Bytes cut(jpeg.begin(), jpeg.begin() + 40);  // a JPEG signature over a header cut short
  ASSERT_TRUE(WriteFileBytes(broken, cut));
  Bytes old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFileBytes(dst, old));
  size_t files = FileCount(dir.path());

  for (const std::string& src : {png, pngNamedJpg, broken, dir.File("missing.jpg")}) {
    SCOPED_TRACE(src);
    EXPECT_FALSE(ops::LosslessTransform(e, U(src), To(dst), LosslessOp::Rotate270));
    EXPECT_FALSE(ops::LosslessCrop(e, U(src), 0, 0, 8, 8, To(dst)));
    EXPECT_EQ(ReadFileBytes(dst), old);
  }
  EXPECT_FALSE(ops::LosslessTransform(e, U(broken), std::nullopt, LosslessOp::Rotate90));
  EXPECT_EQ(ReadFileBytes(broken), cut);
  EXPECT_EQ(ReadFileBytes(pngNamedJpg), ReadFileBytes(png));
  EXPECT_EQ(FileCount(dir.path()), files);

  // Paths that name no file: empty, an embedded null, a lone surrogate.
  EXPECT_FALSE(ops::LosslessTransform(e, u"", To(dst), LosslessOp::Rotate90));
  std::u16string withNull = U(dst) + std::u16string(1, u'\0') + u"x";
  EXPECT_FALSE(ops::LosslessTransform(e, U(dst), withNull, LosslessOp::Rotate90));
  std::u16string lone = U(dir.File("a")) + std::u16string(1, char16_t(0xD800)) + u".jpg";
  EXPECT_FALSE(ops::LosslessTransform(e, lone, std::nullopt, LosslessOp::Rotate90));
}

TEST(LosslessComponent, ArgumentsReachTheTransform) {
  TempDir dir;
  std::string src = dir.File("a.jpg"), dst = dir.File("b.jpg");
  ASSERT_TRUE(WriteFileBytes(src, MakeJpeg(64, 32, TJSAMP_420)));
  CPixavonImaging o;
  VARIANT_BOOL r = PX_VARIANT_FALSE;

  // A strSaveAs that is not a text means no destination: the source turns.
  ASSERT_EQ(o.LosslessRotateLeft(Bstr(src.c_str()), Variant(int32_t(5)), &r), PX_S_OK);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  EXPECT_EQ(Decode(src).w, 32);
  ASSERT_EQ(o.LosslessRotateRight(Bstr(src.c_str()), Missing(), &r), PX_S_OK);
  EXPECT_EQ(Decode(src).w, 64);

  ASSERT_EQ(o.LosslessCrop(Bstr(src.c_str()), 16, 0, Missing(), Variant(int32_t(16)), Variant(dst.c_str()), &r),
            PX_S_OK);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  Image c = Decode(dst);
  EXPECT_EQ(c.w, 48);
  EXPECT_EQ(c.h, 16);

  for (auto m : {&CPixavonImaging::LosslessFlipHorizontal, &CPixavonImaging::LosslessFlipVertical,
                 &CPixavonImaging::LosslessRotate}) {
    r = PX_VARIANT_FALSE;
    ASSERT_EQ((o.*m)(Bstr(src.c_str()), Variant(dst.c_str()), &r), PX_S_OK);
    EXPECT_EQ(r, PX_VARIANT_TRUE);
    (o.*m)(Bstr(dir.File("none.jpg").c_str()), Missing(), &r);
    EXPECT_EQ(r, PX_VARIANT_FALSE);
  }
  // A null text as the source.
  ASSERT_EQ(o.LosslessRotate(nullptr, Missing(), &r), PX_S_OK);
  EXPECT_EQ(r, PX_VARIANT_FALSE);

  // Late binding reaches the same members.
  int32_t id = 0;
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"losslessrotate", &id), PX_S_OK);
  Variant args[] = {Variant(src.c_str())};
  Variant result;
  ASSERT_EQ(o.Invoke(id, DISPATCH_METHOD, args, 1, nullptr, 0, &result), PX_S_OK);
  EXPECT_EQ(result.vt, PX_VT_BOOL);
  EXPECT_EQ(result.u.boolVal, PX_VARIANT_TRUE);
}
