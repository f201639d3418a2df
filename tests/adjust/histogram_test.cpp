/*
 * Tests the histogram module in four parts: the CHistogram counting tables, the statistics that
 * read a table over a value range, the chart rendered from a table, and the members that save that
 * chart or load an image and replace it with its chart. Output and load results are compared pixel
 * for pixel with ReferenceChart. That chart is what SaveHistogramToImage builds from the same
 * two-tone image, so every save and load path must produce exactly that bitmap.
 */
#include "adjust/histogram.h"

#include <gtest/gtest.h>

#include <fstream>

#include "adjust/adjust_fixture.h"
#include "adjust/histogram_counts.h"
#include "engine/base64.h"
#include "io/serialized.h"

using namespace pixavon;
using test::Pixel;

TEST(HistogramCounts, CountsEveryTable) {
  auto image = test::MakeBitmap(3, 2, 32, 0x000000, 255);
  test::SetPixel(image.get(), 0, 0, Pixel{0, 0, 255, 255});   // pure red
  test::SetPixel(image.get(), 1, 0, Pixel{10, 20, 30, 0});    // transparent: not counted
  test::SetPixel(image.get(), 2, 0, Pixel{200, 100, 50, 1});  // any other alpha counts
  CHistogram h(image.get());
  // PixelCount is 6 although the transparent pixel enters no table, so the tables may sum to less
  // than the pixel count.
  EXPECT_EQ(h.PixelCount(), 6u);
  EXPECT_EQ(h.RangeFrom(), 0);
  EXPECT_EQ(h.RangeTo(), 255);
  EXPECT_EQ(h.red[255], 1u);
  // Pure red has luminance 255 * 30 / 100 = 76 and average 255 / 3 = 85.
  EXPECT_EQ(h.luminance[76], 1u);
  EXPECT_EQ(h.average[85], 1u);
  // The transparent pixel's red of 30 is not counted.
  EXPECT_EQ(h.red[30], 0u);
  EXPECT_EQ(h.red[50], 1u);
  EXPECT_EQ(h.green[100], 1u);
  EXPECT_EQ(h.blue[200], 1u);
  // The last pixel has red 50, green 100 and blue 200. Its luminance is (5900 + 2200 + 1500) / 100
  // = 96 and its average is 350 / 3 = 116.
  EXPECT_EQ(h.luminance[(100 * 59 + 200 * 11 + 50 * 30) / 100], 1u);
  EXPECT_EQ(h.average[350 / 3], 1u);
  EXPECT_EQ(h.red[0], 3u);  // the three black pixels
  // Blue 0 comes from the three black pixels plus the pure red one.
  EXPECT_EQ(h.blue[0], 4u);
  EXPECT_EQ(h.Table(kRed), h.red);
  EXPECT_EQ(h.Table(kGreen), h.green);
  EXPECT_EQ(h.Table(kBlue), h.blue);
  // kRGB selects the average table, and kAlpha gives the luminance table just as kGray does.
  EXPECT_EQ(h.Table(kRGB), h.average);
  EXPECT_EQ(h.Table(kGray), h.luminance);
  EXPECT_EQ(h.Table(kAlpha), h.luminance);

  auto clear = test::MakeBitmap(5, 4, 32, 0x123456, 0);
  CHistogram none(clear.get());
  // With every pixel transparent, PixelCount is still 20 but all five tables stay empty.
  EXPECT_EQ(none.PixelCount(), 20u);
  uint32_t total = 0;
  for (int i = 0; i < 256; ++i)
    total += none.red[i] + none.green[i] + none.blue[i] + none.luminance[i] + none.average[i];
  EXPECT_EQ(total, 0u);

  auto opaque = test::MakeBitmap(5, 4, 24, 0x123456);
  // A 24-bit image has no alpha, so all 20 pixels count; red is the colour's low byte, 0x56.
  EXPECT_EQ(CHistogram(opaque.get()).red[0x56], 20u);
  EXPECT_EQ(CHistogram(nullptr).PixelCount(), 0u);
}

