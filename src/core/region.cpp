/*
 * ExtractRegion fits a Region to the image and returns either the image itself, to be changed in
 * place, or a copy of the rectangle. PasteBack and ReplaceRegion then put the results back.
 * ApplyByteTables maps the colour bytes through per-channel tables, on the pool, and
 * CChannelLookupTable feeds it one shared table.
 */
#include "core/region.h"

#include "engine/bitmaps.h"
#include "engine/properties.h"

namespace pixavon {

bool HasImageCheck(CImagingEngine& e) { return ops::HasImage(e); }

WorkingRegion ExtractRegion(FIBITMAP* image, Region& r) {
  if (!image) return WorkingRegion();
  uint32_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // All four zero selects the whole image, with `r` left unchanged.
  if (r.nLeft == 0 && r.nTop == 0 && r.nWidth == 0 && r.nHeight == 0) return WorkingRegion(image, false, r);
  if (r.nLeft >= w || r.nTop >= h) return WorkingRegion(image, false, r);
  if (r.nWidth == 0) r.nWidth = w;
  if (r.nHeight == 0) r.nHeight = h;
  // The earlier check keeps nLeft below w, so w - nLeft cannot wrap. For example, w 100, nLeft 90
  // and nWidth 50 gives nWidth 10.
  if (r.nWidth > w - r.nLeft) r.nWidth = w - r.nLeft;
  if (r.nHeight > h - r.nTop) r.nHeight = h - r.nTop;
  FIBITMAP* copy = FreeImage_Copy(image, int(r.nLeft), int(r.nTop), int(r.nLeft + r.nWidth), int(r.nTop + r.nHeight));
  // If the copy cannot be made, the whole image is processed in place rather than failing.
  if (!copy) return WorkingRegion(image, false, r);
  return WorkingRegion(copy, true, r);
}

bool WorkingRegion::PasteBack(FIBITMAP* dest) const {
  // A region that is not a copy was changed in place, so there is nothing to paste.
  if (!m_copy) return true;
  return FreeImage_Paste(dest, m_image, int(m_region.nLeft), int(m_region.nTop), 256) != FALSE;
}

bool ReplaceRegion(CImagingEngine& e, const WorkingRegion& region, BitmapPtr result) {
  if (!result) return false;
  // The result covers the whole image, so it takes over as the working image after the metadata is
  // carried across.
  if (!region.IsCopy()) {
    CopyMetadataForReplacement(e.m_pImage.get(), result.get());
    e.ReplaceImage(std::move(result));
    return true;
  }
  return FreeImage_Paste(e.m_pImage.get(), result.get(), int(region.Bounds().nLeft), int(region.Bounds().nTop), 256) !=
         FALSE;
}

bool ApplyByteTables(FIBITMAP* image, const uint8_t (&blue)[256], const uint8_t (&green)[256],
                     const uint8_t (&red)[256], bool doRed, bool doGreen, bool doBlue) {
  if (!image) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  if (w == 0 || h == 0) return false;
  const unsigned step = PixelStep(image);
  ForRowPieces(w, h, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      // Each row is treated alike, so bottom-up scan-line order does not matter.
      BYTE* p = FreeImage_GetScanLine(image, int(y));
      if (!p) continue;
      if (doRed && doGreen && doBlue) {
        for (unsigned x = 0; x < w; ++x, p += step) {
          p[FI_RGBA_BLUE] = blue[p[FI_RGBA_BLUE]];
          p[FI_RGBA_GREEN] = green[p[FI_RGBA_GREEN]];
          p[FI_RGBA_RED] = red[p[FI_RGBA_RED]];
        }
        continue;
      }
      for (unsigned x = 0; x < w; ++x, p += step) {
        if (doBlue) p[FI_RGBA_BLUE] = blue[p[FI_RGBA_BLUE]];
        if (doGreen) p[FI_RGBA_GREEN] = green[p[FI_RGBA_GREEN]];
        if (doRed) p[FI_RGBA_RED] = red[p[FI_RGBA_RED]];
      }
    }
  });
  return true;
}

bool CChannelLookupTable::Apply() const {
  uint8_t table[256];
  // Only the low byte of each entry is kept. For example, 300 becomes 44.
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(entry[i]);
  return ApplyByteTables(m_image, table, table, table, m_red, m_green, m_blue);
}

}  // namespace pixavon
