/*
 * Neighbourhood and position-based pixel filters for 24- and 32-bit bitmaps: median, oil paint,
 * soft glow, zoom and radial blur, tile reflection and lens flare. Each Apply function first
 * checks the bitmap with IsFilterBitmap and writes its result into that same bitmap. Most read
 * from a padded or plain copy, so pixels already written never feed their neighbours, and split
 * the rows over ParallelRows or ParallelFor. The lens flare needs no copy, because each pixel
 * depends only on its own value and position. The ops functions at the end pass each filter to
 * RunInRegion as a lambda, together with the engine and the region.
 */
#include "filters/neighbourhood.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/gaussian_blur.h"
#include "core/pixels.h"
#include "core/tone_curves.h"
#include "engine/bitmaps.h"
#include "platform/deadline.h"
#include "platform/thread_pool.h"

namespace pixavon {

namespace {

// Median: the window of the pixel at column x, scan line y covers padded
// columns x .. x + c - 1 and padded scan lines y .. y + c - 1. The samples
// are ordered by their grey key; the one at index count / 2 gives the colour.
// Among samples with equal keys the order is not fixed, so the key at that
// index is found with a sliding key histogram and the colour is taken from
// the first window sample (scan line by scan line, left to right) with it.
bool ApplyMedian(FIBITMAP* image, uint32_t nLevel) {
  if (!IsFilterBitmap(image)) return false;
  // The window side c is 2 .. 25, and the copy is padded by p = c / 2 on every side. For c = 5 (p
  // = 2) the window of column x covers image columns x - 2 .. x + 2. For c = 4 (p = 2) it covers x
  // - 2 .. x + 1.
  const uint32_t c = nLevel < 2 ? 2 : std::min<uint32_t>(nLevel, 25);
  const uint32_t p = c / 2;
  BitmapPtr padded = StretchPadded(image, p);
  if (!padded) return false;
  // The keys are the luminance of the padded copy. Only the blue byte is read, since GreyCopy sets
  // blue, green and red alike.
  BitmapPtr grey = GreyCopy(padded.get());
  if (!grey) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  const unsigned pw = FreeImage_GetWidth(padded.get());
  // Keys of the padded copy, one byte per pixel.
  std::vector<uint8_t> keys(size_t(pw) * FreeImage_GetHeight(padded.get()));
  ParallelRows(FreeImage_GetHeight(padded.get()), [&](size_t y) {
    const BYTE* g = FreeImage_GetScanLine(grey.get(), int(y));
    for (unsigned x = 0; x < pw; ++x, g += step) keys[y * pw + x] = g[FI_RGBA_BLUE];
  });
  // The grey copy is freed once keys holds its values; padded stays alive for the colour lookups
  // below.
  grey.reset();
  // For c = 3, count = 9 and middle = 4, so the key sought is the fifth smallest.
  const uint32_t count = c * c, middle = count / 2;
  // Each row starts its own histogram: rows are independent.
  ParallelRows(h, [&](size_t row) {
    const unsigned y = unsigned(row);
    // A 256-bin histogram of the c x c window keys, built in full only for column 0 of this row.
    uint32_t hist[256] = {};
    const uint8_t* krow = &keys[size_t(y) * pw];
    for (uint32_t r = 0; r < c; ++r)
      for (uint32_t q = 0; q < c; ++q) ++hist[krow[size_t(r) * pw + q]];
    // med: the key at index `middle`; below: how many keys are smaller.
    int med = 0;
    uint32_t below = 0;
    while (below + hist[med] <= middle) below += hist[med++];
    BYTE* d = FreeImage_GetScanLine(image, int(y));
    for (unsigned x = 0; x < w; ++x, d += step) {
      // Sliding one column right: for each of the c window rows, key x - 1 leaves and key x + c -
      // 1 enters. The count below changes only for keys strictly smaller than the current med.
      if (x > 0) {
        for (uint32_t r = 0; r < c; ++r) {
          const uint8_t out = krow[size_t(r) * pw + x - 1], in = krow[size_t(r) * pw + x + c - 1];
          --hist[out];
          if (out < med) --below;
          ++hist[in];
          if (in < med) ++below;
        }
        while (below > middle) below -= hist[--med];
        while (below + hist[med] <= middle) below += hist[med++];
      }
      bool found = false;
      // Ending with below <= middle < below + hist[med] means at least one window sample has key
      // med, so a colour is always found. Only blue, green and red are copied; a 32-bit alpha
      // keeps its own value.
      for (uint32_t r = 0; r < c && !found; ++r) {
        const uint8_t* k = krow + size_t(r) * pw + x;
        for (uint32_t q = 0; q < c; ++q) {
          if (k[q] != med) continue;
          const BYTE* s = FreeImage_GetScanLine(padded.get(), int(y + r)) + size_t(x + q) * step;
          d[FI_RGBA_BLUE] = s[FI_RGBA_BLUE];
          d[FI_RGBA_GREEN] = s[FI_RGBA_GREEN];
          d[FI_RGBA_RED] = s[FI_RGBA_RED];
          found = true;
          break;
        }
      }
    }
  });
  return true;
}

bool ApplyOilPaint(FIBITMAP* image, uint32_t nRadius) {
  if (!IsFilterBitmap(image)) return false;
  // The radius is 1 .. 15 (0 becomes 1). The window is 2r + 1 pixels square and centred, since the
  // copy is padded by r on every side.
  const uint32_t r = nRadius == 0 ? 1 : std::min<uint32_t>(nRadius, 15);
  BitmapPtr padded = StretchPadded(image, r);
  if (!padded) return false;
  BitmapPtr grey = GreyCopy(padded.get());
  if (!grey) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  const unsigned pw = FreeImage_GetWidth(padded.get()), ph = FreeImage_GetHeight(padded.get());
  std::vector<uint8_t> keys(size_t(pw) * ph);
  // Scan-line pointers of the padded copy, gathered with the keys so the inner loop can reach any
  // window row directly.
  std::vector<const BYTE*> rows(ph);
  ParallelRows(ph, [&](size_t y) {
    const BYTE* g = FreeImage_GetScanLine(grey.get(), int(y));
    for (unsigned x = 0; x < pw; ++x, g += step) keys[y * pw + x] = g[FI_RGBA_BLUE];
    rows[y] = FreeImage_GetScanLine(padded.get(), int(y));
  });
  grey.reset();
  const uint32_t side = 2 * r + 1;
  // The time limit is checked once per row. Once it has passed, every piece stops, the remaining
  // rows keep their old pixels, and the function returns false.
  const Deadline deadline = CurrentDeadline();
  std::atomic<bool> late{false};
  // Rows are independent; each piece counts in a histogram of its own, which
  // every pixel leaves cleared.
  ParallelFor(h, 0, [&](size_t begin, size_t end) {
    // One histogram per piece stays valid across pixels, because the second pass over the window
    // sets each bin it touched back to zero.
    uint32_t hist[256] = {};
    for (size_t row = begin; row < end; ++row) {
      const unsigned y = unsigned(row);
      if (late.load(std::memory_order_relaxed) || deadline.Passed()) {
        late = true;  // time limit
        return;
      }
      BYTE* d = FreeImage_GetScanLine(image, int(y));
      for (unsigned x = 0; x < w; ++x, d += step) {
        // The most frequent key wins. Only a strictly greater count replaces the choice, so the
        // colour comes from the sample that first raised the winning count. With keys 4, 7, 4, 7
        // the colour is that of the second 4.
        uint32_t best = 0;
        const BYTE* colour = nullptr;
        for (uint32_t wy = 0; wy < side; ++wy) {
          const uint8_t* k = &keys[size_t(y + wy) * pw + x];
          for (uint32_t wx = 0; wx < side; ++wx) {
            const uint32_t n = ++hist[k[wx]];
            if (n > best) {
              best = n;
              colour = rows[y + wy] + size_t(x + wx) * step;
            }
          }
        }
        for (uint32_t wy = 0; wy < side; ++wy) {
          const uint8_t* k = &keys[size_t(y + wy) * pw + x];
          for (uint32_t wx = 0; wx < side; ++wx) hist[k[wx]] = 0;
        }
        // colour is never null here: the first window sample already beats best = 0. Only blue,
        // green and red are written.
        d[FI_RGBA_BLUE] = colour[FI_RGBA_BLUE];
        d[FI_RGBA_GREEN] = colour[FI_RGBA_GREEN];
        d[FI_RGBA_RED] = colour[FI_RGBA_RED];
      }
    }
  });
  return !late;
}

bool ApplySoftGlow(FIBITMAP* image, uint32_t nBlur, int32_t nBrightness, int32_t nContrast) {
  if (!IsFilterBitmap(image)) return false;
  // The glow is a blurred copy of the pixels whose brightness and contrast are then changed
  // through channel lookup tables.
  BitmapPtr glow = CopyPixels(image);
  if (!glow) return false;
  if (!CGaussianBlur(glow.get(), nBlur, nBlur).Apply()) return false;
  CChannelLookupTable brightness(glow.get(), kRGB);
  BuildBrightnessTable(nBrightness, brightness.entry);
  CChannelLookupTable contrast(glow.get(), kRGB);
  BuildContrastTable(nContrast, contrast.entry);
  if (!brightness.Apply() || !contrast.Apply()) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  ParallelRows(h, [&](size_t y) {
    BYTE* d = FreeImage_GetScanLine(image, int(y));
    const BYTE* g = FreeImage_GetScanLine(glow.get(), int(y));
    for (unsigned x = 0; x < w; ++x, d += step, g += step)
      for (int ch : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
        // A screen blend of glow g and image d, per channel: 255 - (255 - g)(255 - d) / 255, where
        // (m / 256 + m) >> 8 divides by 255 after the added 128. For g = d = 128: m = 16257, (63 +
        // 16257) >> 8 = 63, giving 192.
        const unsigned m = (255u - g[ch]) * (255u - d[ch]) + 128;
        d[ch] = BYTE(255 - ((m / 256 + m) >> 8));
      }
  });
  return true;
}

// The alpha-weighted mean of samples, as the zoom and radial blurs take it.
struct WeightedMean {
  // b, g and r sum the colours weighted by alpha, w sums the alphas and n counts the samples. A
  // 24-bit sample weighs 255.
  uint64_t b = 0, g = 0, r = 0, w = 0, n = 0;
  void Add(const BYTE* p, bool is32) {
    const uint64_t a = is32 ? p[FI_RGBA_ALPHA] : 255;
    b += p[FI_RGBA_BLUE] * a, g += p[FI_RGBA_GREEN] * a, r += p[FI_RGBA_RED] * a, w += a, ++n;
  }
  void Store(BYTE* d, bool is32) const {
    if (n == 0) return;  // no sample: the pixel stays
    // When every weight is zero the colours keep their values. Alpha becomes the plain mean of the
    // sample alphas.
    if (w > 0) {
      d[FI_RGBA_BLUE] = BYTE(b / w);
      d[FI_RGBA_GREEN] = BYTE(g / w);
      d[FI_RGBA_RED] = BYTE(r / w);
    }
    if (is32) d[FI_RGBA_ALPHA] = BYTE(w / n);
  }
};

bool ApplyBlurZoom(FIBITMAP* image, uint32_t nAmount) {
  if (!IsFilterBitmap(image)) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // Up to n samples per pixel, at most the larger side. An amount of zero leaves the image
  // unchanged.
  const uint32_t n = std::min<uint32_t>(nAmount, std::max(w, h));
  if (n == 0) return true;
  BitmapPtr copy = CopyPixels(image);
  if (!copy) return false;
  const unsigned step = FreeImage_GetBPP(image) / 8;
  const bool is32 = step == 4;
  std::vector<const BYTE*> rows(h);
  for (unsigned y = 0; y < h; ++y) rows[y] = FreeImage_GetScanLine(copy.get(), int(y));
  std::vector<double> scales(n);
  // Sample k is read at scale 1 + 0.02k from the centre. k = 0 is the pixel itself, so every pixel
  // gets at least one sample.
  for (uint32_t k = 0; k < n; ++k) scales[k] = 1 + 0.02 * k;
  const int64_t hw = w / 2, hh = h / 2;
  // Rows are independent (each reads the copy only).
  ParallelRows(h, [&](size_t row) {
    const unsigned y = unsigned(row);
    BYTE* d = FreeImage_GetScanLine(image, int(y));
    for (unsigned x = 0; x < w; ++x, d += step) {
      WeightedMean mean;
      for (uint32_t k = 0; k < n; ++k) {
        const double sx = std::trunc(double(int64_t(x) - hw) * scales[k] + double(hw));
        const double sy = std::trunc(double(int64_t(y) - hh) * scales[k] + double(hh));
        // Scales only grow, so once a sample leaves the image the later ones lie farther out along
        // the same line. The series ends there.
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) break;
        mean.Add(rows[size_t(sy)] + size_t(sx) * step, is32);
      }
      mean.Store(d, is32);
    }
  });
  return true;
}

bool ApplyBlurRadial(FIBITMAP* image, uint32_t nAngle) {
  if (!IsFilterBitmap(image)) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // Angles of 360 or more act as 0. The samples spread over a degrees, centred on each pixel's own
  // angle.
  const double a = nAngle < 360 ? nAngle : 0;
  const double alpha = a * M_PI / 180;
  const int64_t cx = w / 2, cy = h / 2;
  const double gx = double(std::max<int64_t>(w - cx, cx)), gy = double(std::max<int64_t>(h - cy, cy));
  // R is the truncated distance from the centre to the farthest corner. For a 100 x 100 image, R =
  // trunc(sqrt(5000)) = 70.
  const int64_t R = int64_t(std::trunc(std::sqrt(gx * gx + gy * gy)));
  // N grows with sqrt(R) and the angle, plus 2 so the arc has both ends. For R = 70 and 90
  // degrees: trunc(8.37 * 1.571 * 4) + 2 = 54.
  const int64_t N = int64_t(std::trunc(std::sqrt(double(R)) * alpha * 4)) + 2;
  std::vector<double> cosT(N), sinT(N);
  for (int64_t i = 0; i < N; ++i) {
    // Angle i runs from -alpha / 2 to +alpha / 2 in N - 1 equal steps. N >= 2 keeps the divisor
    // nonzero.
    const double t = i * alpha / double(N - 1) - alpha / 2;
    cosT[i] = std::cos(t);
    sinT[i] = std::sin(t);
  }
  BitmapPtr copy = CopyPixels(image);
  if (!copy) return false;
  const unsigned step = FreeImage_GetBPP(image) / 8;
  const bool is32 = step == 4;
  std::vector<const BYTE*> rows(h);
  for (unsigned y = 0; y < h; ++y) rows[y] = FreeImage_GetScanLine(copy.get(), int(y));
  // Rows are independent (each reads the copy only).
  ParallelRows(h, [&](size_t row) {
    const unsigned y = unsigned(row);
    BYTE* d = FreeImage_GetScanLine(image, int(y));
    const double ey = double(int64_t(y) - cy);
    for (unsigned x = 0; x < w; ++x, d += step) {
      const double ex = double(int64_t(x) - cx);
      const int64_t td = int64_t(std::trunc(std::sqrt(ex * ex + ey * ey)));
      // Pixels near the centre use fewer angles: every L-th, with L = R / td clamped to 1 .. N -
      // 1. For R = 70, a pixel at distance 10 uses every 7th angle, and one at 70 uses all of
      // them.
      const int64_t L = td == 0 ? 1 : std::clamp<int64_t>(R / td, 1, N - 1);
      WeightedMean mean;
      for (int64_t i = 0; i < N; i += L) {
        // The offset (ex, ey) is turned by the sample's angle about the centre. Positions outside
        // are skipped rather than ending the loop, since an arc can leave the image and come back
        // in.
        const double sx = std::trunc(ex * cosT[i] + double(cx) - ey * sinT[i]);
        const double sy = std::trunc(ex * sinT[i] + double(cy) + ey * cosT[i]);
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        mean.Add(rows[size_t(sy)] + size_t(sx) * step, is32);
      }
      mean.Store(d, is32);
    }
  });
  return true;
}

// An index from a position: compared as unsigned with the last index and
// limited to it, so a negative (or not-a-number) position is the last index.
inline size_t LimitIndex(double v, size_t last) {
  // Positions between -1 and 0 truncate to -0, which passes t >= 0 and gives index 0. Values of -1
  // or less, values above last, and NaN all give last.
  const double t = std::trunc(v);
  if (!(t >= 0) || t > double(last)) return last;
  return size_t(t);
}

// The tile reflection's constants.
struct TileReflectSetup {
  double theta, s, K, ct, st, k;
  double xk[17], yk[17];
  TileReflectSetup(int32_t nAngle, uint32_t nSize, int32_t nCurvature) {
    theta = double(std::clamp(nAngle, -45, 45)) * M_PI / 180;
    // The tile size s is 2 .. 200; 0 and 1 become 2.
    s = nSize <= 1 ? 2 : std::min<uint32_t>(nSize, 200);
    const int32_t c = std::clamp(nCurvature, -20, 20);
    // K = sign(c) * c * c / 10 for a curvature clamped to -20 .. 20. So c = -3 gives -0.9, and c =
    // 0 gives 0.1.
    K = c == 0 ? 0.1 : (c < 0 ? -1.0 : 1.0) * double(c) * double(c) / 10;
    ct = std::cos(theta), st = std::sin(theta);
    // Seventeen subpixel offsets: u steps by 1/17 and v = frac(4i / 17), both turned by theta. For
    // i = 5, u = 0.294 and v = 0.176.
    for (int i = 0; i < 17; ++i) {
      const double u = i / 17.0, q = 4.0 * i / 17.0, v = q - std::floor(q);
      xk[i] = u * st + v * ct;
      yk[i] = v * st + u * ct;
    }
    // The tangent in Sample has its poles at U = s / 2 + n s, one every s units along each turned
    // axis.
    k = M_PI / s;
  }
  // The source position of sample i of the pixel at (dx, dy) from the centre.
  void Sample(int i, double dx, double dy, unsigned w, unsigned h, size_t& sx, size_t& sy) const {
    // U and V are the sample's offset turned by -theta. Each is pushed by K tan(k U) or K tan(k
    // V), turned back, moved to image coordinates and limited to an index.
    const double U = ct * (dx + xk[i]) + st * (dy + yk[i]);
    const double V = ct * (dy + yk[i]) - st * (dx + xk[i]);
    const double U2 = U + std::tan(k * U) * K;
    const double V2 = V + std::tan(k * V) * K;
    sy = LimitIndex(st * U2 + ct * V2 + h * 0.5, h - 1);
    sx = LimitIndex(ct * U2 - st * V2 + w * 0.5, w - 1);
  }
};

// The mean of the 17 samples into pixel d.
inline void StoreTileMean(BYTE* d, const BYTE* const* rows, const size_t* sx, const size_t* sy, unsigned step,
                          bool blendAlpha) {
  // The plain truncated mean of the 17 samples. Alpha is summed whenever step is 4, but written
  // only with blendAlpha.
  unsigned sum[4] = {0, 0, 0, 0};
  for (int i = 0; i < 17; ++i) {
    const BYTE* p = rows[sy[i]] + sx[i] * step;
    for (unsigned ch = 0; ch < step; ++ch) sum[ch] += p[ch];
  }
  for (int ch : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) d[ch] = ClampByte(int(sum[ch] / 17));
  if (blendAlpha) d[FI_RGBA_ALPHA] = ClampByte(int(sum[FI_RGBA_ALPHA] / 17));
}

}  // namespace

