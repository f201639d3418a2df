/*
 * Distortion filters that rebuild each pixel from a bilinear sample taken at a computed source
 * position, plus an illusion filter that mixes each pixel with a shifted neighbour. Run drives the
 * mapped filters. It may switch to a 2x copy for anti-aliasing and takes a source to read from. It
 * may fill the target with the background, then asks the subclass's MapAll, or MapPixel pixel by
 * pixel, for source positions and writes each through WriteMapped or WriteMappedPlain. A 2x result
 * is reduced back bicubically and pasted into the image. Positions outside the source, and NaN
 * positions, read the background colour and opacity set through SetBackground; the ops functions
 * build one filter per region bitmap and apply it.
 */
#include "filters/distortion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "core/pixels.h"
#include "core/rescale.h"
#include "engine/bitmaps.h"
#include "platform/thread_pool.h"

namespace pixavon {

namespace {
// Fractions of a pixel below this on both axes count as zero, so the top-left sample is copied
// unblended.
constexpr double kTiny = 1.0 / 8388608.0;  // 2^-23
// Sample positions are clamped to this before their conversion to int64, so infinities and huge
// values convert with defined results; positions that far out read the background anyway.
constexpr double kLimit = 2147483392.0;

// The scale factor of the anti-aliasing copy, and whether the size is accepted.
bool ScaledSize(FIBITMAP* image, bool antiAliasing, unsigned& k) {
  if (!IsFilterBitmap(image)) return false;
  const uint64_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // Example: a 40000 x 100 image with anti-aliasing fails the 2 * w test and keeps k = 1, then
  // passes the size test. A 1 x 50 image is refused without anti-aliasing (kw = 1) but accepted
  // with it (kw = 2). k stays unset when the bitmap is refused.
  k = antiAliasing && 2 * w <= 65535 && 2 * h <= 65535 ? 2 : 1;
  const uint64_t kw = k * w, kh = k * h;
  return kw < 65536 && kh < 65536 && kw > 1 && kh > 1;
}
}  // namespace

// The base mapping writes no pixel, so Run leaves the target as it stands, background fill
// included.
bool CVantorImagingFilterDistortion::MapPixel(unsigned, unsigned, unsigned, unsigned, double&, double&) {
  return false;
}

// The same test Run makes first, without touching the image, so callers can check before painting
// anything of their own.
bool CVantorImagingFilterDistortion::CanApply() const {
  unsigned k;
  return ScaledSize(m_image, m_antiAliasing, k);
}

BitmapPtr DoubleSize(FIBITMAP* image) {
  if (!IsFilterBitmap(image)) return nullptr;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image), bpp = FreeImage_GetBPP(image);
  BitmapPtr out = AllocateBitmap(uint64_t(w) * 2, uint64_t(h) * 2, bpp);
  if (!out) return nullptr;
  const unsigned step = bpp / 8;
  ParallelRows(h, [&](size_t y) {
    const BYTE* s = FreeImage_GetScanLine(image, int(y));
    BYTE* d0 = FreeImage_GetScanLine(out.get(), int(2 * y));
    for (unsigned x = 0; x < w; ++x, s += step, d0 += 2 * step) {
      std::memcpy(d0, s, step);
      std::memcpy(d0 + step, s, step);
    }
    std::memcpy(FreeImage_GetScanLine(out.get(), int(2 * y + 1)), FreeImage_GetScanLine(out.get(), int(2 * y)),
                size_t(2) * w * step);
  });
  return out;
}

void CVantorImagingFilterDistortion::SamplePixel(int64_t x, int64_t y, BYTE out[4]) const {
  if (x < 0 || y < 0 || x >= m_sourceWidth || y >= m_sourceHeight) {
    std::memcpy(out, m_outside, 4);
    return;
  }
  // Positions are in target pixels. m_sourceShift is 1 when the source is the original image
  // behind a 2x target and halves them into source pixels, while the bounds test above uses the
  // target size.
  const BYTE* p = m_sourceBits + size_t(y >> m_sourceShift) * m_sourcePitch + size_t(x >> m_sourceShift) * m_sourceStep;
  out[FI_RGBA_BLUE] = p[FI_RGBA_BLUE];
  out[FI_RGBA_GREEN] = p[FI_RGBA_GREEN];
  out[FI_RGBA_RED] = p[FI_RGBA_RED];
  // A 24-bit source gives alpha 0; only alpha-mode blending reads it, and that mode is used only
  // for 32-bit sources.
  out[FI_RGBA_ALPHA] = m_sourceStep == 4 ? p[FI_RGBA_ALPHA] : 0;
}

