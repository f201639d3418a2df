/*
 * Implements the point and pattern filters as helpers that each change a FreeImage bitmap in
 * place, plus ops wrappers that adjust arguments and pass a per-bitmap lambda to RunInRegion. Each
 * helper that takes a bitmap first checks IsFilterBitmap and returns false when it fails. Pixels
 * are walked either by scan line (from the bottom) or by row from the top, and that choice decides
 * where a pattern is anchored. The random filters copy the thread's generator, give each row its
 * own copy advanced to that row's first draw so rows can run in parallel yet match a sequential
 * pass, then advance the shared generator past the whole image. Offset and SplashPlain read from a
 * full copy; Splash copies only the lines its pieces need.
 */
#include "filters/pixel_filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "core/pixels.h"
#include "engine/bitmaps.h"
#include "platform/random.h"
#include "platform/thread_pool.h"

namespace pixavon {

namespace {

struct Bgr {
  uint8_t b, g, r;
};
// Colours are 0xBBGGRR: the low byte is red and bits 16..23 are blue.
inline Bgr ToBgr(uint32_t color) { return Bgr{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)}; }
// Writes only the three colour bytes at FreeImage's positions and leaves any alpha byte as it was.
inline void Put(BYTE* p, Bgr c) {
  p[FI_RGBA_BLUE] = c.b;
  p[FI_RGBA_GREEN] = c.g;
  p[FI_RGBA_RED] = c.r;
}

// Runs f(row pointer, y from the top) over every row.
template <typename F>
void ForRowsFromTop(FIBITMAP* b, F&& f) {
  const unsigned h = FreeImage_GetHeight(b);
  for (unsigned y = 0; y < h; ++y) f(RowFromTop(b, y), y);
}

bool ApplyBlinds(FIBITMAP* b, uint32_t nSize, bool vertical, bool invert, uint32_t color, uint32_t nOpacity,
                 bool alphaBlending) {
  if (!IsFilterBitmap(b)) return false;
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  const uint32_t t = nSize < 2 ? 2 : std::min<uint32_t>(nSize, vertical ? h : w);
  const double O = nOpacity > 100 ? 100 : nOpacity;
  const bool is32 = FreeImage_GetBPP(b) == 32;
  const unsigned step = is32 ? 4 : 3;
  BYTE src[4];
  Put(src, ToBgr(color));
  src[FI_RGBA_ALPHA] = 255;
  // The strength of each position, once per call.
  std::vector<uint32_t> strength(vertical ? w : h);
  // Within each band of t positions the strength ramps from 0 at the band start to 255 at its last
  // position: t = 4 gives 0, 85, 170, 255. Inversion and the opacity scale come next, so opacity
  // 50 turns 170 into 85.
  for (size_t p = 0; p < strength.size(); ++p) {
    // A band one pixel wide (an image one pixel across) is all band start:
    // 255 / 0 would make the strength NaN.
    double v = p % t == 0 ? 0.0 : std::trunc(255.0 / double(t - 1) * double(p % t));
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    if (invert) v = 255 - v;
    strength[p] = uint32_t(std::trunc(v * O / 100));
  }
  ForRowsFromTop(b, [&](BYTE* p, unsigned y) {
    for (unsigned x = 0; x < w; ++x, p += step) {
      // Vertical blinds vary along x; horizontal ones vary along y, counted from the top.
      const uint32_t S = strength[vertical ? x : y];
      if (is32) {
        // The alpha is saved so that, without alpha blending, only the colour channels take the
        // blend.
        const BYTE alpha = p[FI_RGBA_ALPHA];
        BlendPixel32(p, src, S);
        if (!alphaBlending) p[FI_RGBA_ALPHA] = alpha;
      } else {
        BlendPixel24(p, src, S);
      }
    }
  });
  return true;
}

bool ApplyHalftone(FIBITMAP* b, uint32_t low, uint32_t high) {
  static const uint8_t kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                       {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                       {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                       {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  if (!IsFilterBitmap(b)) return false;
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), step = FreeImage_GetBPP(b) / 8;
  const Bgr lo = ToBgr(low), hi = ToBgr(high);
  // Scan line s counts from the bottom, so row 0 of the pattern sits on the bottom row.
  for (unsigned s = 0; s < h; ++s) {
    BYTE* p = FreeImage_GetScanLine(b, int(s));
    const uint8_t* m = kBayer[s % 8];
    for (unsigned x = 0; x < w; ++x, p += step) {
      // The weights sum to 100, so dividing by 400 gives 0..63 (luminance 255 gives 63), the range
      // of the 8x8 entries. A cell turns high when its entry is below that value, so brighter
      // pixels light more cells.
      const int q = (p[FI_RGBA_GREEN] * 59 + p[FI_RGBA_BLUE] * 11 + p[FI_RGBA_RED] * 30) / 400;
      Put(p, m[x % 8] < q ? hi : lo);
    }
  }
  return true;
}

bool ApplyThreshold(FIBITMAP* b, uint32_t nLevel, uint32_t low, uint32_t high) {
  if (!IsFilterBitmap(b)) return false;
  // A pixel goes high only when its luminance is strictly above the level, so level 255 makes
  // every pixel low.
  const int level = int(std::min<uint32_t>(nLevel, 255));
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), step = FreeImage_GetBPP(b) / 8;
  const Bgr lo = ToBgr(low), hi = ToBgr(high);
  for (unsigned s = 0; s < h; ++s) {
    BYTE* p = FreeImage_GetScanLine(b, int(s));
    for (unsigned x = 0; x < w; ++x, p += step) Put(p, Luminance(p) > level ? hi : lo);
  }
  return true;
}

bool ApplyNoise(FIBITMAP* b, uint32_t nLevel, bool random) {
  if (!IsFilterBitmap(b)) return false;
  RandomSeedFromClock();
  // Level 0 makes A zero, so every table entry is 0 and the pixels stay unchanged.
  const double A = double(std::min<uint32_t>(nLevel, 100) * 4);
  // A noise value depends only on the sum of its four draws (0 .. 4 x 32767):
  // one table entry per sum.
  std::vector<int> bySum(4 * size_t(kRandomMax) + 1);
  for (size_t sum = 0; sum < bySum.size(); ++sum)
    bySum[sum] = int(std::trunc((double(int(sum)) * 5.28596089837e-5 - 3.46410161514) * A * 127 / 100));
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), step = FreeImage_GetBPP(b) / 8;
  // Scan line s draws the numbers a sequential run would give it: the
  // generator skipped past the rows below it.
  CRandomGenerator& generator = ThreadRandomGenerator();
  // Four draws make one noise value; a pixel uses one value, or three (one per channel) when
  // random, so 4 or 12 draws a pixel.
  const uint64_t perRow = uint64_t(w) * (random ? 12 : 4);
  // start holds a copy of the generator's state, and each row copies it again and skips ahead, so
  // rows may run in any order on any thread.
  ParallelRows(h, [&, start = generator](size_t s) {
    CRandomGenerator g = start;
    g.Advance(perRow * s);
    auto noise = [&]() {
      const int r1 = g.Next(), r2 = g.Next(), r3 = g.Next(), r4 = g.Next();
      return bySum[size_t(r1 + r2 + r3 + r4)];
    };
    BYTE* p = FreeImage_GetScanLine(b, int(s));
    for (unsigned x = 0; x < w; ++x, p += step) {
      const int nr = noise();
      const int ng = random ? noise() : nr;
      const int nb = random ? noise() : nr;
      p[FI_RGBA_RED] = ClampByte(p[FI_RGBA_RED] + nr);
      p[FI_RGBA_GREEN] = ClampByte(p[FI_RGBA_GREEN] + ng);
      p[FI_RGBA_BLUE] = ClampByte(p[FI_RGBA_BLUE] + nb);
    }
  });
  // Leaves the shared generator where a sequential pass over every row would have left it.
  generator.Advance(perRow * h);
  return true;
}

bool ApplyVideo(FIBITMAP* b, int32_t mode) {
  // Channel indices: 0 blue, 1 green, 2 red.
  static const uint8_t kGrid[] = {0, 1, 0, 2, 1, 2, 1, 0, 2, 0, 2, 1};
  static const uint8_t kStripes[] = {0, 1, 2};
  static const uint8_t kDiagonal[] = {0, 1, 2, 2, 0, 1, 1, 2, 0};
  static const uint8_t kDots[] = {0, 1, 2, 0, 0, 1, 1, 1, 2, 0, 0, 1, 2, 2, 2, 0, 0, 1, 2, 0, 0, 1, 1, 1, 2,
                                  2, 0, 1, 2, 2, 0, 0, 0, 1, 2, 2, 0, 1, 1, 1, 2, 2, 0, 1, 2, 2, 0, 0, 0, 1,
                                  1, 2, 0, 1, 1, 2, 2, 2, 0, 1, 1, 2, 0, 0, 0, 1, 1, 2, 0, 1, 1, 2, 2, 2, 0};
  struct Pattern {
    const uint8_t* table;
    unsigned cols, rows;
  };
  // Each table holds rows x cols channel indices, row by row.
  static const Pattern kPatterns[] = {{kGrid, 2, 6}, {kStripes, 1, 3}, {kDiagonal, 3, 3}, {kDots, 5, 15}};
  if (!IsFilterBitmap(b)) return false;
  const Pattern& pat = kPatterns[(mode >= 0 && mode <= 3) ? mode : 0];
  const unsigned w = FreeImage_GetWidth(b), step = FreeImage_GetBPP(b) / 8;
  static const int kByte[3] = {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED};
  ForRowsFromTop(b, [&](BYTE* p, unsigned y) {
    // Pattern row y % rows (y from the top) and column x % cols pick the one channel that is
    // doubled with saturation: 100 becomes 200, and 128 or above becomes 255. The other channels
    // stay.
    const uint8_t* row = pat.table + (y % pat.rows) * pat.cols;
    for (unsigned x = 0; x < w; ++x, p += step) {
      BYTE& v = p[kByte[row[x % pat.cols]]];
      v = v >= 128 ? 255 : BYTE(2 * v);
    }
  });
  return true;
}

bool ApplyPixelate(FIBITMAP* b, uint32_t nSize, bool antiAliasing) {
  if (!IsFilterBitmap(b)) return false;
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  const unsigned step = FreeImage_GetBPP(b) / 8;
  const bool is32 = step == 4;
  const uint32_t g = nSize < 2 ? 2 : nSize;
  // Blocks are read from the image before they are written, and no block
  // reads another's pixels, so the block means come from unchanged pixels.
  for (uint64_t by = 0; by < h; by += g) {
    // Blocks start at the top-left, and the last block of a row or column keeps only what remains:
    // width 10 with g 4 gives blocks 4, 4 and 2 wide.
    const unsigned bh = unsigned(std::min<uint64_t>(g, h - by));
    for (uint64_t bx = 0; bx < w; bx += g) {
      const unsigned bw = unsigned(std::min<uint64_t>(g, w - bx));
      BYTE value[4];
      // Without anti-aliasing, the whole block takes its top-left pixel, alpha included.
      std::memcpy(value, RowFromTop(b, unsigned(by)) + bx * step, step);
      if (antiAliasing) {
        // Colours are averaged weighted by alpha (255 on 24-bit), so transparent pixels add
        // nothing. A block whose total alpha is zero becomes black, and the block's alpha is the
        // plain mean of its alphas.
        uint64_t sb = 0, sg = 0, sr = 0, sw = 0;
        for (unsigned y = 0; y < bh; ++y) {
          const BYTE* p = RowFromTop(b, unsigned(by + y)) + bx * step;
          for (unsigned x = 0; x < bw; ++x, p += step) {
            const uint64_t a = is32 ? p[FI_RGBA_ALPHA] : 255;
            sb += p[FI_RGBA_BLUE] * a, sg += p[FI_RGBA_GREEN] * a, sr += p[FI_RGBA_RED] * a, sw += a;
          }
        }
        const uint64_t count = uint64_t(bw) * bh;
        value[FI_RGBA_BLUE] = BYTE(sw ? sb / sw : 0);
        value[FI_RGBA_GREEN] = BYTE(sw ? sg / sw : 0);
        value[FI_RGBA_RED] = BYTE(sw ? sr / sw : 0);
        if (is32) value[FI_RGBA_ALPHA] = BYTE(count ? sw / count : 255);
      }
      for (unsigned y = 0; y < bh; ++y) {
        BYTE* p = RowFromTop(b, unsigned(by + y)) + bx * step;
        for (unsigned x = 0; x < bw; ++x, p += step) std::memcpy(p, value, step);
      }
    }
  }
  return true;
}

bool ApplyShift(FIBITMAP* b, uint32_t nAmount) {
  if (!IsFilterBitmap(b)) return false;
  RandomSeedFromClock();
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), step = FreeImage_GetBPP(b) / 8;
  // The shift limit is nAmount capped by both width and height, and it is at least 1.
  uint32_t a = std::min<uint32_t>({nAmount, w, h});
  if (a == 0) a = 1;
  for (unsigned s = 0; s < h; ++s) {
    // Each scan line moves n pixels, with n in 0..a. A second draw picks the direction, and n = 0
    // skips that draw.
    const unsigned n = unsigned(RandomNext()) % (a + 1);
    if (n == 0) continue;
    BYTE* row = FreeImage_GetScanLine(b, int(s));
    BYTE edge[4];
    const size_t moved = size_t(w - n) * step;
    if (RandomNext() % 2 == 0) {
      // Left by n; the freed pixels at the right repeat the former last one.
      std::memcpy(edge, row + size_t(w - 1) * step, step);
      std::memmove(row, row + size_t(n) * step, moved);
      for (unsigned x = w - n; x < w; ++x) std::memcpy(row + size_t(x) * step, edge, step);
    } else {
      // Right by n; the freed pixels at the left repeat the former first one.
      std::memcpy(edge, row, step);
      std::memmove(row + size_t(n) * step, row, moved);
      for (unsigned x = 0; x < n; ++x) std::memcpy(row + size_t(x) * step, edge, step);
    }
  }
  return true;
}