// The direct form of TileReflect: a FreeImage_Clone as the source, and the 17 samples of every
// pixel computed in one loop without ParallelRows.
bool TileReflectPlain(FIBITMAP* image, int32_t nAngle, uint32_t nSize, int32_t nCurvature, bool alphaBlending) {
  if (!IsFilterBitmap(image)) return false;
  const TileReflectSetup t(nAngle, nSize, nCurvature);
  BitmapPtr copy(FreeImage_Clone(image));
  if (!copy) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  const bool blendAlpha = alphaBlending && step == 4;
  std::vector<const BYTE*> rows(h);
  for (unsigned y = 0; y < h; ++y) rows[y] = FreeImage_GetScanLine(copy.get(), int(y));
  for (unsigned y = 0; y < h; ++y) {
    BYTE* d = FreeImage_GetScanLine(image, int(y));
    const double dy = y - h * 0.5;
    for (unsigned x = 0; x < w; ++x, d += step) {
      const double dx = x - w * 0.5;
      size_t sx[17], sy[17];
      for (int i = 0; i < 17; ++i) t.Sample(i, dx, dy, w, h, sx[i], sy[i]);
      StoreTileMean(d, rows.data(), sx, sy, step, blendAlpha);
    }
  }
  return true;
}

bool TileReflect(FIBITMAP* image, int32_t nAngle, uint32_t nSize, int32_t nCurvature, bool alphaBlending) {
  if (!IsFilterBitmap(image)) return false;
  const TileReflectSetup t(nAngle, nSize, nCurvature);
  BitmapPtr copy = CopyPixels(image);
  if (!copy) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  const bool blendAlpha = alphaBlending && step == 4;
  std::vector<const BYTE*> rows(h);
  for (unsigned y = 0; y < h; ++y) rows[y] = FreeImage_GetScanLine(copy.get(), int(y));
  // sin(theta) is zero only when the clamped angle is 0.
  if (t.st == 0) {
    // Unturned tiles: the column of a sample depends on x alone and its row
    // on y alone (the other offset enters multiplied by a zero sine, which
    // only the sign of a zero can feel, and no index), so each is computed
    // once per column or row.
    std::vector<size_t> cols(size_t(w) * 17), lines(size_t(h) * 17);
    // ParallelRows hands out columns here: w indices, one per column.
    ParallelRows(w, [&](size_t x) {
      size_t ignored;
      for (int i = 0; i < 17; ++i) t.Sample(i, double(x) - w * 0.5, 0.0 - h * 0.5, w, h, cols[x * 17 + i], ignored);
    });
    ParallelRows(h, [&](size_t y) {
      size_t ignored;
      for (int i = 0; i < 17; ++i) t.Sample(i, 0.0 - w * 0.5, double(y) - h * 0.5, w, h, ignored, lines[y * 17 + i]);
    });
    ParallelRows(h, [&](size_t y) {
      BYTE* d = FreeImage_GetScanLine(image, int(y));
      for (unsigned x = 0; x < w; ++x, d += step)
        StoreTileMean(d, rows.data(), &cols[size_t(x) * 17], &lines[y * 17], step, blendAlpha);
    });
    return true;
  }
  // Turned tiles: every sample of every pixel is computed, with rows split over ParallelRows since
  // each reads only the copy.
  ParallelRows(h, [&](size_t y) {
    BYTE* d = FreeImage_GetScanLine(image, int(y));
    const double dy = double(y) - h * 0.5;
    for (unsigned x = 0; x < w; ++x, d += step) {
      const double dx = x - w * 0.5;
      size_t sx[17], sy[17];
      for (int i = 0; i < 17; ++i) t.Sample(i, dx, dy, w, h, sx[i], sy[i]);
      StoreTileMean(d, rows.data(), sx, sy, step, blendAlpha);
    }
  });
  return true;
}

