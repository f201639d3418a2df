/*
 * Tests the per-pixel filters and the tables behind them: threshold, solarize, posterize,
 * halftone, video, pixelate, offset, blinds and checkerboard, then the random filters noise, shift
 * and splash and the random generator they draw from. Colours passed to the filters are read as
 * 0xBBGGRR, and Pixel lists blue, green, red and alpha in that order, as the expected values show.
 * Random filters are checked by bounds and by two runs differing, since they seed from the clock,
 * except where FixClockSeedForTesting fixes the seed so the threaded and plain splash can be
 * compared byte for byte.
 */
#include "filters/pixel_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "filters/filter_test_util.h"
#include "platform/options.h"
#include "platform/random.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

// A pixel takes the high colour only when its luminance is above the level: at level 0 the two
// pixels of luminance 0 stay low, at level 2 the pixel of luminance 2 stays low too, and at 255 or
// 1000 even white stays low.
TEST(PixelFilters, ThresholdLevels) {
  BitmapPtr src = test::MakeBitmap(4, 1, 24);
  test::SetPixel(src.get(), 0, 0, Pixel{0, 0, 0, 255});
  test::SetPixel(src.get(), 1, 0, Pixel{0, 0, 1, 255});  // red 1: luminance 30 div 100 = 0
  test::SetPixel(src.get(), 2, 0, Pixel{0, 5, 0, 255});  // luminance 2
  test::SetPixel(src.get(), 3, 0, Pixel{255, 255, 255, 255});
  const Pixel low{0x33, 0x22, 0x11, 255}, high{0x66, 0x55, 0x44, 255};
  auto run = [&](uint32_t level) {
    CImagingEngine e;
    test::PutImage(e, src.get());
    // The arguments are level, low colour and high colour, which come back as the Pixels low and
    // high.
    EXPECT_TRUE(ops::FilterThreshold(e, level, 0x332211, 0x665544, {}));
    std::vector<Pixel> out;
    for (unsigned x = 0; x < 4; ++x) out.push_back(GetPixel(e.m_pImage.get(), x, 0));
    return out;
  };
  EXPECT_EQ(run(255), (std::vector<Pixel>{low, low, low, low}));
  EXPECT_EQ(run(1000), (std::vector<Pixel>{low, low, low, low}));
  EXPECT_EQ(run(0), (std::vector<Pixel>{low, low, high, high}));
  EXPECT_EQ(run(2), (std::vector<Pixel>{low, low, low, high}));
}

// Solarize inverts every entry at or above the level: level 0 inverts all, 255 only turns 255 into
// 0, and at 128 entry 127 is kept while 128 becomes 127 and 200 becomes 55.
TEST(PixelFilters, SolarizeAndPosterizeTables) {
  int32_t t[256];
  BuildSolarizeTable(0, t);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 255 - i);
  BuildSolarizeTable(255, t);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(t[i], i);
  EXPECT_EQ(t[255], 0);
  BuildSolarizeTable(128, t);
  EXPECT_EQ(t[127], 127);
  EXPECT_EQ(t[128], 127);
  EXPECT_EQ(t[200], 55);

  // Returns the distinct output values of a posterize table, which is its number of levels.
  auto levels = [](uint32_t level) {
    int32_t p[256];
    BuildPosterizeTable(level, p);
    return std::set<int32_t>(p, p + 256);
  };
  // Level 0 leaves only black and white; level 50 gives 17 steps; above 100 the count stays at 30,
  // so the level is capped at 100.
  EXPECT_EQ(levels(0), (std::set<int32_t>{0, 255}));
  EXPECT_EQ(levels(50).size(), 17u);
  EXPECT_EQ(levels(100).size(), 30u);
  EXPECT_EQ(levels(1000).size(), 30u);
  // Level 50: d = 255 / 16; each entry is round(round(i / d) * d).
  int32_t p[256];
  BuildPosterizeTable(50, p);
  const double d = 255.0 / 16;
  // For example i = 10: 10 / 15.9375 + 0.5 rounds down to 1, and 1 * 15.9375 + 0.5 rounds down to
  // 16.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], int(std::floor(std::floor(i / d + 0.5) * d + 0.5))) << i;

  // Applied through the channel table: only the chosen channels change.
  BitmapPtr src = test::MakeBitmap(2, 2, 32, 0x102030, 77);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterSolarize(e, 0, kRed, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 1), (Pixel{0x10, 0x20, 255 - 0x30, 77}));
}