bool ApplyOffset(FIBITMAP* b, int32_t nHorizontal, int32_t nVertical, int32_t mode, uint32_t color, int32_t opacity) {
  if (!IsFilterBitmap(b)) return false;
  const int64_t w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  // With |d| at most the size, v = x - dx lies in -w..2w-1, so one add or subtract of the size
  // brings it back. For w 10, dx 3 and x 1, v is -2: wrap reads column 8 and repeat-edge reads
  // column 0.
  const int64_t dx = std::clamp<int64_t>(nHorizontal, -w, w), dy = std::clamp<int64_t>(nVertical, -h, h);
  if (dx == 0 && dy == 0) return true;
  // Reads come from the copy because destination pixels are overwritten before others read them.
  BitmapPtr copy = CopyPixels(b);
  if (!copy) return false;
  const unsigned step = FreeImage_GetBPP(b) / 8;
  BYTE background[4];
  Put(background, ToBgr(color));
  background[FI_RGBA_ALPHA] = BYTE(OpacityToAlpha(opacity));
  auto fold = [&](int64_t v, int64_t size, bool& outside) {
    if (v >= 0 && v < size) return v;
    outside = true;
    if (mode == kOffsetWrap) return v < 0 ? v + size : v - size;
    if (mode == kOffsetRepeatEdge) return v < 0 ? int64_t(0) : size - 1;
    return int64_t(0);
  };
  for (int64_t y = 0; y < h; ++y) {
    bool outY = false;
    const int64_t sy = fold(y - dy, h, outY);
    BYTE* d = RowFromTop(b, unsigned(y));
    const BYTE* srow = RowFromTop(copy.get(), unsigned(sy));
    for (int64_t x = 0; x < w; ++x, d += step) {
      bool outX = false;
      const int64_t sx = fold(x - dx, w, outX);
      // Every mode other than wrap and repeat-edge, the background mode included, paints the
      // positions whose source lies outside the image.
      if ((outX || outY) && mode != kOffsetWrap && mode != kOffsetRepeatEdge)
        std::memcpy(d, background, step);
      else
        std::memcpy(d, srow + sx * step, step);
    }
  }
  return true;
}

