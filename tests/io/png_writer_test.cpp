// Our PNG writer against FreeImage's: for every depth and colour type the
// component writes, the chunks before the image data are the same bytes, the
// image data inflates to the same filtered rows (so the same filters were
// chosen), libpng (through FreeImage) and Pillow decode the same pixels, and
// the file is at most 2 % larger. The plain filter loop and the fast one agree;
// the bytes do not depend on the thread count.
#include "io/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "io/save.h"
#include "platform/options.h"
#include "support/encode.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using Bytes = std::vector<uint8_t>;

// Linear congruential step on the caller's seed, so the same starting seed always gives the same
// sequence; the shift drops the low eight bits.
uint32_t Rand(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// A photo: smooth gradients, a soft disc and sensor noise.
BitmapPtr Photo(unsigned w, unsigned h, unsigned bpp, uint32_t seed) {
  // Only 24 and 32 bits are used, so n is 3 or 4 bytes per pixel.
  BitmapPtr b(FreeImage_Allocate(int(w), int(h), int(bpp)));
  const unsigned n = bpp / 8;
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    for (unsigned x = 0; x < w; ++x, p += n) {
      // Distance from the point (0.6w, 0.4h) in units of 0.3w, so d < 1 inside a disc of radius
      // 0.3w; for example, w = 640 gives a radius of 192 pixels around x = 384.
      const double d = std::hypot(double(x) - w * 0.6, double(y) - h * 0.4) / (w * 0.3);
      // One noise value in -4..4 per pixel, shared by every channel of that pixel.
      const int noise = int(Rand(seed) % 9) - 4;
      // Adds up to 90 at the disc's centre, falling linearly to 0 at its rim.
      const int disc = d < 1 ? int(90 * (1 - d)) : 0;
      p[FI_RGBA_RED] = BYTE(std::clamp(int(60 + 150 * x / w) + disc + noise, 0, 255));
      p[FI_RGBA_GREEN] = BYTE(std::clamp(int(90 + 100 * y / h) + noise, 0, 255));
      p[FI_RGBA_BLUE] = BYTE(std::clamp(int(200 - 120 * y / h) + disc / 2 + noise, 0, 255));
      // Alpha falls from 255 at the left edge to about 55 at the right, so 32-bit photos are
      // partly transparent almost everywhere.
      if (n == 4) p[FI_RGBA_ALPHA] = BYTE(std::clamp(int(255 - 200 * x / w) + noise, 0, 255));
    }
  }
  return b;
}

// A screenshot: flat panels, one-pixel lines and text-like marks.
BitmapPtr Screenshot(unsigned w, unsigned h) {
  BitmapPtr b = test::MakeBitmap(w, h, 24, 0xF0F0F0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      // Later tests override earlier ones, so the order of these ifs decides which feature wins
      // where they overlap.
      test::Pixel p{240, 240, 240, 255};
      if (y < 24) p = {120, 60, 30, 255};
      if (x < 140 && y >= 24) p = {250, 245, 235, 255};
      // Grid lines every 97 columns and 61 rows cross both panels and the title bar.
      if (x % 97 == 0 || y % 61 == 0) p = {160, 160, 160, 255};
      // Dark marks appear only right of the side panel and below row 40, in every third band of
      // seven rows, giving short text-like runs.
      if (y > 40 && (y / 7) % 3 == 0 && ((x * 7 + y * 3) % 11) < 5 && x > 150) p = {20, 20, 20, 255};
      test::SetPixel(b.get(), x, y, p);
    }
  return b;
}

// A drawing with flat colours and alpha: discs and bars, soft edges.
BitmapPtr Drawing(unsigned w, unsigned h) {
  // Starts fully transparent black; pixels outside the shapes keep alpha 0.
  BitmapPtr b = test::MakeBitmap(w, h, 32, 0, 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const double d = std::hypot(double(x) - w / 3.0, double(y) - h / 2.0);
      test::Pixel p{0, 0, 0, 0};
      // A solid disc of radius h/3 at (w/3, h/2), then a 3-pixel ring whose alpha drops by 80 per
      // pixel of distance, from 255 down to about 15 at its outer edge.
      if (d < h / 3.0)
        p = {30, 140, 250, 255};
      else if (d < h / 3.0 + 3)
        p = {30, 140, 250, uint8_t(255 - 80 * (d - h / 3.0))};
      // The half-transparent bar is drawn last, so it covers the disc where the two meet.
      if (x > w / 2 && x < w / 2 + 60 && y > 10) p = {200, 40, 90, 160};
      test::SetPixel(b.get(), x, y, p);
    }
  return b;
}

