// The serialized bitmap stream: its exact layout, round trips through the
// members, regions, and the refusal of every malformed or short stream
// without reading past the bytes supplied.
#include "io/serialized.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/properties.h"
#include "io/load.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Pixel;

BitmapPtr Pattern(unsigned w, unsigned h, unsigned bpp) {
  BitmapPtr b = test::MakeBitmap(w, h, bpp);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      test::SetPixel(b.get(), x, y,
                     Pixel{uint8_t(x * 3 + y), uint8_t(x ^ y), uint8_t(200 - x), uint8_t(x * 7 + y * 5)});
  return b;
}

uint32_t LE32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void SetLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The bytes copied into a heap block of exactly their size, so that a read
// past the end is a read past the allocation.
BitmapPtr ReadExact(const Bytes& bytes, size_t size) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), bytes.data(), size);
  return ReadSerializedBitmap(block.get(), size);
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
      FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
    return false;
  const unsigned row = FreeImage_GetWidth(a) * FreeImage_GetBPP(a) / 8;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), row) != 0) return false;
  return true;
}

TEST(SerializedStream, ExactLayoutOfATwoPixelImage) {
  EnsureFreeImage();
  BitmapPtr b = test::MakeBitmap(2, 1, 24);
  test::SetPixel(b.get(), 0, 0, Pixel{1, 2, 3, 255});
  test::SetPixel(b.get(), 1, 0, Pixel{4, 5, 6, 255});
  Bytes out;
  ASSERT_TRUE(WriteSerializedBitmap(b.get(), out));
  const Bytes expected = {'S', 'B', 'M', 'P', 0, 29, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                          0,   0,   24,  0,   0, 0,  0, 1, 2, 3, 4, 5, 6, 0};
  EXPECT_EQ(out, expected);

  // Rows go bottom row first, without the scan lines' padding; 32-bit pixels keep alpha.
  BitmapPtr c = Pattern(3, 2, 32);
  ASSERT_TRUE(WriteSerializedBitmap(c.get(), out));
  ASSERT_EQ(out.size(), 23u + 3 * 2 * 4);
  EXPECT_EQ(LE32(out, 5), out.size());
  EXPECT_EQ(LE32(out, 17), 32u);
  Pixel bottomLeft = test::GetPixel(c.get(), 0, 1);
  EXPECT_EQ(out[22], bottomLeft.b);
  EXPECT_EQ(out[25], bottomLeft.a);
  Pixel topRight = test::GetPixel(c.get(), 2, 0);
  EXPECT_EQ(out[22 + 12 + 8 + 2], topRight.r);
  EXPECT_EQ(out.back(), 0);
}

TEST(SerializedStream, RoundTripsThroughTheMembers) {
  for (unsigned bpp : {24u, 32u}) {
    SCOPED_TRACE(bpp);
    CImagingEngine source;
    ASSERT_TRUE(ops::Create(source, 37, 21, bpp == 32, 0, 100, 3));
    source.m_pImage = Pattern(37, 21, bpp);
    Bytes stream;
    ASSERT_TRUE(ops::Serialize(source, {}, stream));
    EXPECT_EQ(stream.size(), 23u + 37 * 21 * (bpp / 8));

    CImagingEngine target;
    ASSERT_TRUE(ops::Deserialize(target, stream.data(), stream.size()));
    EXPECT_TRUE(SamePixels(target.m_pImage.get(), source.m_pImage.get()));
    EXPECT_EQ(ops::Format(target), ops::FormatDefault(target));
    EXPECT_EQ(ops::FormatOriginal(target), 0);
    EXPECT_EQ(ops::BitsPerPixel(target), bpp);
    EXPECT_EQ(ops::IsTransparent(target), bpp == 32);
    Bytes again;
    ASSERT_TRUE(ops::Serialize(target, {}, again));
    EXPECT_EQ(again, stream);

    // LoadFromSerializedStream clears the engine first.
    target.m_nPenWidth = 9;
    ASSERT_TRUE(ops::LoadFromSerializedStream(target, stream.data(), stream.size()));
    EXPECT_EQ(target.m_nPenWidth, 1u);
    EXPECT_TRUE(SamePixels(target.m_pImage.get(), source.m_pImage.get()));
  }
}

