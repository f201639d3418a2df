// CHistogram: how often each byte value occurs in a bitmap, counted in one
// pass, per colour channel, in the luminance and in the RGB average. It
// borrows the bitmap and changes no pixel.
//
// A pixel whose alpha byte is 0 in a 32-bit bitmap is not counted, but the
// pixel count (width * height) includes it. Luminance is
// (g * 59 + b * 11 + r * 30) / 100 and the average (b + g + r) / 3, both with
// integer divisions.
#pragma once

#include <FreeImage.h>

#include <cstdint>

namespace pixavon {

class CHistogram {
 public:
  // Counts every pixel of `bitmap` (not owned); a null bitmap leaves every
  // count 0.
  explicit CHistogram(FIBITMAP* bitmap);

  // The count table of a channel value: Red 1, Green 2, Blue 4, RGB 7 (the
  // average); every other value, Gray 16 and Alpha 32 included, the luminance.
  const uint32_t* Table(unsigned channel) const;

  int32_t RangeFrom() const { return m_from; }
  int32_t RangeTo() const { return m_to; }
  uint32_t PixelCount() const { return m_pixels; }

  uint32_t red[256] = {};
  uint32_t green[256] = {};
  uint32_t blue[256] = {};
  uint32_t luminance[256] = {};
  uint32_t average[256] = {};

 private:
  FIBITMAP* m_bitmap;
  int32_t m_from = 0, m_to = 255;
  uint32_t m_pixels = 0;
  unsigned m_width = 0, m_height = 0, m_bytesPerPixel = 0, m_step = 3;
};

}  // namespace pixavon