BitmapPtr Quantised(FIBITMAP* b24, int colours) {
  // Wu quantisation to at most colours entries; q is empty when FreeImage fails and is then
  // returned as it is.
  BitmapPtr q(FreeImage_ColorQuantizeEx(b24, FIQ_WUQUANT, colours, 0, nullptr));
  // Up to 16 colours fit in 4 bits, so these cases are written at that depth rather than 8.
  if (q && colours <= 16) {
    BitmapPtr b4(FreeImage_ConvertTo4Bits(q.get()));
    return b4;
  }
  return q;
}

BitmapPtr Grey(unsigned w, unsigned h, bool inverted) {
  BitmapPtr b(FreeImage_Allocate(int(w), int(h), 8));
  RGBQUAD* pal = FreeImage_GetPalette(b.get());
  for (int i = 0; i < 256; ++i) {
    const BYTE v = BYTE(inverted ? 255 - i : i);
    // A grey ramp palette, running from white at index 0 when inverted.
    pal[i] = RGBQUAD{v, v, v, 0};
  }
  uint32_t seed = 7;
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    // A horizontal ramp plus the row number and noise 0..4, wrapped to a byte by the mask; for
    // example, w = 257, x = 256, y = 130 gives 254 + 130 + noise, which wraps to 128..132.
    for (unsigned x = 0; x < w; ++x) p[x] = BYTE((x * 255 / w + y + Rand(seed) % 5) & 0xFF);
  }
  return b;
}

BitmapPtr Mono(unsigned w, unsigned h, bool whiteIsZero, bool transparent) {
  // One bit per pixel, packed most significant bit first within each byte.
  BitmapPtr b(FreeImage_Allocate(int(w), int(h), 1));
  RGBQUAD* pal = FreeImage_GetPalette(b.get());
  // whiteIsZero swaps the two palette entries, so the same bits mean the opposite colours.
  pal[0] = whiteIsZero ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
  pal[1] = whiteIsZero ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0};
  for (unsigned y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(b.get(), int(y));
    // Cells 3 pixels wide and 5 rows tall alternate as a checkerboard; a set bit picks index 1,
    // and x = 10 sets 0x20 in byte 1.
    for (unsigned x = 0; x < w; ++x)
      if (((x / 3) + (y / 5)) % 2) p[x >> 3] |= BYTE(0x80 >> (x & 7));
  }
  if (transparent) {
    // Index 0 fully transparent, index 1 opaque.
    BYTE table[2] = {0, 255};
    FreeImage_SetTransparencyTable(b.get(), table, 2);
  }
  return b;
}