// The side of the square a splashed pixel comes from.
uint32_t SplashSide(uint32_t nLevel, unsigned w, unsigned h) {
  // The side is 3 for levels up to 2 and at least 3 otherwise, capped by the width and then by the
  // height, so images under 3 rows get less. Level 10 at 8x100 gives 8; level 10 at 20x2 gives 2.
  uint32_t s = nLevel <= 2 ? 3 : std::min<uint32_t>(nLevel, w);
  s = std::max<uint32_t>(s, 3);
  return std::min<uint32_t>(s, h);
}

// Scan line y of a splash: pixel x takes the colour of the original pixel
// (x + dx, y + dy), dx and dy drawn in [-s/2, s - 1 - s/2] and limited to the
// image. source[k] is the original scan line y - s/2 + k (where it exists).
inline void SplashRow(CRandomGenerator& g, BYTE* d, unsigned y, unsigned w, unsigned h, unsigned step, uint32_t s,
                      const BYTE* const* source) {
  const int64_t half = s / 2;
  for (unsigned x = 0; x < w; ++x, d += step) {
    // The x draw comes before the y draw, two draws a pixel; Advance counts in the rows depend on
    // this order.
    const int64_t sx = std::clamp<int64_t>(g.Next() % s + int64_t(x) - half, 0, w - 1);
    const int64_t sy = std::clamp<int64_t>(g.Next() % s + int64_t(y) - half, 0, h - 1);
    // Clamping moves a position toward x or y, which lie in both the window and the image, so the
    // index stays in 0..s-1 and points at an existing line.
    const BYTE* p = source[sy - (int64_t(y) - half)] + size_t(sx) * step;
    d[FI_RGBA_BLUE] = p[FI_RGBA_BLUE];
    d[FI_RGBA_GREEN] = p[FI_RGBA_GREEN];
    d[FI_RGBA_RED] = p[FI_RGBA_RED];
  }
}

}  // namespace