void CVantorImagingFilterDistortion::InterpolatePixel(const BYTE* p00, const BYTE* p10, const BYTE* p01,
                                                      const BYTE* p11, double fx, double fy, bool alphaMode,
                                                      BYTE out[4]) {
  // Four equal samples, or a position on the sample grid, copy the top-left sample, alpha
  // included.
  if ((std::memcmp(p00, p10, 4) == 0 && std::memcmp(p00, p01, 4) == 0 && std::memcmp(p00, p11, 4) == 0) ||
      (fx < kTiny && fy < kTiny)) {
    std::memcpy(out, p00, 4);
    return;
  }
  // t mixes the top pair by fx and the bottom pair is mixed likewise; fy then mixes the two, and
  // the result is truncated toward zero.
  auto blend = [&](double c00, double c10, double c01, double c11) {
    const double t = (c10 - c00) * fx + c00;
    return std::trunc(((c11 - c01) * fx + c01 - t) * fy + t);
  };
  const int a = FI_RGBA_ALPHA;
  // When any sample is not opaque, colours are weighted by alpha and divided by the blended alpha.
  // Example: p00 red 200 alpha 255, p10 alpha 0, fx 0.5, fy 0 gives A = trunc(127.5) = 127 and v =
  // 25500, so red = 25500 / 127 = 200 and the colour does not darken towards the transparent
  // sample.
  if (alphaMode && !(p00[a] == 255 && p10[a] == 255 && p01[a] == 255 && p11[a] == 255)) {
    const double A = blend(p00[a], p10[a], p01[a], p11[a]);
    // A blended alpha of 0 gives transparent white and avoids dividing by zero.
    if (A <= 0) {
      out[FI_RGBA_BLUE] = out[FI_RGBA_GREEN] = out[FI_RGBA_RED] = 255;
      out[a] = 0;
      return;
    }
    const int64_t ai = int64_t(A);
    for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
      const double v =
          blend(double(p00[a]) * p00[c], double(p10[a]) * p10[c], double(p01[a]) * p01[c], double(p11[a]) * p11[c]);
      out[c] = ClampByte(int64_t(v) / ai);
    }
    out[a] = ClampByte(ai);
    return;
  }
  // Opaque or 24-bit samples: a plain blend per channel with alpha 255, which is written only into
  // 32-bit targets.
  for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED})
    out[c] = ClampByte(int64_t(blend(p00[c], p10[c], p01[c], p11[c])));
  out[a] = 255;
}

void CVantorImagingFilterDistortion::WriteMappedPlain(BYTE* d, double sx, double sy) const {
  BYTE p00[4], p10[4], p01[4], p11[4], out[4];
  const bool is32 = m_sourceStep == 4;
  if (std::isnan(sx) || std::isnan(sy)) {
    // A position that is not a number samples the background.
    SamplePixel(-1, -1, out);
  } else {
    sx = std::clamp(sx, -kLimit, kLimit);
    sy = std::clamp(sy, -kLimit, kLimit);
    // ix and iy round toward minus infinity for non-integral negatives: sx = -0.5 gives ix = -1
    // and fx = 0.5. An exact negative integer such as -1 gives ix = -2 and fx = 1, which puts the
    // whole weight on column -1.
    const int64_t ix = int64_t(sx < 0 ? sx - 1 : sx), iy = int64_t(sy < 0 ? sy - 1 : sy);
    SamplePixel(ix, iy, p00);
    SamplePixel(ix + 1, iy, p10);
    SamplePixel(ix, iy + 1, p01);
    SamplePixel(ix + 1, iy + 1, p11);
    InterpolatePixel(p00, p10, p01, p11, sx - double(ix), sy - double(iy), is32, out);
  }
  d[FI_RGBA_BLUE] = out[FI_RGBA_BLUE];
  d[FI_RGBA_GREEN] = out[FI_RGBA_GREEN];
  d[FI_RGBA_RED] = out[FI_RGBA_RED];
  // 24-bit targets have three bytes per pixel, so only 32-bit ones take the alpha.
  if (is32) d[FI_RGBA_ALPHA] = out[FI_RGBA_ALPHA];
}

static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2 && FI_RGBA_ALPHA == 3,
              "the sample words below are blue, green, red, alpha from the low byte");