void AddMetadata(FIBITMAP* b) {
  // The two densities differ (3780 and 2835 dots per metre, about 96 and 72 per inch), so a swap
  // or merge of the axes shows in the pHYs bytes.
  FreeImage_SetDotsPerMeterX(b, 3780);
  FreeImage_SetDotsPerMeterY(b, 2835);
  // Adds one ASCII tag whose length and count include the terminating NUL; the tag is deleted
  // right after it is attached.
  auto text = [&](FREE_IMAGE_MDMODEL model, const char* key, const std::string& value) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagLength(tag, DWORD(value.size() + 1));
    FreeImage_SetTagCount(tag, DWORD(value.size() + 1));
    FreeImage_SetTagType(tag, FIDT_ASCII);
    FreeImage_SetTagValue(tag, value.c_str());
    FreeImage_SetMetadata(model, b, key, tag);
    FreeImage_DeleteTag(tag);
  };
  text(FIMD_COMMENTS, "Title", "A test picture");
  text(FIMD_COMMENTS, "Author", "Pixavon \xC3\xA9quipe");
  text(FIMD_XMP, "XMLPacket", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
  text(FIMD_EXIF_MAIN, "DateTime", "2024:05:06 07:08:09");
  // A small ICC profile libpng accepts: a valid header with no tags.
  std::vector<uint8_t> icc(132, 0);
  auto be32 = [&](size_t at, uint32_t v) {
    icc[at] = uint8_t(v >> 24), icc[at + 1] = uint8_t(v >> 16), icc[at + 2] = uint8_t(v >> 8), icc[at + 3] = uint8_t(v);
  };
  be32(0, 132);
  be32(8, 0x02100000);
  std::memcpy(&icc[12], "mntr", 4);
  // The ICC colour space follows the image: GRAY for non-palette images of 8 bits or less, RGB
  // otherwise.
  std::memcpy(&icc[16], FreeImage_GetBPP(b) <= 8 && FreeImage_GetColorType(b) != FIC_PALETTE ? "GRAY" : "RGB ", 4);
  std::memcpy(&icc[20], "XYZ ", 4);
  std::memcpy(&icc[36], "acsp", 4);
  be32(68, 0x0000F6D6), be32(72, 0x00010000), be32(76, 0x0000D32D);  // D50
  FreeImage_CreateICCProfile(b, icc.data(), long(icc.size()));
  // Background colour, expected below as a bKGD chunk in the metadata cases.
  RGBQUAD bk{10, 20, 30, 1};
  FreeImage_SetBackgroundColor(b, &bk);
}

// One PNG chunk: its four-letter type and its payload, without the length or CRC.
struct Chunk {
  std::string type;
  Bytes data;
};

std::vector<Chunk> Chunks(const Bytes& file) {
  std::vector<Chunk> out;
  // A buffer without the signature yields no chunks.
  if (file.size() < 8 || std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return out;
  // Each chunk takes 12 bytes of framing (length, type, CRC) plus n data bytes; a chunk that runs
  // past the end stops the walk without a failure.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t n =
        uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    if (at + 12 + n > file.size()) break;
    Chunk c;
    c.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
    c.data.assign(file.begin() + long(at + 8), file.begin() + long(at + 8 + n));
    // The CRC covers the type and the data, n + 4 bytes from the type on; a mismatch is reported,
    // but the chunk is still kept.
    const uint32_t crc = uint32_t(crc32(0, &file[at + 4], n + 4));
    const uint32_t stored = uint32_t(file[at + 8 + n]) << 24 | uint32_t(file[at + 9 + n]) << 16 |
                            uint32_t(file[at + 10 + n]) << 8 | file[at + 11 + n];
    EXPECT_EQ(crc, stored) << c.type;
    out.push_back(std::move(c));
    at += 12 + n;
  }
  return out;
}

// The chunks other than IDAT, and the inflated image data (empty when the
// zlib stream is broken or its checksum is wrong).
void Split(const Bytes& file, std::vector<Chunk>& others, Bytes& rows) {
  Bytes z;
  others.clear();
  // IDAT payloads are joined in order, since one zlib stream may be split across several chunks.
  for (Chunk& c : Chunks(file)) {
    if (c.type == "IDAT")
      z.insert(z.end(), c.data.begin(), c.data.end());
    else
      others.push_back(std::move(c));
  }
  rows.clear();
  z_stream s;
  std::memset(&s, 0, sizeof s);
  // An ASSERT in a void function returns from Split only, leaving rows empty.
  ASSERT_EQ(inflateInit(&s), Z_OK);
  s.next_in = z.data();
  s.avail_in = uInt(z.size());
  uint8_t buf[65536];
  int rc;
  // Inflates in 64 KiB steps while inflate returns Z_OK; an empty or truncated stream ends on
  // another code, and the rows are then dropped.
  do {
    s.next_out = buf;
    s.avail_out = sizeof buf;
    rc = inflate(&s, Z_NO_FLUSH);
    rows.insert(rows.end(), buf, buf + (sizeof buf - s.avail_out));
  } while (rc == Z_OK);
  EXPECT_EQ(rc, Z_STREAM_END);
  EXPECT_EQ(s.avail_in, 0u) << "bytes after the zlib stream";
  if (rc != Z_STREAM_END) rows.clear();
  inflateEnd(&s);
}

// The reference file: FreeImage's own PNG encoding with the given flags.
Bytes FreeImageWrite(FIBITMAP* b, int flags = 0) { return test::EncodeToMemory(b, FIF_PNG, flags); }

