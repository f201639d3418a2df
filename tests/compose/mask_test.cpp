/*
 * Tests the mask operations on a CImagingEngine and on CPixavonImaging objects. ops::Mask
 * recolours pixels with a colour and opacity chosen by a mode. On 32-bit images the opacity lands
 * in alpha; on 24-bit images the colour is mixed with the engine's background colour.
 * ApplyMaskOverlay stretches a 32-bit stencil over the image and uses its alpha to keep each pixel
 * or let it give way to a background colour and opacity. The member tests check that every stencil
 * source and the Effect-prefixed names reach the same results.
 */
#include "compose/mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "adjust/color_effects.h"
#include "engine/base64.h"
#include "filters/filter_test_util.h"
#include "io/serialized.h"
#include "pixavon/imaging.hpp"
#include "platform/text.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

// Runs ops::Mask on a fresh engine holding a copy of src and moves the image out so it outlives
// the engine. The background colour is set first because 24-bit mixing reads it. With the default
// empty Region the Modes test sees every pixel change.
BitmapPtr Masked(FIBITMAP* src, int32_t color, int32_t opacity, int32_t mode, Region region = {},
                 uint32_t background = 0xFFFFFF) {
  CImagingEngine e;
  test::PutImage(e, src);
  e.m_nBackgroundColor = background;
  EXPECT_TRUE(ops::Mask(e, color, opacity, mode, region));
  return std::move(e.m_pImage);
}

TEST(Mask, Modes) {
  BitmapPtr src = test::NoiseBitmap(6, 5, 32, 2);
  // Defaults: black, alpha unchanged.
  BitmapPtr out = Masked(src.get(), 0, 100, kMaskNormal);
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 6; ++x)
      ASSERT_EQ(GetPixel(out.get(), x, y), (Pixel{0, 0, 0, GetPixel(src.get(), x, y).a}));
  // Opacity 50, Invert: alpha (255 - a) * 127 / 255.
  out = Masked(src.get(), 0x00FF00, 50, kMaskInvert);
  // Worked example: a source alpha of 55 gives (255 - 55) * 127 / 255 = 99 with integer division;
  // opacity 50 becomes the factor 127.
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 6; ++x)
      ASSERT_EQ(GetPixel(out.get(), x, y),
                (Pixel{0, 255, 0, uint8_t((255 - GetPixel(src.get(), x, y).a) * 127 / 255)}));
  // Overlay at opacity 0 changes nothing; mode 7 acts as Normal.
  EXPECT_TRUE(test::SameBytes(Masked(src.get(), 0x123456, 0, kMaskOverlay).get(), src.get()));
  // Mode 7 is outside the named modes, so it must give the same bytes as mode 0.
  EXPECT_TRUE(test::SameBytes(Masked(src.get(), 0x123456, 80, 7).get(), Masked(src.get(), 0x123456, 80, 0).get()));
  // Colour and opacity limits: negative colour black, negative opacity 100.
  EXPECT_TRUE(test::SameBytes(Masked(src.get(), -4, -4, 0).get(), Masked(src.get(), 0, 100, 0).get()));
}

TEST(Mask, TwentyFourBitMixesWithTheBackground) {
  BitmapPtr src = test::NoiseBitmap(4, 4, 24, 7);
  // Pixel is blue, green, red, alpha, and the colour is 0xBBGGRR. Red at 50 over white: blue and
  // green go 255 - 255 * 127 / 255 = 128 and red stays 255, whatever the source pixel was.
  BitmapPtr out = Masked(src.get(), 0x0000FF, 50, kMaskNormal);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x) ASSERT_EQ(GetPixel(out.get(), x, y), (Pixel{128, 128, 255, 255}));
  // Overlay mode is the colour overlay.
  CImagingEngine e;
  test::PutImage(e, src.get());
  ASSERT_TRUE(ops::ColorOverlay(e, 0x0000FF, 50, {}));
  EXPECT_TRUE(test::SameBytes(Masked(src.get(), 0x0000FF, 50, kMaskOverlay).get(), e.m_pImage.get()));
}

TEST(Mask, RegionIsPastedBack) {
  BitmapPtr src = test::NoiseBitmap(10, 10, 32, 9);
  // The Region reads as x, y, width, height: only columns 2 to 5 and rows 3 to 7 change, and they
  // keep their own alpha.
  BitmapPtr out = Masked(src.get(), 0xFFFFFF, 100, kMaskNormal, Region{2, 3, 4, 5});
  for (unsigned y = 0; y < 10; ++y)
    for (unsigned x = 0; x < 10; ++x) {
      Pixel s = GetPixel(src.get(), x, y);
      bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      ASSERT_EQ(GetPixel(out.get(), x, y), (inside ? Pixel{255, 255, 255, s.a} : s));
    }
}

