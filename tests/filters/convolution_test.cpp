/*
 * Tests the convolution filters by recomputing expected pixels independently. The filters covered
 * are fixed 3 by 3 kernels, custom 5 by 5 kernels with scale and offset, edge detect, emboss,
 * unsharp mask and average blur. Replicated padding, kernel files read from disk or a local HTTP
 * server, and filtering limited to a region are also checked. Each case puts a noise or flat
 * bitmap into a fresh engine with PutImage and compares channels through GetPixel.
 */
#include "filters/convolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/gaussian_blur.h"
#include "filters/filter_test_util.h"
#include "platform/text.h"
#include "support/http_server.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

// The kernel sum of one channel at (x, y) from the top, read from the image
// itself (valid two pixels inside the edges).
int KernelSum(FIBITMAP* b, const Kernel5& k, unsigned x, unsigned y, int ch) {
  int s = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      // Kernel row r reads image row y + 2 - r counted from the top, so row 0 looks two rows below
      // the pixel and row 4 two rows above; column c reads x + c - 2.
      Pixel p = GetPixel(b, x + c - 2, y + 2 - r);
      int v = ch == 0 ? p.b : (ch == 1 ? p.g : p.r);
      s += k[5 * r + c] * v;
    }
  return s;
}

uint8_t Expected(int s, int scale, int offset) {
  // Integer division truncates toward zero before the offset is added; for example, a sum of -7
  // with scale 4 gives -1 and clamps to 0.
  int v = s / scale + offset;
  return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

TEST(Convolution, FixedKernelsEqualTheirKernelSums) {
  struct Case {
    bool (*op)(CImagingEngine&, Region);
    int k[9];
    int scale;
  } cases[] = {
      {ops::FilterBlurSmooth, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
      {ops::FilterSharpen, {-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8},
      {ops::FilterSharpenMore, {-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4},
      {ops::FilterSharpenEdges, {-1, -1, -1, -1, 22, -1, -1, -1, -1}, 14},
      {ops::FilterMeanRemoval, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1},
  };
  BitmapPtr src = test::NoiseBitmap(12, 10, 32, 99);
  for (const Case& c : cases) {
    Kernel5 k{};
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) k[5 * (r + 1) + q + 1] = c.k[3 * r + q];
    CImagingEngine e;
    test::PutImage(e, src.get());
    ASSERT_TRUE(c.op(e, {}));
    // Only pixels at least two away from every edge are checked, so the window never leaves the 12
    // by 10 image.
    for (unsigned y = 2; y < 8; ++y)
      for (unsigned x = 2; x < 10; ++x) {
        Pixel p = GetPixel(e.m_pImage.get(), x, y);
        ASSERT_EQ(p.b, Expected(KernelSum(src.get(), k, x, y, 0), c.scale, 0)) << c.scale << " at " << x << "," << y;
        ASSERT_EQ(p.g, Expected(KernelSum(src.get(), k, x, y, 1), c.scale, 0));
        ASSERT_EQ(p.r, Expected(KernelSum(src.get(), k, x, y, 2), c.scale, 0));
        ASSERT_EQ(p.a, GetPixel(src.get(), x, y).a);  // alpha is not changed
      }
  }
}

TEST(Convolution, CustomKernelIdentityAndShift) {
  for (unsigned bpp : {24u, 32u}) {
    BitmapPtr src = test::NoiseBitmap(9, 8, bpp, 5);
    Kernel5 identity{};
    // Index 12 is row 2, column 2, the centre.
    identity[12] = 1;  // nC3
    CImagingEngine e;
    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::FilterCustom(e, identity, 1, 0, {}));
    EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get())) << bpp;

    Kernel5 up{};
    up[2] = 1;  // nC1: each pixel takes the value two rows below
    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::FilterCustom(e, up, 1, 0, {}));
    // The last two rows have no source two rows below, so they are skipped.
    for (unsigned y = 0; y + 2 < 8; ++y)
      for (unsigned x = 0; x < 9; ++x) {
        Pixel got = GetPixel(e.m_pImage.get(), x, y), want = GetPixel(src.get(), x, y + 2);
        // The shift moves colour only; each pixel keeps its own alpha.
        want.a = GetPixel(src.get(), x, y).a;
        ASSERT_EQ(got, want) << x << "," << y;
      }
  }
}

