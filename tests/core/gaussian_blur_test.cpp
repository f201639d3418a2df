/*
 * Verifies CGaussianBlur byte for byte against a slow reference of the same recursive filter, then
 * checks its sigma, constant and opaque images, a transparent hole and refused input. Ref derives
 * fourth-order coefficients for one radius and filters a line with a forward and a backward pass.
 * ReferenceBlur premultiplies 32-bit colour by alpha, filters every column then every row, and
 * divides the alpha back out.
 */
#include "core/gaussian_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace pixavon {
namespace {

// A straightforward reference of the recursive filter: coefficients derived
// here from the formulas, one line at a time, edge terms by explicit index
// tests, premultiplied alpha on 32-bit.
struct Ref {
  double n0, n1, n2, n3, m1, m2, m3, m4, d1, d2, d3, d4, gc, ga;
  explicit Ref(uint32_t radius) {
    // Sigma grows linearly with the radius; radius 2 gives 3 / sqrt(2 ln 255) ≈ 0.90, the value
    // SigmaOfTheRadius expects.
    double sigma = (radius + 1.0) / std::sqrt(2.0 * std::log(255.0));
    double s = sigma * std::sqrt(2.0 * M_PI);
    double a0 = 1.6803 / s, c0 = -0.6803 / s, a1 = 3.735 / s, c1 = -0.2598 / s;
    double w0 = 0.6318 / sigma, w1 = 1.997 / sigma, b0 = 1.783 / sigma, b1 = 1.723 / sigma;
    double E0 = std::exp(-b0), E1 = std::exp(-b1);
    n0 = a0 + c0;
    n1 = E0 * (a1 * std::sin(w0) - (2 * c0 + a0) * std::cos(w0)) +
         E1 * (c1 * std::sin(w1) - (2 * a0 + c0) * std::cos(w1));
    n2 = 2 * E0 * E1 *
             ((a0 + c0) * std::cos(w1) * std::cos(w0) - std::cos(w1) * a1 * std::sin(w0) -
              std::cos(w0) * c1 * std::sin(w1)) +
         c0 * E0 * E0 + a0 * E1 * E1;
    n3 =
        E0 * E1 * E1 * (a1 * std::sin(w0) - a0 * std::cos(w0)) + E0 * E0 * E1 * (c1 * std::sin(w1) - c0 * std::cos(w1));
    d1 = -2 * E1 * std::cos(w1) - 2 * E0 * std::cos(w0);
    d2 = 4 * std::cos(w1) * std::cos(w0) * E0 * E1 + E1 * E1 + E0 * E0;
    d3 = -2 * std::cos(w0) * E0 * E1 * E1 - 2 * std::cos(w1) * E0 * E0 * E1;
    d4 = E0 * E0 * E1 * E1;
    m1 = n1 - d1 * n0;
    m2 = n2 - d2 * n0;
    m3 = n3 - d3 * n0;
    m4 = 0.0 - d4 * n0;
    double D = 1 + d1 + d2 + d3 + d4;
    // gc and ga are each pass's response to a constant input of 1 (numerator sum over 1 plus the
    // denominator sum), used to seed the recursion at the line ends.
    gc = (n0 + n1 + n2 + n3) / D;
    ga = (m1 + m2 + m3 + m4) / D;
  }

