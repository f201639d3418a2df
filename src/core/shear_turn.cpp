#include "core/shear_turn.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/pixels.h"

namespace pixavon {

namespace {

// Runs body(begin, end) over [0, count): on the pool (pieces of a line each
// `length` pixels long) or, for the reference, in one piece on the caller.
template <typename F>
void Lines(bool pooled, uint64_t length, uint64_t count, F&& body) {
  if (pooled)
    ForRowPieces(length, count, body);
  else
    body(size_t(0), size_t(count));
}

// One line (row or column) moved by `offset` whole pixels and blended with
// `weight` of the next: each sample's share of the background-weighted pixel
// is carried on to the next position. Steps are in bytes, positions in pixels.
// Outside the moved line the background is written, as far as the line's end
// lies inside the target; positions the line never reaches keep their zeros.
template <typename T, unsigned N>
void SkewLine(const BYTE* src, ptrdiff_t srcStep, int64_t srcLen, BYTE* dst, ptrdiff_t dstStep, int64_t dstLen,
              int64_t offset, double weight, const T* bkg) {
  T old[N], s[N], left[N];
  for (int64_t k = 0; k < offset && k < dstLen; ++k) std::memcpy(dst + k * dstStep, bkg, sizeof old);
  std::memcpy(old, bkg, sizeof old);
  for (int64_t i = 0; i < srcLen; ++i) {
    std::memcpy(s, src + i * srcStep, sizeof s);
    for (unsigned j = 0; j < N; ++j) left[j] = static_cast<T>(bkg[j] + (s[j] - bkg[j]) * weight + 0.5);
    const int64_t pos = i + offset;
    if (pos >= 0 && pos < dstLen) {
      for (unsigned j = 0; j < N; ++j) s[j] = static_cast<T>(s[j] - (left[j] - old[j]));
      std::memcpy(dst + pos * dstStep, s, sizeof s);
    }
    std::memcpy(old, left, sizeof old);
  }
  const int64_t end = srcLen + offset;
  if (end >= 0 && end < dstLen) {
    std::memcpy(dst + end * dstStep, old, sizeof old);
    for (int64_t k = end + 1; k < dstLen; ++k) std::memcpy(dst + k * dstStep, bkg, sizeof old);
  }
}

// Rows u of dst from rows u of src, each moved by offsets[u] and weights[u].
template <typename T, unsigned N>
void SkewRows(FIBITMAP* src, FIBITMAP* dst, const std::vector<int64_t>& offsets, const std::vector<double>& weights,
              const T* bkg, bool pooled) {
  constexpr ptrdiff_t kBytes = sizeof(T) * N;
  const int64_t srcW = FreeImage_GetWidth(src), dstW = FreeImage_GetWidth(dst);
  Lines(pooled, uint64_t(dstW), offsets.size(), [&](size_t begin, size_t end) {
    for (size_t u = begin; u < end; ++u)
      SkewLine<T, N>(FreeImage_GetScanLine(src, int(u)), kBytes, srcW, FreeImage_GetScanLine(dst, int(u)), kBytes, dstW,
                     offsets[u], weights[u], bkg);
  });
}

// Columns u of dst from columns u of src, moved like SkewRows' rows. The
// reference walks one column at a time; the pooled pass walks strips of
// columns row by row (the same arithmetic per column, in cache order).
template <typename T, unsigned N>
void SkewColumns(FIBITMAP* src, FIBITMAP* dst, const std::vector<int64_t>& offsets, const std::vector<double>& weights,
                 const T* bkg, bool pooled) {
  constexpr size_t kBytes = sizeof(T) * N;
  const int64_t srcH = FreeImage_GetHeight(src), dstH = FreeImage_GetHeight(dst);
  const ptrdiff_t srcPitch = FreeImage_GetPitch(src), dstPitch = FreeImage_GetPitch(dst);
  const BYTE* srcBits = FreeImage_GetBits(src);
  BYTE* dstBits = FreeImage_GetBits(dst);
  if (!pooled) {
    for (size_t u = 0; u < offsets.size(); ++u)
      SkewLine<T, N>(srcBits + u * kBytes, srcPitch, srcH, dstBits + u * kBytes, dstPitch, dstH, offsets[u], weights[u],
                     bkg);
    return;
  }
  constexpr size_t kStrip = 128;
  ForRowPieces(uint64_t(dstH), offsets.size(), [&](size_t begin, size_t end) {
    T old[kStrip][N];
    for (size_t c0 = begin; c0 < end; c0 += kStrip) {
      const size_t c1 = std::min(end, c0 + kStrip);
      // The background above and below each moved column (below only when the
      // column's end lies inside the target, as SkewLine writes it).
      for (int64_t y = 0; y < dstH; ++y) {
        BYTE* row = dstBits + y * dstPitch;
        for (size_t c = c0; c < c1; ++c) {
          const int64_t o = offsets[c];
          if (y < o || (srcH + o >= 0 && y > srcH + o)) std::memcpy(row + c * kBytes, bkg, kBytes);
        }
      }
      for (size_t c = c0; c < c1; ++c) std::memcpy(old[c - c0], bkg, kBytes);
      for (int64_t i = 0; i < srcH; ++i) {
        const BYTE* row = srcBits + i * srcPitch;
        for (size_t c = c0; c < c1; ++c) {
          T s[N], left[N];
          T* o = old[c - c0];
          const double weight = weights[c];
          std::memcpy(s, row + c * kBytes, kBytes);
          for (unsigned j = 0; j < N; ++j) left[j] = static_cast<T>(bkg[j] + (s[j] - bkg[j]) * weight + 0.5);
          const int64_t pos = i + offsets[c];
          if (pos >= 0 && pos < dstH) {
            for (unsigned j = 0; j < N; ++j) s[j] = static_cast<T>(s[j] - (left[j] - o[j]));
            std::memcpy(dstBits + pos * dstPitch + c * kBytes, s, kBytes);
          }
          std::memcpy(o, left, kBytes);
        }
      }
      for (size_t c = c0; c < c1; ++c) {
        const int64_t pos = srcH + offsets[c];
        if (pos >= 0 && pos < dstH) std::memcpy(dstBits + pos * dstPitch + c * kBytes, old[c - c0], kBytes);
      }
    }
  });
}

// A turn by a right angle, counter-clockwise in scan-line coordinates:
// quarters 1, 2, 3 for 90, 180, 270 degrees. Exact copies of pixels.
template <typename T, unsigned N>
BitmapPtr QuarterTurn(FIBITMAP* src, int quarters, bool pooled) {
  constexpr size_t kBytes = sizeof(T) * N;
  const size_t W = FreeImage_GetWidth(src), H = FreeImage_GetHeight(src);
  const size_t DW = quarters == 2 ? W : H, DH = quarters == 2 ? H : W;
  BitmapPtr dst(FreeImage_AllocateT(FreeImage_GetImageType(src), int(DW), int(DH), int(FreeImage_GetBPP(src))));
  if (!dst) return {};
  const ptrdiff_t srcPitch = FreeImage_GetPitch(src);
  const BYTE* srcBits = FreeImage_GetBits(src);
  FIBITMAP* d = dst.get();
  Lines(pooled, DW, DH, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      BYTE* out = FreeImage_GetScanLine(d, int(y));
      if (quarters == 1) {  // (x, y) from (W - 1 - y, x)
        const BYTE* in = srcBits + (W - 1 - y) * kBytes;
        for (size_t x = 0; x < DW; ++x) std::memcpy(out + x * kBytes, in + ptrdiff_t(x) * srcPitch, kBytes);
      } else if (quarters == 3) {  // (x, y) from (y, H - 1 - x)
        const BYTE* in = srcBits + y * kBytes;
        for (size_t x = 0; x < DW; ++x) std::memcpy(out + x * kBytes, in + ptrdiff_t(H - 1 - x) * srcPitch, kBytes);
      } else {  // (x, y) from (W - 1 - x, H - 1 - y)
        const BYTE* in = srcBits + ptrdiff_t(H - 1 - y) * srcPitch;
        for (size_t x = 0; x < DW; ++x) std::memcpy(out + x * kBytes, in + (W - 1 - x) * kBytes, kBytes);
      }
    }
  });
  return dst;
}

