#include "geometry/skew.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"

namespace pixavon {

namespace {

struct Point {
  double x, y;
};

constexpr double kEpsilon = 1e-9;

// Floor and ceiling that take a value within 1e-9 of an integer as that integer.
int64_t FloorEps(double v) {
  double r = std::round(v);
  return std::fabs(v - r) < kEpsilon ? int64_t(r) : int64_t(std::floor(v));
}
int64_t CeilEps(double v) {
  double r = std::round(v);
  return std::fabs(v - r) < kEpsilon ? int64_t(r) : int64_t(std::ceil(v));
}

// Clips a polygon against one side of the square: keeps the points where
// sign * (coordinate - limit) >= 0 and adds the crossings.
int ClipSide(const Point* in, int n, Point* out, bool onX, double limit, double sign) {
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const Point& a = in[k];
    const Point& b = in[(k + 1) % n];
    double da = sign * ((onX ? a.x : a.y) - limit);
    double db = sign * ((onX ? b.x : b.y) - limit);
    if (da >= 0) out[m++] = a;
    if ((da >= 0) != (db >= 0)) {
      double t = da / (da - db);
      Point p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      // The crossing lies on the side itself.
      if (onX)
        p.x = limit;
      else
        p.y = limit;
      out[m++] = p;
    }
  }
  return m;
}

// Exact area of the part of the quadrilateral inside [u, u+1] x [v, v+1]:
// the quadrilateral clipped against the square's four sides, area by the
// shoelace formula (0 for fewer than three points).
double CoveredArea(const Point quad[4], double u, double v) {
  Point a[12], b[12];
  int n = ClipSide(quad, 4, a, true, u, 1);
  if (n < 3) return 0;
  n = ClipSide(a, n, b, true, u + 1, -1);
  if (n < 3) return 0;
  n = ClipSide(b, n, a, false, v, 1);
  if (n < 3) return 0;
  n = ClipSide(a, n, b, false, v + 1, -1);
  if (n < 3) return 0;
  double twice = 0;
  for (int k = 0; k < n; ++k) {
    const Point& p = b[k];
    const Point& q = b[(k + 1) % n];
    twice += p.x * q.y - q.x * p.y;
  }
  return std::fabs(twice) * 0.5;
}

int64_t ClampCorner(int64_t v, int64_t ifBelowOne, int64_t most) { return v < 1 ? ifBelowOne : std::min(v, most); }

}  // namespace