TEST(SerializedStream, RegionAndIntoAnImageThatHasFormats) {
  CImagingEngine e;
  ASSERT_TRUE(ops::Create(e, 60, 70, false, 0, 100, 0));
  e.m_pImage = Pattern(60, 70, 24);
  Bytes stream;
  ASSERT_TRUE(ops::Serialize(e, Region{10, 20, 30, 40}, stream));
  BitmapPtr part = ReadSerializedBitmap(stream.data(), stream.size());
  ASSERT_TRUE(part);
  EXPECT_EQ(FreeImage_GetWidth(part.get()), 30u);
  EXPECT_EQ(FreeImage_GetHeight(part.get()), 40u);
  EXPECT_EQ(test::GetPixel(part.get(), 0, 0), test::GetPixel(e.m_pImage.get(), 10, 20));
  EXPECT_EQ(test::GetPixel(part.get(), 29, 39), test::GetPixel(e.m_pImage.get(), 39, 59));

  // An object holding a PNG keeps its formats and depth to write; the pixels change.
  CImagingEngine png;
  ASSERT_TRUE(ops::Create(png, 5, 5, true, 0x00FF00, 100, 3));
  png.m_nBitsPerPixel = 8;
  png.m_nFormatOriginal = 3;
  ASSERT_TRUE(ops::Deserialize(png, stream.data(), stream.size()));
  EXPECT_EQ(ops::Format(png), 3);
  EXPECT_EQ(ops::FormatOriginal(png), 3);
  EXPECT_EQ(ops::BitsPerPixel(png), 8u);
  EXPECT_EQ(ops::Width(png), 30u);
  EXPECT_TRUE(SamePixels(png.m_pImage.get(), part.get()));

  // Without an image nothing is written.
  CImagingEngine empty;
  EXPECT_FALSE(ops::Serialize(empty, {}, stream));
  EXPECT_TRUE(stream.empty());
}