TEST(PixelFilters, HalftoneIsTheBayerPattern) {
  static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // Grey 0x80 is 128, and 128 * 100 = 12800, so half of the 64 pattern entries fall below the
  // threshold of 32.
  BitmapPtr src = test::MakeBitmap(16, 12, 24, 0x808080);  // q = 12800 div 400 = 32
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterHalftone(e, 0, 0xFFFFFF, {}));
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 16; ++x) {
      unsigned s = 11 - y;  // scan line
      // White where the pattern entry is below 32, black otherwise.
      uint8_t v = kBayer[s % 8][x % 8] < 32 ? 255 : 0;
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), (Pixel{v, v, v, 255})) << x << "," << y;
    }
}

TEST(PixelFilters, VideoPatterns) {
  // Grid: columns 2, rows 6 of channel indices (0 blue, 1 green, 2 red).
  const int grid[6][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}};
  BitmapPtr src = test::MakeBitmap(4, 12, 24, 0x64C832);  // red 0x32, green 0xC8, blue 0x64
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterVideo(e, 0, {}));
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 4; ++x) {
      Pixel want{0x64, 0xC8, 0x32, 255};
      // The grid is indexed by image row y mod 6 and column x mod 2, so the 12 rows repeat it
      // twice.
      int ch = grid[y % 6][x % 2];
      // The chosen channel is doubled and capped at 255: blue 0x64 becomes 0xC8, green 0xC8 would
      // pass 255 and stays at 255, red 0x32 becomes 0x64; the other two channels keep their
      // values.
      if (ch == 0) want.b = 0xC8;  // 2v
      if (ch == 1) want.g = 255;   // v >= 128
      if (ch == 2) want.r = 0x64;
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), want) << x << "," << y;
    }
  // Stripes: one channel per row; an unknown mode acts as Grid.
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterVideo(e, 1, {}));
  // Mode 1: row 0 doubles blue, row 1 green, row 2 red, whatever the column.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 0), (Pixel{0xC8, 0xC8, 0x32, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 1), (Pixel{0x64, 0xFF, 0x32, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 2), (Pixel{0x64, 0xC8, 0x64, 255}));
  CImagingEngine a, b;
  test::PutImage(a, src.get());
  test::PutImage(b, src.get());
  // Mode 9 is not a known mode and must give the same bytes as mode 0.
  ASSERT_TRUE(ops::FilterVideo(a, 9, {}));
  ASSERT_TRUE(ops::FilterVideo(b, 0, {}));
  EXPECT_TRUE(test::SameBytes(a.m_pImage.get(), b.m_pImage.get()));
}

TEST(PixelFilters, Pixelate) {
  BitmapPtr src = test::NoiseBitmap(7, 5, 32, 21);
  CImagingEngine a, b;
  test::PutImage(a, src.get());
  test::PutImage(b, src.get());
  ASSERT_TRUE(ops::FilterPixelate(a, 1, true, {}));
  ASSERT_TRUE(ops::FilterPixelate(b, 2, true, {}));
  EXPECT_TRUE(test::SameBytes(a.m_pImage.get(), b.m_pImage.get()));  // size 1 acts as 2

  // Blocks of 3 from the top-left, cut at the edges: the alpha-weighted mean.
  test::PutImage(a, src.get());
  // A 7 x 5 image cut into blocks of 3 gives columns of 3, 3 and 1 pixels and rows of 3 and 2.
  ASSERT_TRUE(ops::FilterPixelate(a, 3, true, {}));
  for (unsigned by = 0; by < 5; by += 3)
    for (unsigned bx = 0; bx < 7; bx += 3) {
      // Sums of each channel weighted by alpha, of the alpha itself, and the pixel count.
      uint64_t sb = 0, sg = 0, sr = 0, sw = 0, n = 0;
      for (unsigned y = by; y < std::min(by + 3, 5u); ++y)
        for (unsigned x = bx; x < std::min(bx + 3, 7u); ++x) {
          Pixel p = GetPixel(src.get(), x, y);
          sb += p.b * p.a, sg += p.g * p.a, sr += p.r * p.a, sw += p.a, ++n;
        }
      // The colour is the alpha-weighted mean, truncated; a block whose alpha sums to 0 gets
      // colour 0; the alpha is the plain mean of the block.
      Pixel want{uint8_t(sw ? sb / sw : 0), uint8_t(sw ? sg / sw : 0), uint8_t(sw ? sr / sw : 0), uint8_t(sw / n)};
      for (unsigned y = by; y < std::min(by + 3, 5u); ++y)
        for (unsigned x = bx; x < std::min(bx + 3, 7u); ++x) ASSERT_EQ(GetPixel(a.m_pImage.get(), x, y), want);
    }
  // Without anti-aliasing every block copies its top-left pixel.
  test::PutImage(a, src.get());
  ASSERT_TRUE(ops::FilterPixelate(a, 3, false, {}));
  // Pixel (5, 4) lies in the block that starts at (3, 3).
  EXPECT_EQ(GetPixel(a.m_pImage.get(), 5, 4), GetPixel(src.get(), 3, 3));
}