bool CImageSkew::Apply() {
  FIBITMAP* src = m_bitmap.get();
  if (!src) return false;
  const int64_t W = FreeImage_GetWidth(src), H = FreeImage_GetHeight(src);
  const unsigned bpp = FreeImage_GetBPP(src);
  if (W == 0 || H == 0 || (bpp != 24 && bpp != 32)) return false;
  const bool is32 = bpp == 32;
  const unsigned step = is32 ? 4 : 3;

  // 1. Destination corners, clamped into the image.
  const SkewCorners& c = m_corners;
  int64_t px[4], py[4];  // P0 left-top, P1 right-top, P2 right-bottom, P3 left-bottom
  px[0] = std::clamp<int64_t>(c.leftTopX, 0, W - 1);
  py[0] = std::clamp<int64_t>(c.leftTopY, 0, H - 1);
  px[1] = ClampCorner(c.rightTopX, W, W);
  py[1] = ClampCorner(c.rightTopY, 0, H);
  px[2] = ClampCorner(c.rightBottomX, W, W);
  py[2] = ClampCorner(c.rightBottomY, H, H);
  px[3] = ClampCorner(c.leftBottomX, 0, W);
  py[3] = ClampCorner(c.leftBottomY, H, H);

  // 2. Shift to the origin; the output is the corners' extent.
  int64_t minX = *std::min_element(px, px + 4), minY = *std::min_element(py, py + 4);
  for (int k = 0; k < 4; ++k) px[k] -= minX, py[k] -= minY;
  const int64_t outW = *std::max_element(px, px + 4), outH = *std::max_element(py, py + 4);
  if (outW <= 0 || outH <= 0) return false;
  // The output, its four per-pixel sums and the corner grid must fit in memory.
  const uint64_t work = uint64_t(outW) * uint64_t(outH) * (4 * sizeof(double) + 4) +
                        uint64_t(W + 1) * uint64_t(H + 1) * 2 * sizeof(double);
  if (uint64_t(outW) > (1ull << 31) || uint64_t(outH) > (1ull << 31) || !MemoryCanHold(work)) return false;

  // 4. Where every source pixel corner lands (computed before anything is
  // allocated for the output, so a degenerate mapping fails early).
  const int64_t gw = W + 1, gh = H + 1;
  std::vector<double> gx, gy, sumR, sumG, sumB, weight;
  try {
    gx.resize(size_t(gw * gh));
    gy.resize(size_t(gw * gh));
    sumR.assign(size_t(outW * outH), 0.0);
    sumG.assign(size_t(outW * outH), 0.0);
    sumB.assign(size_t(outW * outH), 0.0);
    weight.assign(size_t(outW * outH), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const Point P0{double(px[0]), double(py[0])}, P1{double(px[1]), double(py[1])};
  const Point P2{double(px[2]), double(py[2])}, P3{double(px[3]), double(py[3])};
  // Rows of the grid on the pool: every point is its own. A degenerate point
  // stops its piece and fails the call.
  std::atomic<bool> degenerate{false};
  ParallelFor(size_t(gh), 0, [&](size_t jBegin, size_t jEnd) {
    for (int64_t j = int64_t(jBegin); j < int64_t(jEnd) && !degenerate.load(std::memory_order_relaxed); ++j) {
      // Left and right edge points at j/H (product first, so integer cases stay exact).
      const Point L{P0.x + double(j) * (P3.x - P0.x) / double(H), P0.y + double(j) * (P3.y - P0.y) / double(H)};
      const Point R{P1.x + double(j) * (P2.x - P1.x) / double(H), P1.y + double(j) * (P2.y - P1.y) / double(H)};
      const Point d2{R.x - L.x, R.y - L.y};
      for (int64_t i = 0; i <= W; ++i) {
        const Point T{P0.x + double(i) * (P1.x - P0.x) / double(W), P0.y + double(i) * (P1.y - P0.y) / double(W)};
        const Point B{P3.x + double(i) * (P2.x - P3.x) / double(W), P3.y + double(i) * (P2.y - P3.y) / double(W)};
        const Point d1{B.x - T.x, B.y - T.y};
        // T + s d1 = L + t d2, by Cramer's rule.
        const double det = d2.x * d1.y - d1.x * d2.y;
        if (!(std::fabs(det) >= kEpsilon)) {
          degenerate = true;
          return;
        }
        const double num = d2.x * (L.y - T.y) - d2.y * (L.x - T.x);
        gx[size_t(j * gw + i)] = T.x + num * d1.x / det;
        gy[size_t(j * gw + i)] = T.y + num * d1.y / det;
      }
    }
  });
  if (degenerate) return false;

  // 3. The output, painted in the background.
  if (!MayMakeBitmap(uint64_t(outW), uint64_t(outH), unsigned(bpp))) return false;
  BitmapPtr out(FreeImage_Allocate(int(outW), int(outH), int(bpp)));
  if (!out) return false;
  CImageFill(out.get(), int32_t(m_color), m_opacity).Fill();

  // 5. Forward accumulation. The output rows are split into one band per
  // thread; each band visits the source pixels in the same order and keeps
  // the rows of its band, so every sum takes its terms in the sequential
  // order whatever the number of bands.
  const size_t bands = WorthThreads(uint64_t(W) * uint64_t(H)) ? std::min<size_t>(ThreadCount(), size_t(outH)) : 1;
  ParallelFor(bands, 1, [&](size_t bandBegin, size_t bandEnd) {
    for (size_t band = bandBegin; band < bandEnd; ++band) {
      const int64_t vBand0 = int64_t(uint64_t(outH) * band / bands),
                    vBand1 = int64_t(uint64_t(outH) * (band + 1) / bands);
      for (int64_t j = 0; j < H; ++j) {
        const BYTE* s = FreeImage_GetScanLine(src, int(H - 1 - j));
        const double* r0x = &gx[size_t(j * gw)];
        const double* r0y = &gy[size_t(j * gw)];
        const double* r1x = &gx[size_t((j + 1) * gw)];
        const double* r1y = &gy[size_t((j + 1) * gw)];
        for (int64_t i = 0; i < W; ++i, s += step) {
          const Point quad[4] = {
              {r0x[i], r0y[i]}, {r0x[i + 1], r0y[i + 1]}, {r1x[i + 1], r1y[i + 1]}, {r1x[i], r1y[i]}};
          double qx0 = quad[0].x, qx1 = quad[0].x, qy0 = quad[0].y, qy1 = quad[0].y;
          for (int k = 1; k < 4; ++k) {
            qx0 = std::min(qx0, quad[k].x), qx1 = std::max(qx1, quad[k].x);
            qy0 = std::min(qy0, quad[k].y), qy1 = std::max(qy1, quad[k].y);
          }
          const int64_t u0 = std::max<int64_t>(FloorEps(qx0) - 1, 0), u1 = std::min<int64_t>(CeilEps(qx1), outW);
          const int64_t v0 = std::max<int64_t>(FloorEps(qy0) - 1, vBand0), v1 = std::min<int64_t>(CeilEps(qy1), vBand1);
          if (v0 >= v1) continue;
          const double red = s[FI_RGBA_RED], green = s[FI_RGBA_GREEN], blue = s[FI_RGBA_BLUE];
          const double alpha = is32 ? double(s[FI_RGBA_ALPHA]) : 255.0;
          for (int64_t v = v0; v < v1; ++v) {
            for (int64_t u = u0; u < u1; ++u) {
              const double A = CoveredArea(quad, double(u), double(v));
              if (!(A > 0)) continue;
              const size_t k = size_t(v * outW + u);
              sumR[k] += red * A;
              sumG[k] += green * A;
              sumB[k] += blue * A;
              weight[k] += is32 ? A * alpha / 255.0 : A;
            }
          }
        }
      }
    }
  });

  // 6. Resolve against the background already in the output, by rows.
  ParallelRows(size_t(outH), [&](size_t line) {
    const int64_t v = int64_t(line);
    BYTE* d = FreeImage_GetScanLine(out.get(), int(outH - 1 - v));
    const size_t row = size_t(v * outW);
    for (int64_t u = 0; u < outW; ++u, d += step) {
      const double M = weight[row + size_t(u)];
      const double sums[3] = {sumB[row + size_t(u)], sumG[row + size_t(u)], sumR[row + size_t(u)]};
      const int channel[3] = {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED};
      if (!is32) {
        for (int k = 0; k < 3; ++k) {
          // The value rounded (when mixed with the background), then kept in 0..255.
          const double value = M > 1 ? sums[k] / M : double(d[channel[k]]) * (1 - M) + sums[k] + 0.5;
          d[channel[k]] = value < 1 ? 0 : (value >= 255 ? 255 : BYTE(value));
        }
        continue;
      }
      BYTE px[4];
      const double div = std::max(M, 1.0);
      for (int k = 0; k < 3; ++k) {
        const double value = sums[k] / div;
        px[channel[k]] = value + 0.5 < 1 ? 0 : (value >= 255 ? 255 : BYTE(value));
      }
      uint32_t N;
      if (M > 1) {
        N = 255;
      } else {
        const double n = M * 255;
        const double rounded = std::trunc(n + 0.5);
        N = rounded < 1 ? 0 : (rounded > 254 ? 255 : uint32_t(n));
      }
      px[FI_RGBA_ALPHA] = BYTE(N);
      BlendPixel32(d, px, N);
    }
  });

  // 7. The output takes the source's place.
  m_bitmap = std::move(out);
  return true;
}

namespace ops {

bool Skew(CImagingEngine& e, const SkewCorners& corners, int32_t nColor, int32_t nOpacity) {
  if (!HasImage(e)) return false;
  const uint32_t color = BackgroundColorOr(e, nColor);
  const int32_t opacity = BackgroundOpacityOr(e, nOpacity);
  return e.EditImage([&](BitmapPtr& b) { return CImageSkew(b, corners, color, opacity).Apply(); });
}

}  // namespace ops
}  // namespace pixavon