TEST(HistogramStatistics, Ranges) {
  auto image = test::RampBitmap(24);
  CImagingEngine e;
  test::PutImage(e, image.get());
  CHistogram h(image.get());
  // All 2048 pixels of the 256 x 8 ramp count, since none is transparent at 24 bits.
  EXPECT_EQ(ops::GetHistogramPixels(e), 256u * 8);
  EXPECT_EQ(ops::GetHistogramCount(e, 0, 255, kRGB), 256u * 8);
  // Bounds may come in either order; a reversed range counts the same.
  EXPECT_EQ(ops::GetHistogramCount(e, 200, 100, kRed), ops::GetHistogramCount(e, 100, 200, kRed));
  uint32_t want = 0;
  for (int i = 100; i <= 200; ++i) want += h.red[i];
  EXPECT_EQ(ops::GetHistogramCount(e, 100, 200, kRed), want);
  // A bound above 255 is clamped to 255, so 300..250 covers 250 to 255.
  EXPECT_EQ(ops::GetHistogramCount(e, 300, 250, kRed),
            h.red[250] + h.red[251] + h.red[252] + h.red[253] + h.red[254] + h.red[255]);
  // A bound of 2^31 or more reads as a negative value and becomes 0.
  EXPECT_EQ(ops::GetHistogramCount(e, 0xFFFFFFFFu, 0, kBlue), h.blue[0]);
  EXPECT_EQ(ops::GetHistogramCount(e, 0, 255, kAlpha), ops::GetHistogramCount(e, 0, 255, kGray));

  float sum = 0;
  uint32_t n = 0;
  for (uint32_t i = 20; i <= 90; ++i) sum += float(i * h.green[i]), n += h.green[i];
  // The average is the count-weighted mean of the values in the range, computed in float as the
  // reference does, so the test compares exactly.
  EXPECT_EQ(ops::GetHistogramAverage(e, 90, 20, kGreen), sum / float(n));
  uint32_t dark = 0;
  for (int i = 0; i <= 127; ++i) dark += h.red[i];
  // The percentile is the range's count as a percentage of all 2048 pixels.
  EXPECT_FLOAT_EQ(ops::GetHistogramPercentile(e, 0, 127, kRed), float(dark * 100.0 / 2048));
  EXPECT_FLOAT_EQ(ops::GetHistogramPercentile(e, 0, 255, kRGB), 100.0f);
  // Mean is the midpoint of the clamped bounds: 10 and 300 become 10 and 255, giving 132.5. In the
  // next line the wrapped bound becomes 0, giving 127.5.
  EXPECT_EQ(ops::GetHistogramMean(e, 10, 300), 132.5f);
  EXPECT_EQ(ops::GetHistogramMean(e, 0xFFFFFFFFu, 0), 127.5f);

  // A range with no pixels.
  CImagingEngine flat;
  flat.m_pImage = test::MakeBitmap(4, 4, 24, 0x808080);
  flat.m_nFormat = 3;
  // All 16 pixels are 128, so the range 0..100 holds none and the average is 0.
  EXPECT_EQ(ops::GetHistogramAverage(flat, 0, 100, kRGB), 0.0f);
  EXPECT_EQ(ops::GetHistogramAverage(flat, 0, 255, kRGB), 128.0f);
}

TEST(HistogramStatistics, TransparencyAndNoImage) {
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(10, 4, 32, 0x405060, 255);
  e.m_nFormat = 3;
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 5; ++x) test::SetPixel(e.m_pImage.get(), x, y, Pixel{1, 2, 3, 0});
  // The percentile divides by all 40 pixels, transparent ones included, so the 20 opaque pixels
  // give 50 %. The red count over the full range is only 20.
  EXPECT_FLOAT_EQ(ops::GetHistogramPercentile(e, 0, 255, kRGB), 50.0f);
  EXPECT_EQ(ops::GetHistogramPixels(e), 40u);
  EXPECT_EQ(ops::GetHistogramCount(e, 0, 255, kRed), 20u);

  CImagingEngine none;
  // Without an image every statistic is 0.
  EXPECT_EQ(ops::GetHistogramPixels(none), 0u);
  EXPECT_EQ(ops::GetHistogramCount(none, 0, 255, kRGB), 0u);
  EXPECT_EQ(ops::GetHistogramMean(none, 10, 300), 0.0f);
  EXPECT_EQ(ops::GetHistogramAverage(none, 0, 255, kRGB), 0.0f);
  EXPECT_EQ(ops::GetHistogramPercentile(none, 0, 255, kRGB), 0.0f);
  // An image without a format does not count as loaded.
  none.m_pImage = test::MakeBitmap(2, 2, 24);
  EXPECT_EQ(ops::GetHistogramPixels(none), 0u);
}

