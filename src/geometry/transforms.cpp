/*
 * Resizes, crops, expands, flips and quarter-turns the engine's working image. Each operation
 * first checks that an image exists. Flips run through RunInRegion, crop and canvas changes run
 * through EditImage, and rescaling and turning build a new bitmap that is handed to ReplaceImage.
 */
#include "geometry/transforms.h"

#include <algorithm>
#include <string>

#include "core/canvas.h"
#include "core/rescale.h"
#include "core/shear_turn.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"

namespace pixavon::ops {

namespace {

std::string Size(uint64_t w, uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// The Resize rules on the working image: mode Exact 0 (and any other value),
// Fit 1 (only shrinks, keeps the aspect ratio), Zoom 2 (only enlarges until
// both sizes are covered); resample is an interpolation value. Requested sizes
// above 65536 count as 65536.
bool ScaleImage(CImagingEngine& e, uint32_t width, uint32_t height, int32_t mode, int32_t resample) {
  FIBITMAP* image = e.m_pImage.get();
  if (!image) return false;
  // 64-bit arithmetic: the products below reach 2^32 for the largest sizes.
  uint64_t nW = std::min(width, kMaxCanvasSide), nH = std::min(height, kMaxCanvasSide);
  uint64_t W = FreeImage_GetWidth(image), H = FreeImage_GetHeight(image);
  if (W == 0 || H == 0) return false;
  // In Exact mode, a single zero side gives a zero target and fails below instead.
  if (nW == 0 && nH == 0) return Fail(e, ErrorCode::BadArgument, "nWidth and nHeight are both 0");
  uint64_t tw = nW, th = nH;
  if (mode == 1) {
    if (W <= nW && H <= nH) return true;
    tw = W, th = H;
    // Fit example: a 4000 x 3000 image with nW = nH = 1000 gives 1000 x 750. If nW is 0, only nH
    // limits the result: nH = 500 gives 666 x 500.
    if (nW != 0 && W > nW) tw = nW, th = H * nW / W;
    if (nH != 0 && th > nH) tw = tw * nH / th, th = nH;
  } else if (mode == 2) {
    if (W >= nW && H >= nH) return true;
    tw = W, th = H;
    // Zoom example: a 400 x 300 image with nW = nH = 800 first becomes 800 x 600, and the next
    // line raises it to 1066 x 800.
    if (nW != 0 && W < nW) tw = nW, th = H * nW / W;
    if (nH != 0 && th < nH) tw = tw * nH / th, th = nH;
  }
  // Integer division can reach 0. Fitting a 1000 x 1 image to width 10 gives a height of 1 * 10 /
  // 1000 = 0.
  if (tw == 0 || th == 0)
    return Fail(e, ErrorCode::BadArgument, "the new size " + Size(tw, th) + " of a " + Size(W, H) + " image is empty");
  // Asking for the current size counts as a bad argument, not a success.
  if (tw == W && th == H) return Fail(e, ErrorCode::BadArgument, "the image is already " + Size(W, H));
  // A working image never grows beyond 65536 on a side.
  if (tw > kMaxCanvasSide || th > kMaxCanvasSide)
    return NoteFailure(ErrorCode::TooLarge,
                       Size(tw, th) + " exceeds " + std::to_string(kMaxCanvasSide) + " pixels a side");
  BitmapPtr scaled(RescaleBitmap(image, tw, th, FilterFromResample(resample)));
  if (!scaled) return Fail(e, ErrorCode::OutOfMemory, "cannot rescale to " + Size(tw, th));
  e.ReplaceImage(std::move(scaled));
  return true;
}

}  // namespace

bool Resize(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nResize, int32_t nResample) {
  if (!HasImage(e)) return false;
  return ScaleImage(e, nWidth, nHeight, nResize, nResample);
}

bool Crop(CImagingEngine& e, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight) {
  if (!HasImage(e)) return false;
  // A zero width or height means the image's full width or height.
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
  // Passes -1 for colour and opacity, which Expand hands to BackgroundColorOr and
  // BackgroundOpacityOr just like caller-supplied negative values.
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
  // Metadata is copied while the old image still exists, because ReplaceImage takes its place.
  CopyMetadataForReplacement(e.m_pImage.get(), turned.get());
  e.ReplaceImage(std::move(turned));
  return true;
}
}  // namespace

// Left is +90 and right is -90.
bool RotateLeft(CImagingEngine& e) { return QuarterTurn(e, 90); }
bool RotateRight(CImagingEngine& e) { return QuarterTurn(e, -90); }

}  // namespace pixavon::ops
