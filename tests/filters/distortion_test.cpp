#include "filters/distortion.h"

#include <gtest/gtest.h>

#include <array>

#include "filters/filter_test_util.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

template <typename F>
BitmapPtr Filtered(FIBITMAP* src, F&& op, bool expect = true) {
  CImagingEngine e;
  test::PutImage(e, src);
  EXPECT_EQ(op(e), expect);
  return std::move(e.m_pImage);
}

TEST(Distortion, IdentityMaps) {
  for (auto size : {std::pair{40u, 40u}, std::pair{37u, 23u}, std::pair{101u, 77u}})
    for (unsigned bpp : {24u, 32u}) {
      BitmapPtr src = test::NoiseBitmap(size.first, size.second, bpp, size.first + bpp, true);
      BitmapPtr whirl =
          Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterWhirlPinch(e, 0, 0, false, {}); });
      EXPECT_TRUE(test::SameBytes(whirl.get(), src.get())) << size.first << "x" << size.second;
      // Refraction 1 bends nothing; pixels outside the lens stay as well.
      BitmapPtr lens =
          Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterLens(e, 0, false, false, -1, -1, {}); });
      EXPECT_TRUE(test::SameBytes(lens.get(), src.get())) << size.first << "x" << size.second;
      // With anti-aliasing the 2x copy only softens the image.
      Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterWhirlPinch(e, 0, 0, true, {}); });
    }
}

TEST(Distortion, LensBackgroundClearPaintsOutsideTheLens) {
  BitmapPtr src = test::NoiseBitmap(40, 30, 32, 4, true);
  BitmapPtr out =
      Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterLens(e, 5, false, true, 0x00FF00, 40, {}); });
  EXPECT_EQ(GetPixel(out.get(), 0, 0), (Pixel{0, 255, 0, 102}));  // a corner lies outside
  EXPECT_EQ(GetPixel(out.get(), 39, 29), (Pixel{0, 255, 0, 102}));
  EXPECT_NE(GetPixel(out.get(), 20, 15), (Pixel{0, 255, 0, 102}));  // the middle is inside
  // Without the clear the corners keep their pixels.
  out = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterLens(e, 5, false, false, 0x00FF00, 40, {}); });
  EXPECT_EQ(GetPixel(out.get(), 0, 0), GetPixel(src.get(), 0, 0));
}