TEST(Convolution, ScaleOffsetAndKernelClamps) {
  BitmapPtr src = test::MakeBitmap(6, 6, 24, 0x604020);  // red 0x20, green 0x40, blue 0x60
  auto run = [&](const Kernel5& k, int scale, int offset) {
    CImagingEngine e;
    test::PutImage(e, src.get());
    EXPECT_TRUE(ops::FilterCustom(e, k, scale, offset, {}));
    return GetPixel(e.m_pImage.get(), 3, 3);
  };
  Kernel5 k{};
  k[12] = 1;
  // On this flat image the centre-only kernel gives v / scale + offset per channel. Scale -5 or
  // 10000 acts as 9999, so 0x60 / 9999 truncates to 0, and offset 7 then gives 7.
  EXPECT_EQ(run(k, 0, 0), (Pixel{0x60, 0x40, 0x20, 255}));           // scale 0 acts as 1
  EXPECT_EQ(run(k, -5, 0), (Pixel{0, 0, 0, 255}));                   // -5 acts as 9999
  EXPECT_EQ(run(k, 10000, 7), (Pixel{7, 7, 7, 255}));                // 10000 acts as 9999
  EXPECT_EQ(run(k, 1, 300), (Pixel{255, 255, 255, 255}));            // clamped to 255
  EXPECT_EQ(run(k, 1, -50), (Pixel{0x60 - 50, 0x40 - 50, 0, 255}));  // clamped to 0
  k[12] = 5000;                                                      // clamped to 999
  EXPECT_EQ(run(k, 999, 0), (Pixel{0x60, 0x40, 0x20, 255}));
  k[12] = -5000;  // clamped to -999; -v div 999 + 255 (truncating toward zero)
  // Worked for blue: -999 × 0x60 / 999 = -96, and -96 + 255 = 159, which is 255 - 0x60.
  EXPECT_EQ(run(k, 999, 255), (Pixel{255 - 0x60, 255 - 0x40, 255 - 0x20, 255}));
}

// On a flat image every edge-detect type gives a uniform grey (255, 127 and 0 for types 0 to 2),
// and emboss gives 128 at any angle, including ones past 360. Alpha 200 is kept throughout.
TEST(Convolution, EdgeDetectAndEmbossOnFlatImages) {
  BitmapPtr flat = test::MakeBitmap(7, 5, 32, 0x336699, 200);
  const struct {
    int type;
    uint8_t grey;
  } edge[] = {{0, 255}, {1, 127}, {2, 0}};
  for (auto c : edge) {
    CImagingEngine e;
    test::PutImage(e, flat.get());
    ASSERT_TRUE(ops::FilterEdgeDetect(e, c.type, {}));
    for (unsigned y = 0; y < 5; ++y)
      for (unsigned x = 0; x < 7; ++x)
        ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), (Pixel{c.grey, c.grey, c.grey, 200}));
  }
  for (uint32_t angle : {0u, 45u, 200u, 360u, 5000u}) {
    CImagingEngine e;
    test::PutImage(e, flat.get());
    ASSERT_TRUE(ops::FilterEmboss(e, angle, {}));
    for (unsigned y = 0; y < 5; ++y)
      for (unsigned x = 0; x < 7; ++x) ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), (Pixel{128, 128, 128, 200}));
  }
}