BitmapPtr Decode(const Bytes& bytes) {
  // FreeImage reads the vector's bytes through a memory handle, which is closed once the bitmap is
  // loaded.
  FIMEMORY* m = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
  BitmapPtr b(FreeImage_LoadFromMemory(FIF_PNG, m, 0));
  FreeImage_CloseMemory(m);
  return b;
}

// Equal when depth, size, the pixel bytes of every row, the palette and the transparency table all
// match; a null bitmap never matches.
bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (!a || !b || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
      FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
    return false;
  // Only the used bytes of a row are compared, not its padding; width 101 at 1 bit gives (101 + 7)
  // / 8 = 13 bytes.
  const unsigned bytes = (FreeImage_GetWidth(a) * FreeImage_GetBPP(a) + 7) / 8;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), bytes) != 0) return false;
  if (FreeImage_GetColorsUsed(a) != FreeImage_GetColorsUsed(b)) return false;
  if (FreeImage_GetColorsUsed(a) &&
      std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), FreeImage_GetColorsUsed(a) * sizeof(RGBQUAD)) != 0)
    return false;
  return FreeImage_GetTransparencyCount(a) == FreeImage_GetTransparencyCount(b) &&
         std::memcmp(FreeImage_GetTransparencyTable(a), FreeImage_GetTransparencyTable(b),
                     FreeImage_GetTransparencyCount(a)) == 0;
}

// A test picture: its builder, and whether AddMetadata runs on it.
struct Case {
  std::string name;
  std::function<BitmapPtr()> make;
  bool metadata;
};

std::vector<Case> Cases() {
  // Palette pictures come from the screenshot; transparent ones get alpha i * 37 wrapped to a
  // byte, with 16 table entries for 4-bit images and 200 for 8-bit ones.
  auto palette = [](unsigned w, unsigned h, int colours, bool transparent) {
    BitmapPtr q = Quantised(Screenshot(w, h).get(), colours);
    if (transparent && q) {
      BYTE table[256];
      for (int i = 0; i < 256; ++i) table[i] = BYTE(i * 37);
      FreeImage_SetTransparencyTable(q.get(), table, colours <= 16 ? 16 : 200);
    }
    return q;
  };
  return {
      {"photo 24", [] { return Photo(640, 480, 24, 1); }, false},
      {"photo 24 with metadata", [] { return Photo(203, 97, 24, 2); }, true},
      {"photo 32 with alpha", [] { return Photo(300, 200, 32, 3); }, true},
      {"photo 32 opaque (written as RGB)", [] { return Photo(301, 150, 24, 4); }, false},
      {"screenshot 24", [] { return Screenshot(500, 300); }, false},
      {"drawing 32 with alpha", [] { return Drawing(400, 250); }, false},
      {"palette 8", [=] { return palette(333, 211, 256, false); }, true},
      {"palette 8 transparent", [=] { return palette(333, 211, 256, true); }, false},
      {"palette 4", [=] { return palette(129, 77, 16, false); }, false},
      {"palette 4 transparent", [=] { return palette(129, 77, 16, true); }, true},
      {"grey 8", [] { return Grey(257, 130, false); }, true},
      {"grey 8 white to black", [] { return Grey(257, 130, true); }, false},
      {"mono black is zero", [] { return Mono(101, 37, false, false); }, true},
      {"mono white is zero", [] { return Mono(101, 37, true, false); }, false},
      {"mono transparent", [] { return Mono(99, 40, false, true); }, false},
      {"one row", [] { return Photo(77, 1, 24, 5); }, false},
      {"one column", [] { return Photo(1, 66, 32, 6); }, false},
      {"one pixel", [] { return Grey(1, 1, false); }, false},
  };
}

// Builds the case's bitmap and adds metadata only when the case asks for it and the bitmap was
// built.
BitmapPtr Made(const Case& c) {
  BitmapPtr b = c.make();
  if (b && c.metadata) AddMetadata(b.get());
  return b;
}

