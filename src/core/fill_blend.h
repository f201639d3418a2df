// Fill, blend and depth helpers shared by every family. They work on 24- or
// 32-bit FreeImage bitmaps, never on the engine record.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// Converts an opacity percentage to alpha: values above 100, and negative
// ones (compared unsigned), count as 100; 50 gives 127.
inline uint32_t OpacityToAlpha(int32_t opacity) {
  uint32_t o = uint32_t(opacity);
  return (o > 100 ? 100u : o) * 255 / 100;
}

// Paints a rectangle in one colour (0x00BBGGRR) and, on 32-bit bitmaps, one
// opacity. Width or height 0 runs to the edge.
class CImageFill {
 public:
  CImageFill(FIBITMAP* target, int32_t color, int32_t opacity, int32_t left = 0, int32_t top = 0, int32_t width = 0,
             int32_t height = 0)
      : m_target(target),
        m_color(color),
        m_opacity(opacity),
        m_left(left),
        m_top(top),
        m_width(width),
        m_height(height) {}
  // With only32Bit a bitmap that is not 32-bit is left alone (true).
  bool Fill(bool only32Bit = false) const;

 private:
  FIBITMAP* m_target;
  int32_t m_color, m_opacity, m_left, m_top, m_width, m_height;
};

// Blends a source bitmap over a destination at (x, y), optionally cropping the
// source and resizing it (Exact 0, Fit 1, Zoom 2) first.
class CImageCompositor {
 public:
  CImageCompositor(FIBITMAP* dest, FIBITMAP* source, int32_t x, int32_t y, int32_t opacity = 100)
      : m_dest(dest), m_source(source), m_x(x), m_y(y), m_opacity(opacity) {}
  void SetCrop(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    m_cropLeft = left, m_cropTop = top, m_cropWidth = width, m_cropHeight = height;
  }
  void SetResize(int32_t mode, FREE_IMAGE_FILTER filter, uint32_t width, uint32_t height) {
    m_resize = mode;
    m_filter = filter;
    m_targetWidth = width > 65536 ? 65536 : width;
    m_targetHeight = height > 65536 ? 65536 : height;
  }
  bool Blend();

 private:
  FIBITMAP* m_dest;
  FIBITMAP* m_source;
  int32_t m_x, m_y, m_opacity;
  uint32_t m_cropLeft = 0, m_cropTop = 0, m_cropWidth = 0, m_cropHeight = 0;
  int32_t m_resize = 0;
  FREE_IMAGE_FILTER m_filter = FILTER_CATMULLROM;
  uint32_t m_targetWidth = 0, m_targetHeight = 0;
};

// The per-pixel blend of the compositor, for one pixel: source colour and
// alpha S (already scaled by the opacity) over a destination pixel.
void BlendPixel32(BYTE* dest, const BYTE* src, uint32_t S);
void BlendPixel24(BYTE* dest, const BYTE* src, uint32_t S);

// Brings a bitmap to 32 bits (want32) or 24 bits; a 32-bit bitmap made 24-bit
// is first flattened over `color`. The bitmap is replaced in place.
bool ConvertBitmapDepth(FIBITMAP*& bitmap, bool want32, uint32_t color);
bool ConvertBitmapDepth(BitmapPtr& bitmap, bool want32, uint32_t color);

}  // namespace pixavon