bool SplashPlain(FIBITMAP* b, uint32_t nLevel) {
  if (!IsFilterBitmap(b)) return false;
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), step = FreeImage_GetBPP(b) / 8;
  const uint32_t s = SplashSide(nLevel, w, h);
  // Pixels are written in place while their neighbours' originals are still needed, so every read
  // goes to this copy.
  BitmapPtr copy = CopyPixels(b);
  if (!copy) return false;
  RandomSeedFromClock();
  // Two draws a pixel; scan line y starts where a sequential run would.
  CRandomGenerator& generator = ThreadRandomGenerator();
  const uint64_t perRow = uint64_t(w) * 2;
  ParallelFor(h, 0, [&, start = generator](size_t begin, size_t end) {
    std::vector<const BYTE*> source(s);
    for (size_t row = begin; row < end; ++row) {
      const unsigned y = unsigned(row);
      for (uint32_t k = 0; k < s; ++k) {
        // source[k] is copy line y - s/2 + k, or null beyond the image, where clamped positions
        // never reach.
        const int64_t r = int64_t(y) - s / 2 + k;
        source[k] = r >= 0 && r < h ? FreeImage_GetScanLine(copy.get(), int(r)) : nullptr;
      }
      CRandomGenerator g = start;
      g.Advance(perRow * row);
      SplashRow(g, FreeImage_GetScanLine(b, int(y)), y, w, h, step, s, source.data());
    }
  });
  generator.Advance(perRow * h);
  return true;
}