// SamplePixel packed into a word, with the same bounds test and halving, alpha byte 0 for 24-bit
// sources and the background word outside.
uint32_t CVantorImagingFilterDistortion::SampleWord(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= m_sourceWidth || y >= m_sourceHeight) return m_outsideWord;
  const BYTE* p = m_sourceBits + size_t(y >> m_sourceShift) * m_sourcePitch + size_t(x >> m_sourceShift) * m_sourceStep;
  if (m_sourceStep == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

void CVantorImagingFilterDistortion::WriteMapped(BYTE* d, double sx, double sy) const {
  // WriteMappedPlain with the four samples as words (blue, green, red, alpha
  // or 0 without alpha, as SamplePixel gives them): the same tests and the
  // same blend per channel, without the byte arrays and their copies.
  const bool is32 = m_sourceStep == 4;
  uint32_t out;
  if (std::isnan(sx) || std::isnan(sy)) {
    out = m_outsideWord;
  } else {
    sx = std::clamp(sx, -kLimit, kLimit);
    sy = std::clamp(sy, -kLimit, kLimit);
    const int64_t ix = int64_t(sx < 0 ? sx - 1 : sx), iy = int64_t(sy < 0 ? sy - 1 : sy);
    uint32_t w00, w10, w01, w11;
    // The direct reads are taken only when ix..ix + 1 and iy..iy + 1 all lie inside; otherwise
    // each sample goes through SampleWord's bounds test.
    if (ix >= 0 && iy >= 0 && ix + 1 < m_sourceWidth && iy + 1 < m_sourceHeight) {
      // All four inside: two rows, two columns of the source.
      const BYTE* r0 = m_sourceBits + size_t(iy >> m_sourceShift) * m_sourcePitch;
      const BYTE* r1 = m_sourceBits + size_t((iy + 1) >> m_sourceShift) * m_sourcePitch;
      const size_t c0 = size_t(ix >> m_sourceShift) * m_sourceStep,
                   c1 = size_t((ix + 1) >> m_sourceShift) * m_sourceStep;
      auto word = [&](const BYTE* p) {
        if (is32) {
          uint32_t v;
          std::memcpy(&v, p, 4);
          return v;
        }
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      };
      w00 = word(r0 + c0), w10 = word(r0 + c1), w01 = word(r1 + c0), w11 = word(r1 + c1);
    } else {
      w00 = SampleWord(ix, iy), w10 = SampleWord(ix + 1, iy), w01 = SampleWord(ix, iy + 1),
      w11 = SampleWord(ix + 1, iy + 1);
    }
    const double fx = sx - double(ix), fy = sy - double(iy);
    // The same shortcut as InterpolatePixel, comparing whole words.
    if ((w00 == w10 && w00 == w01 && w00 == w11) || (fx < kTiny && fy < kTiny)) {
      out = w00;
    } else if (is32 && (w00 & w10 & w01 & w11) >> 24 != 255) {
      // The AND of the four alpha bytes is 255 only when all four are; otherwise the samples are
      // unpacked and blended with alpha weighting by InterpolatePixel.
      BYTE p00[4], p10[4], p01[4], p11[4], o[4];
      std::memcpy(p00, &w00, 4);
      std::memcpy(p10, &w10, 4);
      std::memcpy(p01, &w01, 4);
      std::memcpy(p11, &w11, 4);
      InterpolatePixel(p00, p10, p01, p11, fx, fy, true, o);
      std::memcpy(&out, o, 4);
    } else {
      // InterpolatePixel's blend; its trunc is left to the conversion to an
      // integer, which truncates the same way.
      out = 0xFF000000u;
      // Channels sit at bits 0, 8 and 16; the alpha byte stays 255 from the start.
      for (int shift : {0, 8, 16}) {
        const double c00 = (w00 >> shift) & 0xFF, c10 = (w10 >> shift) & 0xFF, c01 = (w01 >> shift) & 0xFF,
                     c11 = (w11 >> shift) & 0xFF;
        const double t = (c10 - c00) * fx + c00;
        out |= uint32_t(ClampByte(int64_t(((c11 - c01) * fx + c01 - t) * fy + t))) << shift;
      }
    }
  }
  // Unpacked low byte first, in the order the static_assert fixes.
  d[0] = BYTE(out);
  d[1] = BYTE(out >> 8);
  d[2] = BYTE(out >> 16);
  if (is32) d[3] = BYTE(out >> 24);
}

bool CVantorImagingFilterDistortion::Run(bool plain) {
  unsigned k;
  // k is 1 or 2; a refused size leaves the image untouched.
  if (!ScaledSize(m_image, m_antiAliasing, k)) return false;
  const unsigned W = FreeImage_GetWidth(m_image), H = FreeImage_GetHeight(m_image);
  BitmapPtr scaled;
  FIBITMAP* target = m_image;
  BitmapPtr source;
  m_sourceShift = 0;
  if (k == 2 && !plain) {
    // The 2x copy repeats every pixel in a 2x2 block, so the source is the
    // image itself read at half the position: no copy of the 2x pixels.
    scaled = DoubleSize(m_image);
    if (!scaled) return false;
    target = scaled.get();
    // m_sourceWidth and m_sourceHeight still get the 2x size below, so bounds tests run in target
    // pixels while reads are halved by the shift.
    m_sourceBits = FreeImage_GetBits(m_image);
    m_sourcePitch = FreeImage_GetPitch(m_image);
    m_sourceShift = 1;
  } else {
    if (k == 2) {
      // The plain path builds the 2x copy with FreeImage's box filter and then reads from a copy
      // of it, as the k = 1 path does.
      scaled.reset(FreeImage_Rescale(m_image, int(2 * W), int(2 * H), FILTER_BOX));
      if (!scaled) return false;
      target = scaled.get();
    }
    // The source must be separate from the target, because target rows are overwritten while other
    // rows still read the old pixels.
    source = CopyPixels(target);
    if (!source) return false;
    m_sourcePitch = FreeImage_GetPitch(source.get());
    m_sourceBits = FreeImage_GetBits(source.get());
  }
  const unsigned tw = FreeImage_GetWidth(target), th = FreeImage_GetHeight(target);
  // The fill comes after the source copy; in the 2x path it lands on the doubled bitmap, not on
  // the image read. So the source keeps the original pixels, and only pixels that MapPixel skips
  // show the background.
  if (m_backgroundClear) CImageFill(target, int32_t(m_backgroundColor), int32_t(m_backgroundOpacity)).Fill();

  m_sourceWidth = tw;
  m_sourceHeight = th;
  m_sourceStep = FreeImage_GetBPP(target) == 32 ? 4 : 3;
  // The colour has red in the low byte, then green, then blue. Opacity is a percentage scaled to
  // 0..255: 50 gives 50 * 255 / 100 = 127, and anything above 100 gives 255.
  m_outside[FI_RGBA_BLUE] = BYTE(m_backgroundColor >> 16);
  m_outside[FI_RGBA_GREEN] = BYTE(m_backgroundColor >> 8);
  m_outside[FI_RGBA_RED] = BYTE(m_backgroundColor);
  const uint64_t a = uint64_t(m_backgroundOpacity) * 255 / 100;
  m_outside[FI_RGBA_ALPHA] = BYTE(a > 255 ? 255 : a);
  std::memcpy(&m_outsideWord, m_outside, 4);
  // Rows are independent (each reads the source copy only): any number of
  // threads gives the same bytes.
  if (plain || !MapAll(target, tw, th)) {
    ParallelRows(th, [&](size_t row) {
      const unsigned y = unsigned(row);
      BYTE* d = FreeImage_GetScanLine(target, int(y));
      // m_sourceStep was taken from the target's bit depth, so d moves one target pixel per step.
      for (unsigned x = 0; x < tw; ++x, d += m_sourceStep) {
        double sx, sy;
        if (MapPixel(tw, th, x, y, sx, sy)) plain ? WriteMappedPlain(d, sx, sy) : WriteMapped(d, sx, sy);
      }
    });
  }
  // The source pointer is cleared before the copy it may point into is freed.
  m_sourceBits = nullptr;
  source.reset();
  if (k == 1) return true;
  // The 2x result is reduced to W x H bicubically; pasting with alpha 256 copies the pixels into
  // the image without blending.
  BitmapPtr back = plain ? BitmapPtr(FreeImage_Rescale(target, int(W), int(H), FILTER_BICUBIC))
                         : RescaleLikeFreeImage(target, int(W), int(H), FILTER_BICUBIC);
  if (!back) return false;
  return FreeImage_Paste(m_image, back.get(), 0, 0, 256) != FALSE;
}

bool CVantorImagingFilterLens::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                        double& sy) {
  const double cx = width / 2.0, cy = height / 2.0;
  const double dx = x - cx, dy = cy - y, R = std::min(cx, cy);
  // Only points strictly inside the ellipse inscribed in the image are mapped (dx^2/cx^2 +
  // dy^2/cy^2 < 1). The test is negated, so a NaN also refuses.
  if (!(cy * cy - cy * cy * dx * dx / (cx * cx) > dy * dy)) return false;
  if (m_refraction == 1) {
    // No bending: the formulas below give x and y up to rounding, and a
    // position a hair below an integer would blend in the neighbour.
    sx = x, sy = y;
    return true;
  }
  // z is the height of the point on a dome of peak R = min(cx, cy), and a and b are its slope
  // angles, bent as asin(sin(angle) / n). Example: the centre of a 100 x 100 image has dx = dy =
  // 0, z = 50 and a = b = 0, so it samples itself.
  const double z = std::sqrt((1 - dx * dx / (cx * cx) - dy * dy / (cy * cy)) * R * R);
  const double a = M_PI / 2 - std::acos(dy / std::sqrt(z * z + dy * dy));
  const double b = M_PI / 2 - std::acos(dx / std::sqrt(z * z + dx * dx));
  // dy grows upward while y grows down, hence y + here and x - below. With refraction above 1 both
  // offsets point toward the centre, which magnifies.
  sy = y + std::tan(a - std::asin(std::sin(a) / m_refraction)) * z;
  sx = x - std::tan(b - std::asin(std::sin(b) / m_refraction)) * z;
  return true;
}