// The turn by an angle in (-45, 45]: three shears.
template <typename T, unsigned N>
BitmapPtr ThreeShears(FIBITMAP* src, double angle, const T* bkg, bool pooled) {
  const double kPi = 3.1415926535897932384626433832795;
  const double rad = angle * kPi / double(180);
  const double sinE = std::sin(rad);
  const double tanH = std::tan(rad / 2);
  const unsigned srcW = FreeImage_GetWidth(src), srcH = FreeImage_GetHeight(src);
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(src);
  const int bpp = int(FreeImage_GetBPP(src));

  // Horizontal.
  const unsigned w1 = srcW + unsigned(double(srcH) * std::fabs(tanH) + 0.5), h1 = srcH;
  BitmapPtr d1(FreeImage_AllocateT(type, int(w1), int(h1), bpp));
  if (!d1) return {};
  std::vector<int64_t> offsets(h1);
  std::vector<double> weights(h1);
  for (unsigned u = 0; u < h1; ++u) {
    const double shear = tanH >= 0 ? (u + 0.5) * tanH : (double(u) - h1 + 0.5) * tanH;
    const int whole = int(std::floor(shear));
    offsets[u] = whole, weights[u] = shear - double(whole);
  }
  SkewRows<T, N>(src, d1.get(), offsets, weights, bkg, pooled);

  // Vertical; the offset steps from column to column as FreeImage steps it.
  const unsigned w2 = w1;
  const unsigned h2 = unsigned(double(srcW) * std::fabs(sinE) + double(srcH) * std::cos(rad) + 0.5) + 1;
  BitmapPtr d2(FreeImage_AllocateT(type, int(w2), int(h2), bpp));
  if (!d2) return {};
  double offset = sinE > 0 ? (srcW - 1.0) * sinE : -sinE * (double(srcW) - w2);
  offsets.resize(w2), weights.resize(w2);
  for (unsigned u = 0; u < w2; ++u, offset -= sinE) {
    const int whole = int(std::floor(offset));
    offsets[u] = whole, weights[u] = offset - double(whole);
  }
  SkewColumns<T, N>(d1.get(), d2.get(), offsets, weights, bkg, pooled);
  d1.reset();

  // Horizontal again.
  const unsigned w3 = unsigned(double(srcH) * std::fabs(sinE) + double(srcW) * std::cos(rad) + 0.5) + 1;
  const unsigned h3 = h2;
  BitmapPtr d3(FreeImage_AllocateT(type, int(w3), int(h3), bpp));
  if (!d3) return {};
  offset = sinE >= 0 ? (srcW - 1.0) * sinE * -tanH : tanH * ((srcW - 1.0) * -sinE + (1.0 - h3));
  offsets.resize(h3), weights.resize(h3);
  for (unsigned u = 0; u < h3; ++u, offset += tanH) {
    const int whole = int(std::floor(offset));
    offsets[u] = whole, weights[u] = offset - double(whole);
  }
  SkewRows<T, N>(d2.get(), d3.get(), offsets, weights, bkg, pooled);
  return d3;
}