// A 32-bit stencil whose alpha is given per pixel.
BitmapPtr Stencil(unsigned w, unsigned h, uint8_t alphaLeft, uint8_t alphaRight) {
  // For w = 8, columns 0 to 3 get alphaLeft and columns 4 to 7 get alphaRight.
  BitmapPtr s = test::MakeBitmap(w, h, 32, 0x777777, alphaLeft);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = w / 2; x < w; ++x) test::SetPixel(s.get(), x, y, Pixel{7, 7, 7, alphaRight});
  return s;
}

TEST(MaskOverlay, StencilKeepsOrGivesWay) {
  BitmapPtr image = test::NoiseBitmap(8, 4, 32, 3);
  BitmapPtr stencil = Stencil(8, 4, 255, 0);
  // Background opacity 0: under the transparent half the pixels become white
  // and fully transparent; under the opaque half they keep colour and alpha.
  BitmapPtr out = test::Clone(image.get());
  // With background opacity 0, the given green never shows. Pixels that give way become white and
  // fully transparent, and so do source pixels that were already transparent under the opaque
  // half.
  ASSERT_TRUE(ApplyMaskOverlay(out.get(), stencil.get(), false, 0x00FF00, 0));
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 8; ++x) {
      Pixel s = GetPixel(image.get(), x, y);
      Pixel want = x < 4 ? s : Pixel{255, 255, 255, 0};
      if (x < 4 && s.a == 0) want = Pixel{255, 255, 255, 0};
      ASSERT_EQ(GetPixel(out.get(), x, y), want) << x << "," << y;
    }
  // Inverted, with an opaque background: the opaque half gives way to it.
  out = test::Clone(image.get());
  // Inverting swaps which half gives way, so column 1 now takes the opaque green background.
  ASSERT_TRUE(ApplyMaskOverlay(out.get(), stencil.get(), true, 0x00FF00, 255));
  EXPECT_EQ(GetPixel(out.get(), 1, 1), (Pixel{0, 255, 0, 255}));
  // A 24-bit image mixes with the background by the stencil alone.
  BitmapPtr rgb = test::MakeBitmap(8, 4, 24, 0x000000);
  // On 24-bit the stencil alpha alone decides: 255 keeps black and 0 takes the background green.
  ASSERT_TRUE(ApplyMaskOverlay(rgb.get(), stencil.get(), false, 0x00FF00, 0));
  EXPECT_EQ(GetPixel(rgb.get(), 1, 1), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(GetPixel(rgb.get(), 6, 1), (Pixel{0, 255, 0, 255}));
}

TEST(MaskOverlay, StencilIsStretchedAndMustBe32Bit) {
  BitmapPtr image = test::MakeBitmap(400, 300, 24, 0);
  BitmapPtr small = Stencil(100, 100, 255, 0);
  // The 100 x 100 stencil is stretched to 400 x 300, putting its split at x = 200, far from the
  // sampled columns 10 and 390.
  ASSERT_TRUE(ApplyMaskOverlay(image.get(), small.get(), false, 0xFFFFFF, 0));
  // The stretched stencil keeps the left half and gives way in the right half
  // (the filter may ring by a unit or two near its edge only).
  EXPECT_LE(GetPixel(image.get(), 10, 150).r, 2);
  EXPECT_GE(GetPixel(image.get(), 390, 150).r, 253);
  BitmapPtr rgbStencil = test::MakeBitmap(4, 4, 24, 0);
  BitmapPtr before = test::MakeBitmap(4, 4, 32, 0x102030);
  BitmapPtr after = test::Clone(before.get());
  // A 24-bit stencil is refused with false, and the image bytes stay as they were.
  EXPECT_FALSE(ApplyMaskOverlay(after.get(), rgbStencil.get(), false, 0xFFFFFF, 0));
  EXPECT_TRUE(test::SameBytes(after.get(), before.get()));
}