namespace {
// The bend of one axis: MapPixel's tan(b - asin(sin(b) / n)) * z with
// b = pi/2 - acos(u / sqrt(z * z + u * u)), u the offset along the axis.
inline double LensBend(double u, double z, double refraction) {
  const double b = M_PI / 2 - std::acos(u / std::sqrt(z * z + u * u));
  return std::tan(b - std::asin(std::sin(b) / refraction)) * z;
}
}  // namespace

bool CVantorImagingFilterLens::MapAll(FIBITMAP* target, unsigned width, unsigned height) {
  const double cx = width / 2.0, cy = height / 2.0, R = std::min(cx, cy);
  // Per column: the offset dx, the ellipse test's left side and 1 - dx^2/cx^2,
  // each the same expression as in MapPixel. Offsets are multiples of 1/2
  // below 2^16, so x and W - x (y and H - y) have offsets of exactly opposite
  // sign and the same squares.
  std::vector<double> dxs(width), inside(width), restX(width);
  for (unsigned x = 0; x < width; ++x) {
    const double dx = x - cx;
    dxs[x] = dx;
    inside[x] = cy * cy - cy * cy * dx * dx / (cx * cx);
    restX[x] = 1 - dx * dx / (cx * cx);
  }
  const size_t step = FreeImage_GetBPP(target) / 8;
  const unsigned halfW = width / 2, halfH = height / 2;
  const bool bend = m_refraction != 1;
  // Piece p maps row p and its mirror H - p (when that is another row).
  ParallelFor(size_t(halfH) + 1, 0, [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) {
      // Example: height 5 gives pieces 0, 1, 2 covering rows 0; 1 and 4; 2 and 3. Height 4 gives
      // rows 0; 1 and 3; 2. Row 0's mirror would be row height, which does not exist, and an even
      // height's middle row is its own mirror.
      const unsigned y = unsigned(p), ym = height - y;
      const bool mirrorRow = ym < height && ym != y;
      const double dy = cy - y, dym = cy - ym;
      const double dy2 = dy * dy, qy = dy * dy / (cy * cy);
      BYTE* row = FreeImage_GetScanLine(target, int(y));
      BYTE* rowM = mirrorRow ? FreeImage_GetScanLine(target, int(ym)) : nullptr;
      // Columns pair the same way: x up to width / 2 with width - x covers every column once.
      for (unsigned x = 0; x <= halfW && x < width; ++x) {
        // Mirrored points share the squared offsets, so one inside test serves all four.
        if (!(inside[x] > dy2)) continue;
        const unsigned xm = width - x;
        const bool mirrorCol = xm < width && xm != x;
        if (!bend) {
          WriteMapped(row + x * step, x, y);
          if (mirrorCol) WriteMapped(row + xm * step, xm, y);
          if (mirrorRow) {
            WriteMapped(rowM + x * step, x, ym);
            if (mirrorCol) WriteMapped(rowM + xm * step, xm, ym);
          }
          continue;
        }
        // One z serves all four points because it depends only on squares. The bends change sign
        // with the offsets, so the mirror column and the mirror row get their own LensBend calls.
        const double z = std::sqrt((restX[x] - qy) * R * R);
        const double bx = LensBend(dxs[x], z, m_refraction);
        const double by = LensBend(dy, z, m_refraction);
        const double bxm = mirrorCol ? LensBend(dxs[xm], z, m_refraction) : 0;
        WriteMapped(row + x * step, x - bx, y + by);
        if (mirrorCol) WriteMapped(row + xm * step, xm - bxm, y + by);
        if (mirrorRow) {
          const double bym = LensBend(dym, z, m_refraction);
          WriteMapped(rowM + x * step, x - bx, ym + bym);
          if (mirrorCol) WriteMapped(rowM + xm * step, xm - bxm, ym + bym);
        }
      }
    }
  });
  // True tells Run that every pixel inside the ellipse has been written.
  return true;
}