bool Splash(FIBITMAP* b, uint32_t nLevel) {
  if (!IsFilterBitmap(b)) return false;
  const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b), step = FreeImage_GetBPP(b) / 8;
  const uint32_t s = SplashSide(nLevel, w, h);
  // s 5 gives 2 lines below and 2 above; s 4 gives 2 below and 1 above.
  const unsigned below = s / 2, above = s - 1 - below;  // rows read beyond the pixel's own
  // In place, in pieces of scan lines, each walking its lines upwards. A line
  // reads original lines `below` under it and `above` over it. Those of other
  // pieces are copied before any line changes; those of its own piece it has
  // already changed are kept in a ring of the last below + 1 originals.
  // Where those copies would come to half the image, a whole copy is cheaper.
  const unsigned wanted = std::min<unsigned>(h, ThreadCount() * 4);
  const unsigned per = (h + wanted - 1) / wanted, pieces = (h + per - 1) / per;
  // Each piece stores s - 1 edge lines. For h 1000 and 32 pieces, s 5 stores 128 lines (at most
  // 500) and stays in place, while s 33 would need 1024 and falls back.
  if (uint64_t(pieces) * (s - 1) > h / 2) return SplashPlain(b, nLevel);
  const size_t pitch = FreeImage_GetPitch(b);
  // Piece p has s - 1 slots: the first `below` hold the lines under it, and the next `above` hold
  // those over it.
  PixelScratch edges(uint64_t(pieces) * (s - 1) * pitch);
  if (!edges.data()) return false;
  auto edgeRow = [&](size_t piece, unsigned i) { return edges.data() + (piece * (s - 1) + i) * pitch; };
  auto linesOf = [&](size_t piece, int64_t& begin, int64_t& end) {
    begin = int64_t(piece) * per;
    end = std::min<int64_t>(h, begin + per);
  };
  // The copies are a separate pass because, in the next pass, a neighbouring piece may already be
  // rewriting these lines.
  ParallelFor(pieces, 1, [&](size_t first, size_t last) {
    for (size_t piece = first; piece < last; ++piece) {
      int64_t begin, end;
      linesOf(piece, begin, end);
      for (unsigned i = 0; i < below; ++i)
        if (begin - below + i >= 0)
          std::memcpy(edgeRow(piece, i), FreeImage_GetScanLine(b, int(begin - below + i)), pitch);
      for (unsigned i = 0; i < above; ++i)
        if (end + i < h) std::memcpy(edgeRow(piece, below + i), FreeImage_GetScanLine(b, int(end + i)), pitch);
    }
  });
  RandomSeedFromClock();
  // Two draws a pixel; scan line y starts where a sequential run would.
  CRandomGenerator& generator = ThreadRandomGenerator();
  const uint64_t perRow = uint64_t(w) * 2;
  ParallelFor(pieces, 1, [&, start = generator](size_t first, size_t last) {
    std::vector<BYTE> ring(size_t(below + 1) * pitch);
    std::vector<const BYTE*> source(s);
    for (size_t piece = first; piece < last; ++piece) {
      int64_t begin, end;
      linesOf(piece, begin, end);
      for (int64_t y = begin; y < end; ++y) {
        BYTE* d = FreeImage_GetScanLine(b, int(y));
        // The line's original goes into the ring before SplashRow overwrites it, because that same
        // call may read pixels of line y it has already written.
        std::memcpy(&ring[size_t(y % (below + 1)) * pitch], d, pitch);
        for (uint32_t k = 0; k < s; ++k) {
          // Lines under or over the piece come from the edge copies. Lines of this piece at or
          // below y are rewritten and come from the ring, whose slots y % (below + 1) hold exactly
          // lines y - below .. y. Lines above y in the piece are still original.
          const int64_t r = y - below + k;
          if (r < 0 || r >= h)
            source[k] = nullptr;  // never read: positions are limited to the image
          else if (r < begin)
            source[k] = edgeRow(piece, unsigned(r - (begin - below)));
          else if (r >= end)
            source[k] = edgeRow(piece, below + unsigned(r - end));
          else if (r <= y)
            source[k] = &ring[size_t(r % (below + 1)) * pitch];
          else
            source[k] = FreeImage_GetScanLine(b, int(r));
        }
        CRandomGenerator g = start;
        g.Advance(perRow * uint64_t(y));
        SplashRow(g, d, unsigned(y), w, h, step, s, source.data());
      }
    }
  });
  generator.Advance(perRow * h);
  return true;
}

