#include "geometry/rotate.h"

#include <cmath>

#include "core/canvas.h"
#include "core/pixels.h"
#include "core/rescale.h"
#include "core/shear_turn.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"

namespace pixavon {

bool RotateBitmap(BitmapPtr& bitmap, float degrees, int32_t mode, uint32_t color, int32_t opacity) {
  if (!bitmap || !std::isfinite(degrees)) return false;
  uint32_t W = FreeImage_GetWidth(bitmap.get()), H = FreeImage_GetHeight(bitmap.get());
  if (W == 0 || H == 0) return false;

  BitmapPtr rotated;
  if (mode == kRotateMask) {
    // The angle goes to FreeImage as it is: the picture turns in FreeImage's
    // own sense, and the uncovered corners are filled by mirroring.
    rotated.reset(FreeImage_RotateEx(bitmap.get(), degrees, 0, 0, W * 0.5, H * 0.5, FALSE));
    if (!rotated) return false;
  } else {
    RGBQUAD background{};
    background.rgbBlue = BYTE((color >> 16) & 0xFF);
    background.rgbGreen = BYTE((color >> 8) & 0xFF);
    background.rgbRed = BYTE(color & 0xFF);
    background.rgbReserved = 0;
    float x = degrees;
    if (x < -360)
      x = 0;
    else if (x > 360)
      x = 360;
    else if (x < 0)
      x += 360;
    // The background is read as one pixel of the bitmap's layout: wider
    // pixels than an RGBQUAD keep FreeImage's own call, as they always had.
    if (BytesPerPixel(bitmap.get()) <= sizeof background)
      rotated = TurnByShears(bitmap.get(), 360 - x, &background);
    else
      rotated.reset(FreeImage_Rotate(bitmap.get(), 360 - x, &background));
    if (!rotated) return false;

    uint32_t RW = FreeImage_GetWidth(rotated.get()), RH = FreeImage_GetHeight(rotated.get());
    BitmapPtr sized;
    if (mode == kRotateFit) {
      if (RW > W || RH > H) {
        uint64_t width = RW, height = RH;
        if (RW > W) height = uint64_t(RH) * W / RW, width = W;
        if (height > H) width = width * H / height, height = H;
        if (width && height) sized = RescaleLikeFreeImage(rotated.get(), int(width), int(height), FILTER_CATMULLROM);
      }
    } else if (mode == kRotateResize) {
      if (RW != W || RH != H) sized = RescaleLikeFreeImage(rotated.get(), int(W), int(H), FILTER_CATMULLROM);
    } else if (mode == kRotateCrop) {
      if (RW >= W && RH >= H) {
        int left = int((RW - W) / 2), top = int((RH - H) / 2);
        sized.reset(FreeImage_Copy(rotated.get(), left, top, left + int(W), top + int(H)));
      }
    }
    // A failed rescale or cut keeps the uncut turned picture.
    if (sized) rotated = std::move(sized);
  }
  CopyMetadataForReplacement(bitmap.get(), rotated.get());
  return PlaceOnBackground(bitmap, std::move(rotated), color, opacity);
}

bool StraightenBitmap(BitmapPtr& bitmap, float degrees, uint32_t color, int32_t opacity) {
  if (!bitmap || std::isnan(degrees)) return false;
  int64_t W = FreeImage_GetWidth(bitmap.get()), H = FreeImage_GetHeight(bitmap.get());
  if (W == 0 || H == 0) return false;
  float x = degrees < -45 ? -45.0f : (degrees > 45 ? 45.0f : degrees);
  const double pi = 3.141592653589793;
  double theta = std::fabs(double(x)) * pi / 180;
  double mx = (H * std::sin(theta) + W * std::cos(theta) - W) * 0.5;
  double my = (H * std::cos(theta) + W * std::sin(theta) - H) * 0.5;
  int64_t cx = int64_t(mx), cy = int64_t(my);
  // The margins must leave a picture: a long thin image turned far can have
  // a margin beyond its half (or a negative one), which leaves nothing to cut.
  if (cx < 0 || cy < 0 || 2 * cx >= W || 2 * cy >= H) return false;
  double a = x > 0 ? 360 - double(x) : -double(x);
  BitmapPtr rotated(FreeImage_RotateEx(bitmap.get(), a, 0, 0, W * 0.5, H * 0.5, FALSE));
  if (!rotated) return false;
  BitmapPtr cut(FreeImage_Copy(rotated.get(), int(cx), int(cy), int(W - cx), int(H - cy)));
  rotated.reset();
  if (!cut) return false;
  return PlaceOnBackground(bitmap, std::move(cut), color, opacity);
}

namespace ops {

bool Rotate(CImagingEngine& e, float nDegrees, int32_t nRotation, int32_t nColor, int32_t nOpacity) {
  if (nDegrees == 0) return true;
  if (!HasImage(e)) return false;
  const uint32_t color = BackgroundColorOr(e, nColor);
  const int32_t opacity = BackgroundOpacityOr(e, nOpacity);
  return e.EditImage([&](BitmapPtr& b) { return RotateBitmap(b, nDegrees, nRotation, color, opacity); });
}

bool Straighten(CImagingEngine& e, float nDegrees, int32_t nColor, int32_t nOpacity) {
  if (nDegrees == 0) return true;
  if (!HasImage(e)) return false;
  const uint32_t color = BackgroundColorOr(e, nColor);
  const int32_t opacity = BackgroundOpacityOr(e, nOpacity);
  return e.EditImage([&](BitmapPtr& b) { return StraightenBitmap(b, nDegrees, color, opacity); });
}

}  // namespace ops
}  // namespace pixavon