TEST(Distortion, ClampedArguments) {
  BitmapPtr src = test::NoiseBitmap(30, 26, 32, 8, true);
  auto same = [&](auto a, auto b) {
    BitmapPtr x = Filtered(src.get(), a), y = Filtered(src.get(), b);
    return test::SameBytes(x.get(), y.get());
  };
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterWhirl(e, 720, true, {}); },
                   [](CImagingEngine& e) { return ops::FilterWhirl(e, 360, true, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterWhirl(e, -720, false, {}); },
                   [](CImagingEngine& e) { return ops::FilterWhirl(e, -360, false, {}); }));
  EXPECT_FALSE(same([](CImagingEngine& e) { return ops::FilterWhirl(e, 90, false, {}); },
                    [](CImagingEngine& e) { return ops::FilterWhirl(e, 360, false, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterPinch(e, 300, false, {}); },
                   [](CImagingEngine& e) { return ops::FilterPinch(e, 100, false, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterPinch(e, -300, false, {}); },
                   [](CImagingEngine& e) { return ops::FilterPinch(e, -100, false, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterWhirl(e, 45, false, {}); },
                   [](CImagingEngine& e) { return ops::FilterWhirlPinch(e, 45, 0, false, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterFractalTrace(e, 0, true, {}); },
                   [](CImagingEngine& e) { return ops::FilterFractalTrace(e, 1, true, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterLens(e, 100, false, false, -1, -1, {}); },
                   [](CImagingEngine& e) { return ops::FilterLens(e, 1000, false, false, -1, -1, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterIllusion(e, 0, {}); },
                   [](CImagingEngine& e) { return ops::FilterIllusion(e, 1, {}); }));
}

TEST(Distortion, PinchScalesTheCentre) {
  // A bright centre dot. The pinch factor sin(r * pi / 2) ^ -p makes a
  // positive pinch sample farther out (the dot shrinks, pulled in) and a
  // negative one sample nearer the centre (the dot grows).
  BitmapPtr src = test::MakeBitmap(41, 41, 24, 0);
  for (unsigned y = 18; y <= 22; ++y)
    for (unsigned x = 18; x <= 22; ++x) test::SetPixel(src.get(), x, y, Pixel{255, 255, 255, 255});
  auto lit = [](FIBITMAP* b) {
    int n = 0;
    for (unsigned y = 0; y < 41; ++y)
      for (unsigned x = 0; x < 41; ++x) n += GetPixel(b, x, y).r > 128;
    return n;
  };
  BitmapPtr plus = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterPinch(e, 100, false, {}); });
  BitmapPtr minus = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterPinch(e, -100, false, {}); });
  EXPECT_LT(lit(plus.get()), lit(src.get()));
  EXPECT_GT(lit(minus.get()), lit(src.get()));
}

TEST(Distortion, RippleShiftsRowsWithWrapAround) {
  // Rows that differ only from row to row are unchanged by a horizontal ripple.
  BitmapPtr rows = test::MakeBitmap(100, 100, 24);
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 0; x < 100; ++x) test::SetPixel(rows.get(), x, y, Pixel{uint8_t(y), uint8_t(2 * y), 7, 255});
  BitmapPtr out = Filtered(
      rows.get(), [](CImagingEngine& e) { return ops::FilterRipple(e, 20, 5, false, false, false, false, {}); });
  EXPECT_TRUE(test::SameBytes(out.get(), rows.get()));

  // Columns of distinct values: each pixel comes from within 5 (+1 for the
  // blend) columns, wrapping around the edges.
  BitmapPtr cols = test::MakeBitmap(100, 100, 24);
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 0; x < 100; ++x) test::SetPixel(cols.get(), x, y, Pixel{uint8_t(2 * x), 0, 0, 255});
  out = Filtered(cols.get(),
                 [](CImagingEngine& e) { return ops::FilterRipple(e, 20, 5, false, false, false, false, {}); });
  int moved = 0;
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 0; x < 100; ++x) {
      int v = GetPixel(out.get(), x, y).b;
      bool near = false;
      for (int d = -6; d <= 6 && !near; ++d) {
        int c = (int(x) + d + 100) % 100;
        int lo = 2 * c, hi = 2 * ((c + 1) % 100);
        near = (v >= std::min(lo, hi) && v <= std::max(lo, hi));
      }
      ASSERT_TRUE(near) << x << "," << y << " " << v;
      moved += v != 2 * int(x);
    }
  EXPECT_GT(moved, 0);
  // The vertical ripple leaves column-only images unchanged in the middle rows.
  out = Filtered(cols.get(),
                 [](CImagingEngine& e) { return ops::FilterRipple(e, 20, 5, true, false, false, false, {}); });
  for (unsigned y = 10; y < 90; ++y)
    for (unsigned x = 0; x < 100; ++x) ASSERT_EQ(GetPixel(out.get(), x, y), GetPixel(cols.get(), x, y));
}

TEST(Distortion, NarrowRegions) {
  BitmapPtr src = test::NoiseBitmap(20, 20, 24, 3);
  // One pixel wide: refused without anti-aliasing (the cylinder never uses it).
  Region column{5, 0, 1, 20};
  BitmapPtr out = Filtered(
      src.get(), [&](CImagingEngine& e) { return ops::FilterCylinder(e, false, column); }, false);
  EXPECT_TRUE(test::SameBytes(out.get(), src.get()));
  Filtered(
      src.get(), [&](CImagingEngine& e) { return ops::FilterWhirl(e, 90, false, column); }, false);
  Filtered(
      src.get(),
      [&](CImagingEngine& e) {
        return ops::FilterWave(e, 3, 3, false, Region{0, 7, 20, 1});
      },
      false);
  // With anti-aliasing a one-pixel region doubles to two pixels.
  Filtered(
      src.get(), [&](CImagingEngine& e) { return ops::FilterWhirl(e, 90, true, column); }, true);
  // A refused stripe leaves the image as it was (its band is not painted).
  out = Filtered(
      src.get(), [&](CImagingEngine& e) { return ops::FilterStripe(e, 5, 50, true, false, false, 0xFF, 100, column); },
      false);
  EXPECT_TRUE(test::SameBytes(out.get(), src.get()));
}

