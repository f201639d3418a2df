/*
 * Tests pasting a source image into an engine's image: ops::InsertBitmap with positions, opacity,
 * crops and resize modes, ops::InsertFromEngine between engines, and the component's InsertFrom*
 * members reading a file, bytes, base64 text, a serialized stream or a URL. A 30 x 20 logo with
 * known pixels is pasted over generated patterns. Each result is compared pixel by pixel against
 * LogoPixel, PatternPixel or a reference built with InsertBitmap. Positions off the image return
 * true with nothing drawn. An unusable source, or an engine without an image, returns false and
 * leaves the pixels as they were.
 */
#include "geometry/insert.h"

#include <gtest/gtest.h>

#include <vector>

#include "component/frame.h"
#include "engine/base64.h"
#include "geometry/patterns.h"
#include "io/serialized.h"
#include "support/http_server.h"

using namespace pixavon;
using test::GetPixel;
using test::PatternPixel;
using test::Pixel;

namespace {

// The logo: a 30 x 20 picture unlike the pattern, opaque except (on 32-bit) a
// fully transparent 10 x 10 square at its top-left corner.
Pixel LogoPixel(unsigned x, unsigned y, unsigned bpp) {
  bool hole = bpp == 32 && x < 10 && y < 10;
  // Channels stay in range: x * 5 peaks at 145 and y * 9 at 171, and the hole's alpha 0 exists
  // only at 32 bits.
  return Pixel{200, uint8_t(y * 9), uint8_t(x * 5), uint8_t(hole ? 0 : 255)};
}
BitmapPtr MakeLogo(unsigned bpp) {
  BitmapPtr b = test::MakeBitmap(30, 20, bpp);
  for (unsigned y = 0; y < 20; ++y)
    for (unsigned x = 0; x < 30; ++x) test::SetPixel(b.get(), x, y, LogoPixel(x, y, bpp));
  return b;
}

// Only position and opacity are set, so crop, size, resize and resample keep InsertArgs' defaults.
InsertArgs At(int32_t x, int32_t y, int32_t opacity = 100) {
  InsertArgs a;
  a.nLeft = x, a.nTop = y, a.nOpacity = opacity;
  return a;
}

// The bytes are copied out before FreeImage_CloseMemory, because the buffer from
// FreeImage_AcquireMemory belongs to the memory stream and is released with it.
std::vector<uint8_t> EncodePng(FIBITMAP* b) {
  FIMEMORY* mem = FreeImage_OpenMemory();
  FreeImage_SaveToMemory(FIF_PNG, b, mem, 0);
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(mem, &data, &size);
  std::vector<uint8_t> out(data, data + size);
  FreeImage_CloseMemory(mem);
  return out;
}

}  // namespace

TEST(GeometryInsert, PositionsClipTheSource) {
  CImagingEngine e;
  test::Put(e, test::MakePattern(200, 100, 24));
  BitmapPtr logo = MakeLogo(24);
  // Negative position: the logo's top-left 10 x 10 pixels are cut off.
  ASSERT_TRUE(ops::InsertBitmap(e, logo.get(), At(-10, -10)));
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 22; ++x) {
      // Logo pixel (10, 10) lands on (0, 0), so the drawn part covers 20 x 10, and the loop runs
      // two pixels further to check that the pattern survives beyond it.
      Pixel want = x < 20 && y < 10 ? LogoPixel(x + 10, y + 10, 24) : PatternPixel(x, y, 24);
      ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), want) << x << "," << y;
    }
  // At the far corner only the part inside is drawn.
  ASSERT_TRUE(ops::InsertBitmap(e, logo.get(), At(190, 95)));
  // On a 200 x 100 image only the logo's top-left 10 x 5 fits, so (199, 99) holds logo pixel (9,
  // 4) and (189, 99) still holds the pattern.
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 199, 99), LogoPixel(9, 4, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 189, 99), PatternPixel(189, 99, 24));
  // Past the right edge: true, nothing drawn.
  BitmapPtr before = test::Clone(e.m_pImage.get());
  EXPECT_TRUE(ops::InsertBitmap(e, logo.get(), At(5000, 0)));
  EXPECT_TRUE(ops::InsertBitmap(e, logo.get(), At(0, 100)));
  // At -30 the logo's last column lands at -1, just outside the image.
  EXPECT_TRUE(ops::InsertBitmap(e, logo.get(), At(-30, 0)));
  EXPECT_TRUE(ops::InsertBitmap(e, logo.get(), At(0, 0, 0)));  // opacity 0 draws nothing
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), before.get()));
}

