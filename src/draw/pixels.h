// Single pixels, the drawing cursor and the flood fill. These work on the
// working image's bytes directly (no drawing surface): (x, y) counts from the
// top-left pixel, row y being scan line height - 1 - y; only 24-bit (blue,
// green, red) and 32-bit (blue, green, red, alpha) images are addressed, any
// other depth reports failure and changes nothing.
#pragma once

#include <cstdint>

#include "core/pen.h"
#include "engine/engine.h"

namespace pixavon {

// The blend of DrawPixel on a 32-bit pixel, in single precision: with
// m = a / 255, o = 1 - m, t = old alpha / 255 and u = o t + m, each colour
// channel becomes trunc((d o t + s m) / u) (white when u is 0) and the alpha
// trunc(u * 255). Over a fully transparent pixel the new colour is kept
// exactly. `d` is the pixel (blue, green, red, alpha), `base` the colour and
// alpha it is blended over (the pixel itself, or a replacement), s the new
// colour as blue, green, red.
void BlendOver32(uint8_t* d, const uint8_t* base, const uint8_t* s, uint32_t a);

// The fill modes of DrawFloodFill (fill table).
enum FloodMode : int32_t { kFloodOver = 0, kFloodToward = 1 };

struct FloodFillArgs {
  uint32_t nFillColor = 0;
  int32_t nFillOpacity = 100;
  bool bFillReplace = true;  // paint over the background colour instead of the pixel
  int32_t nMode = kFloodOver;
  uint32_t nTolerance = 0;  // 0 to 255
  uint32_t nStopColor = 0;
  bool bDiagonal = false;
};

namespace ops {

// nColor and nOpacity as the per-call pen arguments (negative: the pen settings).
bool DrawPixel(CImagingEngine& e, unsigned nLeft, unsigned nTop, int32_t nColor, int32_t nOpacity);
bool SetPixel(CImagingEngine& e, unsigned nLeft, unsigned nTop, int32_t nColor, int32_t nOpacity);
// red | green << 8 | blue << 16, or 0 (no image, no format, other depth, outside).
uint32_t GetPixelColor(const CImagingEngine& e, unsigned nLeft, unsigned nTop);
bool DrawFloodFill(CImagingEngine& e, unsigned nLeft, unsigned nTop, const FloodFillArgs& args);

int CursorX(const CImagingEngine& e);
int CursorY(const CImagingEngine& e);
void SetCursorX(CImagingEngine& e, int n);
void SetCursorY(CImagingEngine& e, int n);

}  // namespace ops
}  // namespace pixavon
