/*
 * Writes a FIT_BITMAP as a non-interlaced PNG in memory. libpng writes only the signature and the
 * chunks before the image data, from settings gathered as FreeImage's PNG writer gathers them; the
 * rows are filtered and deflated here in parallel pieces with libdeflate. PlanOf fixes colour
 * type, depth, row layout and allowed filters; FileRow turns a scan line into file order;
 * FilterRowFast picks each row's filter by the smallest sum of byte magnitudes. Every piece but
 * the last is left open so the pieces join into one deflate stream, which is wrapped as zlib with
 * a combined Adler-32 and cut into IDAT chunks.
 */
#include <png.h>
#undef PNG_Z_DEFAULT_COMPRESSION  // libpng's own default; FreeImage.h names its flag so
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "io/png_writer.h"
#include "platform/thread_pool.h"

namespace pixavon {
namespace png_detail {
namespace {

// What the file says about the pixels, besides the row format.
struct Plan {
  RowFormat f;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool transparent = false;  // a palette with a tRNS chunk
  // False until PlanOf accepts the bitmap; every early return leaves it false.
  bool ok = false;
};

// FreeImage's writer's choices for a bitmap (colour type by FreeImage's own
// colour-type test, which for 32 bits looks at every alpha value).
Plan PlanOf(FIBITMAP* b) {
  Plan p;
  if (!b || !FreeImage_HasPixels(b) || FreeImage_GetImageType(b) != FIT_BITMAP) return p;
  const unsigned bpp = FreeImage_GetBPP(b);
  RowFormat& f = p.f;
  f.width = FreeImage_GetWidth(b);
  f.height = FreeImage_GetHeight(b);
  // Bitmaps with no pixels, or wider than 4194304 pixels, are refused.
  if (f.width == 0 || f.height == 0 || f.width > (1u << 22)) return p;
  // Requires both FreeImage's transparency flag and at least one table entry.
  p.transparent = FreeImage_IsTransparent(b) && FreeImage_GetTransparencyCount(b) > 0;
  const FREE_IMAGE_COLOR_TYPE ct = FreeImage_GetColorType(b);
  switch (bpp) {
    case 1:
    case 4:
    case 8:
      p.bitDepth = int(bpp);
      // Grey ramps without transparency go out as grey. MINISWHITE bytes are inverted so that 0
      // still means black in the file.
      if ((ct == FIC_MINISBLACK || ct == FIC_MINISWHITE) && !p.transparent) {
        p.colorType = PNG_COLOR_TYPE_GRAY;
        f.kind = ct == FIC_MINISWHITE ? RowFormat::kInverted : RowFormat::kAsIs;
      } else if (ct == FIC_MINISBLACK || ct == FIC_MINISWHITE || ct == FIC_PALETTE) {
        p.colorType = PNG_COLOR_TYPE_PALETTE;
        f.kind = RowFormat::kAsIs;
      } else {
        return p;
      }
      // Example: 1 bit per pixel and width 10 give (10 + 7) / 8 = 2 bytes a row.
      f.rowBytes = (size_t(f.width) * bpp + 7) / 8;
      // The filters step by whole bytes, so sub-byte depths count as one byte a pixel.
      f.pixelBytes = 1;
      // Palette rows and sub-byte rows are written unfiltered; 8-bit grey tries all five filters.
      f.filters = (p.colorType == PNG_COLOR_TYPE_PALETTE || bpp < 8) ? PNG_FILTER_NONE : PNG_ALL_FILTERS;
      break;
    case 24:
      if (ct != FIC_RGB) return p;
      p.colorType = PNG_COLOR_TYPE_RGB;
      f.kind = RowFormat::kBGR;
      f.rowBytes = size_t(f.width) * 3;
      f.pixelBytes = 3;
      f.filters = PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH;
      break;
    case 32:
      if (ct == FIC_RGBALPHA) {
        p.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        f.kind = RowFormat::kBGRA;
        f.rowBytes = size_t(f.width) * 4;
        f.pixelBytes = 4;
      } else if (ct == FIC_RGB) {
        p.colorType = PNG_COLOR_TYPE_RGB;
        // A 32-bit bitmap whose alpha FreeImage finds fully opaque loses its fourth byte and is
        // written as 3-byte RGB.
        f.kind = RowFormat::kBGRAOpaque;
        f.rowBytes = size_t(f.width) * 3;
        f.pixelBytes = 3;
      } else {
        return p;  // CMYK: FreeImage's writer refuses it
      }
      f.filters = PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH;
      break;
    default: return p;
  }
  // libpng drops the filters that look at a row above or a pixel to the left
  // when there is none.
  if (f.height == 1) f.filters &= ~unsigned(PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  if (f.width == 1) f.filters &= ~unsigned(PNG_FILTER_SUB | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  // Guards against a mask emptied by the two cuts, so the filter choice always has a candidate.
  if (f.filters == 0) f.filters = PNG_FILTER_NONE;
  p.ok = true;
  return p;
}

// A byte read as a signed difference: 200 counts as 56, 100 as 100, 128 as 128.
inline unsigned Magnitude(uint8_t v) { return v < 128 ? v : 256u - v; }

// Predicts with whichever of left, above and upper-left is closest to left + above - upper-left,
// preferring left, then above, on ties. Example: a = 10, b = 20, c = 15 gives pa 5, pb 5, pc 10,
// so 10.
inline uint8_t PaethPredictor(int a, int b, int c) {
  const int p = b - c, q = a - c;
  const int pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = (p + q) < 0 ? -(p + q) : p + q;
  return uint8_t((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

}  // namespace

RowFormat RowFormatOf(FIBITMAP* bitmap) { return PlanOf(bitmap).f; }

void FileRow(FIBITMAP* bitmap, const RowFormat& f, unsigned y, uint8_t* out) {
  // Row y counts from the top of the picture, while FreeImage's scan lines count from the bottom.
  const BYTE* src = FreeImage_GetScanLine(bitmap, int(f.height - 1 - y));
  switch (f.kind) {
    // Palette and grey rows are already in file order, including the packing of 1- and 4-bit
    // pixels.
    case RowFormat::kAsIs: std::memcpy(out, src, f.rowBytes); break;
    case RowFormat::kInverted:
      // For packed depths, inverting every byte inverts every pixel.
      for (size_t i = 0; i < f.rowBytes; ++i) out[i] = uint8_t(~src[i]);
      break;
    case RowFormat::kBGR:
      for (unsigned x = 0; x < f.width; ++x, src += 3, out += 3) {
        // FI_RGBA_* give the channel positions inside FreeImage's pixels; the file wants R, G, B
        // in that order.
        out[0] = src[FI_RGBA_RED];
        out[1] = src[FI_RGBA_GREEN];
        out[2] = src[FI_RGBA_BLUE];
      }
      break;
    case RowFormat::kBGRA:
      for (unsigned x = 0; x < f.width; ++x, src += 4, out += 4) {
        out[0] = src[FI_RGBA_RED];
        out[1] = src[FI_RGBA_GREEN];
        out[2] = src[FI_RGBA_BLUE];
        out[3] = src[FI_RGBA_ALPHA];
      }
      break;
    case RowFormat::kBGRAOpaque:
      for (unsigned x = 0; x < f.width; ++x, src += 4, out += 3) {
        out[0] = src[FI_RGBA_RED];
        out[1] = src[FI_RGBA_GREEN];
        out[2] = src[FI_RGBA_BLUE];
      }
      break;
  }
}

// As libpng: each filter of the mask in the order None, Sub, Up, Average,
// Paeth, each row's sum of byte magnitudes (bytes of 128 and above count as
// negative), and a later filter only when its sum is strictly smaller.
void FilterRowPlain(const RowFormat& f, const uint8_t* row, const uint8_t* above, uint8_t* out) {
  const size_t n = f.rowBytes, bpp = f.pixelBytes;
  // Slot 0 of each buffer holds the filter type byte.
  std::vector<uint8_t> trial(n + 1), best(n + 1);
  best[0] = PNG_FILTER_VALUE_NONE;
  std::memcpy(best.data() + 1, row, n);
  bool first = true;
  size_t bestSum = 0;
  // None is the first candidate when allowed; otherwise the first allowed filter wins whatever its
  // sum.
  if (f.filters & PNG_FILTER_NONE) {
    for (size_t i = 0; i < n; ++i) bestSum += Magnitude(row[i]);
    first = false;
  }
  struct Filter {
    unsigned bit;
    uint8_t value;
  } const kFilters[] = {{PNG_FILTER_SUB, PNG_FILTER_VALUE_SUB},
                        {PNG_FILTER_UP, PNG_FILTER_VALUE_UP},
                        {PNG_FILTER_AVG, PNG_FILTER_VALUE_AVG},
                        {PNG_FILTER_PAETH, PNG_FILTER_VALUE_PAETH}};
  for (const Filter& k : kFilters) {
    if (!(f.filters & k.bit)) continue;
    trial[0] = k.value;
    size_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
      // Bytes before the first pixel read as 0 for left and upper-left, and above is all zeros for
      // the first row.
      const int left = i >= bpp ? row[i - bpp] : 0;
      const int up = above[i];
      const int upLeft = i >= bpp ? above[i - bpp] : 0;
      int predicted = 0;
      switch (k.value) {
        case PNG_FILTER_VALUE_SUB: predicted = left; break;
        case PNG_FILTER_VALUE_UP: predicted = up; break;
        case PNG_FILTER_VALUE_AVG: predicted = (left + up) / 2; break;
        default: predicted = PaethPredictor(left, up, upLeft); break;
      }
      trial[i + 1] = uint8_t(row[i] - predicted);
      sum += Magnitude(trial[i + 1]);
    }
    // A strictly smaller sum is required, so ties keep the earlier filter in the order None, Sub,
    // Up, Average, Paeth.
    if (first || sum < bestSum) {
      bestSum = sum;
      best.swap(trial);
      first = false;
    }
  }
  // Writes n + 1 bytes: the type byte, then the filtered row.
  std::memcpy(out, best.data(), n + 1);
}

namespace {

// Each candidate filter writes its row into scratch memory in a loop of its
// own (no early exit, so the compiler vectorises it), then the row's sum is
// taken; the winner is copied out.
uint32_t MagnitudeSum(const uint8_t* d, size_t n) {
  // The same measure as Magnitude, taken through a signed cast: 200 reads as -56 and counts 56.
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) {
    const int v = int8_t(d[i]);
    s += uint32_t(v < 0 ? -v : v);
  }
  return s;
}

void FilterSub(const uint8_t* row, size_t n, size_t bpp, uint8_t* d) {
  // The first bpp bytes have no left neighbour, so Sub leaves them unchanged. head also covers
  // rows shorter than one pixel.
  const size_t head = std::min(bpp, n);
  for (size_t i = 0; i < head; ++i) d[i] = row[i];
  for (size_t i = head; i < n; ++i) d[i] = uint8_t(row[i] - row[i - bpp]);
}

void FilterUp(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* d) {
  for (size_t i = 0; i < n; ++i) d[i] = uint8_t(row[i] - above[i]);
}

void FilterAvg(const uint8_t* row, const uint8_t* above, size_t n, size_t bpp, uint8_t* d) {
  const size_t head = std::min(bpp, n);
  // With no left neighbour, Average predicts half the byte above.
  for (size_t i = 0; i < head; ++i) d[i] = uint8_t(row[i] - (above[i] >> 1));
  for (size_t i = head; i < n; ++i) d[i] = uint8_t(row[i] - ((unsigned(above[i]) + row[i - bpp]) >> 1));
}

void FilterPaeth(const uint8_t* row, const uint8_t* above, size_t n, size_t bpp, uint8_t* d) {
  const size_t head = std::min(bpp, n);
  // With left and upper-left both 0, the Paeth predictor always yields the byte above, so the
  // first pixel is filtered as Up.
  for (size_t i = 0; i < head; ++i) d[i] = uint8_t(row[i] - above[i]);
  for (size_t i = head; i < n; ++i) {
    // int16_t is wide enough: the differences lie in -255..255 and their sum in -510..510.
    const int16_t a = row[i - bpp], b = above[i], c = above[i - bpp];
    const int16_t p = int16_t(b - c), q = int16_t(a - c);
    const int16_t pa = p < 0 ? int16_t(-p) : p, pb = q < 0 ? int16_t(-q) : q;
    const int16_t r = int16_t(p + q), pc = r < 0 ? int16_t(-r) : r;
    const int16_t predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    d[i] = uint8_t(row[i] - predicted);
  }
}

}  // namespace

void FilterRowFast(const RowFormat& f, const uint8_t* row, const uint8_t* above, uint8_t* out) {
  const size_t n = f.rowBytes, bpp = f.pixelBytes;
  out[0] = PNG_FILTER_VALUE_NONE;
  // When None is the only filter allowed, the row is copied without any scratch work.
  if ((f.filters & ~unsigned(PNG_FILTER_NONE)) == 0) {
    std::memcpy(out + 1, row, n);
    return;
  }
  // One buffer per thread, grown to twice the row and never shrunk, reused across rows and across
  // calls on that thread.
  thread_local std::vector<uint8_t> scratch;
  if (scratch.size() < 2 * n) scratch.resize(2 * n);
  uint8_t* trial = scratch.data();
  uint8_t* best = scratch.data() + n;
  // Without None, the first filter tried is taken whatever its sum.
  bool first = !(f.filters & PNG_FILTER_NONE);
  uint32_t bestSum = first ? 0 : MagnitudeSum(row, n);
  const uint8_t* bestRow = row;
  auto consider = [&](uint8_t value) {
    const uint32_t sum = MagnitudeSum(trial, n);
    if (first || sum < bestSum) {
      bestSum = sum, out[0] = value, first = false;
      // Swapping the pointers keeps the winner in best and gives the next filter a free trial
      // buffer, so nothing is copied until the end.
      std::swap(trial, best);
      bestRow = best;
    }
  };
  if (f.filters & PNG_FILTER_SUB) FilterSub(row, n, bpp, trial), consider(PNG_FILTER_VALUE_SUB);
  if (f.filters & PNG_FILTER_UP) FilterUp(row, above, n, trial), consider(PNG_FILTER_VALUE_UP);
  if (f.filters & PNG_FILTER_AVG) FilterAvg(row, above, n, bpp, trial), consider(PNG_FILTER_VALUE_AVG);
  if (f.filters & PNG_FILTER_PAETH) FilterPaeth(row, above, n, bpp, trial), consider(PNG_FILTER_VALUE_PAETH);
  // bestRow is still the source row when None won.
  std::memcpy(out + 1, bestRow, n);
}

std::vector<uint8_t> FilteredImagePlain(FIBITMAP* bitmap) {
  const Plan p = PlanOf(bitmap);
  if (!p.ok) return {};
  const RowFormat& f = p.f;
  // Each row takes one extra byte for its filter type.
  std::vector<uint8_t> out(size_t(f.height) * (f.rowBytes + 1));
  std::vector<uint8_t> row(f.rowBytes), above(f.rowBytes, 0);
  for (unsigned y = 0; y < f.height; ++y) {
    FileRow(bitmap, f, y, row.data());
    FilterRowPlain(f, row.data(), above.data(), out.data() + size_t(y) * (f.rowBytes + 1));
    // The row just filtered becomes the next row's above, and the old above buffer is refilled
    // next time round.
    row.swap(above);
  }
  return out;
}

// Aims at an eighth of the filtered data per piece, kept between 256 KiB and 1 MiB, in whole rows
// and at least one. Example: 2000 rows of 3001 bytes total 6002000, an eighth is 750250, so each
// piece holds 250 rows and there are eight pieces.
size_t RowsPerPiece(const RowFormat& f) {
  const size_t line = f.rowBytes + 1;
  const size_t total = line * f.height;
  const size_t target = std::clamp<size_t>(total / 8, size_t(256) << 10, size_t(1) << 20);
  return std::max<size_t>(1, target / line);
}

}  // namespace png_detail

namespace {

using png_detail::Plan;
using png_detail::RowFormat;

// ---- The chunks before the image data, written by libpng.

struct HeaderOut {
  // The vector that libpng's output is appended to, reached through libpng's io pointer.
  std::vector<uint8_t>* bytes;
};

void AppendBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<HeaderOut*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    out->bytes->insert(out->bytes->end(), data, data + n);
  } catch (...) {
    ok = false;
  }
  // png_error is called after the try block so that its jump does not leave a catch handler.
  if (!ok) png_error(png, "out of memory");
}

// Errors jump back to the setjmp in RunLibpng; warnings are dropped.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// What FreeImage's writer hands to libpng, gathered before libpng runs.
struct HeaderInputs {
  const Plan* plan = nullptr;
  FIBITMAP* dib = nullptr;
  // Only the first paletteEntries entries are filled.
  png_color palette[256];
  int paletteEntries = 0;
  // The entries point into the tags' own values, so the bitmap must outlive RunLibpng.
  std::vector<png_text> texts;
  png_time modified;
  bool hasTime = false;
  const FIICCPROFILE* icc = nullptr;
  png_color_16 background;
  bool hasBackground = false;
  // Dots per metre; pHYs is written only when both are above 0.
  png_uint_32 resX = 0, resY = 0;
};

// libpng with the settings in FreeImage's writer's order; the locals that
// setjmp sees are the two handles only.
bool RunLibpng(const HeaderInputs& in, HeaderOut& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // After an error WritePng returns false, and whatever reached the sink is dropped with header.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, AppendBytes, nullptr);
  if (in.resX > 0 && in.resY > 0) png_set_pHYs(png, info, in.resX, in.resY, PNG_RESOLUTION_METER);
  png_set_IHDR(png, info, in.plan->f.width, in.plan->f.height, in.plan->bitDepth, in.plan->colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (in.paletteEntries) png_set_PLTE(png, info, in.palette, in.paletteEntries);
  if (in.icc && in.icc->size && in.icc->data) {
    // Keeps libpng from checking the profile against the sRGB profiles it knows.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, 1);
    png_set_iCCP(png, info, "Embedded Profile", 0, static_cast<png_const_bytep>(in.icc->data), in.icc->size);
  }
  if (!in.texts.empty()) png_set_text(png, info, in.texts.data(), int(in.texts.size()));
  if (in.hasTime) png_set_tIME(png, info, &in.modified);
  if (in.plan->transparent)
    png_set_tRNS(png, info, FreeImage_GetTransparencyTable(in.dib), FreeImage_GetTransparencyCount(in.dib), nullptr);
  if (in.hasBackground) png_set_bKGD(png, info, &in.background);
  // Emits the signature and every chunk set above; the image data is written separately.
  png_write_info(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The signature and the chunks before the image data.
bool WriteHeaderChunks(FIBITMAP* dib, const Plan& plan, std::vector<uint8_t>& bytes) {
  HeaderInputs in;
  in.plan = &plan;
  in.dib = dib;
  // A palette file carries a full table for its depth (2, 16 or 256 entries), also for a grey
  // bitmap written as a palette.
  in.paletteEntries = plan.colorType == PNG_COLOR_TYPE_PALETTE ? 1 << plan.bitDepth : 0;
  if (in.paletteEntries) {
    const RGBQUAD* pal = FreeImage_GetPalette(dib);
    if (!pal) return false;
    for (int i = 0; i < in.paletteEntries; ++i)
      in.palette[i] = png_color{pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue};
  }
  auto addText = [&](const char* key, FITAG* tag) {
    png_text t;
    std::memset(&t, 0, sizeof t);
    // Every text entry goes out as an uncompressed iTXt chunk under its key.
    t.compression = PNG_ITXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(key);
    t.text = static_cast<char*>(const_cast<void*>(FreeImage_GetTagValue(tag)));
    t.text_length = FreeImage_GetTagLength(tag);
    t.itxt_length = FreeImage_GetTagLength(tag);
    in.texts.push_back(t);
  };
  FITAG* tag = nullptr;
  if (FIMETADATA* md = FreeImage_FindFirstMetadata(FIMD_COMMENTS, dib, &tag)) {
    do addText(FreeImage_GetTagKey(tag), tag);
    while (FreeImage_FindNextMetadata(md, &tag));
    FreeImage_FindCloseMetadata(md);
  }
  // The XMP packet is written as text under this keyword.
  static const char kXmpKeyword[] = "XML:com.adobe.xmp";
  tag = nullptr;
  FreeImage_GetMetadata(FIMD_XMP, dib, "XMLPacket", &tag);
  if (tag && FreeImage_GetTagLength(tag)) addText(kXmpKeyword, tag);
  // The Exif date as a tIME chunk, read as FreeImage's writer reads it.
  tag = nullptr;
  FreeImage_GetMetadata(FIMD_EXIF_MAIN, dib, "DateTime", &tag);
  if (tag && FreeImage_GetTagLength(tag) && FreeImage_GetTagValue(tag)) {
    int year, month, day, hour, minute, second;
    // Only a date that parses into all six fields is written as tIME.
    if (std::sscanf(static_cast<const char*>(FreeImage_GetTagValue(tag)), "%4d:%02d:%02d %2d:%02d:%02d", &year, &month,
                    &day, &hour, &minute, &second) == 6) {
      in.modified.year = png_uint_16(year);
      in.modified.month = png_byte(month);
      in.modified.day = png_byte(day);
      in.modified.hour = png_byte(hour);
      in.modified.minute = png_byte(minute);
      in.modified.second = png_byte(second);
      in.hasTime = true;
    }
  }
  in.icc = FreeImage_GetICCProfile(dib);
  RGBQUAD bk;
  if (FreeImage_HasBackgroundColor(dib) && FreeImage_GetBackgroundColor(dib, &bk)) {
    std::memset(&in.background, 0, sizeof in.background);
    in.background.blue = bk.rgbBlue;
    in.background.green = bk.rgbGreen;
    in.background.red = bk.rgbRed;
    // rgbReserved carries the palette index of the background colour.
    in.background.index = bk.rgbReserved;
    in.hasBackground = true;
  }
  in.resX = png_uint_32(FreeImage_GetDotsPerMeterX(dib));
  in.resY = png_uint_32(FreeImage_GetDotsPerMeterY(dib));
  HeaderOut sink{&bytes};
  return RunLibpng(in, sink);
}

// ---- The image data.

struct Piece {
  std::vector<uint8_t> deflated;
  // 1 is the Adler-32 of empty input.
  uint32_t adler = 1;
  // The filtered bytes before deflating, which adler32_combine needs.
  size_t rawSize = 0;
};

// The low four bits are the zlib level when they lie in 1-9; otherwise the no-compression flag
// gives 0 and anything else gives 6. Example: flags 0 give 6.
int DeflateLevel(int flags) {
  const int zlibLevel = flags & 0x0F;
  if (zlibLevel >= 1 && zlibLevel <= 9) return zlibLevel;
  if ((flags & PNG_Z_NO_COMPRESSION) == PNG_Z_NO_COMPRESSION) return 0;
  return 6;
}

// A deflated piece that will be followed by another: its last block loses its
// final mark and an empty stored block brings the stream to a byte boundary,
// as a zlib sync flush would. zlib walks the blocks to find where the last one
// starts and where the data ends; it also checks that the piece inflates back
// to its rows.
bool EndPieceOpen(std::vector<uint8_t>& deflated, const uint8_t* raw, size_t rawSize) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  // -15 makes this a raw inflate, matching libdeflate's raw deflate output.
  if (inflateInit2(&s, -15) != Z_OK) return false;
  // One spare byte lets inflate show whether the piece holds more than its rows.
  std::unique_ptr<uint8_t[]> check(new uint8_t[rawSize + 1]);
  s.next_in = deflated.data();
  s.avail_in = uInt(deflated.size());
  s.next_out = check.get();
  s.avail_out = uInt(rawSize + 1);
  // Each stop at a block boundary gives the bit where the next block starts;
  // the stop after the last block's end code gives the padding bits left.
  uint64_t lastBlockBit = 0;
  unsigned spareBits = 8;
  int rc = Z_OK;
  while (rc == Z_OK) {
    rc = inflate(&s, Z_BLOCK);
    // Z_BLOCK stops at block boundaries: bit 128 of data_type marks such a stop, bit 64 says the
    // last block is done, and the low six bits count the unused bits of the last byte read.
    if (rc != Z_OK || !(s.data_type & 128)) continue;
    const uint64_t bit = uint64_t(deflated.size() - s.avail_in) * 8 - unsigned(s.data_type & 63);
    if (s.data_type & 64)
      spareBits = unsigned(s.data_type & 63);
    else
      lastBlockBit = bit;
  }
  // Accepted only when the piece is one complete stream that uses all its bytes and inflates to
  // exactly its rows.
  const bool whole = rc == Z_STREAM_END && s.avail_in == 0 && s.total_out == rawSize && spareBits < 8 &&
                     std::memcmp(check.get(), raw, rawSize) == 0;
  inflateEnd(&s);
  if (!whole) return false;
  // Clears BFINAL, the first bit of the last block's header.
  deflated[size_t(lastBlockBit >> 3)] &= uint8_t(~(1u << (lastBlockBit & 7)));
  // The stored block's three header bits (all zero) go into the zero padding
  // of the last byte when they fit, else into one more byte.
  if (spareBits < 3) deflated.push_back(0);
  const uint8_t emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
  deflated.insert(deflated.end(), emptyStored, emptyStored + 4);
  return true;
}

// Pictures of at most kSmallImage bytes of rows get a second, deeper try on
// every piece; pieces below kSmallPiece the deepest.
constexpr size_t kSmallImage = size_t(512) << 10;
constexpr size_t kSmallPiece = size_t(64) << 10;

bool DeflateRows(FIBITMAP* dib, const RowFormat& f, int level, std::vector<Piece>& pieces) {
  const size_t rowsPerPiece = png_detail::RowsPerPiece(f);
  const size_t count = (f.height + rowsPerPiece - 1) / rowsPerPiece;
  pieces.assign(count, Piece());
  std::vector<char> ok(count, 0);
  const size_t line = f.rowBytes + 1;
  const bool smallImage = line * f.height <= kSmallImage;
  // Workers read the shared bitmap through FileRow and write only their own Piece and ok slot.
  ParallelFor(count, 1, [&](size_t begin, size_t end) {
    std::vector<uint8_t> row(f.rowBytes), above(f.rowBytes), filtered;
    struct Free {
      void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    // Each worker owns its compressors; the deeper ones are made on first need.
    std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(level)), harder[2];
    if (!compressor) throw std::bad_alloc();
    std::vector<uint8_t> second;
    for (size_t k = begin; k < end; ++k) {
      const unsigned y0 = unsigned(k * rowsPerPiece);
      const unsigned y1 = unsigned(std::min<size_t>(f.height, y0 + rowsPerPiece));
      filtered.resize(size_t(y1 - y0) * line);
      // A piece's first row is filtered against the picture's row above it, so pieces are
      // independent yet match a single pass.
      if (y0 == 0)
        std::fill(above.begin(), above.end(), uint8_t(0));
      else
        png_detail::FileRow(dib, f, y0 - 1, above.data());
      for (unsigned y = y0; y < y1; ++y) {
        png_detail::FileRow(dib, f, y, row.data());
        png_detail::FilterRowFast(f, row.data(), above.data(), filtered.data() + size_t(y - y0) * line);
        row.swap(above);
      }
      Piece& piece = pieces[k];
      piece.rawSize = filtered.size();
      // The Adler-32 of the filtered bytes, combined with the other pieces' in WritePng.
      piece.adler = uint32_t(libdeflate_adler32(1, filtered.data(), filtered.size()));
      piece.deflated.resize(libdeflate_deflate_compress_bound(compressor.get(), filtered.size()) + 8);
      const size_t n = libdeflate_deflate_compress(compressor.get(), filtered.data(), filtered.size(),
                                                   piece.deflated.data(), piece.deflated.size());
      // A failed compression leaves ok[k] at 0, which fails the whole write.
      if (n == 0) continue;
      piece.deflated.resize(n);
      // A second, deeper try, kept when smaller: on small pictures (where
      // libdeflate's faster levels can lose a few per cent to zlib's longer
      // match chains), and on flat ones (screenshots, drawings, palettes),
      // which deflate fast anyway.
      const size_t raw = filtered.size();
      if (level >= 6 && (smallImage || n * 8 < raw)) {
        // Level 12 for pieces under 64 KiB or that deflate below an eighth, else 10. Example: a 1
        // MiB piece deflating to 100 KiB gets 12.
        const int which = (raw < kSmallPiece || n * 8 < raw) ? 1 : 0;
        if (!harder[which]) harder[which].reset(libdeflate_alloc_compressor(which ? 12 : 10));
        if (!harder[which]) throw std::bad_alloc();
        // The second output buffer is only n long, so a result is kept only if it is smaller.
        second.resize(n);
        const size_t m = libdeflate_deflate_compress(harder[which].get(), filtered.data(), raw, second.data(), n);
        if (m != 0 && m < n) {
          second.resize(m);
          piece.deflated.swap(second);
        }
      }
      // Every piece but the last is left open; the last keeps its final block.
      if (k + 1 < count && !EndPieceOpen(piece.deflated, filtered.data(), filtered.size())) continue;
      piece.deflated.shrink_to_fit();
      ok[k] = 1;
    }
  });
  return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
  PutU32(out, uint32_t(n));
  const size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  // The CRC covers the type and the data, not the length.
  PutU32(out, uint32_t(libdeflate_crc32(0, out.data() + at, n + 4)));
}

}  // namespace

bool PngWriterTakes(FIBITMAP* bitmap, int flags) {
  // This writer does not write interlaced output; for other flags, it takes whatever PlanOf
  // accepts.
  if ((flags & PNG_INTERLACED) == PNG_INTERLACED) return false;
  return png_detail::PlanOf(bitmap).ok;
}

bool WritePng(FIBITMAP* bitmap, int flags, std::vector<uint8_t>& out) {
  out.clear();
  if ((flags & PNG_INTERLACED) == PNG_INTERLACED) return false;
  const Plan plan = png_detail::PlanOf(bitmap);
  if (!plan.ok) return false;
  try {
    std::vector<uint8_t> header;
    if (!WriteHeaderChunks(bitmap, plan, header)) return false;
    const int level = DeflateLevel(flags);
    std::vector<Piece> pieces;
    if (!DeflateRows(bitmap, plan.f, level, pieces)) return false;

    // One zlib stream: header, the pieces, the combined Adler-32.
    size_t deflatedSize = 0;
    for (const Piece& p : pieces) deflatedSize += p.deflated.size();
    std::vector<uint8_t> stream;
    stream.reserve(deflatedSize + 6);
    // The two-byte zlib header; its second byte depends on the level.
    const uint8_t zlibHeader[2] = {0x78, uint8_t(level <= 1 ? 0x01 : level <= 5 ? 0x5E : level == 6 ? 0x9C : 0xDA)};
    stream.insert(stream.end(), zlibHeader, zlibHeader + 2);
    uLong adler = 1;
    for (Piece& p : pieces) {
      stream.insert(stream.end(), p.deflated.begin(), p.deflated.end());
      // Combining needs each piece's raw length as well as its Adler-32.
      adler = adler32_combine(adler, p.adler, z_off_t(p.rawSize));
      // Each piece's memory is released once it is copied, so the pieces and the joined stream are
      // not all held in full at once.
      std::vector<uint8_t>().swap(p.deflated);
    }
    // The Adler-32 trailer, written big-endian by PutU32.
    PutU32(stream, uint32_t(adler));

    // IDAT chunks of 256 KiB each, the last one shorter. Example: a 600 KiB stream gives 256, 256
    // and 88 KiB.
    constexpr size_t kChunk = size_t(256) << 10;
    // Reserves 12 bytes of chunk overhead per chunk, plus room for IEND.
    header.reserve(header.size() + stream.size() + (stream.size() / kChunk + 2) * 12);
    out = std::move(header);
    for (size_t at = 0; at < stream.size(); at += kChunk)
      PutChunk(out, "IDAT", stream.data() + at, std::min(kChunk, stream.size() - at));
    PutChunk(out, "IEND", nullptr, 0);
    return true;
  } catch (const std::exception&) {
    out.clear();
    return false;
  }
}

}  // namespace pixavon
