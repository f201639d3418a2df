/*
 * Implements the shared test helpers on FreeImage. GetPixel and SetPixel turn top-left coordinates
 * into FreeImage's bottom-up scan lines, and MakeBitmap fills every pixel through SetPixel.
 */
#include "support/test_support.h"

#include <random>

namespace pixavon::test {

BitmapPtr MakeBitmap(unsigned width, unsigned height, unsigned bpp, uint32_t color, uint8_t alpha) {
  EnsureFreeImage();
  // Bits 16 to 23 go to blue and the low byte to red, so 0x0000FF gives red.
  BitmapPtr b(FreeImage_Allocate(int(width), int(height), int(bpp)));
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      SetPixel(b.get(), x, y, Pixel{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), alpha});
  return b;
}

Pixel GetPixel(FIBITMAP* bmp, unsigned x, unsigned y) {
  // 3 bytes a pixel for 24-bit, 4 for 32-bit.
  unsigned step = FreeImage_GetBPP(bmp) / 8;
  const BYTE* p = FreeImage_GetScanLine(bmp, int(FreeImage_GetHeight(bmp) - 1 - y)) + x * step;
  return Pixel{p[FI_RGBA_BLUE], p[FI_RGBA_GREEN], p[FI_RGBA_RED], uint8_t(step == 4 ? p[FI_RGBA_ALPHA] : 255)};
}

void SetPixel(FIBITMAP* bmp, unsigned x, unsigned y, Pixel px) {
  unsigned step = FreeImage_GetBPP(bmp) / 8;
  BYTE* p = FreeImage_GetScanLine(bmp, int(FreeImage_GetHeight(bmp) - 1 - y)) + x * step;
  p[FI_RGBA_BLUE] = px.b;
  p[FI_RGBA_GREEN] = px.g;
  p[FI_RGBA_RED] = px.r;
  if (step == 4) p[FI_RGBA_ALPHA] = px.a;
}

TempDir::TempDir() {
  std::random_device rd;
  // Two random draws in the name make clashes between runs unlikely.
  m_path = std::filesystem::temp_directory_path() / ("pixavon-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(m_path, ec);
}

void StoredPosition(int o, unsigned w, unsigned h, unsigned x, unsigned y, unsigned& sx, unsigned& sy) {
  switch (o) {
    case 2: sx = w - 1 - x, sy = y; break;
    case 3: sx = w - 1 - x, sy = h - 1 - y; break;
    case 4: sx = x, sy = h - 1 - y; break;
    // For orientations 5 to 8 the stored picture is h x w. With case 6, w 4, h 3, displayed (0, 0)
    // is stored (0, 3).
    case 5: sx = y, sy = x; break;
    case 6: sx = y, sy = w - 1 - x; break;
    case 7: sx = h - 1 - y, sy = w - 1 - x; break;
    case 8: sx = h - 1 - y, sy = x; break;
    default: sx = x, sy = y; break;
  }
}

}  // namespace pixavon::test
