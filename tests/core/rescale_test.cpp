// The rescale on the pool against FreeImage_Rescale, byte for byte, over
// sizes, depths, filters and thread counts.
#include "core/rescale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/options.h"
#include "platform/pixel_memory.h"

namespace pixavon {
namespace {

// Pseudo-random bytes (runs of equal pixels too, so the rounding of flat
// areas is seen), a resolution and one metadata tag.
BitmapPtr Make(FREE_IMAGE_TYPE type, unsigned w, unsigned h, unsigned bpp, uint32_t seed) {
  BitmapPtr b(FreeImage_AllocateT(type, int(w), int(h), int(bpp)));
  const unsigned line = FreeImage_GetLine(b.get());
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    for (unsigned i = 0; i < line; ++i) {
      seed = seed * 1103515245u + 12345u;
      p[i] = (y / 3) % 4 == 1 ? BYTE(200 + (i % 3)) : BYTE(seed >> 16);
    }
  }
  FreeImage_SetDotsPerMeterX(b.get(), 2835);
  FreeImage_SetDotsPerMeterY(b.get(), 3937);
  FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, b.get(), "Comment", "scaled");
  return b;
}

::testing::AssertionResult Same(FIBITMAP* want, FIBITMAP* got) {
  if (!want || !got)
    return want == got ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "one is null";
  if (FreeImage_GetImageType(want) != FreeImage_GetImageType(got) || FreeImage_GetBPP(want) != FreeImage_GetBPP(got) ||
      FreeImage_GetWidth(want) != FreeImage_GetWidth(got) || FreeImage_GetHeight(want) != FreeImage_GetHeight(got) ||
      FreeImage_GetPitch(want) != FreeImage_GetPitch(got))
    return ::testing::AssertionFailure() << "size or depth differs";
  if (FreeImage_GetRedMask(want) != FreeImage_GetRedMask(got) ||
      FreeImage_GetBlueMask(want) != FreeImage_GetBlueMask(got) ||
      FreeImage_GetColorType(want) != FreeImage_GetColorType(got) ||
      FreeImage_IsTransparent(want) != FreeImage_IsTransparent(got) ||
      FreeImage_GetColorsUsed(want) != FreeImage_GetColorsUsed(got))
    return ::testing::AssertionFailure() << "header differs";
  const unsigned pitch = FreeImage_GetPitch(want);
  for (unsigned y = 0; y < FreeImage_GetHeight(want); ++y) {
    const BYTE* a = FreeImage_GetScanLine(want, int(y));
    const BYTE* b = FreeImage_GetScanLine(got, int(y));
    for (unsigned i = 0; i < pitch; ++i)
      if (a[i] != b[i])
        return ::testing::AssertionFailure()
               << "scan line " << y << " byte " << i << ": " << int(a[i]) << " against " << int(b[i]);
  }
  if (FreeImage_GetMetadataCount(FIMD_COMMENTS, want) != FreeImage_GetMetadataCount(FIMD_COMMENTS, got) ||
      FreeImage_GetDotsPerMeterX(want) != FreeImage_GetDotsPerMeterX(got) ||
      FreeImage_GetDotsPerMeterY(want) != FreeImage_GetDotsPerMeterY(got))
    return ::testing::AssertionFailure() << "metadata or resolution differs";
  return ::testing::AssertionSuccess();
}

const FREE_IMAGE_FILTER kFilters[] = {FILTER_BOX,     FILTER_BICUBIC,    FILTER_BILINEAR,
                                      FILTER_BSPLINE, FILTER_CATMULLROM, FILTER_LANCZOS3};

struct Change {
  unsigned w, h, tw, th;
};

// Shrinking, growing, one side only, one wider and the other shorter, by
// whole and by odd factors, to and from a single pixel.
const Change kChanges[] = {
    {1, 1, 1, 7},    {1, 1, 5, 5},     {7, 1, 1, 1},     {9, 9, 1, 1},     {16, 10, 8, 5},   {17, 11, 34, 22},
    {17, 11, 5, 3},  {40, 7, 41, 7},   {40, 7, 40, 19},  {40, 7, 39, 7},   {40, 7, 40, 3},   {13, 29, 31, 6},
    {31, 6, 13, 29}, {100, 3, 7, 300}, {3, 100, 300, 7}, {64, 48, 21, 17}, {21, 17, 64, 48}, {257, 5, 256, 4},
};

