#include "core/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "core/pixels.h"
#include "platform/thread_pool.h"

namespace pixavon {

GaussianCoefficients ComputeGaussianCoefficients(double sigma) {
  const double s = sigma * std::sqrt(2.0 * M_PI);
  const double a0 = 1.6803 / s, c0 = -0.6803 / s, a1 = 3.735 / s, c1 = -0.2598 / s;
  const double w0 = 0.6318 / sigma, w1 = 1.997 / sigma, b0 = 1.783 / sigma, b1 = 1.723 / sigma;
  const double E0 = std::exp(-b0), E1 = std::exp(-b1);
  const double cw0 = std::cos(w0), sw0 = std::sin(w0), cw1 = std::cos(w1), sw1 = std::sin(w1);

  GaussianCoefficients g;
  g.n0 = a0 + c0;
  g.n1 = E0 * (a1 * sw0 - (2 * c0 + a0) * cw0) + E1 * (c1 * sw1 - (2 * a0 + c0) * cw1);
  g.n2 = 2 * E0 * E1 * ((a0 + c0) * cw1 * cw0 - cw1 * a1 * sw0 - cw0 * c1 * sw1) + c0 * E0 * E0 + a0 * E1 * E1;
  g.n3 = E0 * E1 * E1 * (a1 * sw0 - a0 * cw0) + E0 * E0 * E1 * (c1 * sw1 - c0 * cw1);
  g.d1 = -2 * E1 * cw1 - 2 * E0 * cw0;
  g.d2 = 4 * cw1 * cw0 * E0 * E1 + E1 * E1 + E0 * E0;
  g.d3 = -2 * cw0 * E0 * E1 * E1 - 2 * cw1 * E0 * E0 * E1;
  g.d4 = E0 * E0 * E1 * E1;
  g.m1 = g.n1 - g.d1 * g.n0;
  g.m2 = g.n2 - g.d2 * g.n0;
  g.m3 = g.n3 - g.d3 * g.n0;
  g.m4 = 0.0 - g.d4 * g.n0;
  const double D = 1 + g.d1 + g.d2 + g.d3 + g.d4;
  g.gainCausal = (g.n0 + g.n1 + g.n2 + g.n3) / D;
  g.gainAnticausal = (g.m1 + g.m2 + g.m3 + g.m4) / D;
  return g;
}

double GaussianSigma(uint32_t radius) { return (double(radius) + 1) / std::sqrt(2 * std::log(255.0)); }

namespace {

// Lanes filtered together: a strip of this many neighbouring bytes of every
// scan line for the column pass; this many interleaved channel values of
// several rows for the row pass.
constexpr size_t kLanes = 32;

inline int32_t ToInt(double v) {
  double c = v < 0.0 ? 0.0 : v;
  c = c > 255.0 ? 255.0 : c;
  return int32_t(c);
}

// Widening in two steps (bytes to 32-bit integers to doubles) lets the
// compiler use vector conversions.
inline void Load(double* __restrict dst, const uint8_t* __restrict src) {
  int32_t t[kLanes];
  for (size_t l = 0; l < kLanes; ++l) t[l] = src[l];
  for (size_t l = 0; l < kLanes; ++l) dst[l] = t[l];
}

// Filters kLanes lines of n samples in place: sample k of lane l is
// data[k * stride + l]. YP holds n + 4 rows of kLanes doubles (the causal
// outputs after 4 steady-state rows). The input rows are converted to double
// into small rings as the recursions reach them, so each byte is read once
// per direction; the anti-causal pass converts row k before it overwrites it.
// The causal and anti-causal recursions take their terms in the written order.
__attribute__((target_clones("avx2", "default"))) void FilterLines(const GaussianCoefficients& g, size_t n,
                                                                   uint8_t* data, ptrdiff_t stride,
                                                                   double* __restrict YP) {
  constexpr size_t L = kLanes;
  const double n0 = g.n0, n1 = g.n1, n2 = g.n2, n3 = g.n3;
  const double m1 = g.m1, m2 = g.m2, m3 = g.m3, m4 = g.m4;
  const double d1 = g.d1, d2 = g.d2, d3 = g.d3, d4 = g.d4;
  alignas(64) double xr[4][L];  // input ring
  alignas(64) double yr[4][L];  // anti-causal output ring

  // Causal pass. Samples before the start repeat the first one; the missing
  // outputs take its steady state.
  double* yp = YP + 4 * L;  // row 0
  Load(xr[0], data);
  for (size_t p = 1; p < 4; ++p) std::memcpy(xr[p], xr[0], sizeof xr[0]);
  for (size_t p = 1; p <= 4; ++p)
    for (size_t l = 0; l < L; ++l) (yp - p * L)[l] = g.gainCausal * xr[0][l];
  for (size_t k = 0; k < n; ++k) {
    double* x0 = xr[k & 3];
    if (k) Load(x0, data + ptrdiff_t(k) * stride);
    const double *x1 = xr[(k - 1) & 3], *x2 = xr[(k - 2) & 3], *x3 = xr[(k - 3) & 3];
    double* y0 = yp + k * L;
    const double *y1 = y0 - L, *y2 = y0 - 2 * L, *y3 = y0 - 3 * L, *y4 = y0 - 4 * L;
    for (size_t l = 0; l < L; ++l) {
      y0[l] = n0 * x0[l] + n1 * x1[l] + n2 * x2[l] + n3 * x3[l] - d1 * y1[l] - d2 * y2[l] - d3 * y3[l] - d4 * y4[l];
    }
  }

  // Anti-causal pass. Samples after the end repeat the last one; the missing
  // outputs take its steady state. While y-[k] is computed, slot (k + j) & 3
  // of each ring holds sample / output k + j for j = 1..4.
  Load(xr[0], data + ptrdiff_t(n - 1) * stride);
  for (size_t p = 1; p < 4; ++p) std::memcpy(xr[p], xr[0], sizeof xr[0]);
  for (size_t p = 0; p < 4; ++p)
    for (size_t l = 0; l < L; ++l) yr[p][l] = g.gainAnticausal * xr[0][l];
  for (size_t k = n; k-- > 0;) {
    const double *x1 = xr[(k + 1) & 3], *x2 = xr[(k + 2) & 3], *x3 = xr[(k + 3) & 3];
    double* x4 = xr[(k + 4) & 3];
    const double *r1 = yr[(k + 1) & 3], *r2 = yr[(k + 2) & 3], *r3 = yr[(k + 3) & 3];
    double* r4 = yr[(k + 4) & 3];
    const double* y0 = yp + k * L;
    uint8_t* row = data + ptrdiff_t(k) * stride;
    for (size_t l = 0; l < L; ++l)
      r4[l] = m1 * x1[l] + m2 * x2[l] + m3 * x3[l] + m4 * x4[l] - d1 * r1[l] - d2 * r2[l] - d3 * r3[l] - d4 * r4[l];
    // Slot (k + 4) & 3 of the input ring now takes sample k, read before it
    // is overwritten by output k.
    Load(x4, row);
    int32_t out[L];
    for (size_t l = 0; l < L; ++l) out[l] = ToInt(y0[l] + r4[l]);
    for (size_t l = 0; l < L; ++l) row[l] = uint8_t(out[l]);
  }
}

// Premultiplied colour c * a / 255 and its inverse min(255, c * 255 / a),
// indexed [a][c].
struct AlphaTables {
  uint8_t mul[256][256];
  uint8_t div[256][256];
  AlphaTables() {
    for (unsigned a = 0; a < 256; ++a)
      for (unsigned c = 0; c < 256; ++c) {
        mul[a][c] = uint8_t(c * a / 255);
        const unsigned v = a ? c * 255 / a : c;
        div[a][c] = uint8_t(v > 255 ? 255 : v);
      }
  }
};
const AlphaTables& Tables() {
  static const AlphaTables t;
  return t;
}

void Premultiply(BYTE* bits, size_t pitch, unsigned width, unsigned height) {
  const AlphaTables& t = Tables();
  ForRowPieces(width, height, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = bits + y * pitch;
      for (unsigned x = 0; x < width; ++x, p += 4) {
        const uint8_t* m = t.mul[p[FI_RGBA_ALPHA]];
        p[FI_RGBA_BLUE] = m[p[FI_RGBA_BLUE]];
        p[FI_RGBA_GREEN] = m[p[FI_RGBA_GREEN]];
        p[FI_RGBA_RED] = m[p[FI_RGBA_RED]];
      }
    }
  });
}

