#include "compose/thumbnail.h"

#include <gtest/gtest.h>

#include "geometry/patterns.h"
#include "pixavon/imaging.hpp"

using namespace pixavon;
using namespace pixavon::test;

namespace {

struct Size {
  unsigned w, h;
};
Size SizeOf(FIBITMAP* b) { return {FreeImage_GetWidth(b), FreeImage_GetHeight(b)}; }

// The reflection alpha of the fade rule for a source alpha a at row r from
// the bottom of a reflection h rows high, as it stands after the reflection
// is laid onto its transparent canvas (the compositor keeps colours over
// alpha 0 and gives alpha trunc(a / 255 * 255) in single precision).
uint8_t FadedAlpha(uint8_t a, unsigned r, unsigned h, unsigned topFactor) {
  const float step = float(topFactor) / float(h);
  const unsigned f = uint8_t(float(r) * step);
  const unsigned scaled = unsigned(a) * f / 255;
  const uint8_t faded = uint8_t(int(float(scaled) / 255.0f * 255.0f));
  return faded == 0 ? 0 : uint8_t(int(float(faded) / 255.0f * 255.0f));
}

// Every pixel of the reflection below a picture of th rows starting at
// column x0: the mirrored picture's colour at the faded alpha, or transparent
// white where the fade reaches 0.
void ExpectMirrorReflection(FIBITMAP* out, unsigned x0, unsigned tw, unsigned th, unsigned rh) {
  for (unsigned k = 0; k < rh; ++k) {
    const unsigned r = rh - 1 - k;
    for (unsigned x = 0; x < tw; ++x) {
      const Pixel above = GetPixel(out, x0 + x, th - 1 - k);
      const Pixel got = GetPixel(out, x0 + x, th + k);
      const uint8_t a = FadedAlpha(above.a, r, rh, 102);
      const Pixel want = a == 0 ? Pixel{255, 255, 255, 0} : Pixel{above.b, above.g, above.r, a};
      ASSERT_EQ(got, want) << "x " << x << " reflection row " << k;
    }
  }
}

}  // namespace

TEST(Thumbnail, DefaultSizes) {
  struct Case {
    uint32_t w, h;
    bool ok;
    Size size;
  } cases[] = {
      {100, 0, true, {100, 75}},     // by the width
      {0, 60, true, {80, 60}},       // by the height
      {100, 60, true, {80, 60}},     // the height limits further
      {500, 0, false, {400, 300}},   // fits only for lack of a height: no change
      {500, 500, true, {400, 300}},  // fits the box: true, unchanged
      {400, 300, true, {400, 300}},  {0, 0, false, {400, 300}},
      {70000, 0, false, {400, 300}},  // cut to 65536: still no change
      {1, 0, false, {400, 300}},      // the height would be 0
  };
  BitmapPtr source = MakePattern(400, 300, 24);
  for (const Case& c : cases) {
    BitmapPtr b = Clone(source.get());
    EXPECT_EQ(MakeThumbnail(b, c.w, c.h, kThumbnailDefault, 0, 50), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(SizeOf(b.get()).w, c.size.w) << c.w << "x" << c.h;
    EXPECT_EQ(SizeOf(b.get()).h, c.size.h) << c.w << "x" << c.h;
    if (c.size.w == 400) {
      EXPECT_TRUE(SamePixels(b.get(), source.get()));
    }
  }
}

TEST(Thumbnail, ResampleSelectsTheFilter) {
  BitmapPtr source = MakePattern(40, 30, 24);
  const FREE_IMAGE_FILTER filters[] = {FILTER_CATMULLROM, FILTER_BSPLINE, FILTER_BICUBIC, FILTER_BILINEAR, FILTER_BOX};
  for (int32_t resample = 0; resample < 5; ++resample) {
    BitmapPtr b = Clone(source.get());
    ASSERT_TRUE(MakeThumbnail(b, 13, 0, kThumbnailDefault, resample, 50));
    BitmapPtr want(FreeImage_Rescale(source.get(), 13, 9, filters[resample]));
    EXPECT_TRUE(SamePixels(b.get(), want.get())) << resample;
  }
}

TEST(Thumbnail, MirrorStandsOnAFadingReflection) {
  BitmapPtr source = MakePattern(400, 300, 24);
  BitmapPtr b = Clone(source.get());
  ASSERT_TRUE(MakeThumbnail(b, 100, 0, kThumbnailMirror, 0, 50));
  ASSERT_EQ(SizeOf(b.get()).w, 100u);
  ASSERT_EQ(SizeOf(b.get()).h, 112u);  // 75 + 37 reflection rows
  ASSERT_EQ(FreeImage_GetBPP(b.get()), 32u);

  // The picture is the plain thumbnail, opaque.
  BitmapPtr plain = Clone(source.get());
  ASSERT_TRUE(MakeThumbnail(plain, 100, 0, kThumbnailDefault, 0, 50));
  for (unsigned y = 0; y < 75; y += 7)
    for (unsigned x = 0; x < 100; x += 9) {
      Pixel p = GetPixel(plain.get(), x, y);
      p.a = 255;
      ASSERT_EQ(GetPixel(b.get(), x, y), p) << x << "," << y;
    }
  ExpectMirrorReflection(b.get(), 0, 100, 75, 37);
  // Some fixed points of the ramp: the row touching the picture at alpha 99
  // (f = trunc(36 * 102 / 37) = 99), the last row transparent white.
  EXPECT_EQ(GetPixel(b.get(), 10, 75).a, 99);
  EXPECT_EQ(GetPixel(b.get(), 10, 111), (Pixel{255, 255, 255, 0}));

  BitmapPtr full = Clone(source.get());
  ASSERT_TRUE(MakeThumbnail(full, 100, 0, kThumbnailMirror, 0, 100));
  EXPECT_EQ(SizeOf(full.get()).h, 150u);
  ExpectMirrorReflection(full.get(), 0, 100, 75, 75);
}

TEST(Thumbnail, MirrorFadesTheImagesOwnAlpha) {
  // A box covering the image: the picture is used at its own size.
  BitmapPtr source = MakePattern(40, 30, 32, true);
  BitmapPtr b = Clone(source.get());
  ASSERT_TRUE(MakeThumbnail(b, 40, 30, kThumbnailMirror, 0, 50));
  ASSERT_EQ(SizeOf(b.get()).h, 45u);
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 0; x < 40; ++x) ASSERT_EQ(GetPixel(b.get(), x, y), GetPixel(source.get(), x, y));
  ExpectMirrorReflection(b.get(), 0, 40, 30, 15);
}