bool PaintCheckerboard(FIBITMAP* b, uint32_t size, uint32_t light, uint32_t dark, uint8_t alpha) {
  if (!IsFilterBitmap(b)) return false;
  if (size == 0) size = 1;
  const unsigned w = FreeImage_GetWidth(b);
  const bool is32 = FreeImage_GetBPP(b) == 32;
  const unsigned step = is32 ? 4 : 3;
  const Bgr colors[2] = {ToBgr(light), ToBgr(dark)};
  ForRowsFromTop(b, [&](BYTE* p, unsigned y) {
    const uint32_t rowCell = y / size;
    for (unsigned x = 0; x < w; ++x, p += step) {
      // Example with size 4: pixel (5, 9) is in cell (1, 2), and 1 + 2 is odd, so it is dark.
      Put(p, colors[(x / size + rowCell) & 1]);
      if (is32) p[FI_RGBA_ALPHA] = alpha;
    }
  });
  return true;
}

void BuildSolarizeTable(uint32_t nThreshold, int32_t entry[256]) {
  const int t = int(std::min<uint32_t>(nThreshold, 255));
  // Values below the threshold stay and the rest are inverted: with t 128, 100 stays 100 and 200
  // becomes 55. With t 0, every value is inverted.
  for (int i = 0; i < 256; ++i) entry[i] = i < t ? i : 255 - i;
}

void BuildPosterizeTable(uint32_t nLevel, int32_t entry[256]) {
  // Level 10 gives k = 5 steps, d = 63.75. Input 100 rounds to step 2 and becomes 127.5, which
  // rounds to 128.
  int k = 2 + int(std::trunc(0.3 * double(std::min<uint32_t>(nLevel, 100))));
  k = std::clamp(k, 2, 30);
  const double d = 255.0 / double(k - 1);
  for (int i = 0; i < 256; ++i) entry[i] = Clamp255(RoundHalfAway(double(RoundHalfAway(i / d)) * d));
}