void Unpremultiply(BYTE* bits, size_t pitch, unsigned width, unsigned height) {
  const AlphaTables& t = Tables();
  ForRowPieces(width, height, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = bits + y * pitch;
      for (unsigned x = 0; x < width; ++x, p += 4) {
        const unsigned a = p[FI_RGBA_ALPHA];
        if (a == 0 || a == 255) continue;
        const uint8_t* d = t.div[a];
        p[FI_RGBA_BLUE] = d[p[FI_RGBA_BLUE]];
        p[FI_RGBA_GREEN] = d[p[FI_RGBA_GREEN]];
        p[FI_RGBA_RED] = d[p[FI_RGBA_RED]];
      }
    }
  });
}

// The columns of strips [first, last): strips of kLanes neighbouring bytes of
// each scan line are filtered where they lie; the last, narrower strip (index
// rowBytes / kLanes) goes through a padded copy.
void FilterColumns(BYTE* bits, size_t pitch, size_t rowBytes, size_t height, const GaussianCoefficients& g, double* YP,
                   uint8_t* scratch, size_t first, size_t last) {
  const size_t full = rowBytes / kLanes;
  for (size_t s = first; s < last && s < full; ++s) FilterLines(g, height, bits + s * kLanes, ptrdiff_t(pitch), YP);
  const size_t offset = full * kLanes;
  if (offset < rowBytes && first <= full && full < last) {
    const size_t w = rowBytes - offset;
    for (size_t k = 0; k < height; ++k) {
      std::memcpy(scratch + k * kLanes, bits + k * pitch + offset, w);
      std::memset(scratch + k * kLanes + w, 0, kLanes - w);
    }
    FilterLines(g, height, scratch, kLanes, YP);
    for (size_t k = 0; k < height; ++k) std::memcpy(bits + k * pitch + offset, scratch + k * kLanes, w);
  }
}