TEST(Rescale, SameAsFreeImageForEveryFilterAndSize) {
  for (unsigned bpp : {24u, 32u})
    for (const Change& c : kChanges) {
      BitmapPtr src = Make(FIT_BITMAP, c.w, c.h, bpp, c.w * 131 + c.h + bpp);
      for (FREE_IMAGE_FILTER f : kFilters) {
        BitmapPtr want(FreeImage_Rescale(src.get(), int(c.tw), int(c.th), f));
        BitmapPtr got = RescaleLikeFreeImage(src.get(), int(c.tw), int(c.th), f);
        EXPECT_TRUE(Same(want.get(), got.get()))
            << bpp << "-bit " << c.w << "x" << c.h << " to " << c.tw << "x" << c.th << " filter " << int(f);
      }
    }
}

// Large enough for every pass to be split, in each of the four shapes of
// work (along the rows only, across only, narrower, wider), and large enough
// for the result to live in pixel memory of our own.
TEST(Rescale, SameAtAnyThreadCount) {
  const Change changes[] = {{640, 480, 1280, 960}, {1280, 960, 640, 480}, {700, 500, 311, 500},
                            {700, 500, 700, 1003}, {300, 900, 901, 450},  {900, 300, 450, 901}};
  for (const Change& c : changes) {
    BitmapPtr src = Make(FIT_BITMAP, c.w, c.h, 24, c.w + c.h);
    for (FREE_IMAGE_FILTER f : {FILTER_BICUBIC, FILTER_BOX, FILTER_LANCZOS3}) {
      BitmapPtr want(FreeImage_Rescale(src.get(), int(c.tw), int(c.th), f));
      for (const char* threads : {"1", "2", "7"}) {
        SetOption("threads", threads);
        EXPECT_TRUE(Same(want.get(), RescaleLikeFreeImage(src.get(), int(c.tw), int(c.th), f).get()))
            << c.w << "x" << c.h << " to " << c.tw << "x" << c.th << " filter " << int(f) << ", " << threads
            << " threads";
      }
      ClearOption("threads");
    }
  }
  // A wide image shrunk to three rows: each output row reads thousands of
  // rows, more than a strip holds at once, so rows are computed again.
  {
    BitmapPtr wide = Make(FIT_BITMAP, 6000, 1500, 24, 9);
    BitmapPtr want(FreeImage_Rescale(wide.get(), 5999, 3, FILTER_BICUBIC));
    EXPECT_TRUE(Same(want.get(), RescaleLikeFreeImage(wide.get(), 5999, 3, FILTER_BICUBIC).get()));
  }
  BitmapPtr src = Make(FIT_BITMAP, 1200, 900, 32, 5);
  const uint64_t buffers = PixelMemoryBuffers();
  {
    BitmapPtr big = RescaleLikeFreeImage(src.get(), 2400, 1800, FILTER_CATMULLROM);
    ASSERT_TRUE(big);
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1);
  }
  EXPECT_EQ(PixelMemoryBuffers(), buffers);
}

// What is not 24- or 32-bit goes to FreeImage; what FreeImage refuses is
// refused.
TEST(Rescale, OtherKindsAndRefusals) {
  struct Kind {
    FREE_IMAGE_TYPE type;
    unsigned bpp;
  } kinds[] = {{FIT_BITMAP, 8}, {FIT_BITMAP, 16}, {FIT_UINT16, 16}, {FIT_RGBA16, 64}, {FIT_RGBF, 96}};
  for (const Kind& k : kinds) {
    BitmapPtr src = Make(k.type, 23, 17, k.bpp, 3);
    BitmapPtr want(FreeImage_Rescale(src.get(), 9, 40, FILTER_CATMULLROM));
    EXPECT_TRUE(Same(want.get(), RescaleLikeFreeImage(src.get(), 9, 40, FILTER_CATMULLROM).get())) << k.bpp;
  }
  BitmapPtr src = Make(FIT_BITMAP, 8, 6, 24, 1);
  EXPECT_TRUE(Same(BitmapPtr(FreeImage_Rescale(src.get(), 8, 6, FILTER_BOX)).get(),
                   RescaleLikeFreeImage(src.get(), 8, 6, FILTER_BOX).get()));
  EXPECT_FALSE(RescaleLikeFreeImage(nullptr, 5, 5, FILTER_BOX));
  EXPECT_FALSE(RescaleLikeFreeImage(src.get(), 0, 5, FILTER_BOX));
  EXPECT_FALSE(RescaleLikeFreeImage(src.get(), 5, -1, FILTER_BOX));
  EXPECT_FALSE(RescaleLikeFreeImage(src.get(), 5, 5, FREE_IMAGE_FILTER(99)));
}

}  // namespace
}  // namespace pixavon