bool CVantorImagingFilterCylinder::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                            double& sy) {
  // The source coordinate acos((f - u) / f) * 2f / pi runs from 0 at u = 0 through f at the middle
  // to 2f. Example: height 100 and y = 25 give acos(0.5) * 100 / pi = 33.3. Every pixel is
  // written.
  const double f = m_vertical ? height / 2.0 : width / 2.0;
  if (m_vertical) {
    sx = x;
    sy = std::acos((f - y) / f) * 2 * f / M_PI;
  } else {
    sx = std::acos((f - x) / f) * 2 * f / M_PI;
    sy = y;
  }
  return true;
}

void CVantorImagingFilterStripe::PaintBand(uint32_t color, uint32_t opacity) {
  if (!IsFilterBitmap(m_image)) return;
  const uint64_t W = FreeImage_GetWidth(m_image), H = FreeImage_GetHeight(m_image);
  // Integer arithmetic: width 400 with amplitude 10 gives 400 * 10 * 75 / 100 / 100 = 30,
  // MapPixel's g rounded down.
  const uint64_t band = (m_vertical ? W : H) * m_amplitude * 75 / 100 / 100;
  if (band == 0) return;  // a width of 0 would mean "to the edge" to the fill
  const int32_t c = int32_t(color), o = int32_t(opacity);
  if (m_vertical)
    CImageFill(m_image, c, o, 0, 0, int32_t(band), 0).Fill();
  else if (m_invert)
    CImageFill(m_image, c, o, 0, int32_t(H - band), 0, int32_t(band)).Fill();
  else
    CImageFill(m_image, c, o, 0, 0, 0, int32_t(band)).Fill();
}