// The rows of groups [first, last): kLanes / step rows at a time, their pixels
// interleaved into a scratch block (pixel i of row r at i * kLanes + r * step).
void FilterRows(BYTE* bits, size_t pitch, size_t width, size_t height, unsigned step, const GaussianCoefficients& g,
                double* YP, uint8_t* scratch, size_t first, size_t last) {
  const size_t rowsPerGroup = kLanes / step;
  for (size_t r0 = first * rowsPerGroup; r0 < height && r0 < last * rowsPerGroup; r0 += rowsPerGroup) {
    const size_t count = std::min(rowsPerGroup, height - r0);
    for (size_t i = 0; i < width; ++i) {
      uint8_t* s = scratch + i * kLanes;
      for (size_t r = 0; r < count; ++r) std::memcpy(s + r * step, bits + (r0 + r) * pitch + i * step, step);
      std::memset(s + count * step, 0, kLanes - count * step);
    }
    FilterLines(g, width, scratch, kLanes, YP);
    for (size_t i = 0; i < width; ++i) {
      const uint8_t* s = scratch + i * kLanes;
      for (size_t r = 0; r < count; ++r) std::memcpy(bits + (r0 + r) * pitch + i * step, s + r * step, step);
    }
  }
}

}  // namespace

bool CGaussianBlur::Apply() {
  if (!m_image) return false;
  const unsigned width = FreeImage_GetWidth(m_image), height = FreeImage_GetHeight(m_image);
  if (width == 0 || height == 0) return false;
  const unsigned bpp = FreeImage_GetBPP(m_image);
  if (FreeImage_GetImageType(m_image) != FIT_BITMAP || (bpp != 24 && bpp != 32)) return false;
  const unsigned step = bpp / 8;

  const uint32_t rh = m_horizontal < 2 ? 2 : std::min<uint32_t>(m_horizontal, width);
  const uint32_t rv = m_vertical < 2 ? 2 : std::min<uint32_t>(m_vertical, height);
  const GaussianCoefficients gv = ComputeGaussianCoefficients(GaussianSigma(rv));
  const GaussianCoefficients gh = ComputeGaussianCoefficients(GaussianSigma(rh));

  // Every buffer is made before the first pixel changes: one set per
  // thread. The strips of columns and the groups of rows are split into as
  // many runs, one set each; every lane is its own line, so the split does
  // not change a byte.
  const size_t longest = std::max(width, height);
  const size_t rowBytes = size_t(width) * step;
  const size_t strips = (rowBytes + kLanes - 1) / kLanes, groups = (height + kLanes / step - 1) / (kLanes / step);
  const size_t sets =
      WorthThreads(uint64_t(width) * height) ? std::min<size_t>(ThreadCount(), std::min(strips, groups)) : 1;
  std::vector<std::vector<double>> YP(sets);
  std::vector<std::vector<uint8_t>> scratch(sets);
  try {
    for (size_t i = 0; i < sets; ++i) {
      YP[i].resize((longest + 4) * kLanes);
      scratch[i].resize(longest * kLanes);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto runs = [&](size_t count, auto&& run) {
    ParallelFor(sets, 1, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) run(i, count * i / sets, count * (i + 1) / sets);
    });
  };

  BYTE* bits = FreeImage_GetBits(m_image);
  const size_t pitch = FreeImage_GetPitch(m_image);
  if (step == 4) Premultiply(bits, pitch, width, height);
  runs(strips, [&](size_t i, size_t first, size_t last) {
    FilterColumns(bits, pitch, rowBytes, height, gv, YP[i].data(), scratch[i].data(), first, last);
  });
  runs(groups, [&](size_t i, size_t first, size_t last) {
    FilterRows(bits, pitch, width, height, step, gh, YP[i].data(), scratch[i].data(), first, last);
  });
  if (step == 4) Unpremultiply(bits, pitch, width, height);
  return true;
}

}  // namespace pixavon
