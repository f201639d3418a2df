/*
 * Reads, writes and flood-fills single pixels of the working image, for non-empty 24- and 32-bit
 * FIT_BITMAP images addressed from the top-left. PixelAt checks the image and the coordinates and
 * returns a pointer into the scan line, and ResolvePixelColour turns colour and opacity arguments
 * into a pen colour through ResolvePen. On 32-bit pixels colours are combined by BlendOver32, a
 * float source-over mix that also yields the new alpha; on 24-bit pixels Mix24 moves each channel
 * toward the new colour. Flood walks 4- or 8-connected neighbours with an explicit stack and a
 * visited map, painting each reached pixel once.
 */
#include "draw/pixels.h"

#include <memory>
#include <new>

#include "core/fill_blend.h"
#include "engine/properties.h"

namespace pixavon {

// Lays s with alpha a over base, which has its own alpha. The result alpha is u = (1 - m) * t + m,
// and each colour is the contributions of base and s weighted by their shares, then divided by u.
// Example: m = 0.5 over an opaque base gives u = 1 and the average colour. d must not be the same
// memory as base, because d is written while base is still read.
void BlendOver32(uint8_t* d, const uint8_t* base, const uint8_t* s, uint32_t a) {
  const float m = float(a) / 255.0f;
  const float o = 1.0f - m;
  const float t = float(base[FI_RGBA_ALPHA]) / 255.0f;
  const float u = o * t + m;
  if (u > 0) {
    for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
      if (base[FI_RGBA_ALPHA] == 0) {
        d[c] = s[c];  // over a fully transparent pixel the colour is the new one
      } else {
        float v = (float(base[c]) * o * t + float(s[c]) * m) / u;
        d[c] = uint8_t(int(v));
      }
    }
  } else {
    // u is 0 only when a is 0 and the base is fully transparent; the colour becomes white and the
    // alpha 0.
    d[FI_RGBA_BLUE] = d[FI_RGBA_GREEN] = d[FI_RGBA_RED] = 255;
  }
  // Truncated, not rounded: u = 0.5 gives alpha 127.
  d[FI_RGBA_ALPHA] = uint8_t(int(u * 255.0f));
}