TEST(Convolution, EmbossAtAngleZeroWeighsLeftMinusRight) {
  // Columns of different greys, every row alike.
  BitmapPtr src = test::MakeBitmap(8, 4, 24);
  for (unsigned x = 0; x < 8; ++x)
    for (unsigned y = 0; y < 4; ++y)
      test::SetPixel(src.get(), x, y, Pixel{uint8_t(x * 30), uint8_t(x * 30), uint8_t(x * 30), 255});
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterEmboss(e, 0, {}));
  for (unsigned x = 1; x < 7; ++x) {
    // At angle 0 the left neighbours weigh cos 45°, cos 0° and cos -45°, and the right ones cos
    // 135°, cos 180° and cos -135°, over three equal rows. Neighbour columns here always differ by
    // 60, so t = -60 × 2.414 ≈ -144.9 for each x, and v clamps to 0.
    double t = std::cos(M_PI / 4) * ((x - 1) * 30.0) + std::cos(3 * M_PI / 4) * ((x + 1) * 30.0) +
               1.0 * ((x - 1) * 30.0) + std::cos(M_PI) * ((x + 1) * 30.0) + std::cos(-M_PI / 4) * ((x - 1) * 30.0) +
               std::cos(-3 * M_PI / 4) * ((x + 1) * 30.0);
    // std::trunc matches the engine's truncation toward zero before the 128 offset is added.
    int v = int(std::trunc(t)) + 128;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    EXPECT_EQ(GetPixel(e.m_pImage.get(), x, 2).r, v) << x;
  }
}

TEST(Convolution, UnsharpMask) {
  BitmapPtr src = test::NoiseBitmap(20, 15, 32, 3);
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterUnsharpMask(e, 0, 5, {}));
  // An amount of 0 leaves the image byte for byte unchanged.
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));

  // Amount 20 adds once the difference between the image and its blur.
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::FilterUnsharpMask(e, 20, 4, {}));
  BitmapPtr blurred = test::Clone(src.get());
  ASSERT_TRUE(CGaussianBlur(blurred.get(), 4, 4).Apply());
  for (unsigned y = 0; y < 15; ++y)
    for (unsigned x = 0; x < 20; ++x) {
      Pixel s = GetPixel(src.get(), x, y), b = GetPixel(blurred.get(), x, y), got = GetPixel(e.m_pImage.get(), x, y);
      auto v = [](int a, int bl) {
        // This is 2 × a - blur with truncation; for example, a = 100 and blur = 90 give 110.
        int r = (20000 * a - 10000 * bl) / 10000;
        return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
      };
      ASSERT_EQ(got, (Pixel{v(s.b, b.b), v(s.g, b.g), v(s.r, b.r), s.a})) << x << "," << y;
    }
}

// The alpha-weighted mean over the window x - p .. x + p - 1 (edge pixels
// repeated), scan lines likewise.
Pixel WindowMean(FIBITMAP* b, int x, int s, int p) {
  // Colour means are weighted by alpha, so transparent pixels add no colour, while alpha is the
  // plain mean over the 2p by 2p window. The window runs from x - p to x + p - 1, half a pixel off
  // centre.
  int w = int(FreeImage_GetWidth(b)), h = int(FreeImage_GetHeight(b));
  uint64_t sb = 0, sg = 0, sr = 0, sa = 0;
  for (int yy = s - p; yy < s + p; ++yy)
    for (int xx = x - p; xx < x + p; ++xx) {
      int cx = std::clamp(xx, 0, w - 1), cy = std::clamp(yy, 0, h - 1);
      Pixel q = GetPixel(b, unsigned(cx), unsigned(h - 1 - cy));  // scan line cy
      sb += q.b * q.a, sg += q.g * q.a, sr += q.r * q.a, sa += q.a;
    }
  // A fully transparent window gives colour 0 instead of dividing by zero.
  return Pixel{uint8_t(sa ? sb / sa : 0), uint8_t(sa ? sg / sa : 0), uint8_t(sa ? sr / sa : 0),
               uint8_t(sa / (4 * p * p))};
}