TEST(Thumbnail, ReflectionFactorAboveTheHeightIsCapped) {
  // More reflection rows than the picture has: a full-height reflection
  // directly under the picture, no transparent gap.
  BitmapPtr b = MakePattern(40, 30, 24);
  ASSERT_TRUE(MakeThumbnail(b, 40, 30, kThumbnailMirror, 0, 300));
  ASSERT_EQ(SizeOf(b.get()).h, 60u);
  ExpectMirrorReflection(b.get(), 0, 40, 30, 30);
}

TEST(Thumbnail, Mirror3DSpreadsTheReflection) {
  BitmapPtr source = MakePattern(400, 300, 24);
  BitmapPtr b = Clone(source.get());
  ASSERT_TRUE(MakeThumbnail(b, 100, 0, kThumbnailMirror3D, 0, 50));
  ASSERT_EQ(SizeOf(b.get()).w, 140u);
  ASSERT_EQ(SizeOf(b.get()).h, 112u);
  ASSERT_EQ(FreeImage_GetBPP(b.get()), 32u);

  BitmapPtr plain = Clone(source.get());
  ASSERT_TRUE(MakeThumbnail(plain, 100, 0, kThumbnailDefault, 0, 50));
  for (unsigned y = 0; y < 75; ++y) {
    for (unsigned x = 0; x < 100; x += 11) {
      Pixel p = GetPixel(plain.get(), x, y);
      p.a = 255;
      ASSERT_EQ(GetPixel(b.get(), 20 + x, y), p) << x << "," << y;
    }
    // Beside the picture: transparent white.
    EXPECT_EQ(GetPixel(b.get(), 0, y), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(GetPixel(b.get(), 19, y), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(GetPixel(b.get(), 120, y), (Pixel{255, 255, 255, 0}));
  }
  // The floor is narrow under the picture and widens downwards: its top row
  // is empty left of the picture's edge, its rows further down are not.
  EXPECT_EQ(GetPixel(b.get(), 2, 75).a, 0);
  EXPECT_GT(GetPixel(b.get(), 70, 75).a, 80);
  EXPECT_GT(GetPixel(b.get(), 10, 100).a, 0);
  EXPECT_EQ(GetPixel(b.get(), 70, 111).a, 0);  // the far end is fully faded
}

TEST(Thumbnail, Skew3DFramesSkewsAndShadows) {
  BitmapPtr b = MakePattern(400, 300, 24);
  ASSERT_TRUE(MakeThumbnail(b, 100, 0, kThumbnailSkew3D, 0, 50));
  // Framed 106 x 81, 40 reflection rows, 26 columns for the shadow.
  ASSERT_EQ(SizeOf(b.get()).w, 132u);
  ASSERT_EQ(SizeOf(b.get()).h, 121u);
  ASSERT_EQ(FreeImage_GetBPP(b.get()), 32u);

  // The grey ring at the corners the skew keeps in place.
  for (Pixel p : {GetPixel(b.get(), 0, 0), GetPixel(b.get(), 105, 0), GetPixel(b.get(), 105, 79)}) {
    EXPECT_NEAR(p.r, 177, 1);
    EXPECT_NEAR(p.g, 177, 1);
    EXPECT_NEAR(p.b, 177, 1);
    EXPECT_GE(p.a, 254);
  }
  // The left edge ends 15 % higher: below it the canvas is transparent white.
  EXPECT_EQ(GetPixel(b.get(), 0, 110), (Pixel{255, 255, 255, 0}));
  // The strip on the right is transparent above the shadow (rows 0-59)...
  for (unsigned y = 0; y < 60; y += 5)
    for (unsigned x = 106; x < 132; x += 5) ASSERT_EQ(GetPixel(b.get(), x, y).a, 0) << x << "," << y;
  // ...and holds a translucent black shadow from row 60 to row 80.
  const Pixel shadow = GetPixel(b.get(), 108, 70);
  EXPECT_EQ(shadow.r, 0);
  EXPECT_EQ(shadow.g, 0);
  EXPECT_EQ(shadow.b, 0);
  EXPECT_GT(shadow.a, 0);
  EXPECT_LE(shadow.a, 50);
  for (unsigned x = 106; x < 132; x += 5) EXPECT_EQ(GetPixel(b.get(), x, 100).a, 0);
}

TEST(Thumbnail, FailuresLeaveTheBitmapUnchanged) {
  struct Case {
    unsigned srcW, srcH;
    uint32_t w, h;
    int32_t effect, factor;
    const char* why;
  } cases[] = {
      {400, 300, 10, 0, kThumbnailSkew3D, 50, "framed width 16: shadow too small"},
      {400, 300, 13, 0, kThumbnailSkew3D, 50, "framed width 19: shadow 3 rows"},
      {400, 20, 400, 20, kThumbnailSkew3D, 50, "shadow 81 rows beside a 26-row frame"},
      {400, 300, 100, 0, kThumbnailMirror, 0, "no reflection rows"},
      {400, 300, 100, 0, kThumbnailMirror, -20, "negative factor"},
      {400, 300, 100, 0, kThumbnailMirror, 1, "factor giving 0 rows"},
      {4, 4, 4, 4, kThumbnailMirror3D, 50, "too narrow for a floor"},
      {400, 300, 0, 0, kThumbnailMirror, 50, "no box"},
      {400, 300, 1, 0, kThumbnailMirror, 50, "zero target height"},
  };
  for (const Case& c : cases) {
    BitmapPtr source = MakePattern(c.srcW, c.srcH, 24);
    BitmapPtr b = Clone(source.get());
    EXPECT_FALSE(MakeThumbnail(b, c.w, c.h, c.effect, 0, c.factor)) << c.why;
    EXPECT_TRUE(SamePixels(b.get(), source.get())) << c.why;
  }
  BitmapPtr fine = MakePattern(400, 300, 24);
  EXPECT_TRUE(MakeThumbnail(fine, 14, 0, kThumbnailSkew3D, 0, 50));  // framed width 20: the smallest shadow
}

TEST(Thumbnail, Member) {
  CPixavonImaging o;
  Variant miss = Missing();
  VARIANT_BOOL r = PX_VARIANT_TRUE;
  o.Thumbnail(100, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);  // no image

  Put(*o.Engine(), MakePattern(400, 300, 24));
  o.Thumbnail(100, miss, Variant(u"mirror"), Variant(u"Bilinear"), Variant(int32_t(100)), &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  EXPECT_EQ(W(*o.Engine()), 100u);
  EXPECT_EQ(H(*o.Engine()), 150u);

  o.Thumbnail(0, Variant(int32_t(75)), miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  EXPECT_EQ(W(*o.Engine()), 50u);
  EXPECT_EQ(H(*o.Engine()), 75u);
}
