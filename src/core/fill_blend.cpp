/*
 * Paints rectangles, blends one bitmap over another pixel by pixel, and changes bitmap depth, on
 * 24- or 32-bit FreeImage bitmaps. CImageFill and CImageCompositor only store their arguments, so
 * SetCrop and SetResize must come before Blend. Blend crops and rescales the source into a
 * temporary copy, clips the placement against both bitmaps, then runs BlendPixel32 or BlendPixel24
 * on each covered pixel. Rows are counted top-down and mapped to FreeImage's bottom-up scan lines.
 */
#include "core/fill_blend.h"

#include <algorithm>

#include "core/pixels.h"
#include "core/rescale.h"
#include "engine/bitmaps.h"

namespace pixavon {

bool CImageFill::Fill(bool only32Bit) const {
  if (!m_target) return false;
  int32_t w = int32_t(FreeImage_GetWidth(m_target)), h = int32_t(FreeImage_GetHeight(m_target));
  // A rectangle starting past the right or bottom edge paints nothing and gives false; a negative
  // left or top is allowed.
  if (w == 0 || h == 0 || m_left >= w || m_top >= h) return false;
  unsigned bpp = FreeImage_GetBPP(m_target);
  if (only32Bit && bpp != 32) return true;
  bool is32 = bpp == 32;
  unsigned step = is32 ? 4 : 3;
  // The colour is 0x00BBGGRR, so red is the low byte; each byte is written at FreeImage's own
  // channel index below.
  BYTE r = BYTE(m_color & 0xFF), g = BYTE((m_color >> 8) & 0xFF), b = BYTE((m_color >> 16) & 0xFF);
  BYTE a = BYTE(OpacityToAlpha(m_opacity));
  // A negative left is clipped to 0 but the end still counts from it: left -2 with width 5 paints
  // columns 0 to 2.
  int32_t x0 = m_left < 0 ? 0 : m_left, y0 = m_top < 0 ? 0 : m_top;
  int64_t x1 = m_width == 0 ? w : std::min<int64_t>(w, int64_t(m_left) + m_width);
  int64_t y1 = m_height == 0 ? h : std::min<int64_t>(h, int64_t(m_top) + m_height);
  ForRowPieces(uint64_t(x1 > x0 ? x1 - x0 : 0), uint64_t(y1 > y0 ? y1 - y0 : 0), [&](size_t begin, size_t end) {
    for (int64_t row = y0 + int64_t(begin); row < y0 + int64_t(end); ++row) {
      // FreeImage stores rows bottom-up, so top-down row r is scan line h - 1 - r.
      BYTE* p = FreeImage_GetScanLine(m_target, int(h - 1 - row)) + size_t(x0) * step;
      for (int64_t col = x0; col < x1; ++col, p += step) {
        p[FI_RGBA_BLUE] = b;
        p[FI_RGBA_GREEN] = g;
        p[FI_RGBA_RED] = r;
        if (is32) p[FI_RGBA_ALPHA] = a;
      }
    }
  });
  return true;
}

void BlendPixel32(BYTE* d, const BYTE* s, uint32_t S) {
  // A fully transparent source pixel changes nothing (the float steps below
  // could otherwise move a colour by one through rounding).
  if (S == 0) return;
  if (d[FI_RGBA_ALPHA] == 0) {
    // Over a fully transparent destination the source keeps its colour exactly.
    float W = float(S) / 255.0f;
    d[FI_RGBA_BLUE] = s[FI_RGBA_BLUE];
    d[FI_RGBA_GREEN] = s[FI_RGBA_GREEN];
    d[FI_RGBA_RED] = s[FI_RGBA_RED];
    d[FI_RGBA_ALPHA] = BYTE(int(W * 255.0f));
    return;
  }
  // Result alpha is Z = X(1 - W) + W, and each colour is the destination weighted by X(1 - W) plus
  // the source weighted by W, over Z; with X = 1 and S = 127, Z = 1 and each channel is roughly
  // half of each, truncated by int().
  float W = float(S) / 255.0f;
  float X = float(d[FI_RGBA_ALPHA]) / 255.0f;
  float Y = 1.0f - W;
  float Z = X * Y + W;
  if (Z > 0) {
    for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
      float v = (float(d[c]) * Y * X + float(s[c]) * W) / Z;
      d[c] = BYTE(int(v));
    }
  } else {
    d[FI_RGBA_BLUE] = d[FI_RGBA_GREEN] = d[FI_RGBA_RED] = 255;
  }
  d[FI_RGBA_ALPHA] = BYTE(int(Z * 255.0f));
}