TEST(PixelFilters, OffsetModes) {
  BitmapPtr src = test::NoiseBitmap(30, 6, 32, 8);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterOffset(e, 0, 0, kOffsetWrap, -1, -1, {}));
  // A zero offset must leave the bytes unchanged.
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));

  // Offset 10 to the right with wrapping: the output pixel x shows source pixel (x + 20) mod 30,
  // i.e. x - 10 wrapped round.
  ASSERT_TRUE(ops::FilterOffset(e, 10, 0, kOffsetWrap, -1, -1, {}));
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 30; ++x)
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), GetPixel(src.get(), (x + 20) % 30, y));

  test::PutImage(e, src.get());
  // Repeating the edge: the first 10 columns repeat source column 0, and a vertical offset of -2
  // moves the image up, so the last two rows repeat source row 5.
  ASSERT_TRUE(ops::FilterOffset(e, 10, -2, kOffsetRepeatEdge, -1, -1, {}));
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 30; ++x)
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), GetPixel(src.get(), x < 10 ? 0 : x - 10, std::min(y + 2, 5u)));

  test::PutImage(e, src.get());
  // The three freed rows take the red background at opacity 50, which comes out as alpha 127; row
  // 3 shows source row 0.
  ASSERT_TRUE(ops::FilterOffset(e, 0, 3, kOffsetBackground, 0x0000FF, 50, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 4, 2), (Pixel{0, 0, 255, 127}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 4, 3), GetPixel(src.get(), 4, 0));
  // The engine's background (white at opacity 0 after a reset) for -1.
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterOffset(e, -5, 0, kOffsetBackground, -1, -1, {}));
  // Shifting 5 to the left frees columns 25 to 29.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 29, 0), (Pixel{255, 255, 255, 0}));
  // Offsets beyond the size are clamped to it: a full wrap changes nothing.
  test::PutImage(e, src.get());
  // 1000 and -1000 become 30 and -6, one whole turn each way.
  ASSERT_TRUE(ops::FilterOffset(e, 1000, -1000, kOffsetWrap, -1, -1, {}));
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));
}

TEST(PixelFilters, BlindsRunFromTheImageToTheColour) {
  BitmapPtr src = test::MakeBitmap(30, 25, 24, 0x204080);
  CImagingEngine e;
  test::PutImage(e, src.get());
  // Horizontal blinds 10 rows high in red at opacity 100; within a band the colour's weight v runs
  // from 0 on the first row to 255 on the tenth.
  ASSERT_TRUE(ops::FilterBlinds(e, 10, false, false, 0x0000FF, 100, true, {}));
  for (unsigned y = 0; y < 25; ++y) {
    int v = int(std::trunc(255.0 / 9 * (y % 10)));
    // For example y = 1: v = 28, so red goes from 0x80 to 128 + 127 * 28 / 255 = 141.
    auto mix = [&](int c, int target) { return uint8_t(c + (target - c) * v / 255); };
    ASSERT_EQ(GetPixel(e.m_pImage.get(), 2, y), (Pixel{mix(0x20, 0), mix(0x40, 0), mix(0x80, 255), 255})) << y;
  }
  // Horizontal blinds are capped by the width: 5 pixels wide gives blinds of 5 rows.
  BitmapPtr narrow = test::MakeBitmap(5, 25, 24, 0);
  test::PutImage(e, narrow.get());
  ASSERT_TRUE(ops::FilterBlinds(e, 10, false, false, 0x0000FF, 100, true, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 4), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 5), (Pixel{0, 0, 0, 255}));
  // One pixel across, every row starts a band: untouched, or all colour when inverted.
  BitmapPtr line = test::MakeBitmap(1, 6, 24, 0x204080);
  for (bool invert : {false, true}) {
    test::PutImage(e, line.get());
    ASSERT_TRUE(ops::FilterBlinds(e, 10, false, invert, 0x0000FF, 100, true, {}));
    for (unsigned y = 0; y < 6; ++y)
      ASSERT_EQ(GetPixel(e.m_pImage.get(), 0, y), invert ? (Pixel{0, 0, 255, 255}) : (Pixel{0x20, 0x40, 0x80, 255}))
          << y;
  }
  // 32-bit without alpha blending keeps the alpha; inverted vertical blinds
  // start at the full colour.
  BitmapPtr rgba = test::MakeBitmap(12, 12, 32, 0, 0);
  test::PutImage(e, rgba.get());
  // Vertical blinds 4 columns wide, inverted, in blue without alpha blending: column 0 gets the
  // full colour yet keeps alpha 0, and column 3 is back to the image.
  ASSERT_TRUE(ops::FilterBlinds(e, 4, true, true, 0xFF0000, 100, false, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 1), (Pixel{255, 0, 0, 0}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 1), (Pixel{0, 0, 0, 0}));
  test::PutImage(e, rgba.get());
  // With alpha blending the alpha follows the weight too: 255 in column 0 and 170 in column 1, two
  // thirds of 255.
  ASSERT_TRUE(ops::FilterBlinds(e, 4, true, true, 0xFF0000, 100, true, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 1), (Pixel{255, 0, 0, 170}));
}