TEST(Convolution, AverageBlurWindows) {
  struct Case {
    unsigned w, h;
    uint32_t amount;
    int p;  // half window
  } cases[] = {{20, 12, 3, 1}, {50, 30, 100, 5}, {20, 12, 0, 1}, {8, 6, 5, 1} /* narrow: smallest window */};
  for (const Case& c : cases) {
    BitmapPtr src = test::NoiseBitmap(c.w, c.h, 32, c.w + c.amount);
    CImagingEngine e;
    test::PutImage(e, src.get());
    ASSERT_TRUE(ops::FilterBlurAverage(e, c.amount, {}));
    for (unsigned s = 0; s < c.h; ++s)
      for (unsigned x = 0; x < c.w; ++x)
        ASSERT_EQ(GetPixel(e.m_pImage.get(), x, c.h - 1 - s), WindowMean(src.get(), int(x), int(s), c.p))
            << c.amount << " at " << x << "," << s;
  }
  // An opaque image stays opaque.
  BitmapPtr opaque = test::NoiseBitmap(16, 16, 32, 1, true);
  CImagingEngine e;
  test::PutImage(e, opaque.get());
  ASSERT_TRUE(ops::FilterBlurAverage(e, 3, {}));
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x) ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y).a, 255);
}

TEST(Convolution, PadBitmapReplicated) {
  BitmapPtr src = test::NoiseBitmap(3, 2, 24, 8);
  // Padding by 2 adds two pixels on every side (3 by 2 becomes 7 by 6) and yields 32 bits even
  // from a 24-bit source.
  BitmapPtr padded = PadBitmapReplicated(src.get(), 2);
  ASSERT_TRUE(padded);
  ASSERT_EQ(FreeImage_GetWidth(padded.get()), 7u);
  ASSERT_EQ(FreeImage_GetBPP(padded.get()), 32u);
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 7; ++x) {
      // Each border pixel copies the nearest edge pixel of the source.
      Pixel want = GetPixel(src.get(), std::clamp(int(x) - 2, 0, 2), std::clamp(int(y) - 2, 0, 1));
      ASSERT_EQ(GetPixel(padded.get(), x, y), want) << x << "," << y;
    }
}

// A kernel file: 25 big-endian values, scale, offset.
std::vector<uint8_t> KernelFile(const Kernel5& k, int scale, int offset) {
  std::vector<uint8_t> b;
  auto put = [&](int v) {
    // Going through uint16_t gives the two's-complement word for negatives, so -1 is written as
    // 0xFF 0xFF.
    b.push_back(uint8_t(uint16_t(v) >> 8));
    b.push_back(uint8_t(v));
  };
  for (int v : k) put(v);
  put(scale);
  put(offset);
  // There are 27 words of two bytes each, 54 bytes in all.
  return b;
}

TEST(Convolution, CustomFilterFiles) {
  test::TempDir dir;
  Kernel5 k{};
  k[12] = -1;  // negative values are two's complement
  // A centre of -1 with scale 1 and offset 255 computes 255 - v, which inverts each channel.
  std::vector<uint8_t> bytes = KernelFile(k, 1, 255);
  ASSERT_EQ(bytes.size(), 54u);
  bytes.push_back(99);  // bytes past the first 54 are ignored
  std::string good = dir.File("invert.acf"), shortFile = dir.File("short.acf");
  FILE* f = std::fopen(good.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  f = std::fopen(shortFile.c_str(), "wb");
  std::fwrite(bytes.data(), 1, 53, f);
  std::fclose(f);

  BitmapPtr src = test::NoiseBitmap(6, 5, 24, 4);
  CImagingEngine e;
  test::PutImage(e, src.get());
  // Neither the 53-byte file nor the missing one may touch the image, as the byte comparison below
  // confirms.
  EXPECT_FALSE(ops::FilterCustomFromFile(e, ToUtf16(shortFile), {}));
  EXPECT_FALSE(ops::FilterCustomFromFile(e, ToUtf16(dir.File("missing.acf")), {}));
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));
  ASSERT_TRUE(ops::FilterCustomFromFile(e, ToUtf16(good), {}));
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 6; ++x) {
      Pixel s = GetPixel(src.get(), x, y);
      // Alpha is 255 because the source has 24 bits and no alpha of its own.
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y),
                (Pixel{uint8_t(255 - s.b), uint8_t(255 - s.g), uint8_t(255 - s.r), 255}));
    }
  CImagingEngine empty;
  EXPECT_FALSE(ops::FilterCustomFromFile(empty, ToUtf16(good), {}));
}

