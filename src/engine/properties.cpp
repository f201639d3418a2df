/*
 * Reads and sets the working image's properties and the engine settings kept beside it. Most
 * getters go through IsLoaded and answer 0, false, or all-ones for Transparency when no image with
 * a nonzero format is loaded; the format default, web filter and background values are answered
 * regardless. JPEG quality and progressive share m_nJPEGFlags, so each setter keeps the other's
 * bits.
 */
#include "engine/properties.h"

#include "engine/formats.h"

#include <memory>
#include <new>
#include <vector>

namespace pixavon::ops {

bool HasImage(CImagingEngine& e) {
  if (e.m_pImage) return true;
  return Fail(e, ErrorCode::NoImage, "no image");
}

// An image whose format is 0 counts as not loaded.
bool IsLoaded(const CImagingEngine& e) { return e.m_pImage && e.m_nFormat != 0; }

void Reset(CImagingEngine& e) { e.ResetState(); }

unsigned Width(const CImagingEngine& e) { return IsLoaded(e) ? FreeImage_GetWidth(e.m_pImage.get()) : 0; }
unsigned Height(const CImagingEngine& e) { return IsLoaded(e) ? FreeImage_GetHeight(e.m_pImage.get()) : 0; }

uint32_t PixelCount(const CImagingEngine& e) {
  if (!IsLoaded(e)) return 0;
  return uint32_t(FreeImage_GetWidth(e.m_pImage.get())) * uint32_t(FreeImage_GetHeight(e.m_pImage.get()));
}

float MegaPixels(const CImagingEngine& e) {
  if (!IsLoaded(e)) return 0;
  float h = float(FreeImage_GetHeight(e.m_pImage.get()));
  float w = float(FreeImage_GetWidth(e.m_pImage.get()));
  // For example, 4000 by 3000 pixels gives 12.0.
  return h * w / 1000000.0f;
}

unsigned BitsPerPixel(const CImagingEngine& e) { return IsLoaded(e) ? e.m_nBitsPerPixel : 0; }

uint32_t ColorCount(const CImagingEngine& e) {
  if (!IsLoaded(e)) return 0;
  FIBITMAP* img = e.m_pImage.get();
  unsigned w = FreeImage_GetWidth(img), h = FreeImage_GetHeight(img);
  // Also keeps the division below from dividing by zero.
  if (w == 0) return 0;
  // One byte per possible 24-bit colour: the count is one pass over the pixels.
  std::unique_ptr<uint8_t[]> seen(new (std::nothrow) uint8_t[16777217]());
  // nothrow turns a failed allocation into a count of 0.
  if (!seen) return 0;
  // FreeImage_GetLine gives the bytes of pixel data in a scan line, so 100 pixels at 24 bits give
  // 300 / 100 = 3; only 4 steps by four.
  unsigned bpp = FreeImage_GetLine(img) / w;
  unsigned step = bpp == 4 ? 4 : 3;
  uint32_t count = 0;
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* p = FreeImage_GetScanLine(img, y);
    for (unsigned x = 0; x < w; ++x, p += step) {
      // Alpha is not in the key: pixels that differ only in alpha count as one colour.
      uint32_t key = uint32_t(p[FI_RGBA_BLUE]) << 16 | uint32_t(p[FI_RGBA_GREEN]) << 8 | p[FI_RGBA_RED];
      if (!seen[key]) {
        seen[key] = 1;
        ++count;
      }
    }
  }
  return count;
}