TEST(GeometryInsert, HalfOpacityAndTransparentParts) {
  // Half opacity weighs the source by 127 / 255 with truncation, so destination 0 and source 255
  // give 127.
  auto mix = [](int d, int s) { return uint8_t(d + (s - d) * 127 / 255); };
  for (unsigned logoBpp : {24u, 32u}) {
    CImagingEngine e;
    test::Put(e, test::MakePattern(60, 40, 24));
    BitmapPtr logo = MakeLogo(logoBpp);
    ASSERT_TRUE(ops::InsertBitmap(e, logo.get(), At(0, 0, 50)));
    for (unsigned y = 0; y < 20; ++y)
      for (unsigned x = 0; x < 30; ++x) {
        Pixel d = PatternPixel(x, y, 24), s = LogoPixel(x, y, logoBpp);
        // The 24-bit logo has no hole, so only the 32-bit pass keeps destination pixels in the
        // top-left 10 x 10 square.
        Pixel want = s.a == 0 ? d : Pixel{mix(d.b, s.b), mix(d.g, s.g), mix(d.r, s.r), 255};
        ASSERT_EQ(GetPixel(e.m_pImage.get(), x, y), want) << logoBpp << ": " << x << "," << y;
      }
  }
  // On a 32-bit working image the transparent square leaves the pixels alone too.
  CImagingEngine e;
  test::Put(e, test::MakePattern(60, 40, 32, true));
  BitmapPtr logo = MakeLogo(32);
  ASSERT_TRUE(ops::InsertBitmap(e, logo.get(), At(0, 0, 50)));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 5, 5), PatternPixel(5, 5, 32, true));
  // (5, 5) lies in the logo's hole and stays as it was, while (15, 15) lies outside it and must
  // change.
  EXPECT_NE(GetPixel(e.m_pImage.get(), 15, 15), PatternPixel(15, 15, 32, true));
}

TEST(GeometryInsert, CropAndResize) {
  BitmapPtr photo = test::MakePattern(400, 300, 24);
  CImagingEngine e;
  const uint32_t grey = 0x808080;
  const Pixel greyPx{0x80, 0x80, 0x80, 255};

  // Fit into 100 wide: inserted at 100 x 75.
  test::Put(e, test::MakeBitmap(500, 400, 24, grey));
  InsertArgs fit = At(0, 0);
  fit.nWidth = 100, fit.nResize = 1;
  // Fit mode keeps the photo's ratio: width 100 gives height 300 * 100 / 400 = 75, so (99, 74) is
  // photo and the pixels right of and below it stay grey.
  ASSERT_TRUE(ops::InsertBitmap(e, photo.get(), fit));
  EXPECT_NE(GetPixel(e.m_pImage.get(), 99, 74), greyPx);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 100, 0), greyPx);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 75), greyPx);

  // Exact with one size 0: the photo at its own size.
  test::Put(e, test::MakeBitmap(500, 400, 24, grey));
  InsertArgs exact = At(0, 0);
  exact.nWidth = 100;
  ASSERT_TRUE(ops::InsertBitmap(e, photo.get(), exact));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 399, 299), PatternPixel(399, 299, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 400, 0), greyPx);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 300), greyPx);

  // Crop (50, 50, 100, 100): only that piece.
  test::Put(e, test::MakeBitmap(500, 400, 24, grey));
  InsertArgs crop = At(0, 0);
  crop.nCropLeft = 50, crop.nCropTop = 50, crop.nCropWidth = 100, crop.nCropHeight = 100;
  // Output (0, 0) is source (50, 50), and the 100 x 100 piece ends at source (149, 149).
  ASSERT_TRUE(ops::InsertBitmap(e, photo.get(), crop));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 0), PatternPixel(50, 50, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 99, 99), PatternPixel(149, 149, 24));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 100, 0), greyPx);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 100), greyPx);

  // Zoom to cover 200 x 200 with nearest neighbour: 266 x 200.
  test::Put(e, test::MakeBitmap(500, 400, 24, grey));
  InsertArgs zoom = At(0, 0);
  zoom.nWidth = 200, zoom.nHeight = 200, zoom.nResize = 2, zoom.nResample = 4;
  // A 3 x 2 red bitmap covering 200 x 200 scales by 100, the larger of 200 / 3 and 200 / 2, so the
  // checks expect red up to (299, 199) and grey from column 300 and from row 200.
  ASSERT_TRUE(ops::InsertBitmap(e, test::MakeBitmap(3, 2, 24, 0xFF).get(), zoom));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 299, 199), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 300, 0), greyPx);
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 0, 200), greyPx);
}

TEST(GeometryInsert, FromAnotherEngine) {
  CImagingEngine e, other, empty;
  test::Put(e, test::MakePattern(50, 40, 32));
  test::Put(other, MakeLogo(24));
  ASSERT_TRUE(ops::InsertFromEngine(e, other, At(10, 5)));
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 10, 5), LogoPixel(0, 0, 24));
  // Placed at (10, 5), logo pixel (29, 19) lands on (39, 24).
  EXPECT_EQ(GetPixel(e.m_pImage.get(), 39, 24), LogoPixel(29, 19, 24));
  EXPECT_FALSE(ops::InsertFromEngine(e, empty, At(0, 0)));
  EXPECT_FALSE(ops::InsertFromEngine(empty, other, At(0, 0)));
  // An engine inserting its own image reads a copy of it.
  test::Put(e, test::MakePattern(50, 40, 24));
  ASSERT_TRUE(ops::InsertFromEngine(e, e, At(1, 0)));
  // Each column x holds the pattern's column x - 1, which shows the source was read in full before
  // any pixel was written.
  for (unsigned x = 1; x < 50; ++x) ASSERT_EQ(GetPixel(e.m_pImage.get(), x, 3), PatternPixel(x - 1, 3, 24)) << x;
}