TEST(PixelFilters, Checkerboard) {
  BitmapPtr src = test::NoiseBitmap(20, 18, 32, 2);
  CImagingEngine e;
  test::PutImage(e, src.get());
  // Size 8 with -1 for both colours: white and 0xCC grey squares, white at the top left,
  // alternating by (x / 8 + y / 8) mod 2, opaque at opacity 100.
  ASSERT_TRUE(ops::FilterCheckerboard(e, 8, -1, -1, 100, {}));
  for (unsigned y = 0; y < 18; ++y)
    for (unsigned x = 0; x < 20; ++x) {
      uint8_t v = ((x / 8 + y / 8) % 2) ? 0xCC : 0xFF;
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), (Pixel{v, v, v, 255}));
    }
  test::PutImage(e, src.get());
  // Size 0 with red and 0x1FFFFFF at opacity 50: pixel (0, 0) is red, (1, 0) already white, both
  // with alpha 127.
  ASSERT_TRUE(ops::FilterCheckerboard(e, 0, 0x0000FF, 0x1FFFFFF, 50, {}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), (Pixel{0, 0, 255, 127}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 0), (Pixel{255, 255, 255, 127}));
}

TEST(PixelFilters, RandomFiltersDifferAndStayInBounds) {
  BitmapPtr grey = test::MakeBitmap(40, 30, 24, 0x808080);
  CImagingEngine a, b;
  test::PutImage(a, grey.get());
  test::PutImage(b, grey.get());
  ASSERT_TRUE(ops::FilterNoise(a, 10, false, {}));
  ASSERT_TRUE(ops::FilterNoise(b, 10, false, {}));
  // Two runs draw different numbers, since each call seeds from the clock.
  EXPECT_FALSE(test::SameBytes(a.m_pImage.get(), b.m_pImage.get()));
  // Grey noise: the same value in each channel, at most 3.4641 * 40 * 1.27 away.
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 0; x < 40; ++x) {
      Pixel p = GetPixel(a.m_pImage.get(), x, y);
      ASSERT_EQ(p.r, p.g);
      ASSERT_EQ(p.r, p.b);
      // The bound 176 is 3.4641 * 40 * 1.27, which is 175.97 rounded up.
      ASSERT_LE(std::abs(int(p.r) - 128), 176);
    }
  test::PutImage(a, grey.get());
  ASSERT_TRUE(ops::FilterNoise(a, 10, true, {}));
  int coloured = 0;
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 0; x < 40; ++x) {
      Pixel p = GetPixel(a.m_pImage.get(), x, y);
      // With noise per channel, at least one pixel must stop being grey.
      coloured += p.r != p.g || p.g != p.b;
    }
  EXPECT_GT(coloured, 0);

  // Shift: every row is its original moved by at most a pixels, the freed
  // pixels repeating the edge.
  BitmapPtr src = test::NoiseBitmap(40, 30, 24, 17);
  test::PutImage(a, src.get());
  test::PutImage(b, src.get());
  ASSERT_TRUE(ops::FilterShift(a, 6, {}));
  ASSERT_TRUE(ops::FilterShift(b, 6, {}));
  // Two shifts differ, as each seeds from the clock.
  EXPECT_FALSE(test::SameBytes(a.m_pImage.get(), b.m_pImage.get()));
  for (unsigned y = 0; y < 30; ++y) {
    bool explained = false;
    for (int n = -6; n <= 6 && !explained; ++n) {
      bool ok = true;
      for (unsigned x = 0; x < 40 && ok; ++x)
        ok = GetPixel(a.m_pImage.get(), x, y) == GetPixel(src.get(), unsigned(std::clamp(int(x) + n, 0, 39)), y);
      explained = ok;
    }
    ASSERT_TRUE(explained) << "row " << y;
  }

  // Splash: every pixel comes from the s x s neighbourhood (s = 5 here).
  test::PutImage(a, src.get());
  test::PutImage(b, src.get());
  // Level 5 means a 5 x 5 neighbourhood, so the source pixel lies at most 2 away in each
  // direction, clamped at the edges.
  ASSERT_TRUE(ops::FilterSplash(a, 5, {}));
  ASSERT_TRUE(ops::FilterSplash(b, 5, {}));
  EXPECT_FALSE(test::SameBytes(a.m_pImage.get(), b.m_pImage.get()));
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 0; x < 40; ++x) {
      Pixel p = GetPixel(a.m_pImage.get(), x, y);
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx)
          found = p == GetPixel(src.get(), unsigned(std::clamp(int(x) + dx, 0, 39)),
                                unsigned(std::clamp(int(y) + dy, 0, 29)));
      ASSERT_TRUE(found) << x << "," << y;
    }
}

