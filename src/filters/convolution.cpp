#include "filters/convolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/canvas.h"
#include "core/gaussian_blur.h"
#include "core/pixels.h"
#include "engine/bitmaps.h"
#include "io/kernel_file.h"
#include "platform/pixel_memory.h"
#include "platform/thread_pool.h"

namespace pixavon {

BitmapPtr PadBitmapReplicated(FIBITMAP* image, uint32_t pad) {
  if (!IsFilterBitmap(image)) return nullptr;
  const uint64_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const uint64_t pw = w + 2ull * pad, ph = h + 2ull * pad;
  if (pw > 65536 || ph > 65536) return nullptr;
  BitmapPtr out = AllocatePixels(pw, ph, 32);
  if (!out) return nullptr;
  const unsigned step = FreeImage_GetBPP(image) / 8;
  ParallelRows(ph, [&](size_t y) {
    // Scan line y of the copy repeats scan line clamp(y - pad) of the image.
    const uint64_t sy = y < pad ? 0 : (y - pad >= h ? h - 1 : y - pad);
    const BYTE* src = FreeImage_GetScanLine(image, int(sy));
    BYTE* d = FreeImage_GetScanLine(out.get(), int(y));
    for (uint64_t x = 0; x < pw; ++x, d += 4) {
      const uint64_t sx = x < pad ? 0 : (x - pad >= w ? w - 1 : x - pad);
      const BYTE* s = src + sx * step;
      d[FI_RGBA_BLUE] = s[FI_RGBA_BLUE];
      d[FI_RGBA_GREEN] = s[FI_RGBA_GREEN];
      d[FI_RGBA_RED] = s[FI_RGBA_RED];
      d[FI_RGBA_ALPHA] = step == 4 ? s[FI_RGBA_ALPHA] : 255;
    }
  });
  return out;
}

bool CAverageBlur::Apply() {
  if (!IsFilterBitmap(m_image)) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  uint32_t c = m_amount < 2 ? 2 : std::min<uint32_t>(m_amount, w / 5);
  if (c < 2) c = 2;  // a narrow region keeps the smallest window
  const uint32_t p = c / 2, g = 2 * p;
  BitmapPtr padded = PadBitmapReplicated(m_image, p);
  if (!padded) return false;
  const bool is32 = FreeImage_GetBPP(m_image) == 32;
  const unsigned step = is32 ? 4 : 3;
  const size_t pw = size_t(w) + 2 * p;
  const uint64_t area = uint64_t(g) * g;

  // Column sums over the window's g scan lines: blue, green, red weighted by
  // alpha, and the alpha itself. 64 bits: g can reach thousands. The sums
  // are exact integers, so a band of rows that starts its own sums at its
  // first row gives the same bytes as one pass over the image.
  auto band = [&](size_t begin, size_t end) {
    std::vector<uint64_t> cols(pw * 4, 0);
    auto addRow = [&](unsigned sy, bool add) {
      const BYTE* s = FreeImage_GetScanLine(padded.get(), int(sy));
      uint64_t* c4 = cols.data();
      for (size_t x = 0; x < pw; ++x, s += 4, c4 += 4) {
        const uint64_t a = s[FI_RGBA_ALPHA];
        const uint64_t vb = s[FI_RGBA_BLUE] * a, vg = s[FI_RGBA_GREEN] * a, vr = s[FI_RGBA_RED] * a;
        if (add) {
          c4[0] += vb, c4[1] += vg, c4[2] += vr, c4[3] += a;
        } else {
          c4[0] -= vb, c4[1] -= vg, c4[2] -= vr, c4[3] -= a;
        }
      }
    };
    for (unsigned r = 0; r < g; ++r) addRow(unsigned(begin) + r, true);
    for (unsigned y = unsigned(begin); y < end; ++y) {
      if (y > begin) {
        addRow(y + g - 1, true);
        addRow(y - 1, false);
      }
      uint64_t sb = 0, sg = 0, sr = 0, sa = 0;
      for (unsigned x = 0; x < g; ++x) {
        const uint64_t* c4 = &cols[size_t(x) * 4];
        sb += c4[0], sg += c4[1], sr += c4[2], sa += c4[3];
      }
      BYTE* d = FreeImage_GetScanLine(m_image, int(y));
      for (unsigned x = 0; x < w; ++x, d += step) {
        if (x > 0) {
          const uint64_t* in = &cols[size_t(x + g - 1) * 4];
          const uint64_t* out = &cols[size_t(x - 1) * 4];
          sb += in[0] - out[0], sg += in[1] - out[1], sr += in[2] - out[2], sa += in[3] - out[3];
        }
        if (sa) {
          d[FI_RGBA_BLUE] = BYTE(sb / sa);
          d[FI_RGBA_GREEN] = BYTE(sg / sa);
          d[FI_RGBA_RED] = BYTE(sr / sa);
        } else {
          d[FI_RGBA_BLUE] = d[FI_RGBA_GREEN] = d[FI_RGBA_RED] = 0;
        }
        if (is32) d[FI_RGBA_ALPHA] = BYTE(sa / area);
      }
    }
  };
  // A band repeats the window's g rows to start its sums: bands of at least
  // 2g rows, one a thread.
  const unsigned threads = ThreadCount();
  const size_t per = (size_t(h) + threads - 1) / threads;
  if (threads == 1 || per < 2 * size_t(g))
    band(0, h);
  else
    ParallelFor(h, per, band);
  return true;
}

CConvolutionFilter::CConvolutionFilter(FIBITMAP* image, const Kernel5& kernel, int32_t scale, int32_t offset)
    : m_image(image), m_offset(offset) {
  m_scale = scale == 0 ? 1 : ((scale < 1 || scale > 9999) ? 9999 : scale);
  for (size_t i = 0; i < 25; ++i) m_kernel[i] = kernel[i] < -999 ? -999 : (kernel[i] > 999 ? 999 : kernel[i]);
}

namespace {

// Bytes of one row handled at a time: the sums of a piece stay in the first
// level cache while every tap adds to them.
constexpr size_t kPieceBytes = 2048;

struct Tap {
  unsigned row;   // kernel row
  size_t offset;  // byte offset of the kernel column
  int32_t weight;
};

// The kernel's non-zero weights; the integer sum over them equals the full one.
unsigned CollectTaps(const Kernel5& kernel, unsigned step, Tap (&taps)[25]) {
  unsigned count = 0;
  for (unsigned r = 0; r < 5; ++r)
    for (unsigned c = 0; c < 5; ++c)
      if (kernel[5 * r + c] != 0) taps[count++] = Tap{r, size_t(c) * step, kernel[5 * r + c]};
  return count;
}

__attribute__((target_clones("avx2", "default"))) void AddTap(int32_t* __restrict sum, const uint8_t* __restrict src,
                                                              size_t n, int32_t weight) {
  for (size_t i = 0; i < n; ++i) sum[i] += weight * int32_t(src[i]);
}

// sum div scale + offset, clamped. For |sum| < 2^31 and 1 <= scale <= 9999 the
// double quotient truncates to the integer quotient: a quotient that is not an
// integer lies at least 1/9999 from one, far more than its rounding error.
__attribute__((target_clones("avx2", "default"))) void StoreSums(const int32_t* __restrict sum, uint8_t* __restrict out,
                                                                 size_t n, double scale, int32_t offset) {
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = int32_t(double(sum[i]) / scale) + offset;
    out[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

}  // namespace

bool CConvolutionFilter::ApplyPlain() {
  if (!IsFilterBitmap(m_image)) return false;
  BitmapPtr padded = StretchPaddedByRescale(m_image, 2);
  if (!padded) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = FreeImage_GetBPP(m_image) / 8;
  // Kernel row r weights the row two below the pixel for r = 0: in the padded
  // copy, rows from the top y + 4 - r for output row y.
  Tap taps[25];
  const unsigned count = CollectTaps(m_kernel, step, taps);
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* rows[5];
    for (unsigned r = 0; r < 5; ++r) rows[r] = RowFromTop(padded.get(), y + 4 - r);
    BYTE* d = RowFromTop(m_image, y);
    for (unsigned x = 0; x < w; ++x, d += step) {
      const size_t at = size_t(x) * step;
      int32_t sb = 0, sg = 0, sr = 0;
      for (unsigned t = 0; t < count; ++t) {
        const BYTE* p = rows[taps[t].row] + at + taps[t].offset;
        sb += taps[t].weight * p[FI_RGBA_BLUE];
        sg += taps[t].weight * p[FI_RGBA_GREEN];
        sr += taps[t].weight * p[FI_RGBA_RED];
      }
      d[FI_RGBA_BLUE] = ClampByte(sb / m_scale + m_offset);
      d[FI_RGBA_GREEN] = ClampByte(sg / m_scale + m_offset);
      d[FI_RGBA_RED] = ClampByte(sr / m_scale + m_offset);
    }
  }
  return true;
}

namespace {

// One output row from the five padded rows kernel rows 0..4 weigh. Every byte
// of a row is summed alike, alpha included (its sums are not stored): the
// loops run over bytes, not pixels.
void ConvolveRow(const BYTE* const (&rows)[5], BYTE* d, size_t rowBytes, unsigned step, const Tap* taps, unsigned count,
                 double scale, int32_t offset) {
  int32_t sum[kPieceBytes];
  uint8_t bytes[kPieceBytes];
  for (size_t at = 0; at < rowBytes; at += kPieceBytes) {
    const size_t n = std::min(kPieceBytes, rowBytes - at);
    std::memset(sum, 0, n * sizeof sum[0]);
    for (unsigned t = 0; t < count; ++t) AddTap(sum, rows[taps[t].row] + at + taps[t].offset, n, taps[t].weight);
    if (step == 3) {
      StoreSums(sum, d + at, n, scale, offset);
    } else {
      StoreSums(sum, bytes, n, scale, offset);
      for (size_t i = 0; i < n; i += 4) std::memcpy(d + at + i, bytes + i, 3);
    }
  }
}

}  // namespace

bool CConvolutionFilter::Apply() {
  if (!IsFilterBitmap(m_image)) return false;
  const uint64_t pixels = uint64_t(FreeImage_GetWidth(m_image)) * FreeImage_GetHeight(m_image);
  const unsigned threads = ThreadCount();
  return ApplyInPieces(WorthThreads(pixels) && threads > 1 ? size_t(threads) * 4 : 1);
}

bool CConvolutionFilter::ApplyInPieces(size_t pieces) {
  if (!IsFilterBitmap(m_image)) return false;
  constexpr uint32_t kPad = 2;
  const uint32_t w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  if (uint64_t(w) + 2 * kPad > kMaxCanvasSide || uint64_t(h) + 2 * kPad > kMaxCanvasSide) return false;
  const std::vector<uint32_t> xs = BoxIndices(w, w + 2 * kPad, true), ys = BoxIndices(h, h + 2 * kPad, false);
  const unsigned step = FreeImage_GetBPP(m_image) / 8;
  const size_t rowBytes = size_t(w) * step, padBytes = size_t(w + 2 * kPad) * step;
  Tap taps[25];
  const unsigned count = CollectTaps(m_kernel, step, taps);
  const double scale = m_scale;
  if (xs.empty() || ys.empty()) {
    // The stretch blends: convolve over the whole padded copy.
    BitmapPtr padded = StretchPadded(m_image, kPad);
    if (!padded) return false;
    ParallelFor(h, 0, [&](size_t begin, size_t end) {
      for (size_t s = begin; s < end; ++s) {
        const BYTE* rows[5];
        for (unsigned r = 0; r < 5; ++r) rows[r] = FreeImage_GetScanLine(padded.get(), int(s + r));
        ConvolveRow(rows, FreeImage_GetScanLine(m_image, int(s)), rowBytes, step, taps, count, scale, m_offset);
      }
    });
    return true;
  }

  // Output scan line s weighs padded scan lines s..s+4 (kernel row r: s + r).
  // Padded scan line p is the image's scan line p - 2 between the two border
  // columns of each side, which come from scan line ys[p] of the stretched
  // picture; the two padded scan lines at each end are whole stretched rows.
  // The image is overwritten in place, in independent pieces of scan lines:
  // what a piece reads beyond its own lines (two on each side), the borders
  // and the end rows are copied before any piece writes.
  pieces = std::max<size_t>(1, std::min<size_t>(pieces, h));
  auto stretchedPixel = [&](uint32_t p, uint32_t u, BYTE* out) {
    std::memcpy(out, FreeImage_GetScanLine(m_image, int(ys[p])) + size_t(xs[u]) * step, step);
  };
  std::vector<BYTE> ends(4 * padBytes);  // padded scan lines 0, 1, h + 2, h + 3
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t p = i < 2 ? i : h + i;
    for (uint32_t u = 0; u < w + 2 * kPad; ++u) stretchedPixel(p, u, &ends[i * padBytes + size_t(u) * step]);
  }
  std::vector<BYTE> borders(size_t(h) * 4 * step);  // columns 0, 1, w + 2, w + 3 of the middle scan lines
  for (uint32_t q = 0; q < h; ++q)
    for (uint32_t i = 0; i < 4; ++i) stretchedPixel(q + kPad, i < 2 ? i : w + i, &borders[(size_t(q) * 4 + i) * step]);
  auto pieceBegin = [&](size_t i) { return int64_t(uint64_t(h) * i / pieces); };
  std::vector<BYTE> beyond(pieces * 4 * rowBytes);  // scan lines begin - 2, begin - 1, end, end + 1
  for (size_t i = 0; i < pieces; ++i) {
    const int64_t begin = pieceBegin(i), end = pieceBegin(i + 1);
    const int64_t lines[4] = {begin - 2, begin - 1, end, end + 1};
    for (unsigned k = 0; k < 4; ++k)
      if (lines[k] >= 0 && lines[k] < int64_t(h))
        std::memcpy(&beyond[(i * 4 + k) * rowBytes], FreeImage_GetScanLine(m_image, int(lines[k])), rowBytes);
  }