TEST(MaskOverlay, MembersReadEverySource) {
  test::TempDir dir;
  BitmapPtr stencil = Stencil(6, 6, 255, 0);
  // The same stencil is prepared in several forms: a PNG file, the PNG's raw bytes, a serialized
  // bitmap, and the base64 text of the PNG bytes. A 24-bit BMP is also written for the refusal
  // case.
  std::string file = dir.File("stencil.png"), rgbFile = dir.File("rgb.bmp");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, stencil.get(), file.c_str()));
  ASSERT_TRUE(FreeImage_Save(FIF_BMP, test::MakeBitmap(6, 6, 24, 0).get(), rgbFile.c_str()));
  std::vector<uint8_t> png;
  {
    FILE* f = std::fopen(file.c_str(), "rb");
    int c;
    while ((c = std::fgetc(f)) != EOF) png.push_back(uint8_t(c));
    std::fclose(f);
  }
  std::vector<uint8_t> sbmp;
  ASSERT_TRUE(WriteSerializedBitmap(stencil.get(), sbmp));
  std::u16string b64 = *EncodeBase64(png.data(), png.size());

  BitmapPtr image = test::MakeBitmap(6, 6, 24, 0);
  CPixavonImaging o;
  CImagingEngine& e = *o.Engine();
  Variant miss = Missing(), red(int32_t(0x0000FF));
  // The image is reloaded before each call because the call changes it. Column 1 lies under the
  // opaque half and stays black; column 4 lies under the transparent half and takes the red passed
  // as the third argument.
  auto check = [&](auto call, const char* what) {
    test::PutImage(e, image.get());
    VARIANT_BOOL r = 0;
    call(r);
    EXPECT_EQ(r, PX_VARIANT_TRUE) << what;
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 1, 1), (Pixel{0, 0, 0, 255})) << what;
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 4, 1), (Pixel{0, 0, 255, 255})) << what;
  };
  check(
      [&](VARIANT_BOOL& r) { o.MaskOverlayFromFile(Bstr(file.c_str()), miss, red, miss, miss, miss, miss, miss, &r); },
      "file");
  check(
      [&](VARIANT_BOOL& r) {
        o.MaskOverlayFromStream(Variant::Bytes(png.data(), png.size()), miss, red, miss, miss, miss, miss, miss, &r);
      },
      "stream");
  check(
      [&](VARIANT_BOOL& r) {
        o.MaskOverlayFromSerializedStream(Variant::Bytes(sbmp.data(), sbmp.size()), miss, red, miss, miss, miss, miss,
                                          miss, &r);
      },
      "serialized");
  check([&](VARIANT_BOOL& r) { o.MaskOverlayFromBase64(Bstr(b64), miss, red, miss, miss, miss, miss, miss, &r); },
        "base64");

  // A 24-bit stencil file (a BMP loads as 24 bits): false, image unchanged.
  test::PutImage(e, image.get());
  // r starts as true so the check proves the call wrote false.
  VARIANT_BOOL r = PX_VARIANT_TRUE;
  o.MaskOverlayFromFile(Bstr(rgbFile.c_str()), miss, red, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), image.get()));
}

TEST(Mask, EffectNamesAreTheSameOperations) {
  BitmapPtr src = test::NoiseBitmap(5, 5, 32, 11);
  CPixavonImaging a, b;
  test::PutImage(*a.Engine(), src.get());
  test::PutImage(*b.Engine(), src.get());
  Variant miss = Missing(), color(std::u16string_view(u"#FF8800")), half(int32_t(50)),
          invert(std::u16string_view(u"Invert"));
  VARIANT_BOOL ra = 0, rb = 0;
  // The colour is given as HTML text and the mode as the word Invert, so both names must convert
  // these arguments the same way.
  a.Mask(color, half, invert, miss, miss, miss, miss, &ra);
  b.EffectMask(color, half, invert, miss, miss, miss, miss, &rb);
  EXPECT_EQ(ra, PX_VARIANT_TRUE);
  EXPECT_EQ(rb, PX_VARIANT_TRUE);
  EXPECT_TRUE(test::SameBytes(a.Engine()->m_pImage.get(), b.Engine()->m_pImage.get()));
  // Each object applies the overlay on top of its masked result, so the comparison covers both
  // operations in turn.
  a.ColorOverlay(color, half, miss, miss, miss, miss, &ra);
  b.EffectColorOverlay(color, half, miss, miss, miss, miss, &rb);
  EXPECT_EQ(rb, PX_VARIANT_TRUE);
  EXPECT_TRUE(test::SameBytes(a.Engine()->m_pImage.get(), b.Engine()->m_pImage.get()));
  // No image.
  CPixavonImaging empty;
  // With no image loaded, Mask reports false even with every argument missing.
  empty.Mask(miss, miss, miss, miss, miss, miss, miss, &ra);
  EXPECT_EQ(ra, PX_VARIANT_FALSE);
}

}  // namespace
}  // namespace pixavon
