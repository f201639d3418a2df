// The memory check that guards images of a size the caller chooses.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/rescale.h"
#include "engine/bitmaps.h"
#include "platform/options.h"
#include "platform/pixel_memory.h"

#include <sys/resource.h>

namespace pixavon {
namespace {

TEST(MemoryCheck, SmallBlocksPassAndImpossibleOnesFail) {
  EXPECT_TRUE(MemoryCanHold(0));
  EXPECT_TRUE(MemoryCanHold(255ull << 20));
  EXPECT_FALSE(MemoryCanHold(1ull << 62));
  EXPECT_TRUE(MemoryCanHoldBitmap(4000, 3000, 32));
  // 2^32 x 2^31 pixels is beyond any machine; sides above 2^32 are refused outright.
  EXPECT_FALSE(MemoryCanHoldBitmap(1ull << 32, 1ull << 31, 8));
  EXPECT_FALSE(MemoryCanHoldBitmap((1ull << 32) + 1, 1, 8));
}

TEST(MemoryCheck, AllocateAndRescaleRefuseWhatCannotBeHeld) {
  BitmapPtr small = AllocateBitmap(3, 2, 24);
  ASSERT_TRUE(small);
  EXPECT_EQ(FreeImage_GetWidth(small.get()), 3u);
  EXPECT_EQ(FreeImage_GetLine(small.get()), 9u);
  EXPECT_FALSE(AllocateBitmap(0, 2, 24));
  EXPECT_FALSE(AllocateBitmap(2147483647, 2147483647, 32));
  EXPECT_FALSE(RescaleBitmap(small.get(), 2147483647, 2147483647, FILTER_BOX));
  BitmapPtr big = RescaleBitmap(small.get(), 30, 20, FILTER_BOX);
  ASSERT_TRUE(big);
  EXPECT_EQ(FreeImage_GetHeight(big.get()), 20u);
}

TEST(MemoryCheck, TheAddressSpaceLimitBinds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves the address space itself";
#else
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  ASSERT_TRUE(statm);
  ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
  std::fclose(statm);
  struct rlimit tight = saved;
  tight.rlim_cur = rlim_t(pages) * 4096 + (64ull << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const bool small = MemoryCanHold(1 << 20), large = MemoryCanHold(128ull << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_TRUE(small);
  EXPECT_FALSE(large);  // below the 256 MiB that pass without asking, yet beyond the limit
#endif
}

TEST(MemoryCheck, ThePolicyLimitsPixelsOfNewImages) {
  ASSERT_TRUE(SetOption("max_output_pixels", "100"));
  EXPECT_TRUE(MemoryCanHoldBitmap(10, 10, 24));
  EXPECT_FALSE(MemoryCanHoldBitmap(11, 10, 24));
  EXPECT_FALSE(AllocateBitmap(101, 1, 24));
  ClearOption("max_output_pixels");
  EXPECT_TRUE(MemoryCanHoldBitmap(11, 10, 24));
}

// Large 24- and 32-bit bitmaps get their rows from pixel memory of our own:
// the same bitmap FreeImage_Allocate makes, given back with it.
TEST(MemoryCheck, LargeBitmapsOverOwnPixelsLookLikeFreeImagesOwn) {
  const uint64_t buffers = PixelMemoryBuffers(), bytes = PixelMemoryBytes();
  for (unsigned bpp : {24u, 32u}) {
    const unsigned w = 1021, h = 700;  // rows padded for 24 bits
    BitmapPtr own = AllocateBitmap(w, h, bpp);
    BitmapPtr theirs(FreeImage_Allocate(int(w), int(h), int(bpp)));
    ASSERT_TRUE(own && theirs);
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1) << bpp;
    EXPECT_EQ(PixelMemoryBytes() - bytes, uint64_t(FreeImage_GetPitch(theirs.get())) * h) << bpp;
    EXPECT_EQ(FreeImage_GetPitch(own.get()), FreeImage_GetPitch(theirs.get()));
    EXPECT_EQ(FreeImage_GetBPP(own.get()), bpp);
    EXPECT_EQ(FreeImage_GetImageType(own.get()), FIT_BITMAP);
    EXPECT_EQ(FreeImage_GetColorType(own.get()), FreeImage_GetColorType(theirs.get()));
    EXPECT_EQ(FreeImage_GetRedMask(own.get()), FreeImage_GetRedMask(theirs.get()));
    EXPECT_EQ(FreeImage_GetBlueMask(own.get()), FreeImage_GetBlueMask(theirs.get()));
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(own.get()), FreeImage_GetDotsPerMeterX(theirs.get()));
    EXPECT_EQ(FreeImage_GetColorsUsed(own.get()), 0u);
    for (unsigned y = 0; y < h; y += 233)
      for (unsigned i = 0; i < FreeImage_GetPitch(own.get()); ++i)
        ASSERT_EQ(FreeImage_GetScanLine(own.get(), int(y))[i], 0) << y;
    // A clone is FreeImage's own copy; the buffer goes with the bitmap.
    BitmapPtr copy(FreeImage_Clone(own.get()));
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1);
    own.reset();
    EXPECT_EQ(PixelMemoryBuffers(), buffers) << bpp;
    EXPECT_EQ(PixelMemoryBytes(), bytes) << bpp;
  }
  // Small ones stay FreeImage's.
  BitmapPtr small = AllocateBitmap(100, 100, 32);
  EXPECT_EQ(PixelMemoryBuffers(), buffers);
}

// The working copies the filters read from: every row, padding included, at
// any thread count; large 24- and 32-bit ones in pixel memory of our own.
TEST(MemoryCheck, CopiesOfPixelsHoldEveryRow) {
  const uint64_t buffers = PixelMemoryBuffers();
  struct Case {
    unsigned w, h, bpp;
    bool own;
  } cases[] = {{1021, 700, 24, true}, {700, 401, 32, true}, {100, 100, 24, false}, {1021, 700, 8, false}};
  for (const Case& c : cases) {
    BitmapPtr b(FreeImage_Allocate(int(c.w), int(c.h), int(c.bpp)));
    const unsigned pitch = FreeImage_GetPitch(b.get());
    for (unsigned y = 0; y < c.h; ++y)
      for (unsigned i = 0; i < pitch; ++i) FreeImage_GetScanLine(b.get(), int(y))[i] = BYTE(y * 7 + i);
    for (const char* threads : {"1", "2", "7"}) {
      SetOption("threads", threads);
      BitmapPtr copy = CopyPixels(b.get());
      ASSERT_TRUE(copy);
      EXPECT_EQ(PixelMemoryBuffers(), buffers + (c.own ? 1 : 0)) << c.w << " " << c.bpp;
      ASSERT_EQ(FreeImage_GetPitch(copy.get()), pitch);
      ASSERT_EQ(FreeImage_GetBPP(copy.get()), c.bpp);
      for (unsigned y = 0; y < c.h; ++y)
        ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(copy.get(), int(y)), FreeImage_GetScanLine(b.get(), int(y)), pitch),
                  0)
            << c.w << " " << c.bpp << " row " << y << ", " << threads << " threads";
    }
    ClearOption("threads");
  }
  EXPECT_EQ(PixelMemoryBuffers(), buffers);
}

}  // namespace
}  // namespace pixavon