void BlendPixel24(BYTE* d, const BYTE* s, uint32_t S) {
  for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED}) {
    // Integer mix d + (s - d) * S / 255, truncated: d 100, s 200, S 127 gives 149; S 255 gives s
    // exactly.
    int v = int(d[c]) + (int(s[c]) - int(d[c])) * int(S) / 255;
    d[c] = BYTE(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

bool CImageCompositor::Blend() {
  if (!m_dest || !m_source) return false;
  uint32_t dw = FreeImage_GetWidth(m_dest), dh = FreeImage_GetHeight(m_dest);
  uint32_t sw = FreeImage_GetWidth(m_source), sh = FreeImage_GetHeight(m_source);
  if (!dw || !dh || !sw || !sh) return false;

  // A crop left or top past the source is pulled to its last column or row and the size is cut at
  // the edge; a width or height of 0 still means up to the edge.
  uint32_t cropLeft = m_cropLeft >= sw ? sw - 1 : m_cropLeft;
  uint32_t cropTop = m_cropTop >= sh ? sh - 1 : m_cropTop;
  uint32_t cropWidth = m_cropWidth > sw - cropLeft ? sw - cropLeft : m_cropWidth;
  uint32_t cropHeight = m_cropHeight > sh - cropTop ? sh - cropTop : m_cropHeight;

  BitmapPtr temp;
  FIBITMAP* source = m_source;
  if (m_targetWidth || m_targetHeight) {
    if (cropLeft || cropTop || cropWidth || cropHeight) {
      uint32_t cw = cropWidth ? cropWidth : sw - cropLeft, ch = cropHeight ? cropHeight : sh - cropTop;
      // Without the piece there is nothing right to draw: the whole source
      // in its place would put the wrong pixels on the destination.
      BitmapPtr cropped(FreeImage_Copy(source, int(cropLeft), int(cropTop), int(cropLeft + cw), int(cropTop + ch)));
      if (!cropped) return false;
      temp = std::move(cropped);
      source = temp.get();
      // The copy already is the crop, so the offsets are cleared for the placement below.
      cropLeft = cropTop = cropWidth = cropHeight = 0;
    }
    uint32_t W = FreeImage_GetWidth(source), H = FreeImage_GetHeight(source);
    uint32_t TW = m_targetWidth, TH = m_targetHeight;
    uint32_t width = W, height = H;
    // Fit only shrinks, keeping proportions: 400x200 into 100x40 becomes 100x50 by width, then
    // 80x40 by height.
    if (m_resize == 1) {
      if (TW < W || TH < H) {
        if (TW != 0 && TW < W)
          width = TW, height = H * TW / W;
        else
          width = W, height = H;
        if (TH != 0 && TH < height) width = width * TH / height, height = TH;
      }
    } else if (m_resize == 2) {
      if (W < TW || H < TH) {
        if (TW != 0 && W < TW)
          width = TW, height = H * TW / W;
        else
          width = W, height = H;
        if (TH != 0 && height < TH) width = width * TH / height, height = TH;
      }
    } else {
      // Exact takes the target as given; with one side 0 nothing is rescaled, because the check
      // below needs both sides.
      width = TW, height = TH;
    }
    if (width && height && (width != W || height != H)) {
      BitmapPtr scaled(RescaleBitmap(source, width, height, m_filter));
      // A failed rescale leaves the source at its own size instead of failing the blend.
      if (scaled) {
        temp = std::move(scaled);
        source = temp.get();
      }
    }
    sw = FreeImage_GetWidth(source);
    sh = FreeImage_GetHeight(source);
  }

  // Nothing to draw when the source lies wholly outside the destination.
  if (m_x >= 0 && uint32_t(m_x) >= dw) return true;
  if (m_y >= 0 && uint32_t(m_y) >= dh) return true;
  if (m_x < 0 && uint64_t(-int64_t(m_x)) >= sw) return true;
  if (m_y < 0 && uint64_t(-int64_t(m_y)) >= sh) return true;
  if (m_opacity == 0) return true;
  // Each pixel's alpha is its source alpha (255 for 24-bit) times this over 255: opacity 50 gives
  // 127, so an opaque pixel blends at 127.
  uint32_t G = OpacityToAlpha(m_opacity);

  // A negative offset skips that many source columns or rows, and drawing starts at the
  // destination's edge.
  uint32_t srcX0 = cropLeft + (m_x < 0 ? uint32_t(-int64_t(m_x)) : 0);
  uint32_t srcY0 = cropTop + (m_y < 0 ? uint32_t(-int64_t(m_y)) : 0);
  uint32_t dstX0 = m_x < 0 ? 0 : uint32_t(m_x), dstY0 = m_y < 0 ? 0 : uint32_t(m_y);
  uint32_t srcXEnd = cropWidth ? cropLeft + cropWidth : sw;
  uint32_t srcYEnd = cropHeight ? cropTop + cropHeight : sh;
  if (srcXEnd > sw) srcXEnd = sw;
  if (srcYEnd > sh) srcYEnd = sh;
  if (srcX0 >= srcXEnd || srcY0 >= srcYEnd) return true;
  uint32_t cols = std::min(srcXEnd - srcX0, dw - dstX0);
  uint32_t rows = std::min(srcYEnd - srcY0, dh - dstY0);

  bool src32 = FreeImage_GetBPP(source) == 32, dst32 = FreeImage_GetBPP(m_dest) == 32;
  unsigned ss = src32 ? 4 : 3, ds = dst32 ? 4 : 3;
  auto blendRows = [&](size_t begin, size_t end) {
    for (size_t r = begin; r < end; ++r) {
      const BYTE* s = FreeImage_GetScanLine(source, int(sh - 1 - (srcY0 + r))) + size_t(srcX0) * ss;
      BYTE* d = FreeImage_GetScanLine(m_dest, int(dh - 1 - (dstY0 + r))) + size_t(dstX0) * ds;
      for (uint32_t c = 0; c < cols; ++c, s += ss, d += ds) {
        uint32_t P = src32 ? s[FI_RGBA_ALPHA] : 255;
        uint32_t S = P * G / 255;
        if (dst32)
          BlendPixel32(d, s, S);
        else
          BlendPixel24(d, s, S);
      }
    }
  };
  // Rows on the pool, unless the source is the destination itself: then a
  // row may read what an earlier row wrote, and only the sequential order
  // gives the sequential bytes.
  if (source == m_dest)
    blendRows(0, rows);
  else
    ForRowPieces(cols, rows, blendRows);
  return true;
}

bool ConvertBitmapDepth(FIBITMAP*& bitmap, bool want32, uint32_t color) {
  if (!bitmap) return false;
  unsigned bpp = FreeImage_GetBPP(bitmap);
  if (bpp == 0) return false;
  // Already at the wanted depth: the bitmap is kept and true returned.
  if (bpp == (want32 ? 32u : 24u)) return true;
  FIBITMAP* converted = nullptr;
  if (bpp == 32 && !want32) {
    RGBQUAD bg{};
    bg.rgbRed = BYTE(color & 0xFF);
    bg.rgbGreen = BYTE((color >> 8) & 0xFF);
    bg.rgbBlue = BYTE((color >> 16) & 0xFF);
    // Flattening over the colour keeps the look of transparent areas; if it fails, the 24-bit
    // conversion simply drops the alpha.
    FIBITMAP* flat = FreeImage_Composite(bitmap, FALSE, &bg, nullptr);
    converted = FreeImage_ConvertTo24Bits(flat ? flat : bitmap);
    if (flat) FreeImage_Unload(flat);
  } else {
    converted = FreeImage_ConvertTo32Bits(bitmap);
  }
  if (!converted) return false;
  // The old bitmap is freed only after the new one exists, so a failed conversion leaves the
  // caller's bitmap as it was.
  CopyMetadataForReplacement(bitmap, converted);
  BitmapDeleter()(bitmap);
  bitmap = converted;
  return true;
}

bool ConvertBitmapDepth(BitmapPtr& bitmap, bool want32, uint32_t color) {
  // Ownership goes to the raw overload and comes back after, so the pointer stays owned whether or
  // not it was replaced.
  FIBITMAP* raw = bitmap.release();
  bool ok = ConvertBitmapDepth(raw, want32, color);
  bitmap.reset(raw);
  return ok;
}

}  // namespace pixavon
