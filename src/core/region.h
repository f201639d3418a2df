// The region frame of the area-limited members, and the per-channel lookup
// table of the simplest tone adjustments.
//
// Region: four unsigned values nLeft, nTop, nWidth, nHeight in image
// coordinates (top-left origin). All four 0 means the whole image, changed in
// place. A left or top outside the image also means the whole image (not an
// error). A width or height of 0 runs to the edge, and one that is too large is
// cut at the edge. Otherwise the rectangle is copied, processed and pasted
// back; if the copy cannot be made the whole image is processed in place.
//
// Pixels: bytes per pixel = FreeImage_GetLine / width; 4 means blue, green,
// red, alpha; anything else is read as 3 bytes blue, green, red.
//
// Arithmetic terms: clamp takes values of 256 or more to 255 and 0 or less to
// 0; truncate converts toward zero; round adds 0.5 to a positive value (or
// subtracts 0.5 from a value of 0 or less) and truncates; integer divisions
// truncate toward zero.
//
// Channel mask: Red 1, Green 2, Blue 4, RGB 7, Gray 16, Alpha 32.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/pixels.h"
#include "engine/engine.h"

namespace pixavon {

struct Region {
  uint32_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
};

enum ChannelBits : unsigned { kRed = 1, kGreen = 2, kBlue = 4, kRGB = 7, kGray = 16, kAlpha = 32 };

// The pixels an operation sees: the working image itself or a copy of the
// rectangle, which is unloaded when the object goes.
class WorkingRegion {
 public:
  WorkingRegion() = default;
  WorkingRegion(FIBITMAP* image, bool copy, const Region& r) : m_image(image), m_copy(copy), m_region(r) {}
  WorkingRegion(const WorkingRegion&) = delete;
  WorkingRegion& operator=(const WorkingRegion&) = delete;
  WorkingRegion(WorkingRegion&& o) noexcept : m_image(o.m_image), m_copy(o.m_copy), m_region(o.m_region) {
    o.m_image = nullptr;
    o.m_copy = false;
  }
  ~WorkingRegion() {
    if (m_copy && m_image) FreeImage_Unload(m_image);
  }

  FIBITMAP* Image() const { return m_image; }
  bool IsCopy() const { return m_copy; }
  const Region& Bounds() const { return m_region; }

  // Pastes a processed copy back into `dest` at the region's position (no
  // blending); true at once when the pixels were changed in place.
  bool PasteBack(FIBITMAP* dest) const;

 private:
  FIBITMAP* m_image = nullptr;
  bool m_copy = false;
  Region m_region;
};

// Region extraction; `r` may have its width and height changed.
WorkingRegion ExtractRegion(FIBITMAP* image, Region& r);

// The whole frame for algorithms that change the region in place:
// HasImage, ExtractRegion, run, paste back. `algorithm(FIBITMAP*)` returns
// success; on failure the working image stays as it was.
template <typename F>
bool RunInRegion(CImagingEngine& e, Region r, F&& algorithm);

// For algorithms that produce a new bitmap from the region: the new bitmap
// replaces the working image when the region is the whole image, else it is
// pasted back at the region's position (and unloaded).
bool ReplaceRegion(CImagingEngine& e, const WorkingRegion& region, BitmapPtr result);

// Maps the blue, green and red bytes of every pixel of `image` (24 or 32 bits)
// through their own 256-entry tables, for the channels selected; the alpha
// byte is never touched. Rows go to the pool. False without pixels.
bool ApplyByteTables(FIBITMAP* image, const uint8_t (&blue)[256], const uint8_t (&green)[256],
                     const uint8_t (&red)[256], bool doRed, bool doGreen, bool doBlue);

// One 256-entry table shared by the selected colour channels (red, green, blue
// bits of the channel mask). The alpha byte is never touched.
class CChannelLookupTable {
 public:
  CChannelLookupTable(FIBITMAP* region, unsigned channels) : m_image(region) {
    m_red = channels & kRed;
    m_green = channels & kGreen;
    m_blue = channels & kBlue;
  }
  int32_t entry[256] = {};
  bool Apply() const;

 private:
  FIBITMAP* m_image;
  bool m_red, m_green, m_blue;
};

bool HasImageCheck(CImagingEngine& e);  // same as ops::HasImage: records NoImage when false

template <typename F>
bool RunInRegion(CImagingEngine& e, Region r, F&& algorithm) {
  if (!HasImageCheck(e)) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!region.Image()) return false;
  if (!algorithm(region.Image())) return false;
  return region.PasteBack(e.m_pImage.get());
}

}  // namespace pixavon
