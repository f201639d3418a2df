// Helpers shared by the tests: small bitmaps made in memory, pixel access in
// top-left coordinates, and temporary folders.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/engine.h"

namespace pixavon::test {

// A bitmap of the given depth (24 or 32) filled with one colour (0x00BBGGRR)
// and alpha.
BitmapPtr MakeBitmap(unsigned width, unsigned height, unsigned bpp, uint32_t color = 0, uint8_t alpha = 255);
// Pixel at (x, y) from the top-left: blue, green, red, alpha (255 for 24-bit).
struct Pixel {
  uint8_t b, g, r, a;
  bool operator==(const Pixel&) const = default;
};
Pixel GetPixel(FIBITMAP* bmp, unsigned x, unsigned y);
void SetPixel(FIBITMAP* bmp, unsigned x, unsigned y, Pixel p);

// Where the displayed pixel (x, y) of a w x h upright picture lies in the
// stored picture of EXIF orientation o (w x h, or h x w for 5 to 8).
void StoredPosition(int o, unsigned w, unsigned h, unsigned x, unsigned y, unsigned& sx, unsigned& sy);

// A fresh temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

}  // namespace pixavon::test