namespace {

// The addressable pixel at (x, y) from the top-left, or null.
uint8_t* PixelAt(FIBITMAP* img, unsigned x, unsigned y, unsigned& step) {
  if (!img || FreeImage_GetImageType(img) != FIT_BITMAP) return nullptr;
  const unsigned bpp = FreeImage_GetBPP(img), w = FreeImage_GetWidth(img), h = FreeImage_GetHeight(img);
  if (bpp != 24 && bpp != 32) return nullptr;
  if (w == 0 || h == 0 || x >= w || y >= h) return nullptr;
  step = bpp / 8;
  // FreeImage stores rows bottom-up, so row y from the top is scan line h - 1 - y; step is 3 or 4
  // bytes.
  return FreeImage_GetScanLine(img, int(h - 1 - y)) + size_t(x) * step;
}

struct PenColour {
  uint8_t bgr[4];
  uint32_t alpha;
};

PenColour ResolvePixelColour(const CImagingEngine& e, int32_t nColor, int32_t nOpacity) {
  PenArgs args;
  args.nColor = nColor;
  args.nOpacity = nOpacity;
  const Pen pen = ResolvePen(e, args);
  PenColour c;
  // The pen colour's high byte is taken as blue and its low byte as red; the alpha is the top byte
  // of nArgb.
  c.bgr[FI_RGBA_BLUE] = uint8_t(pen.nColor >> 16);
  c.bgr[FI_RGBA_GREEN] = uint8_t(pen.nColor >> 8);
  c.bgr[FI_RGBA_RED] = uint8_t(pen.nColor);
  c.bgr[FI_RGBA_ALPHA] = uint8_t(pen.nArgb >> 24);
  c.alpha = pen.nArgb >> 24;
  return c;
}

// Integer division truncates toward zero: base 0, value 255, alpha 128 gives 128, while base 255,
// value 0, alpha 128 gives 127.
inline uint8_t Mix24(int base, int value, int alpha) {
  int v = base + (value - base) * alpha / 255;
  return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

namespace ops {

bool DrawPixel(CImagingEngine& e, unsigned nLeft, unsigned nTop, int32_t nColor, int32_t nOpacity) {
  if (!HasImage(e)) return false;
  unsigned step = 0;
  uint8_t* p = PixelAt(e.m_pImage.get(), nLeft, nTop, step);
  if (!p) return false;
  const PenColour c = ResolvePixelColour(e, nColor, nOpacity);
  if (step == 4) {
    // A copy of the old pixel is needed because BlendOver32 writes d while it still reads base.
    uint8_t old[4] = {p[0], p[1], p[2], p[3]};
    BlendOver32(p, old, c.bgr, c.alpha);
  } else {
    for (int ch : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) p[ch] = Mix24(p[ch], c.bgr[ch], int(c.alpha));
  }
  return true;
}

bool SetPixel(CImagingEngine& e, unsigned nLeft, unsigned nTop, int32_t nColor, int32_t nOpacity) {
  if (!HasImage(e)) return false;
  unsigned step = 0;
  uint8_t* p = PixelAt(e.m_pImage.get(), nLeft, nTop, step);
  if (!p) return false;
  const PenColour c = ResolvePixelColour(e, nColor, nOpacity);
  // SetPixel stores the colour without blending; on 32-bit images it also replaces the alpha.
  p[FI_RGBA_BLUE] = c.bgr[FI_RGBA_BLUE];
  p[FI_RGBA_GREEN] = c.bgr[FI_RGBA_GREEN];
  p[FI_RGBA_RED] = c.bgr[FI_RGBA_RED];
  if (step == 4) p[FI_RGBA_ALPHA] = uint8_t(c.alpha);
  return true;
}

uint32_t GetPixelColor(const CImagingEngine& e, unsigned nLeft, unsigned nTop) {
  if (!IsLoaded(e)) return 0;
  unsigned step = 0;
  const uint8_t* p = PixelAt(e.m_pImage.get(), nLeft, nTop, step);
  if (!p) return 0;
  // The result is 0x00BBGGRR, with red in the low byte; 0 is returned both for black and for a
  // failed lookup.
  return uint32_t(p[FI_RGBA_RED]) | uint32_t(p[FI_RGBA_GREEN]) << 8 | uint32_t(p[FI_RGBA_BLUE]) << 16;
}

namespace {

// The flood fill over pixels of `Step` bytes.
template <unsigned Step>
bool Flood(FIBITMAP* img, unsigned sx, unsigned sy, const FloodFillArgs& a, uint32_t background,
           uint32_t backgroundAlpha) {
  const unsigned w = FreeImage_GetWidth(img), h = FreeImage_GetHeight(img);
  const size_t count = size_t(w) * size_t(h);
  BYTE* bits = FreeImage_GetBits(img);
  const size_t pitch = FreeImage_GetPitch(img);
  if (!bits) return false;
  auto pixel = [&](size_t x, size_t y) -> uint8_t* { return bits + (size_t(h) - 1 - y) * pitch + x * Step; };

  // The visited map is zeroed, one byte per pixel. Pixels are marked when pushed, so each pixel is
  // pushed at most once and the stack never needs more than count entries.
  std::unique_ptr<uint8_t[]> visited(new (std::nothrow) uint8_t[count]());
  std::unique_ptr<uint32_t[]> stack(new (std::nothrow) uint32_t[count]);
  if (!visited || !stack) return false;

  // The pixel test.
  uint8_t seed[4];
  const uint8_t* s0 = pixel(sx, sy);
  seed[FI_RGBA_BLUE] = s0[FI_RGBA_BLUE], seed[FI_RGBA_GREEN] = s0[FI_RGBA_GREEN], seed[FI_RGBA_RED] = s0[FI_RGBA_RED];
  // A 24-bit seed gets alpha 255, but only the first Step bytes are ever compared.
  seed[FI_RGBA_ALPHA] = Step == 4 ? s0[FI_RGBA_ALPHA] : 255;
  uint8_t stop[4];
  stop[FI_RGBA_BLUE] = uint8_t(a.nStopColor >> 16), stop[FI_RGBA_GREEN] = uint8_t(a.nStopColor >> 8);
  // The stop colour's alpha is 255, so on a 32-bit image only an opaque pixel of that colour stops
  // the fill.
  stop[FI_RGBA_RED] = uint8_t(a.nStopColor), stop[FI_RGBA_ALPHA] = 255;
  uint8_t lo[4], hi[4];
  const int tol = int(a.nTolerance);
  for (int i = 0; i < 4; ++i) {
    // Example: tolerance 10 around a seed byte of 5 gives the range 0..15.
    lo[i] = uint8_t(seed[i] - tol < 0 ? 0 : seed[i] - tol);
    hi[i] = uint8_t(seed[i] + tol > 255 ? 255 : seed[i] + tol);
  }
  const bool toward = a.nMode == kFloodToward;
  auto isStop = [&](const uint8_t* p) {
    for (unsigned i = 0; i < Step; ++i)
      if (p[i] != stop[i]) return false;
    return true;
  };
  auto taken = [&](const uint8_t* p) {
    // In the toward mode every pixel that is not the stop colour is taken, whatever the seed's
    // colour.
    if (toward) return !isStop(p);
    for (unsigned i = 0; i < Step; ++i)
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
    return true;
  };

  // Painting.
  uint8_t fill[4];
  fill[FI_RGBA_BLUE] = uint8_t(a.nFillColor >> 16), fill[FI_RGBA_GREEN] = uint8_t(a.nFillColor >> 8);
  fill[FI_RGBA_RED] = uint8_t(a.nFillColor), fill[FI_RGBA_ALPHA] = 255;
  const uint32_t f = OpacityToAlpha(a.nFillOpacity);
  uint8_t back[4];
  back[FI_RGBA_BLUE] = uint8_t(background >> 16), back[FI_RGBA_GREEN] = uint8_t(background >> 8);
  back[FI_RGBA_RED] = uint8_t(background), back[FI_RGBA_ALPHA] = uint8_t(backgroundAlpha);
  auto paint = [&](uint8_t* p) {
    if (toward && isStop(p)) return;  // only the seed can be a stop pixel
    if constexpr (Step == 4) {
      // With bFillReplace the fill is blended over the background colour and alpha, so the old
      // pixel does not enter the result.
      if (a.bFillReplace) {
        BlendOver32(p, back, fill, f);
      } else {
        const uint8_t old[4] = {p[0], p[1], p[2], p[3]};
        BlendOver32(p, old, fill, f);
      }
    } else {
      for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED})
        p[c] = Mix24(a.bFillReplace ? back[c] : p[c], fill[c], int(f));
    }
  };

  size_t top = 0;
  const uint32_t seedIndex = uint32_t(sx + size_t(sy) * w);
  // The seed is pushed without the test and is painted even when it fails it; in the toward mode
  // the stop check in paint keeps a stop-coloured seed unchanged.
  stack[top++] = seedIndex;
  visited[seedIndex] = 1;
  auto consider = [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= int64_t(w) || y >= int64_t(h)) return;
    const size_t i = size_t(x) + size_t(y) * w;
    if (visited[i] || !taken(pixel(size_t(x), size_t(y)))) return;
    visited[i] = 1;
    stack[top++] = uint32_t(i);
  };
  while (top > 0) {
    const uint32_t i = stack[--top];
    // The stack holds flat indices; x and y are recovered from them before painting and before
    // looking at the neighbours.
    const int64_t x = i % w, y = i / w;
    paint(pixel(size_t(x), size_t(y)));
    consider(x + 1, y);
    consider(x - 1, y);
    consider(x, y + 1);
    consider(x, y - 1);
    if (a.bDiagonal) {
      consider(x + 1, y + 1);
      consider(x + 1, y - 1);
      consider(x - 1, y + 1);
      consider(x - 1, y - 1);
    }
  }
  return true;
}

}  // namespace

