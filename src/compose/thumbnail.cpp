#include "compose/thumbnail.h"

#include <FreeImage.h>
#include <cairo.h>

#include <algorithm>
#include <memory>

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "core/gaussian_blur.h"
#include "core/rescale.h"
#include "core/surface.h"
#include "engine/bitmaps.h"
#include "engine/properties.h"
#include "geometry/skew.h"

namespace pixavon {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFrameGrey = 0xB1B1B1;
constexpr uint32_t kFrameMargin = 3;
constexpr uint32_t kSkewTopFactor = 128;    // the reflection starts at about half opacity
constexpr uint32_t kMirrorTopFactor = 102;  // and at about 40 % under a mirror
constexpr uint8_t kShadowAlpha = 50;
constexpr int32_t kAnchorCenter = 0, kAnchorTopLeft = 1, kAnchorBottomLeft = 6;

// Paints the outermost 1-pixel ring of the bitmap in one colour.
bool PaintRing(FIBITMAP* b, uint32_t color) {
  const int32_t w = int32_t(FreeImage_GetWidth(b)), h = int32_t(FreeImage_GetHeight(b));
  const int32_t c = int32_t(color);
  return CImageFill(b, c, 100, 0, 0, w, 1).Fill() && CImageFill(b, c, 100, 0, h - 1, w, 1).Fill() &&
         CImageFill(b, c, 100, 0, 0, 1, h).Fill() && CImageFill(b, c, 100, w - 1, 0, 1, h).Fill();
}

// The reflection's vertical transparency ramp (32-bit bitmap): fully
// transparent at the bottom row, about topFactor / 255 opaque at the top.
// FreeImage's scan line s is the row s counted upward from the bottom.
void FadeReflection(FIBITMAP* b, uint32_t topFactor) {
  const uint32_t w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
  if (h == 0) return;
  const float step = float(topFactor) / float(h);
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t f = uint8_t(float(r) * step);
    BYTE* p = FreeImage_GetScanLine(b, int(r));
    for (uint32_t x = 0; x < w; ++x, p += 4) {
      const uint32_t scaled = uint32_t(p[FI_RGBA_ALPHA]) * f / 255;
      const BYTE a = BYTE(int(float(scaled) / 255.0f * 255.0f));
      p[FI_RGBA_ALPHA] = a;
      if (a == 0) p[FI_RGBA_BLUE] = p[FI_RGBA_GREEN] = p[FI_RGBA_RED] = 255;
    }
  }
}

// The bitmap's bottom `height` rows (and first `width` columns) mirrored
// vertically, so that the row touching the picture comes first. Null on
// failure.
BitmapPtr MirroredLowerPart(FIBITMAP* b, uint32_t width, uint32_t height) {
  BitmapPtr r(FreeImage_Clone(b));
  if (!r || !FreeImage_FlipVertical(r.get()) || !CropBitmap(r, 0, 0, width, height)) return nullptr;
  return r;
}

// The drop shadow of Skew3D: a transparent 32-bit bitmap with a black
// triangle at alpha 50 (anti-aliased, integer coordinates on pixel corners),
// blurred by a quarter of its height (at most 25). Null on failure.
BitmapPtr MakeShadow(uint32_t sw, uint32_t sh) {
  BitmapPtr s(FreeImage_Allocate(int(sw), int(sh), 32));  // black, alpha 0
  if (!s) return nullptr;
  const bool drawn = RenderCoverage(
      0, 0, sw, sh, true,
      [&](cairo_t* cr) {
        const double third = double(sh) / 3.0;
        cairo_move_to(cr, 0.0, third);
        cairo_line_to(cr, double(sw - sw / 20), third);
        cairo_line_to(cr, 0.0, double(sh - sh / 10));
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, double(kShadowAlpha) / 255.0);
        cairo_fill(cr);
      },
      [&](unsigned row, const uint8_t* a) {
        BYTE* p = FreeImage_GetScanLine(s.get(), int(sh - 1 - row));
        for (uint32_t x = 0; x < sw; ++x, p += 4) p[FI_RGBA_ALPHA] = a[x];
      });
  if (!drawn) return nullptr;
  const uint32_t radius = std::min(sh, 100u) / 4;
  if (!CGaussianBlur(s.get(), radius, radius).Apply()) return nullptr;
  return s;
}

// Skew3D on the base picture (the target-sized picture); the result replaces
// `base` only on success.
bool ApplySkew3D(BitmapPtr& base) {
  if (!ConvertBitmapDepth(base, false, kWhite)) return false;
  const uint32_t fw = FreeImage_GetWidth(base.get()) + 2 * kFrameMargin;
  const uint32_t fh = FreeImage_GetHeight(base.get()) + 2 * kFrameMargin;

  // The shadow's size depends on the framed width only; a shadow too small
  // to draw, or taller than the framed picture it stands beside, fails the
  // effect, so it is checked before the slow steps.
  const uint32_t sw = uint32_t(double(fw) * 0.25), sh = uint32_t(double(fw) * 0.2);
  if (sw <= 1 || sh <= 3 || sh > fh) return false;

  // Frame: a white margin with a grey outer ring.
  BitmapPtr& framed = base;
  if (!ResizeCanvas(framed, fw, fh, kAnchorCenter, int32_t(kWhite), 0, false)) return false;
  if (!PaintRing(framed.get(), kFrameGrey) || !ConvertBitmapDepth(framed, true, kWhite)) return false;

  const uint32_t half = uint32_t(double(fh) * 0.5);
  BitmapPtr c = MirroredLowerPart(framed.get(), fw, half);
  if (!c) return false;
  FadeReflection(c.get(), kSkewTopFactor);
  if (!ResizeCanvas(c, fw, fh + half, kAnchorBottomLeft, int32_t(kWhite), 0, false)) return false;
  if (!FreeImage_Paste(c.get(), framed.get(), 0, 0, 256)) return false;

  // Perspective: the left edge 15 % shorter than the right.
  const uint32_t cw = FreeImage_GetWidth(c.get()), ch = FreeImage_GetHeight(c.get());
  SkewCorners corners;
  corners.leftBottomY = int32_t(ch - uint32_t(double(ch) * 0.15));
  if (!CImageSkew(c, corners, kWhite, 0).Apply()) return false;

  // A transparent strip on the right holds the shadow, whose bottom lies on
  // the framed picture's bottom line.
  if (!ResizeCanvas(c, cw + sw, ch, kAnchorTopLeft, int32_t(kWhite), 0, false)) return false;
  BitmapPtr shadow = MakeShadow(sw, sh);
  if (!shadow || !FreeImage_Paste(c.get(), shadow.get(), int(cw), int(fh - sh), 256)) return false;
  base = std::move(c);
  return true;
}

