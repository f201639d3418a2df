/*
 * Tests CTextureFilter and the members that load its texture. In relief mode a texture's
 * brightness raises or lowers the image, in overlay mode it is copied over it, and Origin sets
 * where the tiling starts so the tiles are centred. Scaling is clamped to a range, opacity 0 or a
 * transparent texture leaves the image alone, and each CPixavonImaging member loads the same white
 * texture from a file, a stream, a serialized bitmap or base64, then must give the same result
 * without changing the engine's format fields.
 */
#include "filters/texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base64.h"
#include "filters/filter_test_util.h"
#include "io/serialized.h"
#include "pixavon/imaging.hpp"
#include "platform/text.h"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

// Applies the filter to a clone, so the caller's image is never changed.
BitmapPtr Textured(FIBITMAP* image, FIBITMAP* texture, int32_t opacity, bool overlay, int32_t scaling) {
  BitmapPtr out = test::Clone(image);
  EXPECT_TRUE(CTextureFilter(out.get(), texture, opacity, overlay, scaling).Apply());
  return out;
}

TEST(Texture, ReliefByBrightness) {
  // An 8 x 8 32-bit image whose alpha is 200, which must come through unchanged.
  BitmapPtr image = test::MakeBitmap(8, 8, 32, 0x806040, 200);
  // Mid grey (sum 384) leaves the image; white lowers by 127; black raises by 128.
  struct Case {
    uint32_t texture;
    int delta;
  } cases[] = {{0x808080, 0}, {0xFFFFFF, -127}, {0x000000, 128}};
  for (const Case& c : cases) {
    BitmapPtr tex = test::MakeBitmap(3, 3, 24, c.texture);
    BitmapPtr out = Textured(image.get(), tex.get(), 100, false, 100);
    // Shifts a channel by the case's delta, clamped to 0 to 255.
    auto v = [&](int x) { return uint8_t(std::clamp(x + c.delta, 0, 255)); };
    EXPECT_EQ(GetPixel(out.get(), 4, 4), (Pixel{v(0x80), v(0x60), v(0x40), 200})) << std::hex << c.texture;
  }
}

TEST(Texture, NothingChangesAtOpacityZeroOrWithATransparentTexture) {
  BitmapPtr image = test::NoiseBitmap(9, 7, 32, 3);
  BitmapPtr tex = test::NoiseBitmap(4, 4, 24, 4);
  BitmapPtr clear = test::MakeBitmap(4, 4, 32, 0xFFFFFF, 0);
  for (bool overlay : {false, true}) {
    // Opacity 0 must give the same bytes in both modes.
    EXPECT_TRUE(test::SameBytes(Textured(image.get(), tex.get(), 0, overlay, 100).get(), image.get()));
    // A texture with alpha 0 everywhere must also leave every byte.
    EXPECT_TRUE(test::SameBytes(Textured(image.get(), clear.get(), 100, overlay, 100).get(), image.get()));
  }
}

TEST(Texture, TilesAreCentred) {
  // Origin takes the image size first and the texture size second.
  EXPECT_EQ(CTextureFilter::Origin(25, 10), 2u);  // (10 - 25 mod 10) div 2
  EXPECT_EQ(CTextureFilter::Origin(10, 25), 7u);  // larger texture: its middle part
  // Equal sizes start at 0, yet an image twice the texture's size starts at 5.
  EXPECT_EQ(CTextureFilter::Origin(10, 10), 0u);
  EXPECT_EQ(CTextureFilter::Origin(20, 10), 5u);

  // Overlay at full strength copies the tile: image pixel (0, 0) shows tile
  // pixel (2, 2) on a 25 x 25 image with a 10 x 10 texture.
  BitmapPtr tex = test::NoiseBitmap(10, 10, 24, 8);
  BitmapPtr image = test::MakeBitmap(25, 25, 24, 0);
  // At opacity 100 the overlay copies the tile, so the image's own black plays no part.
  BitmapPtr out = Textured(image.get(), tex.get(), 100, true, 100);
  for (unsigned y = 0; y < 25; ++y)
    for (unsigned x = 0; x < 25; ++x)
      ASSERT_EQ(GetPixel(out.get(), x, y), GetPixel(tex.get(), (x + 2) % 10, (y + 2) % 10));
  // A texture larger than the image: its middle part.
  BitmapPtr big = test::NoiseBitmap(30, 30, 24, 9);
  BitmapPtr small = test::MakeBitmap(10, 10, 24, 0);
  out = Textured(small.get(), big.get(), 100, true, 100);
  // For 30 on 10, Origin gives 10, so image pixel (0, 0) shows texture pixel (10, 10).
  EXPECT_EQ(GetPixel(out.get(), 0, 0), GetPixel(big.get(), 10, 10));
}