  ParallelFor(pieces, 1, [&](size_t first, size_t last) {
    std::vector<BYTE> ring(5 * padBytes);
    for (size_t i = first; i < last; ++i) {
      const int64_t begin = pieceBegin(i), end = pieceBegin(i + 1);
      // The image's scan line q as it was before this call.
      auto source = [&](int64_t q) -> const BYTE* {
        if (q >= begin && q < end) return FreeImage_GetScanLine(m_image, int(q));
        const unsigned k = q < begin ? unsigned(q - (begin - 2)) : unsigned(q - end + 2);
        return &beyond[(i * 4 + k) * rowBytes];
      };
      auto load = [&](int64_t p) {
        BYTE* out = &ring[size_t(p % 5) * padBytes];
        if (p < int64_t(kPad) || p >= int64_t(h) + kPad) {
          std::memcpy(out, &ends[size_t(p < int64_t(kPad) ? p : p - h) * padBytes], padBytes);
          return;
        }
        const BYTE* edge = &borders[size_t(p - kPad) * 4 * step];
        std::memcpy(out, edge, 2 * step);
        std::memcpy(out + 2 * step, source(p - kPad), rowBytes);
        std::memcpy(out + 2 * step + rowBytes, edge + 2 * step, 2 * step);
      };
      if (begin < end)
        for (int64_t p = begin; p < begin + 4; ++p) load(p);
      for (int64_t s = begin; s < end; ++s) {
        load(s + 4);  // the scan line two above s: not yet overwritten
        const BYTE* rows[5];
        for (unsigned r = 0; r < 5; ++r) rows[r] = &ring[size_t((s + r) % 5) * padBytes];
        ConvolveRow(rows, FreeImage_GetScanLine(m_image, int(s)), rowBytes, step, taps, count, scale, m_offset);
      }
    }
  });
  return true;
}

bool CUnsharpMask::Apply() {
  if (!IsFilterBitmap(m_image)) return false;
  BitmapPtr blurred = CopyPixels(m_image);
  if (!blurred) return false;
  if (!CGaussianBlur(blurred.get(), m_radius, m_radius).Apply()) return false;
  const int64_t k = int64_t(std::floor(float(m_amount * 10000) / 20.0f + 0.5f));
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = FreeImage_GetBPP(m_image) / 8;
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* s = FreeImage_GetScanLine(m_image, int(y));
    BYTE* b = FreeImage_GetScanLine(blurred.get(), int(y));
    for (unsigned x = 0; x < w; ++x, s += step, b += step) {
      for (int ch : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED})
        b[ch] = ClampByte(((k + 10000) * s[ch] - k * b[ch]) / 10000);
      if (step == 4) b[FI_RGBA_ALPHA] = s[FI_RGBA_ALPHA];
    }
  }
  return FreeImage_Paste(m_image, blurred.get(), 0, 0, 256) != FALSE;
}