  std::vector<uint8_t> Line(const std::vector<uint8_t>& in) const {
    int n = int(in.size());
    // Indices outside the line repeat the edge sample, so even a line of one pixel can be
    // filtered.
    auto X = [&](int k) { return double(in[k < 0 ? 0 : (k >= n ? n - 1 : k)]); };
    std::vector<double> yp(n), ym(n);
    // History before the forward pass starts is the steady state of a line that stays at its first
    // value, so a constant line yields a constant forward response.
    auto YP = [&](int k) { return k < 0 ? gc * X(0) : yp[k]; };
    auto YM = [&](int k) { return k >= n ? ga * X(n - 1) : ym[k]; };
    for (int k = 0; k < n; ++k)
      yp[k] = n0 * X(k) + n1 * X(k - 1) + n2 * X(k - 2) + n3 * X(k - 3) - d1 * YP(k - 1) - d2 * YP(k - 2) -
              d3 * YP(k - 3) - d4 * YP(k - 4);
    for (int k = n - 1; k >= 0; --k)
      ym[k] = m1 * X(k + 1) + m2 * X(k + 2) + m3 * X(k + 3) + m4 * X(k + 4) - d1 * YM(k + 1) - d2 * YM(k + 2) -
              d3 * YM(k + 3) - d4 * YM(k + 4);
    std::vector<uint8_t> out(n);
    for (int k = 0; k < n; ++k) {
      // The two passes are summed, truncated toward zero and clamped, so 255.7 becomes 255 and
      // -3.2 becomes 0.
      double v = std::trunc(yp[k] + ym[k]);
      out[k] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return out;
  }
};

// Reference blur over raw scan lines (scan line 0 first), bytes per pixel c.
void ReferenceBlur(FIBITMAP* b, uint32_t rh, uint32_t rv) {
  unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), c = FreeImage_GetBPP(b) / 8;
  // Radii below 2 become 2 and larger ones are cut to the side they run along, so radius 100 on a
  // 13-wide image acts as 13.
  rh = rh < 2 ? 2 : std::min(rh, w);
  rv = rv < 2 ? 2 : std::min(rv, h);
  auto px = [&](unsigned x, unsigned y) { return FreeImage_GetScanLine(b, int(y)) + x * c; };
  // Premultiplying uses integer division: colour 200 at alpha 128 becomes 100.
  if (c == 4)
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) px(x, y)[k] = uint8_t(px(x, y)[k] * px(x, y)[3] / 255);
  Ref vert(rv), horz(rh);
  // Columns are filtered before rows and each pass stores bytes, so swapping the order would
  // change the rounding.
  for (unsigned x = 0; x < w; ++x)
    for (unsigned k = 0; k < c; ++k) {
      std::vector<uint8_t> line(h);
      for (unsigned y = 0; y < h; ++y) line[y] = px(x, y)[k];
      line = vert.Line(line);
      for (unsigned y = 0; y < h; ++y) px(x, y)[k] = line[y];
    }
  for (unsigned y = 0; y < h; ++y)
    for (unsigned k = 0; k < c; ++k) {
      std::vector<uint8_t> line(w);
      for (unsigned x = 0; x < w; ++x) line[x] = px(x, y)[k];
      line = horz.Line(line);
      for (unsigned x = 0; x < w; ++x) px(x, y)[k] = line[x];
    }
  if (c == 4)
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x) {
        unsigned a = px(x, y)[3];
        // Alpha 0 is skipped to avoid dividing by it, and alpha 255 because the colour is already
        // final; otherwise colour 100 at alpha 128 becomes 100 * 255 / 128 = 199.
        if (a == 0 || a == 255) continue;
        for (int k = 0; k < 3; ++k) px(x, y)[k] = uint8_t(std::min(255u, px(x, y)[k] * 255u / a));
      }
}

BitmapPtr Noise(unsigned w, unsigned h, unsigned bpp, uint32_t seed) {
  BitmapPtr b = test::MakeBitmap(w, h, bpp);
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    for (unsigned i = 0; i < w * bpp / 8; ++i) {
      // A linear congruential step whose bits 16 to 23 become each byte; the seed carries from row
      // to row, so one seed fixes the whole image.
      seed = seed * 1103515245u + 12345u;
      p[i] = uint8_t(seed >> 16);
    }
  }
  return b;
}

bool SameBytes(FIBITMAP* a, FIBITMAP* b) {
  // Only width times bytes per pixel are compared on each scan line, so row padding is ignored; b
  // must match a in size and depth.
  unsigned h = FreeImage_GetHeight(a), n = FreeImage_GetWidth(a) * FreeImage_GetBPP(a) / 8;
  for (unsigned y = 0; y < h; ++y)
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), n) != 0) return false;
  return true;
}

