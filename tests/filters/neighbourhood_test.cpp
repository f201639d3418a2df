/*
 * Runs the neighbourhood filters (median, despeckle, oil paint, zoom and radial blur, tile
 * reflect, lens flare, soft glow) on copies of small bitmaps and checks their output byte for byte
 * or pixel by pixel. Each filter runs through Filtered on its own engine, so one case never sees
 * another's image. The tests pin where parameters are clamped or act as other values, which
 * settings leave the image unchanged, how a region limits the change, and that every checked
 * filter returns false when the engine holds no image.
 */
#include "filters/neighbourhood.h"

#include <gtest/gtest.h>

#include "core/gaussian_blur.h"
#include "filters/filter_test_util.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

// Runs an operation on a fresh engine holding a copy of `src`.
template <typename F>
BitmapPtr Filtered(FIBITMAP* src, F&& op) {
  // A new engine for every call, so no image or state from an earlier operation reaches the next
  // one.
  CImagingEngine e;
  test::PutImage(e, src);
  // EXPECT rather than ASSERT, so the image is still returned when the filter fails and the
  // comparison that follows also reports the failure.
  EXPECT_TRUE(op(e));
  // The bitmap is moved out of the engine before it is destroyed; the caller owns the result.
  return std::move(e.m_pImage);
}

// Each pair must give identical bytes: median level 1 acts as 2, 100 is capped at 25, despeckle is
// a median of level 2, oil paint 0 acts as 1, tile reflect 100 acts as 45, and a flare centre far
// outside the image acts as its last pixel.
TEST(Neighbourhood, LevelsThatActAsOthers) {
  BitmapPtr src = test::NoiseBitmap(24, 18, 32, 31);
  // Filters two fresh copies of the same source and compares them byte for byte.
  auto same = [&](auto a, auto b) {
    BitmapPtr x = Filtered(src.get(), a), y = Filtered(src.get(), b);
    return test::SameBytes(x.get(), y.get());
  };
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterMedian(e, 1, {}); },
                   [](CImagingEngine& e) { return ops::FilterMedian(e, 2, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterMedian(e, 100, {}); },
                   [](CImagingEngine& e) { return ops::FilterMedian(e, 25, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterDespeckle(e, {}); },
                   [](CImagingEngine& e) { return ops::FilterMedian(e, 2, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterOilPaint(e, 0, {}); },
                   [](CImagingEngine& e) { return ops::FilterOilPaint(e, 1, {}); }));
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterTileReflect(e, 100, 2, 1, false, {}); },
                   [](CImagingEngine& e) { return ops::FilterTileReflect(e, 45, 2, 1, false, {}); }));
  // The image is 24 x 18, so (23, 17) is its last column and last row; 5000, 5000 is expected to
  // be moved there.
  EXPECT_TRUE(same([](CImagingEngine& e) { return ops::FilterLensFlare(e, 5000, 5000, {}); },
                   [](CImagingEngine& e) { return ops::FilterLensFlare(e, 23, 17, {}); }));
}

TEST(Neighbourhood, BlursThatChangeNothing) {
  BitmapPtr src = test::NoiseBitmap(21, 14, 32, 5);
  // The unary plus turns each capture-less lambda into a plain function pointer, so the braced
  // list has one element type to loop over.
  for (auto op : {+[](CImagingEngine& e) { return ops::FilterBlurZoom(e, 0, {}); },
                  +[](CImagingEngine& e) { return ops::FilterBlurZoom(e, 1, {}); },
                  +[](CImagingEngine& e) { return ops::FilterBlurRadial(e, 0, {}); },
                  +[](CImagingEngine& e) { return ops::FilterBlurRadial(e, 360, {}); }}) {
    BitmapPtr out = Filtered(src.get(), op);
    EXPECT_TRUE(test::SameBytes(out.get(), src.get()));
  }
  // A real zoom blur changes the image.
  BitmapPtr zoomed = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterBlurZoom(e, 10, {}); });
  // Without this check, a zoom blur that did nothing at all would also pass the loop above.
  EXPECT_FALSE(test::SameBytes(zoomed.get(), src.get()));
}

TEST(Neighbourhood, MedianOfAWindow) {
  // A single bright pixel in a flat field disappears; a 3x3 window of the
  // grey keys picks the colour at the middle index.
  BitmapPtr src = test::MakeBitmap(9, 9, 24, 0x404040);
  // The bright pixel is one of nine in every window that holds it, so the median of eight greys
  // and one white is always the grey.
  test::SetPixel(src.get(), 4, 4, Pixel{255, 255, 255, 255});
  BitmapPtr out = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterMedian(e, 3, {}); });
  // Compared with a freshly made flat bitmap, so all 81 pixels, borders included, must come out as
  // the grey.
  EXPECT_TRUE(test::SameBytes(out.get(), test::MakeBitmap(9, 9, 24, 0x404040).get()));

  // Distinct greys: the median of the 3 x 3 window (columns x-1..x+1, scan
  // lines s-1..s+1) of a ramp is its centre.
  BitmapPtr ramp = test::MakeBitmap(9, 9, 24);
  for (unsigned y = 0; y < 9; ++y)
    for (unsigned x = 0; x < 9; ++x) {
      // The largest value is 8 * 9 + 8 * 20 = 232, so no value wraps; a window is its centre plus
      // offsets -29, -20, -11, -9, 0, 9, 11, 20, 29, and the fifth of those nine sorted is 0, the
      // centre.
      uint8_t v = uint8_t(x * 9 + y * 20);
      test::SetPixel(ramp.get(), x, y, Pixel{v, v, v, 255});
    }
  out = Filtered(ramp.get(), [](CImagingEngine& e) { return ops::FilterMedian(e, 3, {}); });
  // Only inner pixels are checked; the edge windows reach outside the image and are not pinned
  // here.
  for (unsigned y = 1; y < 8; ++y)
    for (unsigned x = 1; x < 8; ++x) ASSERT_EQ(GetPixel(out.get(), x, y), GetPixel(ramp.get(), x, y));
}

