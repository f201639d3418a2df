/*
 * Clear and Opacity repaint the working image in place, resolving colour and opacity through
 * BackgroundColorOr and BackgroundOpacityOr. Clear fills a rectangle through CImageFill. Opacity
 * composites a copy of a region over a freshly filled canvas and pastes the result back.
 */
#include "geometry/clear_opacity.h"

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "engine/properties.h"

namespace pixavon::ops {

bool Clear(CImagingEngine& e, int32_t nColor, int32_t nOpacity, Region rect) {
  if (!HasImage(e)) return false;
  uint32_t w = FreeImage_GetWidth(e.m_pImage.get()), h = FreeImage_GetHeight(e.m_pImage.get());
  if (rect.nLeft >= w || rect.nTop >= h) return false;
  // Sizes past the edge (negative ones read as very large) run to the edge.
  uint32_t width = rect.nWidth > w - rect.nLeft ? 0 : rect.nWidth;
  // With w=100, nLeft=90 and nWidth=20, 20 exceeds the 10 columns left, so the width becomes 0;
  // the height follows the same rule.
  uint32_t height = rect.nHeight > h - rect.nTop ? 0 : rect.nHeight;
  return CImageFill(e.m_pImage.get(), int32_t(BackgroundColorOr(e, nColor)), BackgroundOpacityOr(e, nOpacity),
                    int32_t(rect.nLeft), int32_t(rect.nTop), int32_t(width), int32_t(height))
      .Fill();
}

bool Opacity(CImagingEngine& e, uint32_t nOpacity, int32_t nColor, int32_t nBackgroundOpacity, Region region) {
  if (!HasImage(e)) return false;
  uint32_t color = BackgroundColorOr(e, nColor);
  int32_t backgroundOpacity = BackgroundOpacityOr(e, nBackgroundOpacity);
  WorkingRegion r = ExtractRegion(e.m_pImage.get(), region);
  FIBITMAP* image = r.Image();
  if (!image) return false;
  uint32_t w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image), bpp = FreeImage_GetBPP(image);
  if (w == 0 || h == 0 || bpp == 0) return false;
  // The canvas matches the region's size and depth, so the composite at (0,0) covers it exactly.
  BitmapPtr canvas(FreeImage_Allocate(int(w), int(h), int(bpp)));
  if (!canvas) return false;
  CImageFill(canvas.get(), int32_t(color), backgroundOpacity).Fill();
  // Above 100 acts as 100 (the compositor reads the opacity unsigned).
  int32_t opacity = nOpacity > 100 ? 100 : int32_t(nOpacity);
  if (!CImageCompositor(canvas.get(), image, 0, 0, opacity).Blend()) return false;
  // An alpha of 256 makes FreeImage_Paste copy the canvas over the image without blending.
  return FreeImage_Paste(e.m_pImage.get(), canvas.get(), int(region.nLeft), int(region.nTop), 256) != FALSE;
}

}  // namespace pixavon::ops
