// The turn by three shears against FreeImage_Rotate, byte for byte, and the
// pooled passes against the one-line-at-a-time reference at 1, 2 and 7 threads.
#include "core/shear_turn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/options.h"

namespace pixavon {
namespace {

struct Kind {
  const char* name;
  FREE_IMAGE_TYPE type;
  unsigned bpp;
};

// Covers every bitmap kind the turn is compared on, from 1-bit up to 128-bit float RGBA; the 1-bit
// entry is handled specially in both tests.
const Kind kKinds[] = {
    {"1-bit", FIT_BITMAP, 1},   {"8-bit", FIT_BITMAP, 8},  {"24-bit", FIT_BITMAP, 24}, {"32-bit", FIT_BITMAP, 32},
    {"UINT16", FIT_UINT16, 16}, {"RGB16", FIT_RGB16, 48},  {"RGBA16", FIT_RGBA16, 64}, {"FLOAT", FIT_FLOAT, 32},
    {"RGBF", FIT_RGBF, 96},     {"RGBAF", FIT_RGBAF, 128},
};

bool IsFloat(FREE_IMAGE_TYPE t) { return t == FIT_FLOAT || t == FIT_RGBF || t == FIT_RGBAF; }

// Pseudo-random samples (floats between -0.5 and 1.5), a palette with a
// transparency table on 8-bit, and one metadata tag.
BitmapPtr Make(const Kind& k, unsigned w, unsigned h, uint32_t seed) {
  BitmapPtr b(FreeImage_AllocateT(k.type, int(w), int(h), int(k.bpp)));
  const unsigned line = FreeImage_GetLine(b.get());
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    if (IsFloat(k.type)) {
      for (unsigned i = 0; i < line / 4; ++i) {
        // Each sample advances the seed by a linear congruential step, so the same seed always
        // rebuilds the same bitmap for both turns to read.
        seed = seed * 1103515245u + 12345u;
        // Sixteen middle bits of the seed divided by 32768 give 0 to just under 2, less 0.5: bits
        // 0x8000 give 1.0 - 0.5 = 0.5, so samples run from -0.5 to under 1.5, out-of-range values
        // included.
        const float v = float((seed >> 8) & 0xFFFF) / 32768.0f - 0.5f;
        std::memcpy(p + 4 * i, &v, 4);
      }
    } else {
      // Integer kinds get seeded bytes across the whole line, both bytes of 16-bit samples
      // included.
      for (unsigned i = 0; i < line; ++i) {
        seed = seed * 1103515245u + 12345u;
        p[i] = BYTE(seed >> 16);
      }
    }
  }
  // Only the 8-bit kind carries a palette, transparency table and background colour, so Same has
  // something to compare in those checks.
  if (k.type == FIT_BITMAP && k.bpp == 8) {
    RGBQUAD* pal = FreeImage_GetPalette(b.get());
    for (unsigned i = 0; i < 256; ++i) pal[i] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
    BYTE table[5] = {0, 40, 255, 128, 7};
    FreeImage_SetTransparencyTable(b.get(), table, 5);
    RGBQUAD bk{1, 2, 3, 9};
    FreeImage_SetBackgroundColor(b.get(), &bk);
  }
  // Every kind carries one comment tag, so the metadata count compared by Same is nonzero.
  FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, b.get(), "Comment", "turned");
  return b;
}

// One pixel of background in the bitmap's own layout.
std::vector<BYTE> Background(const Kind& k) {
  // Sixteen bytes fit one pixel of the widest kind, four 32-bit floats; shorter layouts fill only
  // their leading bytes and leave the rest zero.
  std::vector<BYTE> bytes(16);
  if (IsFloat(k.type)) {
    const float v[4] = {0.25f, 1.0f, -0.125f, 0.75f};
    std::memcpy(bytes.data(), v, 16);
  } else if (k.type != FIT_BITMAP) {
    // Eight bytes, four WORDs, serve every 16-bit kind; the array's other four entries are zero
    // and are not copied.
    const WORD v[8] = {1000, 65535, 40000, 7};
    std::memcpy(bytes.data(), v, 8);
  } else {
    const BYTE v[4] = {0xF0, 0x80, 0x20, 0x7F};
    std::memcpy(bytes.data(), v, 4);
  }
  return bytes;
}