TEST(PngWriter, SameChunksRowsAndPixelsAsFreeImagesWriter) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    BitmapPtr b = Made(c);
    ASSERT_TRUE(b);
    const Bytes today = FreeImageWrite(b.get());
    ASSERT_FALSE(today.empty());
    Bytes ours;
    ASSERT_TRUE(WritePng(b.get(), 0, ours));
    std::vector<Chunk> todayChunks, ourChunks;
    Bytes todayRows, ourRows;
    Split(today, todayChunks, todayRows);
    Split(ours, ourChunks, ourRows);
    // The chunks other than IDAT must match in count, order, type and bytes.
    ASSERT_EQ(todayChunks.size(), ourChunks.size());
    for (size_t i = 0; i < todayChunks.size(); ++i) {
      EXPECT_EQ(todayChunks[i].type, ourChunks[i].type);
      EXPECT_TRUE(todayChunks[i].data == ourChunks[i].data) << todayChunks[i].type;
    }
    // Metadata cases must also carry each of these types, found by a substring search over the
    // joined type names.
    if (c.metadata) {
      std::string types;
      for (const Chunk& k : ourChunks) types += k.type + " ";
      for (const char* t : {"pHYs", "iCCP", "iTXt", "tIME", "bKGD"}) EXPECT_NE(types.find(t), std::string::npos) << t;
    }
    ASSERT_FALSE(ourRows.empty());
    EXPECT_TRUE(todayRows == ourRows) << "the image data differs (filters or row layout)";
    // The whole image filtered with the plain loop must equal the rows WritePng produced.
    EXPECT_TRUE(png_detail::FilteredImagePlain(b.get()) == ourRows) << "plain and fast filters differ";
    BitmapPtr a = Decode(today), d = Decode(ours);
    EXPECT_TRUE(SamePixels(a.get(), d.get()));
    // A few bytes more on the tiniest files: two bytes of rows go into a stored block.
    EXPECT_LE(double(ours.size()), double(today.size()) * 1.02 + 4) << today.size() << " -> " << ours.size();
  }
}

// Each filter decides on its own sums: rows made so that each filter in turn
// is the only good one, and ties, where the earlier filter wins.
TEST(PngWriter, PlainAndFastFiltersChooseAlike) {
  // Four filter sets: all five, one without Up and Average, Sub with Up, and Average alone.
  for (unsigned filters : {unsigned(PNG_ALL_FILTERS), unsigned(PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH),
                           unsigned(PNG_FILTER_SUB | PNG_FILTER_UP), unsigned(PNG_FILTER_AVG)}) {
    for (unsigned pixelBytes : {1u, 3u, 4u}) {
      png_detail::RowFormat f;
      f.width = 61;
      f.pixelBytes = pixelBytes;
      f.rowBytes = f.width * pixelBytes;
      f.filters = filters;
      // The seed depends on the filter set and pixel size, so each combination sees different
      // random rows.
      uint32_t seed = filters * 7 + pixelBytes;
      for (int trial = 0; trial < 40; ++trial) {
        Bytes row(f.rowBytes), above(f.rowBytes);
        for (size_t i = 0; i < f.rowBytes; ++i) {
          // Row patterns by trial: random; each byte one below the byte above (Up fits best);
          // equal steps of 5 from one pixel to the next (Sub fits best); all zero (every filter
          // ties); values near 128 with tiny differences, so the sums come close.
          switch (trial % 5) {
            case 0:
              row[i] = uint8_t(Rand(seed));
              above[i] = uint8_t(Rand(seed));
              break;
            case 1:
              row[i] = uint8_t(i * 3);
              above[i] = uint8_t(i * 3 + 1);
              break;  // Up
            case 2:
              row[i] = uint8_t(i / pixelBytes * 5);
              above[i] = uint8_t(Rand(seed));
              break;  // Sub
            case 3:
              row[i] = 0;
              above[i] = 0;
              break;  // all tie
            default:
              row[i] = uint8_t(128 + Rand(seed) % 3);
              above[i] = uint8_t(127 + Rand(seed) % 3);
              break;
          }
        }
        // Each output is the filter type byte followed by the filtered row, hence rowBytes + 1.
        Bytes plain(f.rowBytes + 1), fast(f.rowBytes + 1);
        png_detail::FilterRowPlain(f, row.data(), above.data(), plain.data());
        png_detail::FilterRowFast(f, row.data(), above.data(), fast.data());
        EXPECT_TRUE(plain == fast) << "filters " << filters << ", " << pixelBytes << " bytes, trial " << trial << ": "
                                   << int(plain[0]) << " vs " << int(fast[0]);
        // On all-zero rows every filter sums to zero, so the earliest enabled one must win: None
        // (0), else Sub (1), else Average (3), the only set left here.
        if (trial % 5 == 3) {
          EXPECT_EQ(plain[0], (filters & PNG_FILTER_NONE) ? 0 : (filters & PNG_FILTER_SUB) ? 1 : 3);
        }
      }
    }
  }
}

