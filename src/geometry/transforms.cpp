#include "geometry/transforms.h"

#include "core/canvas.h"
#include "core/shear_turn.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"

namespace pixavon::ops {

bool Resize(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nResize, int32_t nResample) {
  if (!HasImage(e)) return false;
  return ScaleBitmap(e, nWidth, nHeight, nResize, nResample);
}

bool Crop(CImagingEngine& e, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight) {
  if (!HasImage(e)) return false;
  if (nWidth == 0) nWidth = FreeImage_GetWidth(e.m_pImage.get());
  if (nHeight == 0) nHeight = FreeImage_GetHeight(e.m_pImage.get());
  return e.EditImage([&](BitmapPtr& b) { return CropBitmap(b, nLeft, nTop, nWidth, nHeight); });
}

bool Expand(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor, int32_t nColor, int32_t nOpacity) {
  if (!HasImage(e)) return false;
  const int32_t color = int32_t(BackgroundColorOr(e, nColor)), opacity = BackgroundOpacityOr(e, nOpacity);
  return e.EditImage([&](BitmapPtr& b) { return ResizeCanvas(b, nWidth, nHeight, nAnchor, color, opacity, false); });
}

bool Shrink(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor) {
  return Expand(e, nWidth, nHeight, nAnchor, -1, -1);
}

bool FlipHorizontal(CImagingEngine& e, Region region) {
  return RunInRegion(e, region, [](FIBITMAP* b) { return FreeImage_FlipHorizontal(b) != FALSE; });
}

bool FlipVertical(CImagingEngine& e, Region region) {
  return RunInRegion(e, region, [](FIBITMAP* b) { return FreeImage_FlipVertical(b) != FALSE; });
}

namespace {
bool QuarterTurn(CImagingEngine& e, double angle) {
  if (!HasImage(e)) return false;
  BitmapPtr turned = TurnByShears(e.m_pImage.get(), angle, nullptr);
  if (!turned) return false;
  CopyMetadataForReplacement(e.m_pImage.get(), turned.get());
  e.ReplaceImage(std::move(turned));
  return true;
}
}  // namespace

bool RotateLeft(CImagingEngine& e) { return QuarterTurn(e, 90); }
bool RotateRight(CImagingEngine& e) { return QuarterTurn(e, -90); }

}  // namespace pixavon::ops