CEmbossFilter::CEmbossFilter(FIBITMAP* image, uint32_t angle) : m_image(image) {
  const double t = double(angle > 360 ? 360 : angle) * M_PI / 180;
  const double k[3][3] = {{std::cos(t + M_PI / 4), std::cos(t + M_PI / 2), std::cos(t + 3 * M_PI / 4)},
                          {std::cos(t), 0.0, std::cos(t + M_PI)},
                          {std::cos(t - M_PI / 4), std::cos(t - M_PI / 2), std::cos(t - 3 * M_PI / 4)}};
  std::memcpy(m_kernel, k, sizeof k);
}

namespace {

// Luminance of a row of pixels, one byte each.
__attribute__((target_clones("avx2", "default"))) void LuminanceRow(const BYTE* __restrict p, uint8_t* __restrict out,
                                                                    size_t n, unsigned step) {
  for (size_t x = 0; x < n; ++x, p += step) out[x] = uint8_t(Luminance(p));
}

// trunc of the nine products summed in kernel order, + 128, clamped.
__attribute__((target_clones("avx2", "default"))) void EmbossRow(const uint8_t* __restrict r0,
                                                                 const uint8_t* __restrict r1,
                                                                 const uint8_t* __restrict r2, const double (&k)[3][3],
                                                                 uint8_t* __restrict out, size_t n) {
  const uint8_t* rows[3] = {r0, r1, r2};
  for (size_t x = 0; x < n; ++x) {
    double t = 0;
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 3; ++c) t += k[r][c] * rows[r][x + c];
    out[x] = ClampByte(int64_t(std::trunc(t)) + 128);
  }
}

}  // namespace