int Format(const CImagingEngine& e) { return IsLoaded(e) ? e.m_nFormat : 0; }
int FormatOriginal(const CImagingEngine& e) { return IsLoaded(e) ? e.m_nFormatOriginal : 0; }
int FormatDefault(const CImagingEngine& e) { return e.m_nFormatDefault; }
unsigned Frames(const CImagingEngine& e) { return IsLoaded(e) ? e.m_nFrames : 0; }
unsigned Frame(const CImagingEngine& e) { return IsLoaded(e) ? e.m_nFrame : 0; }
bool HasMultipleFrames(const CImagingEngine& e) { return IsLoaded(e) && e.m_bHasMultipleFrames; }
bool IsAnimated(const CImagingEngine& e) { return IsLoaded(e) && e.m_bIsAnimated; }
bool IsCMYK(const CImagingEngine& e) { return IsLoaded(e) && e.m_bIsCMYK; }
// Tests m_pImage alone, not IsLoaded; 2 is kFormatJPEG.
bool IsJPEG(const CImagingEngine& e) { return e.m_pImage && e.m_nFormat == 2; }
bool IsConverted(const CImagingEngine& e) { return IsLoaded(e) && e.m_nFormatOriginal != e.m_nFormat; }
// Depends only on the 32-bit depth, not on the alpha values.
bool IsTransparent(const CImagingEngine& e) { return IsLoaded(e) && FreeImage_GetBPP(e.m_pImage.get()) == 32; }

uint32_t Transparency(const CImagingEngine& e) { return IsTransparent(e) ? e.m_nTransparencyColor : 0xFFFFFFFFu; }

bool WebFilter(const CImagingEngine& e) { return e.m_bWebFilter; }

void SetWebFilter(CImagingEngine& e, bool bOn) {
  e.m_bWebFilter = bOn;
  if (!bOn) return;
  // Turning the filter on moves a non-web output or default format to JPEG; turning it off
  // restores neither.
  if (!IsWebFormat(e.m_nFormat)) e.m_nFormat = 2;
  if (!IsWebFormat(e.m_nFormatDefault)) e.m_nFormatDefault = 2;
}

// m_nJPEGFlags holds the writer's quality code in its low bits and the
// progressive bit 0x2000.
constexpr int32_t kProgressive = 0x2000;

unsigned JPEGQuality(const CImagingEngine& e) {
  if (!IsLoaded(e)) return 0;
  int32_t q = e.m_nJPEGFlags & ~kProgressive;
  // Quality values 1 to 100 are stored as they are; the other codes map as below, and anything
  // else, 0 and 256 included, reads as 75.
  if (q >= 1 && q <= 100) return unsigned(q);
  switch (q) {
    case 128: return 100;
    case 512: return 50;
    case 1024: return 25;
    case 2048: return 10;
    default: return 75;
  }
}

void SetJPEGQuality(CImagingEngine& e, unsigned nQuality) {
  if (!IsLoaded(e)) return;
  int32_t code;
  switch (nQuality) {
    case 0: code = 0; break;
    case 10: code = 2048; break;
    case 25: code = 1024; break;
    case 50: code = 512; break;
    case 75: code = 256; break;
    case 100: code = 128; break;
    // Values above 100 store 0, which JPEGQuality then reads as 75.
    default: code = nQuality <= 100 ? int32_t(nQuality) : 0;
  }
  e.m_nJPEGFlags = code | (e.m_nJPEGFlags & kProgressive);
}

bool JPEGProgressive(const CImagingEngine& e) { return IsLoaded(e) && (e.m_nJPEGFlags & kProgressive) != 0; }

void SetJPEGProgressive(CImagingEngine& e, bool bOn) {
  if (!IsLoaded(e)) return;
  if (bOn)
    e.m_nJPEGFlags |= kProgressive;
  else
    e.m_nJPEGFlags &= ~kProgressive;
}

uint32_t BackgroundColor(const CImagingEngine& e) { return e.m_nBackgroundColor; }
unsigned BackgroundOpacity(const CImagingEngine& e) { return e.m_nBackgroundOpacity; }

void SetBackgroundColor(CImagingEngine& e, uint32_t nColor, int nOpacity) {
  // A colour above 24 bits becomes 0xFFFFFF; a negative opacity leaves the opacity unchanged, and
  // one above 100 is clamped to 100.
  e.m_nBackgroundColor = nColor < 0x1000000 ? nColor : 0xFFFFFF;
  if (nOpacity >= 0) e.m_nBackgroundOpacity = nOpacity > 100 ? 100u : unsigned(nOpacity);
}

}  // namespace pixavon::ops