TEST(Distortion, StripeBand) {
  BitmapPtr src = test::MakeBitmap(40, 20, 32, 0x123456, 255);
  // Horizontal stripes, amplitude 50: trunc(20 * 50 * 75 / 100 / 100) = 7 rows
  // at the top in the background colour before the mapping; the mapping
  // moves rows down by g / 2 = 3.75 (frequency 0: h = 0), so the top row
  // samples from within the painted band and row 10 from the image.
  BitmapPtr out = Filtered(
      src.get(), [](CImagingEngine& e) { return ops::FilterStripe(e, 0, 50, false, false, false, 0x0000FF, 100, {}); });
  EXPECT_EQ(GetPixel(out.get(), 10, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(out.get(), 10, 10), (Pixel{0x12, 0x34, 0x56, 255}));
}

TEST(Distortion, IllusionKeepsTheCentre) {
  BitmapPtr src = test::NoiseBitmap(40, 30, 32, 10);
  BitmapPtr out = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterIllusion(e, 7, {}); });
  EXPECT_EQ(GetPixel(out.get(), 20, 15), GetPixel(src.get(), 20, 15));
  EXPECT_FALSE(test::SameBytes(out.get(), src.get()));
}

TEST(Distortion, InterpolatePixel) {
  auto px = [](uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return std::array<BYTE, 4>{b, g, r, a}; };
  BYTE out[4];
  auto p = px(10, 20, 30, 40);
  CVantorImagingFilterDistortion::InterpolatePixel(p.data(), p.data(), p.data(), p.data(), 0.5, 0.5, true, out);
  EXPECT_EQ((std::array<BYTE, 4>{out[0], out[1], out[2], out[3]}), p);
  // Opaque samples: plain bilinear, alpha 255.
  auto a = px(0, 0, 0, 255), b = px(100, 200, 50, 255);
  CVantorImagingFilterDistortion::InterpolatePixel(a.data(), b.data(), a.data(), b.data(), 0.5, 0.25, true, out);
  EXPECT_EQ((std::array<BYTE, 4>{out[0], out[1], out[2], out[3]}), px(50, 100, 25, 255));
  // Transparent samples: white with alpha 0.
  auto t = px(9, 9, 9, 0), u = px(1, 2, 3, 0);
  CVantorImagingFilterDistortion::InterpolatePixel(t.data(), u.data(), t.data(), u.data(), 0.5, 0.5, true, out);
  EXPECT_EQ((std::array<BYTE, 4>{out[0], out[1], out[2], out[3]}), px(255, 255, 255, 0));
  // Half transparent: premultiplied, so the transparent sample's colour does
  // not leak in: alpha 127, colour (200 * 255 * 0.5) div 127.
  auto c = px(200, 200, 200, 255);
  CVantorImagingFilterDistortion::InterpolatePixel(c.data(), t.data(), c.data(), t.data(), 0.5, 0.0, true, out);
  EXPECT_EQ(out[3], 127);
  EXPECT_EQ(out[0], 25500 / 127);
}

TEST(Distortion, NoImage) {
  CImagingEngine e;
  EXPECT_FALSE(ops::FilterLens(e, 5, true, false, -1, -1, {}));
  EXPECT_FALSE(ops::FilterFractalTrace(e, 3, true, {}));
  EXPECT_FALSE(ops::FilterIllusion(e, 3, {}));
}

}  // namespace
}  // namespace pixavon