bool CEmbossFilter::ApplyPlain() {
  if (!IsFilterBitmap(m_image)) return false;
  BitmapPtr padded = StretchPaddedByRescale(m_image, 1);
  if (!padded) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = FreeImage_GetBPP(m_image) / 8;
  const unsigned pw = w + 2;
  // The luminance of the padded copy, one byte per pixel.
  std::vector<uint8_t> lum(size_t(pw) * (h + 2));
  for (unsigned y = 0; y < h + 2; ++y) {
    const BYTE* p = RowFromTop(padded.get(), y);
    for (unsigned x = 0; x < pw; ++x, p += step) lum[size_t(y) * pw + x] = uint8_t(Luminance(p));
  }
  for (unsigned y = 0; y < h; ++y) {
    // Kernel row r reads the row y + 1 - r in image terms: y + 2 - r padded.
    const uint8_t* rows[3] = {&lum[size_t(y + 2) * pw], &lum[size_t(y + 1) * pw], &lum[size_t(y) * pw]};
    BYTE* d = RowFromTop(m_image, y);
    for (unsigned x = 0; x < w; ++x, d += step) {
      double t = 0;
      for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) t += m_kernel[r][c] * rows[r][x + c];
      const BYTE v = ClampByte(int64_t(std::trunc(t)) + 128);
      d[FI_RGBA_BLUE] = d[FI_RGBA_GREEN] = d[FI_RGBA_RED] = v;
    }
  }
  return true;
}