namespace {

struct Reflection {
  // type selects the shape in ApplyLensFlare: 1 a disc fading with k squared, 2 a flat-topped
  // disc, 3 a disc with a dimmed middle, anything else a thin ring. size is a fraction of the
  // width. position places the shape on the line through the centre (0) and the light (-1).
  int type;
  double size, position;
  double color[3];  // red, green, blue, 0..255
};
const Reflection kReflections[19] = {
    {1, 0.027, 0.6699, {0, 14, 113}}, {1, 0.01, 0.2692, {90, 181, 142}}, {1, 0.005, -0.0112, {56, 140, 106}},
    {2, 0.031, 0.649, {9, 29, 19}},   {2, 0.015, 0.4696, {24, 14, 0}},   {2, 0.037, 0.4087, {24, 14, 0}},
    {2, 0.022, -0.2003, {42, 19, 0}}, {2, 0.025, -0.4103, {0, 9, 17}},   {2, 0.058, -0.4503, {0, 4, 10}},
    {2, 0.017, -0.5112, {5, 5, 14}},  {2, 0.2, -1.496, {9, 4, 0}},       {2, 0.5, -1.496, {9, 4, 0}},
    {3, 0.075, 0.4487, {34, 19, 0}},  {3, 0.1, 1, {14, 26, 0}},          {3, 0.039, -1.301, {10, 25, 13}},
    {4, 0.19, 1.309, {9, 0, 17}},     {4, 0.195, 1.309, {9, 16, 5}},     {4, 0.2, 1.309, {17, 4, 0}},
    {4, 0.038, -1.301, {17, 4, 0}}};

bool ApplyLensFlare(FIBITMAP* image, uint32_t nX, uint32_t nY) {
  if (!IsFilterBitmap(image)) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  const unsigned step = FreeImage_GetBPP(image) / 8;
  // The light is limited to the image, with y counted from the top, because rows are reached
  // through RowFromTop.
  const int64_t x0 = std::min<int64_t>(nX, w - 1), y0 = std::min<int64_t>(nY, h - 1);
  const int64_t cx = w / 2, cy = h / 2;
  const double W = w;
  struct Placed {
    double cx, cy, S;
  } placed[19];
  for (int i = 0; i < 19; ++i) {
    const double f = kReflections[i].position;
    // f = 1 mirrors the light exactly through the centre; other positions are truncated to whole
    // pixels. With cx = 100 and x0 = 40, f = 0.4487 gives trunc(100 + 60 * 0.4487) = 126.
    if (f == 1) {
      placed[i].cx = double(2 * cx - x0);
      placed[i].cy = double(2 * cy - y0);
    } else {
      placed[i].cx = std::trunc(double(cx) + double(cx - x0) * f);
      placed[i].cy = std::trunc(double(cy) + double(cy - y0) * f);
    }
    placed[i].S = kReflections[i].size * W;
  }
  // The radii of the core, the glow, the rings and the halo around the light all scale with the
  // width only.
  const double rCore = 0.0375 * W, rGlow = 0.078125 * W, rInner = 0.1796875 * W, rOuter = 0.3359375 * W,
               rHalo = 0.084375 * W;
  static const double kInner[3] = {255, 38, 43}, kOuter[3] = {69, 59, 64}, kHalo[3] = {80, 15, 4};
  static const int kByte[3] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
  // Every pixel depends on its own value and position only: rows on the pool.
  ParallelRows(h, [&](size_t row) {
    const unsigned y = unsigned(row);
    BYTE* d = RowFromTop(image, y);
    for (unsigned x = 0; x < w; ++x, d += step) {
      const double ex = double(int64_t(x) - x0), ey = double(int64_t(y) - y0);
      const double rho = std::sqrt(ex * ex + ey * ey);
      double dist[19];
      for (int i = 0; i < 19; ++i) {
        const double rx = x - placed[i].cx, ry = y - placed[i].cy;
        dist[i] = std::sqrt(rx * rx + ry * ry);
      }
      for (int ch = 0; ch < 3; ++ch) {
        // Each effect moves v toward 255 by a share of the remaining headroom and truncates after
        // each step; the final clamp keeps the byte in range.
        double v = d[kByte[ch]];
        // Within rCore of the light, k falls from 1 to 0 and the boost falls with k squared. At
        // the light itself, v gains (255 - v) * 239 / 255.
        double k = (rCore - rho) / rCore;
        if (k > 0) v = std::trunc(v + k * k * (255 - v) * 239 / 255);
        k = (rGlow - rho) / rGlow;
        if (k > 0) v = std::trunc(v + k * k * (255 - v) * 245 / 255);
        k = (rInner - rho) / rInner;
        if (k > 0) v = std::trunc(v + k * k * (255 - v) * kInner[ch] / 255);
        k = (rOuter - rho) / rOuter;
        if (k > 0) v = std::trunc(v + k * (255 - v) * kOuter[ch] / 255);
        // The halo is a ring at radius rHalo, reaching 0.07 rHalo to either side and strongest on
        // the radius itself.
        k = std::fabs((rho - rHalo) / (rHalo * 0.07));
        if (k < 1) v = std::trunc(v + (1 - k) * (255 - v) * kHalo[ch] / 255);
        for (int i = 0; i < 19; ++i) {
          const Reflection& ref = kReflections[i];
          const double S = placed[i].S, r = dist[i], colour = ref.color[ch] / 255;
          switch (ref.type) {
            case 1:
              k = (S - r) / S;
              if (k > 0) v = std::trunc(v + (255 - v) * k * k * colour);
              break;
            case 2:
              k = (S - r) / (0.15 * S);
              if (k > 0) v = std::trunc(v + (255 - v) * std::min(k, 1.0) * colour);
              break;
            case 3:
              k = (S - r) / (0.12 * S);
              if (k > 0) {
                if (k > 1) k = 1 - 0.12 * k;
                v = std::trunc(v + (255 - v) * k * colour);
              }
              break;
            default:
              k = std::fabs((r - S) / (0.04 * S));
              if (k < 1) v = std::trunc(v + (255 - v) * (1 - k) * colour);
              break;
          }
        }
        d[kByte[ch]] = BYTE(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  });
  return true;
}

}  // namespace

namespace ops {

bool FilterMedian(CImagingEngine& e, uint32_t nLevel, Region region) {
  // Each ops function passes its filter to RunInRegion as a lambda, together with the engine and
  // the region; the lambda returns the filter's own result.
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyMedian(b, nLevel); });
}

// Despeckle is the median with the smallest window, 2 x 2.
bool FilterDespeckle(CImagingEngine& e, Region region) { return FilterMedian(e, 2, region); }

bool FilterOilPaint(CImagingEngine& e, uint32_t nRadius, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyOilPaint(b, nRadius); });
}

bool FilterSoftGlow(CImagingEngine& e, uint32_t nBlur, int32_t nBrightness, int32_t nContrast, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplySoftGlow(b, nBlur, nBrightness, nContrast); });
}

bool FilterBlurZoom(CImagingEngine& e, uint32_t nAmount, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyBlurZoom(b, nAmount); });
}

bool FilterBlurRadial(CImagingEngine& e, uint32_t nAngle, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyBlurRadial(b, nAngle); });
}

bool FilterTileReflect(CImagingEngine& e, int32_t nAngle, uint32_t nSize, int32_t nCurvature, bool bAlphaBlending,
                       Region region) {
  // The region is processed by TileReflect, the form that splits its work over ParallelRows, not
  // by TileReflectPlain.
  return RunInRegion(e, region, [&](FIBITMAP* b) { return TileReflect(b, nAngle, nSize, nCurvature, bAlphaBlending); });
}

bool FilterLensFlare(CImagingEngine& e, uint32_t nX, uint32_t nY, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return ApplyLensFlare(b, nX, nY); });
}

}  // namespace ops
}  // namespace pixavon
