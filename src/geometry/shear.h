// Parallelogram shear of a bitmap (the Shear member).
//
// The picture is drawn into the parallelogram whose upper-left, upper-right
// and lower-left corners are (max(sx, 0), max(sy, 0)), (w + min(sx, 0),
// max(-sy, 0)) and (max(-sx, 0), h + min(sy, 0)), in pixel-corner coordinates,
// over the bitmap painted in the background colour and opacity. A positive sx
// moves the top edge right by sx while the bottom edge stays at the left
// border; a negative sx moves the bottom edge instead; sy does the same
// vertically. The size never changes.
//
// Drawing: Cairo with the source as an image pattern under CAIRO_FILTER_BEST
// (a Catmull-Rom separable convolution that widens its kernel when the
// parallelogram shrinks the picture), pad extension so the picture's own edge
// pixels are what the filter reads past the border, and an anti-aliased fill
// of the parallelogram composited over the painted canvas (source over). With
// high quality the work is done at twice the size (B-spline up and down).
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

class CImageShear {
 public:
  CImageShear(FIBITMAP* image, int32_t shearX, int32_t shearY, bool highQuality, uint32_t color, int32_t opacity)
      : m_image(image),
        m_shearX(shearX),
        m_shearY(shearY),
        m_highQuality(highQuality),
        m_color(color),
        m_opacity(opacity) {}
  // True with nothing changed when both amounts are 0. False, with the image
  // unchanged, when a bitmap cannot be made, the parallelogram is flat, or the
  // work is larger than the rasteriser's 32767-pixel limit.
  bool Apply() const;

 private:
  FIBITMAP* m_image;
  int32_t m_shearX, m_shearY;
  bool m_highQuality;
  uint32_t m_color;
  int32_t m_opacity;
};

namespace ops {

// Negative colour and opacity take the engine's background settings. False
// when the drawing renderer is not available.
bool Shear(CImagingEngine& e, int32_t nShearX, int32_t nShearY, bool bHighQuality, int32_t nColor, int32_t nOpacity,
           Region region);

}  // namespace ops
}  // namespace pixavon