// FreeImage's PNG flags: the zlib level and no compression keep their meaning
// (same rows, smaller or larger files); interlaced output is left to FreeImage.
TEST(PngWriter, CompressionFlagsKeepTheirMeaning) {
  BitmapPtr b = Photo(320, 240, 24, 9);
  Bytes fast, normal, best, stored;
  ASSERT_TRUE(WritePng(b.get(), PNG_Z_BEST_SPEED, fast));
  ASSERT_TRUE(WritePng(b.get(), 0, normal));
  ASSERT_TRUE(WritePng(b.get(), PNG_Z_BEST_COMPRESSION, best));
  ASSERT_TRUE(WritePng(b.get(), PNG_Z_NO_COMPRESSION, stored));
  std::vector<Chunk> chunks;
  Bytes rowsNormal, rows;
  Split(normal, chunks, rowsNormal);
  // The zlib level must not change filtering: every setting has to inflate to the same rows.
  for (const Bytes* f : {&fast, &best, &stored}) {
    Split(*f, chunks, rows);
    EXPECT_TRUE(rows == rowsNormal);
  }
  // Best compression may tie with the default, but the fastest level must come out strictly
  // larger, and stored blocks must exceed the raw rows.
  EXPECT_LE(best.size(), normal.size());
  EXPECT_LT(normal.size(), fast.size());
  EXPECT_GT(stored.size(), rowsNormal.size());
  Bytes interlaced;
  EXPECT_FALSE(WritePng(b.get(), PNG_INTERLACED, interlaced));
  EXPECT_FALSE(PngWriterTakes(b.get(), PNG_INTERLACED));
  // A 16-bit-per-channel RGB bitmap must be refused as well.
  BitmapPtr cmyk(FreeImage_AllocateT(FIT_RGB16, 4, 4));
  EXPECT_FALSE(WritePng(cmyk.get(), 0, interlaced));
}

// Saving through the component writes our file, Exif block included (as an
// eXIf chunk after IHDR).
TEST(PngWriter, SavingWritesOurFileWithTheExifChunk) {
  BitmapPtr b = Photo(120, 80, 24, 11);
  // A raw Exif block; the eXIf chunk is expected to hold it without its first six bytes.
  const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  FITAG* tag = FreeImage_CreateTag();
  FreeImage_SetTagKey(tag, "ExifRaw");
  FreeImage_SetTagLength(tag, sizeof exif);
  FreeImage_SetTagCount(tag, sizeof exif);
  FreeImage_SetTagType(tag, FIDT_BYTE);
  FreeImage_SetTagValue(tag, exif);
  FreeImage_SetMetadata(FIMD_EXIF_RAW, b.get(), "ExifRaw", tag);
  FreeImage_DeleteTag(tag);
  // Format 3 at 24 bits through the component, matching the picture WritePng writes with flags 0.
  WriteSettings s;
  s.nFormat = 3;
  s.nDepth = 24;
  Bytes saved, ours;
  ASSERT_TRUE(WriteBitmapToMemory(b.get(), s, saved));
  ASSERT_TRUE(WritePng(b.get(), 0, ours));
  const std::vector<Chunk> chunks = Chunks(saved);
  ASSERT_GE(chunks.size(), 3u);
  // chunks[0] is IHDR, so the Exif chunk must follow it directly.
  EXPECT_EQ(chunks[1].type, "eXIf");
  EXPECT_EQ(chunks[1].data, Bytes(exif + 6, exif + sizeof exif));
  // The only difference is the eXIf chunk: 12 bytes of framing plus 20 - 6 = 14 data bytes, 26
  // bytes in all.
  EXPECT_EQ(saved.size(), ours.size() + 12 + sizeof exif - 6);
}