namespace ops {

bool FilterBlinds(CImagingEngine& e, uint32_t nSize, bool bVertical, bool bInvert, uint32_t nColor, uint32_t nOpacity,
                  bool bAlphaBlending, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    return ApplyBlinds(b, nSize, bVertical, bInvert, nColor & 0xFFFFFF, nOpacity, bAlphaBlending);
  });
}

bool FilterCheckerboard(CImagingEngine& e, uint32_t nSize, int32_t nColorLight, int32_t nColorDark, int32_t nOpacity,
                        Region region) {
  // Values above 0xFFFFFF are capped to 0xFFFFFF, not masked.
  const uint32_t light = nColorLight < 0 ? 0xFFFFFFu : std::min<uint32_t>(uint32_t(nColorLight), 0xFFFFFF);
  const uint32_t dark = nColorDark < 0 ? 0xCCCCCCu : std::min<uint32_t>(uint32_t(nColorDark), 0xFFFFFF);
  const uint8_t alpha = uint8_t(OpacityToAlpha(nOpacity));
  return RunInRegion(e, region, [&](FIBITMAP* b) { return PaintCheckerboard(b, nSize, light, dark, alpha); });
}

bool FilterHalftone(CImagingEngine& e, uint32_t nColorLow, uint32_t nColorHigh, Region region) {
  return RunInRegion(e, region,
                     [&](FIBITMAP* b) { return ApplyHalftone(b, nColorLow & 0xFFFFFF, nColorHigh & 0xFFFFFF); });
}

bool FilterThreshold(CImagingEngine& e, uint32_t nLevel, uint32_t nColorLow, uint32_t nColorHigh, Region region) {
  return RunInRegion(
      e, region, [&](FIBITMAP* b) { return ApplyThreshold(b, nLevel, nColorLow & 0xFFFFFF, nColorHigh & 0xFFFFFF); });
}

bool FilterSolarize(CImagingEngine& e, uint32_t nThreshold, unsigned nChannel, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    if (!IsFilterBitmap(b)) return false;
    // The 256 entries are filled before Apply maps the bitmap through them; nChannel goes to the
    // table as given.
    CChannelLookupTable table(b, nChannel);
    BuildSolarizeTable(nThreshold, table.entry);
    return table.Apply();
  });
}

bool FilterPosterize(CImagingEngine& e, uint32_t nLevel, unsigned nChannel, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    if (!IsFilterBitmap(b)) return false;
    CChannelLookupTable table(b, nChannel);
    BuildPosterizeTable(nLevel, table.entry);
    return table.Apply();
  });
}

bool FilterNoise(CImagingEngine& e, uint32_t nLevel, bool bRandom, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyNoise(b, nLevel, bRandom); });
}

bool FilterVideo(CImagingEngine& e, int32_t nVideo, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyVideo(b, nVideo); });
}

bool FilterPixelate(CImagingEngine& e, uint32_t nSize, bool bAntiAliasing, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyPixelate(b, nSize, bAntiAliasing); });
}

bool FilterShift(CImagingEngine& e, uint32_t nAmount, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyShift(b, nAmount); });
}

bool FilterOffset(CImagingEngine& e, int32_t nHorizontal, int32_t nVertical, int32_t nOffset, int32_t nBackgroundColor,
                  int32_t nBackgroundOpacity, Region region) {
  // The background settings are resolved once, before the region runs, so every bitmap RunInRegion
  // passes gets the same colour and opacity.
  const uint32_t color = BackgroundColorOr(e, nBackgroundColor);
  const int32_t opacity = BackgroundOpacityOr(e, nBackgroundOpacity);
  return RunInRegion(e, region,
                     [&](FIBITMAP* b) { return ApplyOffset(b, nHorizontal, nVertical, nOffset, color, opacity); });
}

bool FilterSplash(CImagingEngine& e, uint32_t nLevel, Region region) {
  // Splash itself chooses between working in place and falling back to SplashPlain.
  return RunInRegion(e, region, [&](FIBITMAP* b) { return Splash(b, nLevel); });
}

}  // namespace ops
}  // namespace pixavon