// Same size, type, scan lines (padding included), palette, transparency,
// background colour and metadata.
::testing::AssertionResult Same(FIBITMAP* a, FIBITMAP* b) {
  // Two null results count as the same, so a turn refused where FreeImage_Rotate refuses still
  // passes.
  if (!a || !b) return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "one is null";
  if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) ||
      FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
    return ::testing::AssertionFailure() << "size " << FreeImage_GetWidth(a) << "x" << FreeImage_GetHeight(a)
                                         << " against " << FreeImage_GetWidth(b) << "x" << FreeImage_GetHeight(b);
  // Comparing whole pitches, not just line widths, makes the padding bytes at each scan line's end
  // part of the match.
  const unsigned pitch = FreeImage_GetPitch(a);
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), pitch) != 0)
      return ::testing::AssertionFailure() << "scan line " << y << " differs";
  const unsigned colors = FreeImage_GetColorsUsed(a);
  if (colors != FreeImage_GetColorsUsed(b) ||
      (colors && std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), colors * sizeof(RGBQUAD)) != 0))
    return ::testing::AssertionFailure() << "palette differs";
  const unsigned count = FreeImage_GetTransparencyCount(a);
  if (count != FreeImage_GetTransparencyCount(b) || FreeImage_IsTransparent(a) != FreeImage_IsTransparent(b) ||
      (count && std::memcmp(FreeImage_GetTransparencyTable(a), FreeImage_GetTransparencyTable(b), count) != 0))
    return ::testing::AssertionFailure() << "transparency differs";
  RGBQUAD ca{}, cb{};
  const bool ha = FreeImage_GetBackgroundColor(a, &ca), hb = FreeImage_GetBackgroundColor(b, &cb);
  if (ha != hb || (ha && std::memcmp(&ca, &cb, sizeof ca) != 0))
    return ::testing::AssertionFailure() << "background colour differs";
  if (FreeImage_GetMetadataCount(FIMD_COMMENTS, a) != FreeImage_GetMetadataCount(FIMD_COMMENTS, b) ||
      FreeImage_GetDotsPerMeterX(a) != FreeImage_GetDotsPerMeterX(b))
    return ::testing::AssertionFailure() << "metadata or resolution differs";
  return ::testing::AssertionSuccess();
}

// Right angles in both signs, tiny and near-full turns, fractions, and angles past a full turn
// either way, such as 720.25 and -400.
const double kAngles[] = {0,     90,   180,   270, -90,    -45, 45,     30.5, -30.5,
                          359.9, 1e-3, -1e-3, 135, 225.75, 315, 720.25, -400};

TEST(ShearTurn, SameAsFreeImageRotate) {
  struct Size {
    unsigned w, h;
  } sizes[] = {{1, 1}, {1, 9}, {8, 1}, {16, 10}, {17, 11}, {40, 7}};
  for (const Kind& k : kKinds) {
    const std::vector<BYTE> bk = Background(k);
    // On a 2x2 bitmap TurnedHere is expected to answer true for every kind except 1-bit.
    EXPECT_EQ(TurnedHere(Make(k, 2, 2, 1).get()), k.bpp != 1) << k.name;
    for (const Size& s : sizes) {
      // The seed varies with size and depth: 17x11 at 24 bits gives 17*131 + 11 + 24 = 2262.
      BitmapPtr src = Make(k, s.w, s.h, s.w * 131 + s.h + k.bpp);
      for (double angle : kAngles)
        for (const void* background : {static_cast<const void*>(nullptr), static_cast<const void*>(bk.data())}) {
          BitmapPtr want(FreeImage_Rotate(src.get(), angle, background));
          BitmapPtr plain = TurnByShearsPlain(src.get(), angle, background);
          EXPECT_TRUE(Same(want.get(), plain.get()))
              << k.name << " " << s.w << "x" << s.h << " angle " << angle << (background ? " background" : "");
        }
    }
  }
}

// Large enough for the pool to split every pass.
TEST(ShearTurn, PooledSameAsReferenceAtAnyThreadCount) {
  for (const Kind& k : kKinds) {
    // 1-bit is skipped because TurnByShears refuses it away from right angles, and this list
    // includes 30.5 and -44.
    if (k.bpp == 1) continue;
    const std::vector<BYTE> bk = Background(k);
    BitmapPtr src = Make(k, 203, 131, k.bpp);
    for (double angle : {90.0, 180.0, 270.0, 30.5, -44.0, 200.0})
      for (const void* background : {static_cast<const void*>(nullptr), static_cast<const void*>(bk.data())}) {
        BitmapPtr want = TurnByShearsPlain(src.get(), angle, background);
        // Stops if the reference refuses, since two null results would pass Same without comparing
        // any pixels.
        ASSERT_TRUE(want);
        for (const char* threads : {"1", "2", "7"}) {
          // The same input is turned with the pool set to 1, 2 and 7 threads in turn.
          SetOption("threads", threads);
          BitmapPtr got = TurnByShears(src.get(), angle, background);
          EXPECT_TRUE(Same(want.get(), got.get())) << k.name << " angle " << angle << ", " << threads << " threads";
        }
        // Clears the option so the FreeImage_Rotate comparison and the following kinds run without
        // a forced thread count.
        ClearOption("threads");
        // Ties the pooled results back to FreeImage_Rotate through the reference they all matched.
        EXPECT_TRUE(Same(BitmapPtr(FreeImage_Rotate(src.get(), angle, background)).get(), want.get()))
            << k.name << " angle " << angle;
      }
  }
}

TEST(ShearTurn, RefusesWhatFreeImageRefuses) {
  // No bitmap, and a 1-bit bitmap turned by other than a right angle.
  EXPECT_FALSE(TurnByShears(nullptr, 30, nullptr));
  BitmapPtr bw(FreeImage_Allocate(9, 5, 1));
  // A 9x5 bitmap at 1 bit per pixel is refused at 30 degrees yet turned at 90.
  EXPECT_FALSE(TurnByShears(bw.get(), 30, nullptr));
  EXPECT_TRUE(TurnByShears(bw.get(), 90, nullptr));
}

}  // namespace
}  // namespace pixavon