bool CVantorImagingFilterStripe::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                          double& sy) {
  const bool horizontal = !m_vertical;
  // phi * extent = frequency * pi / 10, so there are frequency / 20 full periods across the image.
  const double phi = double(m_frequency) * M_PI / 10 / double(horizontal ? width : height);
  const double g = double(horizontal ? height : width) * double(m_amplitude) * 0.0075;
  double h;
  if (horizontal)
    h = m_invert ? std::cos(phi * x) : std::sin(phi * (double(width) - x - 1));
  else
    h = m_invert ? std::sin(phi * y) : std::cos(phi * (double(height) - y - 1));
  // h in -1..1 gives l in 0..g, so each pixel shifts by 0 to g across the stripes. Example:
  // horizontal and not inverted, h = -1 gives sy = y - g, while h = 1 leaves sy = y.
  const double l = (1 - h) * g / 2;
  if (horizontal) {
    sx = x;
    sy = y + (m_invert ? g : 0) - l;
  } else {
    sx = x + g - l;
    sy = y;
  }
  return true;
}

CVantorImagingFilterWhirlPinch::CVantorImagingFilterWhirlPinch(FIBITMAP* image, int32_t nWhirl, int32_t nPinch)
    : CVantorImagingFilterDistortion(image) {
  // Degrees become radians limited to one turn either way; the pinch percentage becomes -1..1.
  m_whirl = std::clamp(double(nWhirl) * M_PI / 180, -2 * M_PI, 2 * M_PI);
  m_pinch = std::clamp(double(nPinch) / 100, -1.0, 1.0);
}

bool CVantorImagingFilterWhirlPinch::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                              double& sy) {
  const double W = width, H = height, cx = W / 2, cy = H / 2;
  // The shorter axis is stretched so the effect is a circle of radius R = max(cx, cy). Example:
  // 200 x 100 gives gx = 1 and gy = 2.
  const double gx = W < H ? H / W : 1, gy = H < W ? W / H : 1;
  const double dx = (x - cx) * gx, dy = (y - cy) * gy;
  const double d = std::sqrt(dx * dx + dy * dy), R = std::max(cx, cy);
  // The centre and points at or beyond R return false, keeping the target pixel.
  if (d < kTiny || d >= R) {
    sx = x, sy = y;
    return false;
  }
  if (m_whirl == 0 && m_pinch == 0) {
    // The identity map, exactly (the scaled offsets would come back a hair
    // off the integer position).
    sx = x, sy = y;
    return true;
  }
  const double r = d / R;
  // m scales the distance, and theta turns the point most near the centre and not at all at the
  // rim. Example: r = 0.5, pinch 0.5 and whirl pi give m = 0.7071^-0.5 = 1.19 and theta = pi / 4.
  const double m = std::pow(std::sin(r * M_PI / 2), -m_pinch);
  const double theta = m_whirl * (1 - r) * (1 - r);
  sx = (std::cos(theta) * dx * m - std::sin(theta) * dy * m) / gx + cx;
  sy = (std::cos(theta) * dy * m + std::sin(theta) * dx * m) / gy + cy;
  return true;
}

bool CVantorImagingFilterFractalTrace::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                                double& sy) {
  const double W = width, H = height;
  // c spans -1..0.5 on the real axis and -1..1 on the imaginary axis. z starts at c, so depth 0
  // maps each pixel to itself up to rounding.
  const double cr = x * 1.5 / W - 1, ci = y * 2 / H - 1;
  double zr = cr, zi = ci;
  for (uint32_t i = 0; i < m_depth; ++i) {
    const double nr = zr * zr - zi * zi + cr;
    zi = 2 * zr * zi + ci;
    zr = nr;
  }
  // An escaping orbit overflows to infinity or NaN. fmod of infinity gives NaN, and a NaN is left
  // unwrapped, so the writers turn both into the background.
  sx = (zr + 1) * W / 1.5;
  sy = (zi + 1) * H / 2;
  if (sx < 0 || sx >= W) {
    sx = std::fmod(sx, W);
    if (sx < 0) sx += W;
  }
  if (sy < 0 || sy >= H) {
    sy = std::fmod(sy, H);
    if (sy < 0) sy += H;
  }
  return true;
}