TEST(SerializedStream, MalformedStreamsAreRefused) {
  EnsureFreeImage();
  BitmapPtr b = Pattern(5, 3, 24);
  Bytes good;
  ASSERT_TRUE(WriteSerializedBitmap(b.get(), good));
  ASSERT_TRUE(ReadExact(good, good.size()));

  struct Change {
    const char* what;
    size_t at;
    uint32_t value;
    bool word;  // a 32-bit field rather than a byte
  };
  const std::vector<Change> changes = {
      {"magic S", 0, 'X', false},
      {"magic B", 1, 'b', false},
      {"magic M", 2, 0, false},
      {"magic P", 3, 'Q', false},
      {"byte 4", 4, 1, false},
      {"byte 21", 21, 7, false},
      {"trailer", good.size() - 1, 1, false},
      {"width 0", 9, 0, true},
      {"width 65536", 9, 65536, true},
      {"height 0", 13, 0, true},
      {"height 65536", 13, 65536, true},
      {"depth 0", 17, 0, true},
      {"depth 8", 17, 8, true},
      {"depth 16", 17, 16, true},
      {"depth 33", 17, 33, true},
      {"width disagrees", 9, 4, true},
      {"height disagrees", 13, 2, true},
      {"depth disagrees", 17, 32, true},
      {"length 23", 5, 23, true},
      {"length beyond the bytes", 5, uint32_t(good.size() + 1), true},
      {"length short", 5, uint32_t(good.size() - 3), true},
      {"length huge", 5, 0xFFFFFFFFu, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    if (c.word)
      SetLE32(bad, c.at, c.value);
    else
      bad[c.at] = uint8_t(c.value);
    EXPECT_FALSE(ReadExact(bad, bad.size()));
    CImagingEngine e;
    EXPECT_FALSE(ops::Deserialize(e, bad.data(), bad.size()));
    EXPECT_FALSE(e.m_pImage);
  }

  // Every stream cut short is refused, and so is a length that promises more
  // than the bytes given even when the rest would agree.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ReadExact(good, n)) << n;
  EXPECT_FALSE(ReadSerializedBitmap(nullptr, 100));

  // A big image declared in a small stream.
  Bytes big = good;
  SetLE32(big, 9, 65535);
  SetLE32(big, 13, 65535);
  SetLE32(big, 5, uint32_t(23 + 65535ull * 65535 * 3));  // wraps; never matches
  EXPECT_FALSE(ReadExact(big, big.size()));

  // Extra bytes after the stream are ignored.
  Bytes longer = good;
  longer.resize(good.size() + 10, 0xAB);
  EXPECT_TRUE(ReadExact(longer, longer.size()));

  // A refusal leaves Deserialize's image as it was, and LoadFromSerializedStream's cleared.
  CImagingEngine e;
  ASSERT_TRUE(ops::Create(e, 2, 2, false, 0x0000FF, 100, 3));
  Bytes bad = good;
  bad[0] = 0;
  EXPECT_FALSE(ops::Deserialize(e, bad.data(), bad.size()));
  EXPECT_EQ(ops::Width(e), 2u);
  EXPECT_FALSE(ops::LoadFromSerializedStream(e, bad.data(), bad.size()));
  EXPECT_FALSE(e.m_pImage);
  EXPECT_EQ(e.m_nFormat, 0);
}

// A bitmap without pixels of the given size, read from a BMP header alone.
BitmapPtr HeaderOnly(uint32_t w, uint32_t h, uint16_t bpp) {
  Bytes bmp(54, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  SetLE32(bmp, 2, 54);
  SetLE32(bmp, 10, 54);
  SetLE32(bmp, 14, 40);
  SetLE32(bmp, 18, w);
  SetLE32(bmp, 22, h);
  bmp[26] = 1;
  bmp[28] = uint8_t(bpp);
  FIMEMORY* m = FreeImage_OpenMemory(bmp.data(), DWORD(bmp.size()));
  BitmapPtr b(FreeImage_LoadFromMemory(FIF_BMP, m, FIF_LOAD_NOPIXELS));
  FreeImage_CloseMemory(m);
  return b;
}

TEST(SerializedStream, WriterDepthsAndSizes) {
  EnsureFreeImage();
  Bytes out;
  // Other depths are written from a 24-bit copy, or 32-bit when transparent.
  BitmapPtr pic = Pattern(4, 4, 24);
  BitmapPtr gray(FreeImage_ConvertToGreyscale(pic.get()));
  ASSERT_TRUE(WriteSerializedBitmap(gray.get(), out));
  EXPECT_EQ(LE32(out, 17), 24u);
  EXPECT_EQ(out.size(), 23u + 4 * 4 * 3);
  BitmapPtr clear = Pattern(4, 4, 24);
  BitmapPtr pal(FreeImage_ColorQuantize(clear.get(), FIQ_WUQUANT));
  BYTE table[1] = {0};
  FreeImage_SetTransparencyTable(pal.get(), table, 1);
  ASSERT_TRUE(WriteSerializedBitmap(pal.get(), out));
  EXPECT_EQ(LE32(out, 17), 32u);
  BitmapPtr back = ReadSerializedBitmap(out.data(), out.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetBPP(back.get()), 32u);

  // A length that does not fit in 32 bits is refused before any pixel is read
  // (the bitmap here has no pixels at all).
  BitmapPtr header = HeaderOnly(40000, 40000, 24);
  ASSERT_TRUE(header);
  ASSERT_FALSE(FreeImage_HasPixels(header.get()));
  EXPECT_FALSE(WriteSerializedBitmap(header.get(), out));
  EXPECT_TRUE(out.empty());
  BitmapPtr header32 = HeaderOnly(32768, 32768, 32);
  ASSERT_TRUE(header32);
  EXPECT_FALSE(WriteSerializedBitmap(header32.get(), out));
  EXPECT_FALSE(WriteSerializedBitmap(nullptr, out));
  BitmapPtr floats(FreeImage_AllocateT(FIT_RGBF, 2, 2));
  EXPECT_FALSE(WriteSerializedBitmap(floats.get(), out));
}

}  // namespace
}  // namespace pixavon
