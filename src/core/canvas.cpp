/*
 * Canvas helpers: they map a resample value to a FreeImage filter, crop a bitmap, change its
 * canvas size at one of nine anchors, and flatten a 32-bit image onto a solid background. Cropping
 * and resizing build a separate bitmap and assign it to the caller's pointer at the end. The
 * FIBITMAP*& overloads run the same code through OnRaw. Failures are reported to NoteFailure with
 * a code and a size text.
 */
#include "core/canvas.h"

#include <algorithm>

#include "core/fill_blend.h"
#include "core/rescale.h"
#include "engine/bitmaps.h"

namespace pixavon {

namespace {

// Anchors 0..8. Horizontally, 0, 2 and 7 centre, 3, 5 and 8 go right, and the rest go left.
// Vertically, 0, 4 and 5 centre, 6, 7 and 8 go to the bottom, and the rest go to the top; anchor 1
// is therefore top-left.
bool CentredX(int32_t a) { return a == 0 || a == 2 || a == 7; }
bool RightX(int32_t a) { return a == 3 || a == 5 || a == 8; }
bool CentredY(int32_t a) { return a == 0 || a == 4 || a == 5; }
bool BottomY(int32_t a) { return a == 6 || a == 7 || a == 8; }

// Offset of a span of `inner` inside `outer` (outer >= inner) for an anchor.
uint32_t AnchorOffset(uint32_t outer, uint32_t inner, bool centred, bool far) {
  // With outer 10 and inner 5, centred gives 2 (the odd pixel ends up on the far side), far gives
  // 5, and neither gives 0.
  if (centred) return (outer - inner) / 2;
  if (far) return outer - inner;
  return 0;
}

std::string Size(uint64_t w, uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

bool TooLargeCanvas(uint64_t w, uint64_t h) {
  return NoteFailure(ErrorCode::TooLarge, Size(w, h) + " exceeds " + std::to_string(kMaxCanvasSide) + " pixels a side");
}

// Runs a helper over a BitmapPtr through a raw slot and back.
template <typename F>
bool OnRaw(FIBITMAP*& bitmap, F&& f) {
  // The BitmapPtr owns the bitmap only while f runs; release hands back whatever it then holds, so
  // the slot receives the helper's new bitmap when the helper replaced it.
  BitmapPtr owned(bitmap);
  bool ok = f(owned);
  bitmap = owned.release();
  return ok;
}

}  // namespace

FREE_IMAGE_FILTER FilterFromResample(int32_t resample) {
  switch (resample) {
    case 0: return FILTER_CATMULLROM;
    case 1: return FILTER_BSPLINE;
    case 2: return FILTER_BICUBIC;
    case 3: return FILTER_BILINEAR;
    // Any value outside 0..3, negatives included, falls back to the box filter.
    default: return FILTER_BOX;
  }
}

bool CropBitmap(BitmapPtr& bitmap, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  if (!bitmap) return false;
  uint32_t w = FreeImage_GetWidth(bitmap.get()), h = FreeImage_GetHeight(bitmap.get());
  if (w == 0 || h == 0) return false;
  // An origin out of range is pulled in to the last column or row rather than rejected, and the
  // size is cut to what remains: in a 100-wide bitmap, left 150 and width 10 become left 99 and
  // width 1.
  if (left >= w) left = w - 1;
  if (top >= h) top = h - 1;
  if (width > w - left) width = w - left;
  if (height > h - top) height = h - top;
  if (width == 0 || height == 0) return NoteFailure(ErrorCode::BadArgument, "the crop rectangle is empty");
  // FreeImage_Copy takes the right and bottom edges as exclusive, hence left + width and top +
  // height.
  BitmapPtr cut(FreeImage_Copy(bitmap.get(), int(left), int(top), int(left + width), int(top + height)));
  if (!cut) return NoteFailure(ErrorCode::OutOfMemory, "cannot copy " + Size(width, height) + " pixels");
  bitmap = std::move(cut);
  return true;
}

bool CropBitmap(FIBITMAP*& bitmap, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return OnRaw(bitmap, [&](BitmapPtr& b) { return CropBitmap(b, left, top, width, height); });
}

bool ResizeCanvas(BitmapPtr& bitmap, uint32_t newWidth, uint32_t newHeight, int32_t anchor, int32_t color,
                  int32_t opacity, bool stretchEdges) {
  if (!bitmap) return false;
  uint32_t w = FreeImage_GetWidth(bitmap.get()), h = FreeImage_GetHeight(bitmap.get());
  if (w == 0 || h == 0) return false;
  if (newWidth == 0 || newHeight == 0)
    return NoteFailure(ErrorCode::BadArgument, "a canvas of " + Size(newWidth, newHeight) + " is empty");
  // An unchanged size counts as a bad argument, not as a success.
  if (newWidth == w && newHeight == h)
    return NoteFailure(ErrorCode::BadArgument, "the canvas is already " + Size(w, h));
  if (newWidth > kMaxCanvasSide || newHeight > kMaxCanvasSide) return TooLargeCanvas(newWidth, newHeight);
  BitmapPtr work(FreeImage_Clone(bitmap.get()));
  if (!work) return false;

  // Shrinking: crop the clone by the anchor.
  if (newWidth < w || newHeight < h) {
    // Going from 100 x 50 to 60 x 80 at anchor 0 crops to 60 x 50 at left 20, top 0; the growing
    // step then places that crop at x 0, y 15.
    uint32_t cw = std::min(newWidth, w), ch = std::min(newHeight, h);
    uint32_t left = AnchorOffset(w, cw, CentredX(anchor), RightX(anchor));
    uint32_t top = AnchorOffset(h, ch, CentredY(anchor), BottomY(anchor));
    if (!CropBitmap(work, left, top, cw, ch)) return false;
  }

  if (newWidth <= w && newHeight <= h) {
    // The canvas only shrank.
    bitmap = std::move(work);
    return true;
  }

  // Growing: the image goes onto a new canvas at the anchor's offset. The
  // canvas is made before the input is given up, so that a failed allocation
  // leaves the caller's bitmap as it was.
  uint32_t cw = FreeImage_GetWidth(work.get()), ch = FreeImage_GetHeight(work.get());
  // The test uses the original size: a side that shrank already equals its new length after
  // cropping, so it keeps offset 0.
  int32_t x = newWidth > w ? int32_t(AnchorOffset(newWidth, cw, CentredX(anchor), RightX(anchor))) : 0;
  int32_t y = newHeight > h ? int32_t(AnchorOffset(newHeight, ch, CentredY(anchor), BottomY(anchor))) : 0;
  // With stretchEdges, the background is the whole image stretched to the new size with a box
  // filter, and the unscaled image is blended over it at the anchor.
  BitmapPtr canvas(stretchEdges ? RescaleBitmap(work.get(), newWidth, newHeight, FILTER_BOX)
                                : AllocateBitmap(newWidth, newHeight, FreeImage_GetBPP(work.get())));
  if (!canvas) return NoteFailure(ErrorCode::OutOfMemory, "cannot allocate a canvas of " + Size(newWidth, newHeight));
  if (!stretchEdges) {
    // Out-of-range colours become white; opacity below 0 becomes 0 and above 100 becomes 100.
    uint32_t c = color < 0 || uint32_t(color) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(color);
    int32_t o = opacity < 0 ? 0 : std::min(opacity, 100);
    CImageFill(canvas.get(), int32_t(c), o).Fill();
  }
  bool ok = CImageCompositor(canvas.get(), work.get(), x, y, 100).Blend();
  CopyMetadataForReplacement(work.get(), canvas.get());
  bitmap = std::move(canvas);
  return ok;
}

bool ResizeCanvas(FIBITMAP*& bitmap, uint32_t newWidth, uint32_t newHeight, int32_t anchor, int32_t color,
                  int32_t opacity, bool stretchEdges) {
  return OnRaw(
      bitmap, [&](BitmapPtr& b) { return ResizeCanvas(b, newWidth, newHeight, anchor, color, opacity, stretchEdges); });
}

bool PlaceOnBackground(BitmapPtr& bitmap, BitmapPtr image, uint32_t color, int32_t opacity) {
  if (!image) return false;
  // Only a 32-bit image has transparency to flatten; any other image is taken over as it is.
  if (FreeImage_GetBPP(image.get()) != 32) {
    bitmap = std::move(image);
    return true;
  }
  uint32_t w = FreeImage_GetWidth(image.get()), h = FreeImage_GetHeight(image.get());
  BitmapPtr canvas(AllocateBitmap(w, h, 32));
  if (!canvas) return false;
  // The colour is passed on without a range check, unlike in ResizeCanvas.
  CImageFill(canvas.get(), int32_t(color), opacity).Fill();
  bool ok = CImageCompositor(canvas.get(), image.get(), 0, 0, 100).Blend();
  CopyMetadataForReplacement(image.get(), canvas.get());
  bitmap = std::move(canvas);
  return ok;
}

}  // namespace pixavon