namespace {
// Height of the bar of column x: opaque graph pixels counted from the bottom.
unsigned BarHeight(FIBITMAP* chart, unsigned x) {
  // Row h - 1 is the bottom row as GetPixel reads it. Counting stops at the first pixel that is
  // not fully opaque, so the transparent background ends a bar.
  unsigned h = FreeImage_GetHeight(chart), n = 0;
  while (n < h && test::GetPixel(chart, x, h - 1 - n).a == 255) ++n;
  return n;
}
}  // namespace

TEST(HistogramChart, DefaultChart) {
  // Average values 10 (40 pixels), 20 (20 pixels) and 30 (10 pixels).
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(10, 7, 24, 0x0A0A0A);
  e.m_nFormat = 3;
  for (unsigned x = 0; x < 10; ++x) {
    for (unsigned y = 4; y < 6; ++y) test::SetPixel(e.m_pImage.get(), x, y, Pixel{20, 20, 20, 255});
    test::SetPixel(e.m_pImage.get(), x, 6, Pixel{30, 30, 30, 255});
  }
  // Replaces the working image with the chart. Bars are scaled so the fullest value fills all 100
  // rows: 40 pixels give 100, 20 give 100 * 20 / 40 = 50 and 10 give 25.
  ASSERT_TRUE(ops::SaveHistogramToImage(e, HistogramChart{}));
  FIBITMAP* chart = e.m_pImage.get();
  ASSERT_EQ(FreeImage_GetWidth(chart), 256u);
  ASSERT_EQ(FreeImage_GetHeight(chart), 100u);
  ASSERT_EQ(FreeImage_GetBPP(chart), 32u);
  EXPECT_EQ(e.m_nFormat, 3);  // other engine fields unchanged
  EXPECT_EQ(BarHeight(chart, 10), 100u);
  EXPECT_EQ(BarHeight(chart, 20), 50u);
  EXPECT_EQ(BarHeight(chart, 30), 25u);
  EXPECT_EQ(BarHeight(chart, 0), 0u);
  // Column 10 is full height, so even its top row is opaque black.
  EXPECT_EQ(test::GetPixel(chart, 10, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(test::GetPixel(chart, 20, 10), (Pixel{0, 0, 0, 0}));  // transparent black background
  EXPECT_EQ(test::GetPixel(chart, 20, 99), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(test::GetPixel(chart, 100, 50), (Pixel{0, 0, 0, 0}));
}

TEST(HistogramChart, SizesColoursAndChannels) {
  auto image = test::RampBitmap(24);
  CHistogram h(image.get());
  HistogramChart c;
  c.nWidth = 0;
  auto chart = RenderHistogram(h, c);
  ASSERT_TRUE(chart);
  // A width of 0 still makes a chart one pixel wide.
  EXPECT_EQ(FreeImage_GetWidth(chart.get()), 1u);
  EXPECT_EQ(FreeImage_GetHeight(chart.get()), 100u);
  c.nWidth = 128;
  chart = RenderHistogram(h, c);
  EXPECT_EQ(FreeImage_GetWidth(chart.get()), 128u);
  EXPECT_EQ(FreeImage_GetHeight(chart.get()), 100u);
  c.nWidth = 0xFFFFFFFFu;  // limited to 65536
  c.nHeight = 0;           // counts as 1
  chart = RenderHistogram(h, c);
  EXPECT_EQ(FreeImage_GetWidth(chart.get()), 65536u);
  EXPECT_EQ(FreeImage_GetHeight(chart.get()), 1u);

  // Colours and opacities; the red table of the ramp is flat except for its last row.
  HistogramChart d;
  d.nHeight = 60;
  d.nBackgroundColor = 0x0000FF;
  d.nBackgroundOpacity = 50;
  d.nGraphColor = 0x00FF00;
  d.nGraphOpacity = -3;  // counts as 100
  d.nChannel = kRed;
  chart = RenderHistogram(h, d);
  ASSERT_TRUE(chart);
  unsigned peak = 0;
  for (int i = 0; i < 256; ++i) peak = std::max(peak, h.red[i]);
  // Bars are scaled against the table's peak by integer division; at width 256, column x shows
  // table entry x.
  for (unsigned x : {0u, 17u, 255u}) EXPECT_EQ(BarHeight(chart.get(), x), 60u * h.red[x] / peak) << x;
  // A red background at 50 % opacity has alpha 50 * 255 / 100 = 127.
  EXPECT_EQ(test::GetPixel(chart.get(), 5, 0), (Pixel{0, 0, 255, 127}));
  // The bottom row of column 5 is graph green at full opacity, since a negative opacity counts as
  // 100.
  EXPECT_EQ(test::GetPixel(chart.get(), 5, 59), (Pixel{0, 255, 0, 255}));
}

TEST(HistogramChart, InsertBlendsIntoTheImage) {
  CImagingEngine e;
  e.m_pImage = test::MakeBitmap(300, 120, 24, 0xFFFFFF);
  e.m_nFormat = 3;
  for (unsigned x = 0; x < 30; ++x) test::SetPixel(e.m_pImage.get(), x, 0, Pixel{0, 0, 0, 255});
  // Average table: 35970 pixels at 255, 30 at 0; the chart at (10, 5) is 256 x 100.
  HistogramChart c;
  c.nGraphColor = 0x0000FF;
  // The chart is blended over the image at (10, 5), covering columns 10..265 and rows 5..104.
  ASSERT_TRUE(ops::InsertHistogram(e, 10, 5, c));
  FIBITMAP* img = e.m_pImage.get();
  // Value 255 holds the peak count, so chart column 255 is a full-height bar, drawn opaque red
  // over white.
  EXPECT_EQ(test::GetPixel(img, 10 + 255, 5), (Pixel{0, 0, 255, 255}));  // top of the tallest bar
  EXPECT_EQ(test::GetPixel(img, 10 + 255, 104), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(test::GetPixel(img, 10 + 255, 105), (Pixel{255, 255, 255, 255}));  // below the chart
  EXPECT_EQ(test::GetPixel(img, 10 + 100, 50), (Pixel{255, 255, 255, 255}));   // transparent background
  EXPECT_EQ(test::GetPixel(img, 0, 0), (Pixel{0, 0, 0, 255}));                 // outside the chart

  CImagingEngine none;
  // Without an image, neither inserting nor saving a chart succeeds.
  EXPECT_FALSE(ops::InsertHistogram(none, 0, 0, c));
  EXPECT_FALSE(ops::SaveHistogramToImage(none, c));
}

namespace {
// An engine holding 60 x 40 pixels: three quarters of value 40, one quarter 200.
void PutTwoTone(CImagingEngine& e, unsigned bpp = 24) {
  // Grey 40 everywhere, then rows 0..9 set to 200: 600 of 2400 pixels. Format and depth are
  // recorded as PutImage does, so the engine counts as holding an image.
  e.m_pImage = test::MakeBitmap(60, 40, bpp, 0x282828);
  e.m_nFormat = 3;
  e.m_nFormatOriginal = 3;
  e.m_nBitsPerPixel = bpp;
  for (unsigned y = 0; y < 10; ++y)
    for (unsigned x = 0; x < 60; ++x) test::SetPixel(e.m_pImage.get(), x, y, Pixel{200, 200, 200, 255});
}

FREE_IMAGE_FORMAT TypeOf(const std::vector<uint8_t>& bytes) {
  FIMEMORY* m = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
  FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(m, 0);
  FreeImage_CloseMemory(m);
  return fif;
}

BitmapPtr Decode(const std::vector<uint8_t>& bytes) {
  FIMEMORY* m = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
  // Loads with the type detected from the bytes themselves, not from any name.
  BitmapPtr b(FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(m, 0), m, 0));
  FreeImage_CloseMemory(m);
  return b;
}

// The chart SaveHistogramToImage makes of the two-tone image.
BitmapPtr ReferenceChart() {
  CImagingEngine e;
  PutTwoTone(e);
  // Built on a fresh engine at each call, so the expected chart never depends on the engine under
  // test.
  EXPECT_TRUE(ops::SaveHistogramToImage(e, HistogramChart{}));
  return std::move(e.m_pImage);
}
}  // namespace

TEST(HistogramOutput, Streams) {
  CImagingEngine e;
  std::vector<uint8_t> bytes;
  // With no image, both stream members fail and the byte vector stays empty.
  EXPECT_FALSE(ops::SaveHistogramToStream(e, HistogramChart{}, 3, 0, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ops::SaveHistogramToSerializedStream(e, HistogramChart{}, bytes));

  PutTwoTone(e);
  auto before = test::Clone(e.m_pImage.get());
  auto chart = ReferenceChart();

  // Format 3 writes PNG, and depth 0 keeps the chart's 32 bits, so its alpha survives and the
  // decoded image matches the reference exactly.
  ASSERT_TRUE(ops::SaveHistogramToStream(e, HistogramChart{}, 3, 0, bytes));
  EXPECT_EQ(TypeOf(bytes), FIF_PNG);
  auto png = Decode(bytes);
  ASSERT_TRUE(png);
  ASSERT_EQ(FreeImage_GetBPP(png.get()), 32u);
  test::ExpectPixels(
      chart.get(), png.get(), [](Pixel p) { return p; }, "png");

  // JPEG: flattened onto white.
  ASSERT_TRUE(ops::SaveHistogramToStream(e, HistogramChart{}, 2, 0, bytes));
  auto jpeg = Decode(bytes);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(TypeOf(bytes), FIF_JPEG);
  // Column 120 holds no pixels, so its flattened background is near-white. Column 40 is the
  // full-height bar of value 40, so it is near-black. The margins allow for JPEG loss.
  EXPECT_GT(test::GetPixel(jpeg.get(), 120, 50).r, 245);
  EXPECT_LT(test::GetPixel(jpeg.get(), 40, 90).r, 20);

  // An explicit depth; a format that cannot be written.
  ASSERT_TRUE(ops::SaveHistogramToStream(e, HistogramChart{}, 3, 8, bytes));
  // Depth 8 is honoured: the written PNG decodes at 8 bits.
  EXPECT_EQ(FreeImage_GetBPP(Decode(bytes).get()), 8u);
  // Format 0 cannot be written, and the failure empties the vector that the previous call filled.
  EXPECT_FALSE(ops::SaveHistogramToStream(e, HistogramChart{}, 0, 0, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ops::SaveHistogramToStream(e, HistogramChart{}, 15, 0, bytes));  // PCD is read-only

  // The serialized form reads back to the reference pixels.
  ASSERT_TRUE(ops::SaveHistogramToSerializedStream(e, HistogramChart{}, bytes));
  auto serialized = ReadSerializedBitmap(bytes.data(), bytes.size());
  ASSERT_TRUE(serialized);
  test::ExpectPixels(
      chart.get(), serialized.get(), [](Pixel p) { return p; }, "serialized");

  // None of them changes the working image.
  test::ExpectPixels(before.get(), e.m_pImage.get(), [](Pixel p) { return p; });
}

TEST(HistogramOutput, Files) {
  test::TempDir dir;
  CImagingEngine e;
  // Saving fails while the engine holds no image.
  EXPECT_FALSE(ops::SaveHistogramToFile(e, u"x.png", HistogramChart{}, 0, 0));
  PutTwoTone(e);
  auto path = [&](const char* name) {
    std::string s = dir.File(name);
    return std::u16string(s.begin(), s.end());
  };
  // With format 0, the type follows the .png extension.
  ASSERT_TRUE(ops::SaveHistogramToFile(e, path("chart.png"), HistogramChart{}, 0, 0));
  BitmapPtr png(FreeImage_Load(FIF_PNG, dir.File("chart.png").c_str(), 0));
  ASSERT_TRUE(png);
  test::ExpectPixels(ReferenceChart().get(), png.get(), [](Pixel p) { return p; });

  // nFormat wins over the extension; nBPP 24 flattens onto white.
  ASSERT_TRUE(ops::SaveHistogramToFile(e, path("chart.png"), HistogramChart{}, 1, 24));
  EXPECT_EQ(FreeImage_GetFileType(dir.File("chart.png").c_str(), 0), FIF_BMP);
  BitmapPtr bmp(FreeImage_Load(FIF_BMP, dir.File("chart.png").c_str(), 0));
  EXPECT_EQ(FreeImage_GetBPP(bmp.get()), 24u);
  // Flattening to 24 bits puts white where the chart background was transparent.
  EXPECT_EQ(test::GetPixel(bmp.get(), 100, 10), (Pixel{255, 255, 255, 255}));

  // An empty path fails. An unknown extension with format 0 fails without creating the file.
  EXPECT_FALSE(ops::SaveHistogramToFile(e, u"", HistogramChart{}, 3, 0));
  EXPECT_FALSE(ops::SaveHistogramToFile(e, path("chart.unknown"), HistogramChart{}, 0, 0));
  EXPECT_FALSE(std::filesystem::exists(dir.File("chart.unknown")));
}

TEST(HistogramOutput, LoadHistogramFromSources) {
  test::TempDir dir;
  CImagingEngine source;
  PutTwoTone(source);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, source.m_pImage.get(), dir.File("two.png").c_str(), 0));
  std::ifstream in(dir.File("two.png"), std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> serialized;
  ASSERT_TRUE(WriteSerializedBitmap(source.m_pImage.get(), serialized));
  // The base64 source is the PNG file's bytes, encoded as text.
  std::u16string base64 = *EncodeBase64(png.data(), png.size());
  std::string file = dir.File("two.png");
  std::u16string file16(file.begin(), file.end());
  auto chart = ReferenceChart();

  HistogramChart c;
  // Each loader gets a fresh engine and must leave the chart of the two-tone image as its working
  // image.
  auto check = [&](const char* what, auto load) {
    CImagingEngine e;
    ASSERT_TRUE(load(e)) << what;
    test::ExpectPixels(
        chart.get(), e.m_pImage.get(), [](Pixel p) { return p; }, what);
  };
  check("file", [&](CImagingEngine& e) { return ops::LoadHistogramFromFile(e, file16, c); });
  check("stream", [&](CImagingEngine& e) { return ops::LoadHistogramFromStream(e, png.data(), png.size(), c); });
  check("serialized", [&](CImagingEngine& e) {
    return ops::LoadHistogramFromSerializedStream(e, serialized.data(), serialized.size(), c);
  });
  check("base64", [&](CImagingEngine& e) { return ops::LoadHistogramFromBase64(e, base64, c); });

  // A failed load leaves no image.
  CImagingEngine e;
  PutTwoTone(e);
  // A failed load also empties an engine that held an image before, as the next checks repeat.
  EXPECT_FALSE(ops::LoadHistogramFromFile(e, u"/nonexistent/missing.png", c));
  EXPECT_FALSE(e.m_pImage);
  PutTwoTone(e);
  // A loopback address on port 1 is expected to give no image.
  EXPECT_FALSE(ops::LoadHistogramFromURL(e, u"http://127.0.0.1:1/a.png", c));
  EXPECT_FALSE(e.m_pImage);
  PutTwoTone(e);
  // Only the first 10 bytes of the PNG are passed, too few to decode.
  EXPECT_FALSE(ops::LoadHistogramFromStream(e, png.data(), 10, c));
  EXPECT_FALSE(e.m_pImage);
}
