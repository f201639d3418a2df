#include "core/rescale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/bitmaps.h"
#include "platform/deadline.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"

namespace pixavon {

namespace {

// The filters' impulse responses, centred on 0, each with its support (the
// half-width beyond which it is 0). Written with FreeImage's constants and in
// its order of operations: a different rounding of one weight changes bytes.
struct Kernel {
  double support;
  double (*at)(double);
};

double BoxAt(double x) { return std::fabs(x) <= 0.5 ? 1.0 : 0.0; }

double BilinearAt(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Mitchell and Netravali's cubic with B = C = 1/3.
struct Mitchell {
  double p0, p2, p3, q0, q1, q2, q3;
  Mitchell() {
    const double b = 1 / double(3), c = 1 / double(3);
    p0 = (6 - 2 * b) / 6;
    p2 = (-18 + 12 * b + 6 * c) / 6;
    p3 = (12 - 9 * b - 6 * c) / 6;
    q0 = (8 * b + 24 * c) / 6;
    q1 = (-12 * b - 48 * c) / 6;
    q2 = (6 * b + 30 * c) / 6;
    q3 = (-b - 6 * c) / 6;
  }
};

double BicubicAt(double x) {
  static const Mitchell m;
  x = std::fabs(x);
  if (x < 1) return m.p0 + x * x * (m.p2 + x * m.p3);
  if (x < 2) return m.q0 + x * (m.q1 + x * (m.q2 + x * m.q3));
  return 0;
}

// Catmull-Rom, evaluated on each side of 0 separately (not through |x|).
double CatmullRomAt(double x) {
  if (x < -2) return 0;
  if (x < -1) return 0.5 * (4 + x * (8 + x * (5 + x)));
  if (x < 0) return 0.5 * (2 + x * x * (-5 - 3 * x));
  if (x < 1) return 0.5 * (2 + x * x * (-5 + 3 * x));
  if (x < 2) return 0.5 * (4 + x * (-8 + x * (5 - x)));
  return 0;
}

double BSplineAt(double x) {
  x = std::fabs(x);
  if (x < 1) return (4 + x * x * (-6 + 3 * x)) / 6;
  if (x < 2) {
    const double t = 2 - x;
    return t * t * t / 6;
  }
  return 0;
}

double Sinc(double x) {
  if (x == 0) return 1;
  x *= 3.1415926535897932384626433832795;
  return std::sin(x) / x;
}

double Lanczos3At(double x) {
  x = std::fabs(x);
  return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
}

bool KernelOf(FREE_IMAGE_FILTER filter, Kernel& k) {
  switch (filter) {
    case FILTER_BOX: k = {0.5, BoxAt}; return true;
    case FILTER_BICUBIC: k = {2, BicubicAt}; return true;
    case FILTER_BILINEAR: k = {1, BilinearAt}; return true;
    case FILTER_BSPLINE: k = {2, BSplineAt}; return true;
    case FILTER_CATMULLROM: k = {2, CatmullRomAt}; return true;
    case FILTER_LANCZOS3: k = {3, Lanczos3At}; return true;
  }
  return false;
}

// For every output position along one direction: the first input position
// it reads, how many it reads, and their weights (normalised to a sum of 1,
// trailing zero weights dropped).
struct Taps {
  size_t window = 0;  // room for the weights of one output position
  std::vector<unsigned> first, count;
  std::vector<double> weights;  // `window` per output position

  const double* WeightsOf(unsigned out) const { return weights.data() + size_t(out) * window; }

  bool Build(const Kernel& k, unsigned outSize, unsigned inSize) {
    const double scale = double(outSize) / double(inSize);
    // Shrinking widens the kernel by the factor and lowers it to match.
    const double reach = scale < 1.0 ? k.support / scale : k.support;
    const double squeeze = scale < 1.0 ? scale : 1.0;
    window = 2 * size_t(std::ceil(reach)) + 1;
    try {
      first.resize(outSize);
      count.resize(outSize);
      weights.assign(size_t(outSize) * window, 0.0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const double offset = 0.5 / scale;
    for (unsigned u = 0; u < outSize; ++u) {
      const double centre = double(u) / scale + offset;
      const int left = std::max(0, int(centre - reach + 0.5));
      const int right = std::min(int(centre + reach + 0.5), int(inSize));
      double* w = weights.data() + size_t(u) * window;
      double total = 0;
      for (int i = left; i < right; ++i) {
        w[i - left] = squeeze * k.at(squeeze * (double(i) + 0.5 - centre));
        total += w[i - left];
      }
      if (total > 0 && total != 1)
        for (int i = left; i < right; ++i) w[i - left] /= total;
      int n = right - left;
      while (n > 0 && w[n - 1] == 0) --n;
      first[u] = unsigned(left);
      count[u] = unsigned(std::max(n, 0));
    }
    return true;
  }
};

inline BYTE ToByte(double v) {
  const int i = int(v + 0.5);
  return BYTE(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// One row filtered along itself: `in` has the input width, `out` the output
// width, `channels` bytes a pixel.
void FilterAlongRow(const BYTE* in, BYTE* out, const Taps& taps, unsigned outWidth, unsigned channels) {
  for (unsigned x = 0; x < outWidth; ++x, out += channels) {
    const double* w = taps.WeightsOf(x);
    const BYTE* p = in + size_t(taps.first[x]) * channels;
    const unsigned n = taps.count[x];
    if (channels == 3) {
      double c0 = 0, c1 = 0, c2 = 0;
      for (unsigned i = 0; i < n; ++i, p += 3) {
        c0 += w[i] * double(p[0]);
        c1 += w[i] * double(p[1]);
        c2 += w[i] * double(p[2]);
      }
      out[0] = ToByte(c0), out[1] = ToByte(c1), out[2] = ToByte(c2);
    } else {
      double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
      for (unsigned i = 0; i < n; ++i, p += 4) {
        c0 += w[i] * double(p[0]);
        c1 += w[i] * double(p[1]);
        c2 += w[i] * double(p[2]);
        c3 += w[i] * double(p[3]);
      }
      out[0] = ToByte(c0), out[1] = ToByte(c1), out[2] = ToByte(c2), out[3] = ToByte(c3);
    }
  }
}

// One output row filtered across rows: row(i) gives input row i; `sums`
// holds `bytes` doubles. Each sum runs over the input rows in order, as a
// column-by-column walk would.
template <typename RowAt>
void FilterAcrossRows(RowAt&& row, unsigned y, const Taps& taps, BYTE* out, size_t bytes, double* sums) {
  std::fill(sums, sums + bytes, 0.0);
  const double* w = taps.WeightsOf(y);
  for (unsigned i = 0; i < taps.count[y]; ++i) {
    const BYTE* in = row(taps.first[y] + i);
    const double weight = w[i];
    for (size_t k = 0; k < bytes; ++k) sums[k] += weight * double(in[k]);
  }
  for (size_t k = 0; k < bytes; ++k) out[k] = ToByte(sums[k]);
}

// Input rows filtered along themselves, held for the output rows that need
// them: slot i % slots holds row i, computed when asked for and not held.
// A row is read before the next is asked for, so any number of slots gives
// the same bytes; a filter window of them computes each row once per strip.
class RowCache {
 public:
  RowCache(FIBITMAP* source, const Taps& along, unsigned outWidth, unsigned channels, size_t slots)
      : m_source(source),
        m_along(along),
        m_outWidth(outWidth),
        m_channels(channels),
        m_bytes(size_t(outWidth) * channels),
        m_rows(slots * m_bytes),
        m_held(slots, ~0u) {}

  const BYTE* Row(unsigned i) {
    const size_t slot = i % m_held.size();
    BYTE* r = m_rows.data() + slot * m_bytes;
    if (m_held[slot] != i) {
      FilterAlongRow(FreeImage_GetScanLine(m_source, int(i)), r, m_along, m_outWidth, m_channels);
      m_held[slot] = i;
    }
    return r;
  }

 private:
  FIBITMAP* m_source;
  const Taps& m_along;
  unsigned m_outWidth, m_channels;
  size_t m_bytes;
  std::vector<BYTE> m_rows;
  std::vector<unsigned> m_held;
};

}  // namespace

bool RescalesHere(FIBITMAP* source) {
  if (!source || FreeImage_GetImageType(source) != FIT_BITMAP) return false;
  const unsigned bpp = FreeImage_GetBPP(source);
  return bpp == 24 || bpp == 32;
}

BitmapPtr RescaleLikeFreeImage(FIBITMAP* source, int width, int height, FREE_IMAGE_FILTER filter) {
  Kernel kernel;
  if (!source || !FreeImage_HasPixels(source) || width <= 0 || height <= 0 || !KernelOf(filter, kernel))
    return BitmapPtr(FreeImage_Rescale(source, width, height, filter));
  const unsigned bpp = FreeImage_GetBPP(source);
  const unsigned W = FreeImage_GetWidth(source), H = FreeImage_GetHeight(source);
  const unsigned w = unsigned(width), h = unsigned(height);
  if (!RescalesHere(source) || (w == W && h == H)) return BitmapPtr(FreeImage_Rescale(source, width, height, filter));

  const unsigned channels = bpp / 8;
  Taps along, across;
  if ((w != W && !along.Build(kernel, w, W)) || (h != H && !across.Build(kernel, h, H))) return nullptr;
  BitmapPtr out = AllocatePixels(w, h, bpp);
  if (!out) return nullptr;
  // The call's time limit, asked between rows: a stopped rescale leaves rows
  // unfilled, and the caller (RescaleBitmap) asks again and drops the result.
  const Deadline deadline = CurrentDeadline();
  auto sourceRow = [&](unsigned i) -> const BYTE* { return FreeImage_GetScanLine(source, int(i)); };

  if (h == H) {
    // Along the rows only.
    ParallelRows(h, [&](size_t y) {
      if (deadline.Passed()) return;
      FilterAlongRow(sourceRow(unsigned(y)), FreeImage_GetScanLine(out.get(), int(y)), along, w, channels);
    });
  } else if (w == W) {
    // Across the rows only, straight from the source.
    const size_t bytes = size_t(W) * channels;
    ParallelFor(h, 0, [&](size_t begin, size_t end) {
      std::vector<double> sums(bytes);
      for (size_t y = begin; y < end && !deadline.Passed(); ++y)
        FilterAcrossRows(sourceRow, unsigned(y), across, FreeImage_GetScanLine(out.get(), int(y)), bytes, sums.data());
    });
  } else if (w <= W) {
    // Narrower: along the rows first (into bytes, as the two-pass filter
    // keeps its intermediate image), then across them.
    const size_t bytes = size_t(w) * channels;
    ParallelFor(h, 0, [&](size_t begin, size_t end) {
      // At most 16 MiB of held rows a strip (shrinking a tall image to a few
      // rows makes the window thousands of rows deep).
      const size_t slots = std::clamp<size_t>((size_t(16) << 20) / bytes, 1, across.window);
      RowCache cache(source, along, w, channels, slots);
      std::vector<double> sums(bytes);
      auto row = [&](unsigned i) { return cache.Row(i); };
      for (size_t y = begin; y < end && !deadline.Passed(); ++y)
        FilterAcrossRows(row, unsigned(y), across, FreeImage_GetScanLine(out.get(), int(y)), bytes, sums.data());
    });
  } else {
    // Wider: across the rows first, then along each result row.
    const size_t bytes = size_t(W) * channels;
    ParallelFor(h, 0, [&](size_t begin, size_t end) {
      std::vector<double> sums(bytes);
      std::vector<BYTE> between(bytes);
      for (size_t y = begin; y < end && !deadline.Passed(); ++y) {
        FilterAcrossRows(sourceRow, unsigned(y), across, between.data(), bytes, sums.data());
        FilterAlongRow(between.data(), FreeImage_GetScanLine(out.get(), int(y)), along, w, channels);
      }
    });
  }
  FreeImage_CloneMetadata(out.get(), source);
  return out;
}

namespace {
uint64_t RowBytesOf(uint64_t width, unsigned bpp) { return ((width * bpp + 31) / 32) * 4; }
}  // namespace

BitmapPtr RescaleBitmap(FIBITMAP* source, uint64_t width, uint64_t height, FREE_IMAGE_FILTER filter) {
  if (!source || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return nullptr;
  // FreeImage filters in two passes through an intermediate image that has
  // the new size in one direction and the old size in the other; ours (24-
  // and 32-bit) keeps only a few rows of it per thread.
  const unsigned bpp = FreeImage_GetBPP(source);
  const uint64_t W = FreeImage_GetWidth(source), H = FreeImage_GetHeight(source);
  const uint64_t result = RowBytesOf(width, bpp) * height;
  const uint64_t between = RescalesHere(source) ? 0 : std::max(RowBytesOf(width, bpp) * H, RowBytesOf(W, bpp) * height);
  if (!MayMakeBitmap(width, height, bpp)) return nullptr;
  if (!MemoryCanHold(result + between)) {
    NoteFailure(ErrorCode::OutOfMemory, "not enough memory to rescale to " + std::to_string(width) + " x " +
                                            std::to_string(height) + " pixels");
    return nullptr;
  }
  // FreeImage's filter cannot be stopped half-way: the call's time limit is
  // checked before and after it.
  const Deadline deadline = CurrentDeadline();
  if (deadline.Passed()) {
    NoteFailure(ErrorCode::TimeLimit, "time limit");
    return nullptr;
  }
  BitmapPtr scaled(RescaleLikeFreeImage(source, int(width), int(height), filter));
  if (deadline.Passed()) {
    NoteFailure(ErrorCode::TimeLimit, "time limit");
    return nullptr;
  }
  CopyMetadataForReplacement(source, scaled.get());
  return scaled;
}

}  // namespace pixavon