TEST(Convolution, CustomFilterFromURLNeedsExactly54Bytes) {
  // Proxies are bypassed for local addresses, so requests reach the test server directly.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  test::HttpTestServer server;
  ASSERT_TRUE(server.Start());
  BitmapPtr src = test::NoiseBitmap(8, 8, 24, 6);
  CImagingEngine e;
  test::PutImage(e, src.get());
  // Over HTTP, 55 bytes fail as well as 53, unlike the file loader, which ignores extra bytes.
  for (int n : {53, 55}) {
    EXPECT_FALSE(ops::FilterCustomFromURL(e, ToUtf16(server.Url("/data?n=" + std::to_string(n))), {})) << n;
    EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), src.get()));
  }
  // The served pattern as a kernel file gives what FilterCustom gives.
  std::vector<uint8_t> pattern(54);
  // The pattern bytes are arbitrary; ParseKernelFile decodes them into the kernel, scale and
  // offset that the URL result must match.
  for (size_t i = 0; i < 54; ++i) pattern[i] = uint8_t((i * 31 + 7) & 255);
  Kernel5 k;
  int32_t scale, offset;
  ASSERT_TRUE(ParseKernelFile(pattern.data(), pattern.size(), k, scale, offset));
  CImagingEngine expected;
  test::PutImage(expected, src.get());
  ASSERT_TRUE(ops::FilterCustom(expected, k, scale, offset, {}));
  ASSERT_TRUE(ops::FilterCustomFromURL(e, ToUtf16(server.Url("/data?n=54")), {}));
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), expected.m_pImage.get()));
}

TEST(Convolution, RegionsAndMissingImage) {
  BitmapPtr src = test::NoiseBitmap(30, 20, 24, 12);
  CImagingEngine e;
  test::PutImage(e, src.get());
  // The region is x 5, y 4, width 10, height 8; pixels outside it must stay unchanged, while some
  // inside must change.
  ASSERT_TRUE(ops::FilterBlurSmooth(e, Region{5, 4, 10, 8}));
  int changedInside = 0;
  for (unsigned y = 0; y < 20; ++y)
    for (unsigned x = 0; x < 30; ++x) {
      bool inside = x >= 5 && x < 15 && y >= 4 && y < 12;
      bool same = GetPixel(e.m_pImage.get(), x, y) == GetPixel(src.get(), x, y);
      if (!inside) {
        ASSERT_TRUE(same) << x << "," << y;
      }
      changedInside += !same;
    }
  EXPECT_GT(changedInside, 0);

  // Without an image, every filter returns false.
  CImagingEngine empty;
  EXPECT_FALSE(ops::FilterBlurGaussian(empty, 2, 2, {}));
  EXPECT_FALSE(ops::FilterBlurAverage(empty, 3, {}));
  EXPECT_FALSE(ops::FilterSharpen(empty, {}));
  EXPECT_FALSE(ops::FilterEmboss(empty, 0, {}));
  EXPECT_FALSE(ops::FilterUnsharpMask(empty, 20, 2, {}));
  EXPECT_FALSE(ops::FilterCustom(empty, Kernel5{}, 1, 0, {}));
}

}  // namespace
}  // namespace pixavon
