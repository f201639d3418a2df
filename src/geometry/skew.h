// Four-corner warp of a bitmap (the Skew member and the perspective
// thumbnails).
//
// Every source pixel is the quadrilateral its four corners map to; each
// destination pixel receives the source colour weighted by the exact area of
// its unit square that the quadrilateral covers. The corner mapping of a grid
// point (i, j) is the intersection of the line joining the points at i/W along
// the top and bottom edges with the line joining the points at j/H along the
// left and right edges. Exact and slow: meant for thumbnail-sized bitmaps.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

struct SkewCorners {
  int32_t leftTopX = 0, leftTopY = 0, leftBottomX = 0, leftBottomY = 0;
  int32_t rightTopX = 0, rightTopY = 0, rightBottomX = 0, rightBottomY = 0;
};

class CImageSkew {
 public:
  // `bitmap` is the slot the warped picture replaces. Corners are clamped into
  // the image: the left-top one to at most (W - 1, H - 1) (and not below 0);
  // the others take the image's own corner coordinate when below 1, and at
  // most W and H. All 0 gives the image's own corners (the output equals the
  // input up to rounding).
  CImageSkew(BitmapPtr& bitmap, const SkewCorners& corners, uint32_t color, int32_t opacity)
      : m_bitmap(bitmap), m_corners(corners), m_color(color), m_opacity(opacity) {}
  // False, with the bitmap unchanged, for a degenerate mapping, an empty
  // output or a failed allocation.
  bool Apply();

 private:
  BitmapPtr& m_bitmap;
  SkewCorners m_corners;
  uint32_t m_color;
  int32_t m_opacity;
};

namespace ops {

// Negative colour and opacity take the engine's background settings.
bool Skew(CImagingEngine& e, const SkewCorners& corners, int32_t nColor, int32_t nOpacity);

}  // namespace ops
}  // namespace pixavon