// Mirror and Mirror3D on the base picture; the result replaces `base` only
// on success.
bool ApplyMirror(BitmapPtr& base, bool perspective, int32_t factor) {
  if (!ConvertBitmapDepth(base, true, kWhite)) return false;
  const uint32_t tw = FreeImage_GetWidth(base.get()), th = FreeImage_GetHeight(base.get());
  const uint32_t o = uint32_t(double(tw) * 0.2);
  if (perspective && o == 0) return false;
  const double rows = double(th) * double(factor) / 100.0;
  if (!(rows >= 1.0)) return false;
  // A reflection cannot hold more rows than the picture has: a factor above
  // 100 gives a full-height reflection rather than a gap below the picture.
  const uint32_t rh = rows >= double(th) ? th : uint32_t(rows);

  BitmapPtr reflection = MirroredLowerPart(base.get(), tw, rh);
  if (!reflection) return false;
  FadeReflection(reflection.get(), kMirrorTopFactor);

  uint32_t width = tw, x = 0;
  if (perspective) {
    width = tw + 2 * o;
    x = o;
    BitmapPtr wide(RescaleLikeFreeImage(reflection.get(), int(width), int(rh), FILTER_CATMULLROM));
    if (!wide) return false;
    reflection = std::move(wide);
    // The floor: narrow under the picture, widening toward the bottom.
    SkewCorners corners;
    corners.leftTopX = int32_t(o);
    corners.rightTopX = int32_t(o + tw);
    corners.rightBottomX = int32_t(width);
    corners.rightBottomY = int32_t(rh);
    corners.leftBottomY = int32_t(rh);
    if (!CImageSkew(reflection, corners, kWhite, 0).Apply()) return false;
  }
  if (!ResizeCanvas(reflection, width, th + rh, kAnchorBottomLeft, int32_t(kWhite), 0, false)) return false;
  if (!FreeImage_Paste(reflection.get(), base.get(), int(x), 0, 256)) return false;
  base = std::move(reflection);
  return true;
}

}  // namespace

bool MakeThumbnail(BitmapPtr& bitmap, uint32_t width, uint32_t height, int32_t effect, int32_t resample,
                   int32_t factor) {
  if (!bitmap || (width == 0 && height == 0)) return false;
  const uint64_t tw = std::min(width, kMaxCanvasSide), th = std::min(height, kMaxCanvasSide);
  const uint64_t W = FreeImage_GetWidth(bitmap.get()), H = FreeImage_GetHeight(bitmap.get());
  if (W == 0 || H == 0) return false;

  // Target size (0 on a side of the box: no limit there).
  const bool fits = W <= tw && H <= th;
  uint64_t w = W, h = H;
  if (!fits) {
    if (tw != 0 && W > tw) h = H * tw / W, w = tw;
    if (th != 0 && h > th) w = w * th / h, h = th;
  }
  const bool same = w == W && h == H;

  if (effect != kThumbnailSkew3D && effect != kThumbnailMirror && effect != kThumbnailMirror3D) {
    if (fits) return true;
    if (w == 0 || h == 0 || same) return false;
    BitmapPtr scaled(RescaleLikeFreeImage(bitmap.get(), int(w), int(h), FilterFromResample(resample)));
    if (!scaled) return false;
    CopyMetadataForReplacement(bitmap.get(), scaled.get());
    bitmap = std::move(scaled);
    return true;
  }

  if (w == 0 || h == 0) return false;
  BitmapPtr base = same ? BitmapPtr(FreeImage_Clone(bitmap.get()))
                        : RescaleLikeFreeImage(bitmap.get(), int(w), int(h), FilterFromResample(resample));
  if (!base) return false;
  const bool ok =
      effect == kThumbnailSkew3D ? ApplySkew3D(base) : ApplyMirror(base, effect == kThumbnailMirror3D, factor);
  if (!ok) return false;
  CopyMetadataForReplacement(bitmap.get(), base.get());
  bitmap = std::move(base);
  return true;
}

namespace ops {

bool Thumbnail(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nEffect, int32_t nResample,
               int32_t nFactor) {
  if (!HasImage(e)) return false;
  return e.EditImage([&](BitmapPtr& b) { return MakeThumbnail(b, nWidth, nHeight, nEffect, nResample, nFactor); });
}

}  // namespace ops
}  // namespace pixavon