TEST(GaussianBlur, EqualsTheReferenceFilter) {
  // Sizes that exercise partial strips and partial row groups, short lines
  // (shorter than the recursion) and radii that are limited by the side.
  struct Case {
    unsigned w, h, bpp;
    uint32_t rh, rv;
  } cases[] = {{37, 23, 24, 0, 0}, {37, 23, 32, 5, 3}, {70, 41, 24, 10, 0}, {13, 50, 32, 100, 7},
               {1, 9, 24, 3, 3},   {9, 1, 32, 3, 3},   {2, 2, 24, 2, 2},    {45, 33, 24, 33, 60}};
  for (const Case& c : cases) {
    BitmapPtr a = Noise(c.w, c.h, c.bpp, c.w * 31 + c.h);
    BitmapPtr b(FreeImage_Clone(a.get()));
    ASSERT_TRUE(CGaussianBlur(a.get(), c.rh, c.rv).Apply());
    ReferenceBlur(b.get(), c.rh, c.rv);
    EXPECT_TRUE(SameBytes(a.get(), b.get())) << c.w << "x" << c.h << "x" << c.bpp << " r " << c.rh << "," << c.rv;
  }
}

TEST(GaussianBlur, SigmaOfTheRadius) {
  EXPECT_NEAR(GaussianSigma(2), 0.90, 0.005);
  EXPECT_NEAR(GaussianSigma(10), 3.30, 0.005);
}

TEST(GaussianBlur, KeepsConstantImagesAndOpacity) {
  for (uint32_t value : {0u, 1u, 77u, 200u, 254u, 255u})
    for (uint32_t r : {0u, 2u, 9u, 100u}) {
      // Every radius, including 0 and one larger than the image, must return the grey exactly, so
      // no rounding drift or edge error is tolerated.
      BitmapPtr b = test::MakeBitmap(30, 20, 32, value * 0x010101u, 255);
      ASSERT_TRUE(CGaussianBlur(b.get(), r, r).Apply());
      for (unsigned y = 0; y < 20; ++y)
        for (unsigned x = 0; x < 30; ++x)
          ASSERT_EQ(test::GetPixel(b.get(), x, y), (test::Pixel{uint8_t(value), uint8_t(value), uint8_t(value), 255}))
              << value << " r " << r;
    }
  // An opaque image with varied colours stays opaque.
  BitmapPtr n = Noise(25, 25, 32, 7);
  for (unsigned y = 0; y < 25; ++y)
    for (unsigned x = 0; x < 25; ++x) {
      test::Pixel p = test::GetPixel(n.get(), x, y);
      p.a = 255;
      test::SetPixel(n.get(), x, y, p);
    }
  ASSERT_TRUE(CGaussianBlur(n.get(), 6, 6).Apply());
  for (unsigned y = 0; y < 25; ++y)
    for (unsigned x = 0; x < 25; ++x) ASSERT_EQ(test::GetPixel(n.get(), x, y).a, 255);
}

TEST(GaussianBlur, TransparentPixelInsideRedBecomesRed) {
  BitmapPtr b = test::MakeBitmap(11, 11, 32, 0x0000FF, 255);
  // The hole's green carries alpha 0, so premultiplying erases it; after the blur only red reaches
  // the centre, while the alpha lands strictly between 0 and 255.
  test::SetPixel(b.get(), 5, 5, test::Pixel{0, 200, 0, 0});
  ASSERT_TRUE(CGaussianBlur(b.get(), 2, 2).Apply());
  test::Pixel p = test::GetPixel(b.get(), 5, 5);
  EXPECT_GT(p.a, 0);
  EXPECT_LT(p.a, 255);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.b, 0);
}

TEST(GaussianBlur, RefusesWhatItCannotBlur) {
  EXPECT_FALSE(CGaussianBlur(nullptr, 2, 2).Apply());
  BitmapPtr eight(FreeImage_Allocate(4, 4, 8));
  EXPECT_FALSE(CGaussianBlur(eight.get(), 2, 2).Apply());
}

}  // namespace
}  // namespace pixavon