// Pieces on the pool: a picture of several pieces gives the same bytes at 1,
// 2 and 7 threads.
TEST(Threads, PngWriterGivesTheSameBytesAtAnyThreadCount) {
  for (unsigned bpp : {24u, 32u}) {
    BitmapPtr b = Photo(700, 450, bpp, bpp);
    // The picture must be taller than two pieces, so the rows really are split into several
    // pieces.
    ASSERT_GT(png_detail::RowFormatOf(b.get()).height, 2 * png_detail::RowsPerPiece(png_detail::RowFormatOf(b.get())));
    Bytes first;
    for (const char* threads : {"1", "2", "7"}) {
      // The thread count is a global option, cleared after both depths have run.
      SetOption("threads", threads);
      Bytes out;
      ASSERT_TRUE(WritePng(b.get(), 0, out));
      // The first run, at one thread, is the reference for the other counts.
      if (first.empty())
        first = out;
      else
        EXPECT_TRUE(first == out) << bpp << " bits, " << threads << " threads";
    }
  }
  ClearOption("threads");
}

// Pillow decodes our files to the pixels FreeImage decodes from today's.
TEST(PngWriter, PillowDecodesTheSamePixels) {
  // Skips when python3 at that path cannot import PIL.
  if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Pillow";
  test::TempDir dir;
  std::vector<std::string> names;
  std::vector<BitmapPtr> expected;
  int i = 0;
  for (const Case& c : Cases()) {
    BitmapPtr b = Made(c);
    Bytes ours;
    ASSERT_TRUE(WritePng(b.get(), 0, ours));
    const std::string name = dir.File("case" + std::to_string(i++) + ".png");
    // Our file goes to disk for Pillow.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(ours.data()), long(ours.size()));
    BitmapPtr today = Decode(FreeImageWrite(b.get()));
    // The expected pixels are FreeImage's decoding of the reference file, converted to 32 bits so
    // every case compares as RGBA.
    expected.emplace_back(FreeImage_ConvertTo32Bits(today.get()));
    names.push_back(name);
  }
  const std::string script = dir.File("decode.py");
  // The script decodes each file, converts it to RGBA and writes the raw bytes next to it with a
  // .rgba suffix.
  std::ofstream(script) << "import sys\nfrom PIL import Image\n"
                           "for n in sys.argv[1:]:\n"
                           "    im = Image.open(n)\n"
                           "    im.load()\n"
                           "    open(n + '.rgba', 'wb').write(im.convert('RGBA').tobytes())\n";
  std::string command = "/usr/bin/python3 " + script;
  for (const std::string& n : names) command += " " + n;
  // One python run decodes every file; a non-zero exit stops the test.
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (size_t k = 0; k < names.size(); ++k) {
    std::ifstream in(names[k] + ".rgba", std::ios::binary);
    const Bytes rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FIBITMAP* e = expected[k].get();
    const unsigned w = FreeImage_GetWidth(e), h = FreeImage_GetHeight(e);
    // Pillow's buffer holds w * h * 4 bytes, with rows from top to bottom.
    ASSERT_EQ(rgba.size(), size_t(w) * h * 4) << names[k];
    bool same = true;
    for (unsigned y = 0; y < h && same; ++y) {
      // FreeImage stores rows bottom-up, so Pillow's row y is scanline h - 1 - y.
      const BYTE* p = FreeImage_GetScanLine(e, int(h - 1 - y));
      for (unsigned x = 0; x < w && same; ++x, p += 4) {
        const uint8_t* q = &rgba[(size_t(y) * w + x) * 4];
        // Pillow's bytes are in R, G, B, A order, while FreeImage's are read through its channel
        // indices; the loops stop at the first difference.
        same =
            q[0] == p[FI_RGBA_RED] && q[1] == p[FI_RGBA_GREEN] && q[2] == p[FI_RGBA_BLUE] && q[3] == p[FI_RGBA_ALPHA];
      }
    }
    // Cases() is rebuilt just for the name; it keeps the order in which the files were written.
    EXPECT_TRUE(same) << Cases()[k].name;
  }
}

}  // namespace
}  // namespace pixavon