bool CEmbossFilter::Apply() {
  if (!IsFilterBitmap(m_image)) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = FreeImage_GetBPP(m_image) / 8;
  const unsigned pw = w + 2;
  if (uint64_t(w) + 2 > kMaxCanvasSide || uint64_t(h) + 2 > kMaxCanvasSide) return false;
  // The luminance of the padded picture, row 0 the top. Its middle rows are
  // the image's own between two border pixels of the stretched picture, read
  // through the box-stretch tables, so the padded copy itself is not needed.
  PixelScratch scratch(uint64_t(pw) * (h + 2));
  uint8_t* const lum = scratch.data();
  if (!lum) return false;
  const std::vector<uint32_t> xs = BoxIndices(w, pw, true), ys = BoxIndices(h, h + 2, false);
  if (xs.empty() || ys.empty()) {
    BitmapPtr padded = StretchPadded(m_image, 1);
    if (!padded) return false;
    ParallelRows(h + 2, [&](size_t y) { LuminanceRow(RowFromTop(padded.get(), unsigned(y)), &lum[y * pw], pw, step); });
  } else {
    ParallelRows(h + 2, [&](size_t y) {
      const uint32_t p = h + 1 - uint32_t(y);  // scan line of the padded picture
      const BYTE* stretched = FreeImage_GetScanLine(m_image, int(ys[p]));
      uint8_t* out = &lum[y * pw];
      if (p == 0 || p == h + 1) {
        for (unsigned u = 0; u < pw; ++u) out[u] = uint8_t(Luminance(stretched + size_t(xs[u]) * step));
      } else {
        out[0] = uint8_t(Luminance(stretched + size_t(xs[0]) * step));
        LuminanceRow(FreeImage_GetScanLine(m_image, int(p - 1)), out + 1, w, step);
        out[w + 1] = uint8_t(Luminance(stretched + size_t(xs[w + 1]) * step));
      }
    });
  }
  ParallelFor(h, 0, [&](size_t begin, size_t end) {
    std::vector<uint8_t> grey(w);
    for (size_t y = begin; y < end; ++y) {
      EmbossRow(&lum[(y + 2) * pw], &lum[(y + 1) * pw], &lum[y * pw], m_kernel, grey.data(), w);
      BYTE* d = RowFromTop(m_image, unsigned(y));
      for (unsigned x = 0; x < w; ++x, d += step) d[FI_RGBA_BLUE] = d[FI_RGBA_GREEN] = d[FI_RGBA_RED] = grey[x];
    }
  });
  return true;
}