// The region is read as left, top, width, height: columns and rows 10 to 29 may change, every
// pixel outside them must stay.
TEST(Neighbourhood, DespeckleChangesOnlyItsRegion) {
  BitmapPtr src = test::NoiseBitmap(40, 40, 24, 77);
  BitmapPtr out = Filtered(src.get(), [](CImagingEngine& e) {
    return ops::FilterDespeckle(e, Region{10, 10, 20, 20});
  });
  int inside = 0;
  for (unsigned y = 0; y < 40; ++y)
    for (unsigned x = 0; x < 40; ++x) {
      bool same = GetPixel(out.get(), x, y) == GetPixel(src.get(), x, y);
      if (x < 10 || x >= 30 || y < 10 || y >= 30) {
        ASSERT_TRUE(same);
      } else {
        // Counts changed pixels inside the region; noise makes some change certain, so a region
        // that was ignored fails the check below.
        inside += !same;
      }
    }
  EXPECT_GT(inside, 0);
}

TEST(Neighbourhood, OilPaintTakesTheMostFrequentGrey) {
  // Two greys in a 3 x 3 window: the more frequent one wins.
  BitmapPtr src = test::MakeBitmap(5, 5, 24, 0x101010);
  // Row 2 is bright; the window at (2, 2) holds three bright pixels and six dark ones, so the dark
  // grey wins.
  for (unsigned x = 0; x < 5; ++x) test::SetPixel(src.get(), x, 2, Pixel{200, 200, 200, 255});
  BitmapPtr out = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterOilPaint(e, 1, {}); });
  EXPECT_EQ(GetPixel(out.get(), 2, 2), (Pixel{0x10, 0x10, 0x10, 255}));
  // The window at (2, 0) does not reach row 2, so the bright row must not spread there.
  EXPECT_EQ(GetPixel(out.get(), 2, 0), (Pixel{0x10, 0x10, 0x10, 255}));
}

TEST(Neighbourhood, SoftGlowIsAScreenWithTheBlur) {
  BitmapPtr src = test::NoiseBitmap(16, 12, 24, 9);
  // Zero for the three numeric settings gives exactly the screen of the image with the blur built
  // below.
  BitmapPtr out = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterSoftGlow(e, 0, 0, 0, {}); });
  BitmapPtr glow = test::Clone(src.get());
  // The glow reference: a copy blurred by CGaussianBlur with the arguments 2, 2.
  ASSERT_TRUE(CGaussianBlur(glow.get(), 2, 2).Apply());
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 16; ++x) {
      Pixel s = GetPixel(src.get(), x, y), g = GetPixel(glow.get(), x, y);
      auto screen = [](unsigned gv, unsigned iv) {
        // 255 - (255 - g)(255 - i) / 255 with rounding: for g = i = 128, m = 127 * 127 + 128 =
        // 16257, m / 256 = 63, (63 + 16257) >> 8 = 63, so the result is 192.
        unsigned m = (255 - gv) * (255 - iv) + 128;
        return uint8_t(255 - ((m / 256 + m) >> 8));
      };
      // The source is 24-bit, so alpha is always expected as 255.
      ASSERT_EQ(GetPixel(out.get(), x, y), (Pixel{screen(g.b, s.b), screen(g.g, s.g), screen(g.r, s.r), 255}));
    }
}

TEST(Neighbourhood, LensFlareBrightensAroundItsCentre) {
  // A black 200 x 100 image whose alpha is 90, so any colour in the result comes from the flare
  // and the alpha check shows it is left alone.
  BitmapPtr src = test::MakeBitmap(200, 100, 32, 0, 90);
  BitmapPtr out = Filtered(src.get(), [](CImagingEngine& e) { return ops::FilterLensFlare(e, 50, 40, {}); });
  Pixel centre = GetPixel(out.get(), 50, 40);
  // At the centre the core (239), the glow (254) and the inner term (red
  // +1, green and blue +0.15) apply at full strength.
  EXPECT_EQ(centre.r, 255);
  EXPECT_EQ(centre.g, 254);
  EXPECT_EQ(centre.b, 254);
  EXPECT_EQ(centre.a, 90);  // alpha unchanged
  // Ten pixels to the right of the centre the red is already lower.
  EXPECT_GT(centre.r, GetPixel(out.get(), 60, 40).r);
}

TEST(Neighbourhood, NoImage) {
  // An engine that never had an image loaded.
  CImagingEngine e;
  EXPECT_FALSE(ops::FilterMedian(e, 5, {}));
  EXPECT_FALSE(ops::FilterOilPaint(e, 2, {}));
  EXPECT_FALSE(ops::FilterSoftGlow(e, 2, 0, 0, {}));
  EXPECT_FALSE(ops::FilterLensFlare(e, 1, 1, {}));
}

}  // namespace
}  // namespace pixavon