CVantorImagingFilterRipple::CVantorImagingFilterRipple(FIBITMAP* image, uint32_t wave, uint32_t amplitude,
                                                       bool vertical, bool saw, bool invert, bool antiAliasing)
    : CVantorImagingFilterDistortion(image), m_vertical(vertical), m_saw(saw), m_invert(invert) {
  const uint32_t W = image ? FreeImage_GetWidth(image) : 0, H = image ? FreeImage_GetHeight(image) : 0;
  // The wave is capped by the extent along which it repeats and the amplitude by the extent it
  // displaces; 0 becomes 1.
  m_wave = wave == 0 ? 1 : std::min<uint32_t>(wave, vertical ? W : H);
  m_amplitude = amplitude == 0 ? 1 : std::min<uint32_t>(amplitude, vertical ? H : W);
  // A null image gives W = H = 0, so the cap yields a wave of 0, which is turned back into 1 here.
  if (m_wave == 0) m_wave = 1;
  unsigned k;
  // On a 2x anti-aliasing copy the map works in doubled pixels, so both values are doubled. This
  // must agree with the flag later passed to SetAntiAliasing.
  if (ScaledSize(image, antiAliasing, k) && k == 2) m_wave *= 2, m_amplitude *= 2;
}

bool CVantorImagingFilterRipple::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                          double& sy) {
  const double W = width, H = height, lambda = double(m_wave), A = double(m_amplitude);
  double f;
  if (m_saw) {
    // A floored triangle wave on the integer phase: f is A at phase 0, -A at half a wave, and back
    // up. Example: wave 8, A 4 and u = 2 give |1 - 2| - 1 = 0, so f = 0. m_invert is not read in
    // this branch.
    const int64_t u = m_vertical ? x : y;
    f = std::floor((std::fabs(double(u % m_wave) / lambda * 4 - 2) - 1) * A);
  } else {
    double u;
    if (m_vertical)
      u = m_invert ? W - x - 1 : x;
    else
      u = m_invert ? y : H - y - 1;
    f = std::sin(u * 2 * M_PI / lambda) * A;
  }
  if (m_vertical) {
    sx = x;
    // Vertical offsets wrap: y = 95, f = 10 and H = 100 give fmod(205, 100) = 5. The amplitude cap
    // keeps H + y + f from going negative.
    sy = std::fmod(H + y + f, H);
  } else {
    sx = std::fmod(x + W + f, W);
    sx = sx < 0 ? 0 : std::min(sx, W - 1);
    sy = y;
  }
  return true;
}

CVantorImagingFilterWave::CVantorImagingFilterWave(FIBITMAP* image, uint32_t wave, uint32_t amplitude,
                                                   bool antiAliasing)
    : CVantorImagingFilterDistortion(image) {
  // Wave 0 or 1 becomes 2, and any other wave is doubled (5 gives 10); an amplitude below 2
  // becomes 1.
  m_wave = 2.0 * (wave < 2 ? 1 : wave);
  m_amplitude = amplitude < 2 ? 1 : amplitude;
  unsigned k;
  if (ScaledSize(image, antiAliasing, k) && k == 2) m_wave *= 2, m_amplitude *= 2;
}

bool CVantorImagingFilterWave::MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx,
                                        double& sy) {
  const double W = width, H = height, cx = W / 2, cy = H / 2;
  const double gx = W < H ? H / W : 1, gy = H < W ? W / H : 1;
  const double dx = (x - cx) * gx, dy = (y - cy) * gy;
  // The same radial sine offset s is added to both axes, so pixels move diagonally by up to the
  // amplitude. The clamps keep every position within the image.
  const double s = std::sin(std::sqrt(dx * dx + dy * dy) * 2 * M_PI / m_wave) * m_amplitude;
  sx = std::clamp((s + dx) / gx + cx, 0.0, W - 1);
  sy = std::clamp((s + dy) / gy + cy, 0.0, H - 1);
  return true;
}

bool CIllusionFilter::Apply() {
  if (!IsFilterBitmap(m_image)) return false;
  BitmapPtr copy = CopyPixels(m_image);
  if (!copy) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = FreeImage_GetBPP(m_image) / 8;
  const double W = w, H = h;
  // e is half the diagonal and L is half of e, truncated. beta = pi / amount cuts the angle around
  // the centre into amount sectors of 2 * beta.
  const double e = std::sqrt(W * W + H * H) / 2;
  const double L = std::trunc(e / 2);
  const double beta = M_PI / m_amount;
  // Rows are independent (each reads the copy only).
  ParallelRows(h, [&](size_t row) {
    const unsigned i = unsigned(row);
    BYTE* d = RowFromTop(m_image, i);
    for (unsigned j = 0; j < w; ++j, d += step) {
      const double u = (i - H / 2) / e, v = (j - W / 2) / e;
      // u and v are offsets from the centre in half-diagonals, so F runs from 0 at the centre to
      // about 1 at the corners.
      const double F = std::sqrt(u * u + v * v);
      const double alpha = std::atan2(u, v);
      // E is the middle angle of the sector holding alpha. Example: amount 4 gives beta = pi / 4;
      // alpha = 0.3 lies in the sector from 0 to pi / 2, so E = pi / 4.
      const double E = std::floor(alpha / 2 / beta) * 2 * beta + beta;
      const int64_t pj = std::clamp<int64_t>(int64_t(std::trunc(j - std::cos(E) * L)), 0, w - 1);
      const int64_t pi = std::clamp<int64_t>(int64_t(std::trunc(i - std::sin(E) * L)), 0, h - 1);
      const BYTE* p = RowFromTop(copy.get(), unsigned(pi)) + pj * step;
      // The pixel moves toward the copy's pixel L away along E, by the fraction F. Every byte,
      // alpha included, is mixed.
      for (unsigned c = 0; c < step; ++c) d[c] = ClampByte(int64_t(d[c] + std::trunc((double(p[c]) - d[c]) * F)));
    }
  });
  return true;
}