template <typename T, unsigned N>
BitmapPtr TurnAny(FIBITMAP* src, double angle, const void* background, bool pooled) {
  // Null means black: a zero pixel.
  T bkg[N] = {};
  if (background) std::memcpy(bkg, background, sizeof bkg);
  while (angle >= 360) angle -= 360;
  while (angle < 0) angle += 360;
  // First the right angle, if any, into a copy; then what is left, in (-45, 45].
  const int quarters =
      angle > 45 && angle <= 135 ? 1 : (angle > 135 && angle <= 225 ? 2 : (angle > 225 && angle <= 315 ? 3 : 0));
  BitmapPtr quarter;
  if (quarters) {
    quarter = QuarterTurn<T, N>(src, quarters, pooled);
    if (!quarter) return {};
    angle -= 90 * quarters;
  }
  FIBITMAP* image = quarter ? quarter.get() : src;
  if (angle == 0) return quarter ? std::move(quarter) : BitmapPtr(FreeImage_Clone(src));
  return ThreeShears<T, N>(image, angle, bkg, pooled);
}

// The sample type and count of the bitmaps turned here; false otherwise.
template <typename F>
bool WithLayout(FIBITMAP* b, F&& f) {
  switch (FreeImage_GetImageType(b)) {
    case FIT_BITMAP:
      switch (FreeImage_GetBPP(b)) {
        case 8: return f.template operator()<BYTE, 1>(), true;
        case 24: return f.template operator()<BYTE, 3>(), true;
        case 32: return f.template operator()<BYTE, 4>(), true;
        default: return false;
      }
    case FIT_UINT16: return f.template operator()<WORD, 1>(), true;
    case FIT_RGB16: return f.template operator()<WORD, 3>(), true;
    case FIT_RGBA16: return f.template operator()<WORD, 4>(), true;
    case FIT_FLOAT: return f.template operator()<float, 1>(), true;
    case FIT_RGBF: return f.template operator()<float, 3>(), true;
    case FIT_RGBAF: return f.template operator()<float, 4>(), true;
    default: return false;
  }
}

BitmapPtr Turn(FIBITMAP* bitmap, double degrees, const void* background, bool pooled) {
  if (!FreeImage_HasPixels(bitmap)) return {};
  if (!TurnedHere(bitmap)) return BitmapPtr(FreeImage_Rotate(bitmap, degrees, background));
  if (degrees == 0) return BitmapPtr(FreeImage_Clone(bitmap));
  // Scan line 0 is the bottom row: the turn runs the other way round.
  const double angle = degrees * -1;
  BitmapPtr dst;
  WithLayout(bitmap, [&]<typename T, unsigned N>() { dst = TurnAny<T, N>(bitmap, angle, background, pooled); });
  if (!dst) return {};
  if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 8) {
    std::memcpy(FreeImage_GetPalette(dst.get()), FreeImage_GetPalette(bitmap), 256 * sizeof(RGBQUAD));
    FreeImage_SetTransparencyTable(dst.get(), FreeImage_GetTransparencyTable(bitmap),
                                   FreeImage_GetTransparencyCount(bitmap));
    RGBQUAD color;
    if (FreeImage_GetBackgroundColor(bitmap, &color)) FreeImage_SetBackgroundColor(dst.get(), &color);
  }
  FreeImage_CloneMetadata(dst.get(), bitmap);
  return dst;
}

}  // namespace

bool TurnedHere(FIBITMAP* bitmap) {
  return bitmap && WithLayout(bitmap, []<typename T, unsigned N>() {});
}

BitmapPtr TurnByShears(FIBITMAP* bitmap, double degrees, const void* background) {
  try {
    return Turn(bitmap, degrees, background, true);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

BitmapPtr TurnByShearsPlain(FIBITMAP* bitmap, double degrees, const void* background) {
  try {
    return Turn(bitmap, degrees, background, false);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace pixavon
