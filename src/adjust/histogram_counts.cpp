/*
 * Fills the CHistogram count tables in one pass over every scan line, reading red, green and blue
 * through the FI_RGBA_* offsets.
 */
#include "adjust/histogram_counts.h"

#include "core/region.h"

namespace pixavon {

CHistogram::CHistogram(FIBITMAP* bitmap) : m_bitmap(bitmap) {
  if (!m_bitmap) return;
  m_width = FreeImage_GetWidth(m_bitmap);
  m_height = FreeImage_GetHeight(m_bitmap);
  m_pixels = m_width * m_height;
  m_bytesPerPixel = BytesPerPixel(m_bitmap);
  // Any depth other than 4 bytes per pixel is walked 3 bytes at a time, and only 4-byte pixels are
  // tested for alpha.
  m_step = m_bytesPerPixel == 4 ? 4 : 3;
  const bool alpha = m_step == 4;
  for (unsigned y = 0; y < m_height; ++y) {
    const BYTE* p = FreeImage_GetScanLine(m_bitmap, int(y));
    if (!p) continue;
    for (unsigned x = 0; x < m_width; ++x, p += m_step) {
      if (alpha && p[FI_RGBA_ALPHA] == 0) continue;
      unsigned r = p[FI_RGBA_RED], g = p[FI_RGBA_GREEN], b = p[FI_RGBA_BLUE];
      ++red[r];
      ++green[g];
      ++blue[b];
      ++luminance[(g * 59 + b * 11 + r * 30) / 100];
      ++average[(b + g + r) / 3];
    }
  }
}

const uint32_t* CHistogram::Table(unsigned channel) const {
  switch (channel) {
    case kRed: return red;
    case kGreen: return green;
    case kBlue: return blue;
    case kRGB: return average;
    default: return luminance;
  }
}

}  // namespace pixavon