namespace ops {

bool FilterLens(CImagingEngine& e, uint32_t nRefraction, bool bAntiAliasing, bool bBackgroundClear,
                int32_t nBackgroundColor, int32_t nBackgroundOpacity, Region region) {
  // Resolved once, before the calls for each region bitmap.
  const uint32_t color = BackgroundColorOr(e, nBackgroundColor);
  const uint32_t opacity = uint32_t(BackgroundOpacityOr(e, nBackgroundOpacity));
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    CVantorImagingFilterLens f(b, nRefraction);
    f.SetAntiAliasing(bAntiAliasing);
    f.SetBackground(bBackgroundClear, color, opacity);
    return f.Apply();
  });
}

bool FilterCylinder(CImagingEngine& e, bool bVertical, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CVantorImagingFilterCylinder(b, bVertical).Apply(); });
}

bool FilterStripe(CImagingEngine& e, uint32_t nFrequency, uint32_t nAmplitude, bool bVertical, bool bInvert,
                  bool bAntiAliasing, int32_t nBackgroundColor, int32_t nBackgroundOpacity, Region region) {
  const uint32_t color = BackgroundColorOr(e, nBackgroundColor);
  const uint32_t opacity = uint32_t(BackgroundOpacityOr(e, nBackgroundOpacity));
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    CVantorImagingFilterStripe f(b, nFrequency, nAmplitude, bVertical, bInvert);
    f.SetAntiAliasing(bAntiAliasing);
    // Stripe never fills the target, but the colour and opacity still decide what positions
    // outside the source read.
    f.SetBackground(false, color, opacity);
    // The band is painted only once the size is known to be accepted, so a
    // refused call leaves the image as it was.
    if (!f.CanApply()) return false;
    f.PaintBand(color, opacity);
    return f.Apply();
  });
}

bool FilterWhirlPinch(CImagingEngine& e, int32_t nWhirl, int32_t nPinch, bool bAntiAliasing, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    CVantorImagingFilterWhirlPinch f(b, nWhirl, nPinch);
    f.SetAntiAliasing(bAntiAliasing);
    return f.Apply();
  });
}

bool FilterWhirl(CImagingEngine& e, int32_t nWhirl, bool bAntiAliasing, Region region) {
  // Pinch 0 leaves the whirl alone; with both 0, MapPixel returns the exact identity.
  return FilterWhirlPinch(e, nWhirl, 0, bAntiAliasing, region);
}

bool FilterPinch(CImagingEngine& e, int32_t nPinch, bool bAntiAliasing, Region region) {
  return FilterWhirlPinch(e, 0, nPinch, bAntiAliasing, region);
}

bool FilterFractalTrace(CImagingEngine& e, uint32_t nDepth, bool bAntiAliasing, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    CVantorImagingFilterFractalTrace f(b, nDepth);
    f.SetAntiAliasing(bAntiAliasing);
    return f.Apply();
  });
}

bool FilterRipple(CImagingEngine& e, uint32_t nWave, uint32_t nAmplitude, bool bVertical, bool bSaw, bool bInvert,
                  bool bAntiAliasing, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    // The same flag reaches the constructor, which doubles wave and amplitude for a 2x copy, and
    // SetAntiAliasing, which decides whether Run makes that copy.
    CVantorImagingFilterRipple f(b, nWave, nAmplitude, bVertical, bSaw, bInvert, bAntiAliasing);
    f.SetAntiAliasing(bAntiAliasing);
    return f.Apply();
  });
}

bool FilterWave(CImagingEngine& e, uint32_t nWave, uint32_t nAmplitude, bool bAntiAliasing, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) {
    CVantorImagingFilterWave f(b, nWave, nAmplitude, bAntiAliasing);
    // As for the ripple, the constructor's doubling relies on this flag being the same.
    f.SetAntiAliasing(bAntiAliasing);
    return f.Apply();
  });
}

bool FilterIllusion(CImagingEngine& e, uint32_t nAmount, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* b) { return CIllusionFilter(b, nAmount).Apply(); });
}

}  // namespace ops
}  // namespace pixavon