// In place against the whole copy: thin and thick pieces (1, 2 and 7
// threads make 4, 8 and 28 pieces), odd and even squares, squares too large
// for pieces (the whole copy), and images of one and two lines.
TEST(PixelFilters, SplashInPlaceSameAsFromACopy) {
  // Width, height, bits per pixel and splash level of each case; the last cases cover images of
  // one and two lines and level 0.
  struct Case {
    unsigned w, h, bpp;
    uint32_t level;
  } cases[] = {{40, 300, 24, 3},  {41, 301, 32, 4}, {33, 997, 24, 9}, {60, 400, 32, 20},
               {50, 120, 24, 40}, {7, 1, 24, 5},    {9, 2, 32, 8},    {3, 500, 24, 0}};
  // With a fixed clock seed, SplashPlain and every Splash run draw the same numbers, so their
  // bytes can be compared.
  FixClockSeedForTesting(777);
  for (const Case& c : cases) {
    BitmapPtr src = test::NoiseBitmap(c.w, c.h, c.bpp, c.w + c.h);
    BitmapPtr want = test::Clone(src.get());
    // The reference: SplashPlain on a whole copy.
    ASSERT_TRUE(SplashPlain(want.get(), c.level));
    // A one-line image may come out unchanged, so the check that splash did something is made only
    // for taller images.
    if (c.h > 1) {
      EXPECT_FALSE(test::SameBytes(want.get(), src.get())) << c.w << "x" << c.h;
    }
    for (const char* threads : {"1", "2", "7"}) {
      SetOption("threads", threads);
      BitmapPtr got = test::Clone(src.get());
      ASSERT_TRUE(Splash(got.get(), c.level));
      EXPECT_TRUE(test::SameBytes(want.get(), got.get()))
          << c.w << "x" << c.h << " level " << c.level << ", " << threads << " threads";
    }
  }
  // Clears the thread setting so later tests run with the default.
  ClearOption("threads");
  FixClockSeedForTesting(0);
}

TEST(PixelFilters, GeneratorRange) {
  // The same seed must give the same first value.
  RandomSeed(12345);
  int first = RandomNext();
  RandomSeed(12345);
  EXPECT_EQ(RandomNext(), first);
  for (int i = 0; i < 100000; ++i) {
    int v = RandomNext();
    ASSERT_GE(v, 0);
    // Every draw lies in 0 to 32767, 15 bits.
    ASSERT_LE(v, 32767);
  }
  // Seeds from the clock change between calls.
  RandomSeedFromClock();
  // Two draws make one 30-bit number, at most 32767 * 32768 + 32767, which fits an int; two seeds
  // matching by chance become much less likely than with one draw.
  int a = RandomNext() * 32768 + RandomNext();
  RandomSeedFromClock();
  int b = RandomNext() * 32768 + RandomNext();
  EXPECT_NE(a, b);
}

TEST(PixelFilters, NoImage) {
  // An engine that never had an image loaded.
  CImagingEngine e;
  EXPECT_FALSE(ops::FilterThreshold(e, 3, 0, 0xFFFFFF, {}));
  EXPECT_FALSE(ops::FilterNoise(e, 10, false, {}));
  EXPECT_FALSE(ops::FilterOffset(e, 0, 0, kOffsetWrap, -1, -1, {}));
  EXPECT_FALSE(ops::FilterCheckerboard(e, 8, -1, -1, 100, {}));
}

}  // namespace
}  // namespace pixavon