void GetFixedKernel(FixedKernel which, Kernel5& kernel, int32_t& scale) {
  struct Fixed {
    int32_t k[9];
    int32_t scale;
  };
  static const Fixed kFixed[] = {
      {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},          {{-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8},
      {{-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4}, {{-1, -1, -1, -1, 22, -1, -1, -1, -1}, 14},
      {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1},  {{-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1},
  };
  const Fixed& f = kFixed[int(which)];
  kernel.fill(0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) kernel[5 * (r + 1) + (c + 1)] = f.k[3 * r + c];
  scale = f.scale;
}

namespace ops {

namespace {
bool RunFixed(CImagingEngine& e, FixedKernel which, int32_t offset, Region region) {
  Kernel5 k;
  int32_t scale;
  GetFixedKernel(which, k, scale);
  return FilterCustom(e, k, scale, offset, region);
}
}  // namespace

bool FilterBlurGaussian(CImagingEngine& e, uint32_t nHorizontal, uint32_t nVertical, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CGaussianBlur(b, nHorizontal, nVertical).Apply(); });
}

bool FilterBlurAverage(CImagingEngine& e, uint32_t nAmount, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CAverageBlur(b, nAmount).Apply(); });
}

bool FilterBlurSmooth(CImagingEngine& e, Region region) { return RunFixed(e, FixedKernel::Smooth, 0, region); }
bool FilterSharpen(CImagingEngine& e, Region region) { return RunFixed(e, FixedKernel::Sharpen, 0, region); }
bool FilterSharpenMore(CImagingEngine& e, Region region) { return RunFixed(e, FixedKernel::SharpenMore, 0, region); }
bool FilterSharpenEdges(CImagingEngine& e, Region region) { return RunFixed(e, FixedKernel::SharpenEdges, 0, region); }
bool FilterMeanRemoval(CImagingEngine& e, Region region) { return RunFixed(e, FixedKernel::MeanRemoval, 0, region); }

bool FilterEdgeDetect(CImagingEngine& e, int32_t nColorType, Region region) {
  const int32_t offset = nColorType == 1 ? 127 : (nColorType == 2 ? 0 : 255);
  return RunFixed(e, FixedKernel::EdgeDetect, offset, region);
}

bool FilterEmboss(CImagingEngine& e, uint32_t nAngle, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CEmbossFilter(b, nAngle).Apply(); });
}

bool FilterUnsharpMask(CImagingEngine& e, uint32_t nAmount, uint32_t nRadius, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CUnsharpMask(b, nRadius, nAmount).Apply(); });
}

bool FilterCustom(CImagingEngine& e, const Kernel5& kernel, int32_t nScale, int32_t nOffset, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CConvolutionFilter(b, kernel, nScale, nOffset).Apply(); });
}

bool FilterCustomFromFile(CImagingEngine& e, std::u16string_view strFile, Region region) {
  if (!HasImageCheck(e)) return false;
  KernelFile file;
  if (!ReadKernelFile(strFile, file)) return false;
  return FilterCustom(e, file.kernel, file.scale, file.offset, region);
}

bool FilterCustomFromURL(CImagingEngine& e, std::u16string_view strURL, Region region) {
  if (!HasImageCheck(e)) return false;
  KernelFile file;
  if (!DownloadKernelFile(strURL, file)) return false;
  return FilterCustom(e, file.kernel, file.scale, file.offset, region);
}

}  // namespace ops
}  // namespace pixavon