bool DrawFloodFill(CImagingEngine& e, unsigned nLeft, unsigned nTop, const FloodFillArgs& args) {
  if (!HasImage(e)) return false;
  FIBITMAP* img = e.m_pImage.get();
  unsigned step = 0;
  if (!PixelAt(img, nLeft, nTop, step)) return false;
  // Indices are 32-bit, so the image must have fewer than 2^32 pixels.
  if (uint64_t(FreeImage_GetWidth(img)) * FreeImage_GetHeight(img) > 0xFFFFFFFFull) return false;
  const uint32_t background = e.m_nBackgroundColor & 0xFFFFFF;
  // The background colour and opacity matter only when bFillReplace is set.
  const uint32_t backgroundAlpha = OpacityToAlpha(int32_t(e.m_nBackgroundOpacity));
  return step == 4 ? Flood<4>(img, nLeft, nTop, args, background, backgroundAlpha)
                   : Flood<3>(img, nLeft, nTop, args, background, backgroundAlpha);
}

// The cursor accessors read and store the engine's cursor position unchanged.
int CursorX(const CImagingEngine& e) { return e.m_nCursorX; }
int CursorY(const CImagingEngine& e) { return e.m_nCursorY; }
void SetCursorX(CImagingEngine& e, int n) { e.m_nCursorX = n; }
void SetCursorY(CImagingEngine& e, int n) { e.m_nCursorY = n; }

}  // namespace ops
}  // namespace pixavon