TEST(Texture, ScalingIsClamped) {
  BitmapPtr tex = test::NoiseBitmap(12, 12, 24, 5);
  BitmapPtr image = test::NoiseBitmap(20, 20, 32, 6);
  // A scaling of 10 gives the same bytes as 50, so 50 is the lower bound.
  EXPECT_TRUE(test::SameBytes(Textured(image.get(), tex.get(), 70, false, 10).get(),
                              Textured(image.get(), tex.get(), 70, false, 50).get()));
  // A scaling of 500 gives the same bytes as 200, so 200 is the upper bound.
  EXPECT_TRUE(test::SameBytes(Textured(image.get(), tex.get(), 70, true, 500).get(),
                              Textured(image.get(), tex.get(), 70, true, 200).get()));
  // 100 and 200 differ, so scaling takes effect within the range.
  EXPECT_FALSE(test::SameBytes(Textured(image.get(), tex.get(), 70, true, 100).get(),
                               Textured(image.get(), tex.get(), 70, true, 200).get()));
}

TEST(Texture, MembersLoadTheTextureWithoutTouchingTheEngine) {
  test::TempDir dir;
  BitmapPtr tex = test::MakeBitmap(4, 4, 24, 0xFFFFFF);
  std::string file = dir.File("white.png");
  // A white 4 x 4 PNG, which lowers every channel by 127 in relief mode.
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, tex.get(), file.c_str()));
  std::vector<uint8_t> png;
  {
    FILE* f = std::fopen(file.c_str(), "rb");
    int c;
    while ((c = std::fgetc(f)) != EOF) png.push_back(uint8_t(c));
    std::fclose(f);
  }
  std::vector<uint8_t> sbmp;
  ASSERT_TRUE(WriteSerializedBitmap(tex.get(), sbmp));
  // EncodeBase64's result is dereferenced directly; the test takes it to hold a value.
  std::u16string b64 = *EncodeBase64(png.data(), png.size());

  BitmapPtr image = test::MakeBitmap(6, 6, 24, 0xC0C0C0);
  // 0xC0 - 127 = 65 for each channel, as the white texture gave in ReliefByBrightness at opacity
  // 100 without overlay.
  const Pixel lowered{0xC0 - 127, 0xC0 - 127, 0xC0 - 127, 255};
  CPixavonImaging o;
  CImagingEngine& e = *o.Engine();
  auto check = [&](auto call, const char* what) {
    test::PutImage(e, image.get());
    // The format fields are set to 9 and checked afterwards, so loading a texture must not change
    // them.
    e.m_nFormat = 9;
    e.m_nFormatOriginal = 9;
    // r starts false, so each check proves the member set it true.
    VARIANT_BOOL r = 0;
    call(r);
    EXPECT_EQ(r, PX_VARIANT_TRUE) << what;
    EXPECT_EQ(GetPixel(e.m_pImage.get(), 3, 3), lowered) << what;
    EXPECT_EQ(e.m_nFormat, 9) << what;
    EXPECT_EQ(e.m_nFormatOriginal, 9) << what;
  };
  // Every optional argument is passed as Missing; the lowered result shows these calls act as
  // relief at full strength.
  Variant miss = Missing();
  check(
      [&](VARIANT_BOOL& r) {
        o.FilterTextureFromFile(Bstr(file.c_str()), miss, miss, miss, miss, miss, miss, miss, &r);
      },
      "file");
  check(
      [&](VARIANT_BOOL& r) {
        o.FilterTextureFromStream(Variant::Bytes(png.data(), png.size()), miss, miss, miss, miss, miss, miss, miss, &r);
      },
      "stream");
  check(
      [&](VARIANT_BOOL& r) {
        o.FilterTextureFromSerializedStream(Variant::Bytes(sbmp.data(), sbmp.size()), miss, miss, miss, miss, miss,
                                            miss, miss, &r);
      },
      "serialized");
  check([&](VARIANT_BOOL& r) { o.FilterTextureFromBase64(Bstr(b64), miss, miss, miss, miss, miss, miss, miss, &r); },
        "base64");

  // Failures leave the image as it was.
  test::PutImage(e, image.get());
  // r starts true, so each failing call must set it false.
  VARIANT_BOOL r = PX_VARIANT_TRUE;
  o.FilterTextureFromFile(Bstr(dir.File("missing.png").c_str()), miss, miss, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  // An empty base64 string is not an image.
  o.FilterTextureFromBase64(Bstr(""), miss, miss, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  const uint8_t junk[] = {1, 2, 3, 4};
  // Four junk bytes are not an image either.
  o.FilterTextureFromStream(Variant::Bytes(junk, sizeof junk), miss, miss, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  // After the three failures the image is still the same bytes.
  EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), image.get()));
  // No image: false before anything is loaded.
  CImagingEngine empty;
  // With no image the call returns false, even with a readable texture file.
  EXPECT_FALSE(ops::FilterTexture(empty, SecondImageSource::FromFile(ToUtf16(file)), 100, false, 100, {}));
}

}  // namespace
}  // namespace pixavon