TEST(GeometryInsert, TheFiveSources) {
  test::TempDir dir;
  BitmapPtr logo = MakeLogo(32);
  const std::string path = dir.File("logo.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, logo.get(), path.c_str(), 0));
  const std::vector<uint8_t> png = EncodePng(logo.get());
  std::vector<uint8_t> sbmp;
  ASSERT_TRUE(WriteSerializedBitmap(logo.get(), sbmp));
  const std::u16string base64 = EncodeBase64(png.data(), png.size()).value();

  // The expected result: the logo blended at (-5, 3).
  CImagingEngine reference;
  test::Put(reference, test::MakePattern(40, 30, 24));
  ASSERT_TRUE(ops::InsertBitmap(reference, logo.get(), At(-5, 3)));

  // Each source runs three times on a fresh component: with no image, with an image whose
  // m_nFormat is 0, and with m_nFormat set to 3. Only the last call must succeed and match the
  // reference.
  auto check = [&](const char* name, auto&& call) {
    CPixavonImaging o;
    CImagingEngine& e = *MemberFrame::Engine(o);
    VARIANT_BOOL ok = 0;
    call(o, &ok);  // no loaded image: false before anything is loaded
    EXPECT_FALSE(ok) << name;
    test::Put(e, test::MakePattern(40, 30, 24));
    e.m_nFormat = 0;  // an image without a format is not loaded
    call(o, &ok);
    EXPECT_FALSE(ok) << name;
    e.m_nFormat = 3;
    call(o, &ok);
    EXPECT_TRUE(ok) << name;
    EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), reference.m_pImage.get())) << name;
  };
  // Missing fills the nine optional arguments after the position.
  Variant m = Missing();
  check("file", [&](CPixavonImaging& o, VARIANT_BOOL* ok) {
    o.InsertFromFile(Bstr(path.c_str()), -5, 3, m, m, m, m, m, m, m, m, m, ok);
  });
  check("stream", [&](CPixavonImaging& o, VARIANT_BOOL* ok) {
    o.InsertFromStream(Variant::Bytes(png.data(), png.size()), -5, 3, m, m, m, m, m, m, m, m, m, ok);
  });
  check("base64", [&](CPixavonImaging& o, VARIANT_BOOL* ok) {
    o.InsertFromBase64(Bstr(base64), -5, 3, m, m, m, m, m, m, m, m, m, ok);
  });
  check("serialized", [&](CPixavonImaging& o, VARIANT_BOOL* ok) {
    o.InsertFromSerializedStream(Variant::Bytes(sbmp.data(), sbmp.size()), -5, 3, m, m, m, m, m, m, m, m, m, ok);
  });
}

TEST(GeometryInsert, UnusableSourcesChangeNothing) {
  CPixavonImaging o;
  CImagingEngine& e = *MemberFrame::Engine(o);
  test::Put(e, test::MakePattern(40, 30, 24));
  Variant m = Missing();
  // Starting at -1 makes each EXPECT_FALSE prove that the member wrote false.
  VARIANT_BOOL ok = -1;
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  o.InsertFromFile(Bstr("/nonexistent/logo.png"), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
  EXPECT_FALSE(ok);
  o.InsertFromStream(Variant::Bytes(junk, sizeof junk), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
  EXPECT_FALSE(ok);
  o.InsertFromStream(Variant::Bytes(junk, 1), 0, 0, m, m, m, m, m, m, m, m, m, &ok);  // under two bytes
  EXPECT_FALSE(ok);
  o.InsertFromBase64(Bstr(""), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
  EXPECT_FALSE(ok);
  // Well-formed base64 that still yields no usable image must fail like the empty text.
  o.InsertFromBase64(Bstr("AQIDBAUGBwg="), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
  EXPECT_FALSE(ok);
  o.InsertFromSerializedStream(Variant::Bytes(junk, sizeof junk), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
  EXPECT_FALSE(ok);
  test::HttpTestServer server;
  // This check runs only when the local server starts.
  if (server.Start()) {  // a body that is not an image
    o.InsertFromURL(Bstr(server.Url("/data?n=64").c_str()), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
    EXPECT_FALSE(ok);
  }
  // An ftp address is refused.
  o.InsertFromURL(Bstr("ftp://127.0.0.1/logo.png"), 0, 0, m, m, m, m, m, m, m, m, m, &ok);
  EXPECT_FALSE(ok);
  // No failed call may have changed a pixel.
  EXPECT_TRUE(test::SamePixels(e.m_pImage.get(), test::MakePattern(40, 30, 24).get()));
}
