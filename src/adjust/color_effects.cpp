/*
 * Implements the colour effects by rewriting bitmap pixels in place, most of them through lookup
 * tables of 256 entries built once per call, so the per-pixel work is only table reads.
 * ForEachPixel checks that the bitmap has pixels and picks a 4- or 3-byte step once. It then hands
 * row ranges to ForRowPieces, so every per-pixel lambda touches only its own pixel. The ops
 * wrappers pass the Apply functions to RunInRegion. ColorOverlay and Dither extract the region
 * themselves, build a new bitmap and hand it to ReplaceRegion.
 */
#include "adjust/color_effects.h"

#include <cmath>

#include "adjust/colorspace.h"

namespace pixavon {

namespace {
// A null bitmap, or one with zero width or height, counts as empty, and ForEachPixel then answers
// false without calling f.
bool HasPixels(FIBITMAP* image) { return image && FreeImage_GetWidth(image) != 0 && FreeImage_GetHeight(image) != 0; }

// Step is a template argument so that the pointer advance in the inner loop is a constant.
template <unsigned Step, typename F>
void ForEachPixelOfStep(FIBITMAP* image, unsigned w, unsigned h, F& f) {
  ForRowPieces(w, h, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = FreeImage_GetScanLine(image, int(y));
      // A row whose scan line cannot be had is skipped; the other rows are still processed.
      if (!p) continue;
      for (unsigned x = 0; x < w; ++x, p += Step) f(p);
    }
  });
}

// Calls f(pixel) for every pixel of the bitmap; the pixel size is chosen once.
// Rows may run on the pool: f reads and writes its own pixel only.
template <typename F>
bool ForEachPixel(FIBITMAP* image, F&& f) {
  if (!HasPixels(image)) return false;
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  // Any step other than 4 is walked as 3 bytes per pixel.
  if (PixelStep(image) == 4)
    ForEachPixelOfStep<4>(image, w, h, f);
  else
    ForEachPixelOfStep<3>(image, w, h, f);
  return true;
}

// Alpha, where present, is left as it was.
inline void SetGrey(BYTE* p, int v) { p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = uint8_t(v); }
}  // namespace

bool ApplyChannel(FIBITMAP* region, unsigned channel) {
  if (!HasPixels(region)) return false;
  switch (channel) {
    case kRed: return ForEachPixel(region, [](BYTE* p) { SetGrey(p, p[FI_RGBA_RED]); });
    case kGreen: return ForEachPixel(region, [](BYTE* p) { SetGrey(p, p[FI_RGBA_GREEN]); });
    case kBlue: return ForEachPixel(region, [](BYTE* p) { SetGrey(p, p[FI_RGBA_BLUE]); });
    case kGray: return ForEachPixel(region, [](BYTE* p) { SetGrey(p, Luminance(p)); });
    case kAlpha:
      // A 32-bit bitmap shows its alpha as grey; a 24-bit one has no alpha and turns white.
      if (PixelStep(region) == 4) return ForEachPixel(region, [](BYTE* p) { SetGrey(p, p[FI_RGBA_ALPHA]); });
      return ForEachPixel(region, [](BYTE* p) { SetGrey(p, 255); });
    // An unknown channel changes nothing and still reports success.
    default: return true;
  }
}

bool ApplyGrayscale(FIBITMAP* region) {
  return ForEachPixel(region, [](BYTE* p) { SetGrey(p, Luminance(p)); });
}

bool ApplyInvert(FIBITMAP* region, unsigned channels) {
  if (!HasPixels(region)) return false;
  // Alpha is inverted only when the Alpha bit is set and the bitmap has 4 bytes per pixel.
  const bool alpha = (channels & kAlpha) && PixelStep(region) == 4;
  // Row order blue, green, red matches selected[]: with only red selected, red 200 reads
  // table[2][200] = 55 while green and blue map to themselves.
  uint8_t table[3][256];  // blue, green, red: 255 - i where selected
  const bool selected[3] = {(channels & kBlue) != 0, (channels & kGreen) != 0, (channels & kRed) != 0};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) table[c][i] = uint8_t(selected[c] ? 255 - i : i);
  return ForEachPixel(region, [&](BYTE* p) {
    p[FI_RGBA_BLUE] = table[0][p[FI_RGBA_BLUE]];
    p[FI_RGBA_GREEN] = table[1][p[FI_RGBA_GREEN]];
    p[FI_RGBA_RED] = table[2][p[FI_RGBA_RED]];
    if (alpha) p[FI_RGBA_ALPHA] = uint8_t(255 - p[FI_RGBA_ALPHA]);
  });
}

bool ApplyTint(FIBITMAP* region, uint32_t color) {
  const int cr = color & 0xFF, cg = (color >> 8) & 0xFF, cb = (color >> 16) & 0xFF;
  // Example for pure red (0x0000FF): l = 0 gives (255, 0, 0), l = 255 gives white, and l = 128
  // gives green and blue 0 + 255 * 128 / 255 = 128.
  uint8_t tr[256], tg[256], tb[256];  // by l = (r + g + b) / 3
  for (int l = 0; l < 256; ++l) {
    tr[l] = uint8_t(Clamp255(cr + (255 - cr) * l / 255));
    tg[l] = uint8_t(Clamp255(cg + (255 - cg) * l / 255));
    tb[l] = uint8_t(Clamp255(cb + (255 - cb) * l / 255));
  }
  return ForEachPixel(region, [&](BYTE* p) {
    const int l = (p[FI_RGBA_RED] + p[FI_RGBA_GREEN] + p[FI_RGBA_BLUE]) / 3;
    p[FI_RGBA_RED] = tr[l];
    p[FI_RGBA_GREEN] = tg[l];
    p[FI_RGBA_BLUE] = tb[l];
  });
}

bool ApplyColorTone(FIBITMAP* region, uint32_t color) {
  double Ht, St, Lt;
  RgbToHsl(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), Ht, St, Lt);
  // The result depends on the luminance only: one pixel per luminance value.
  BYTE toned[256][4];
  for (int Y = 0; Y < 256; ++Y) {
    const double x = Y / 255.0;
    // The ramp warms greys by raising red and lowering blue: Y = 128 gives r 146, g 128 and b 111.
    const int r = int(std::pow(x, 0.8) * 255), g = int(x * 255), b = int(std::pow(x, 1.2) * 255);
    double H, S, L;
    RgbToHsl(r, g, b, H, S, L);
    HslToRgb(Ht, L, S * 150 / 100, toned[Y]);
  }
  return ForEachPixel(region, [&](BYTE* p) {
    const BYTE* t = toned[Luminance(p)];
    p[FI_RGBA_RED] = t[FI_RGBA_RED];
    p[FI_RGBA_GREEN] = t[FI_RGBA_GREEN];
    p[FI_RGBA_BLUE] = t[FI_RGBA_BLUE];
  });
}

bool ApplyColorOverlay(FIBITMAP* region, uint32_t color, uint32_t A) {
  const int cr = color & 0xFF, cg = (color >> 8) & 0xFF, cb = (color >> 16) & 0xFF, a = int(A);
  uint8_t tr[256], tg[256], tb[256];
  for (int v = 0; v < 256; ++v) {
    // Example: opacity 50 gives a = 127; v = 0 toward 255 gives 127, and v = 200 toward 0 gives
    // 200 + (-25400 / 255) = 200 - 99 = 101, since the division truncates toward zero.
    tr[v] = uint8_t(Clamp255(v + (cr - v) * a / 255));
    tg[v] = uint8_t(Clamp255(v + (cg - v) * a / 255));
    tb[v] = uint8_t(Clamp255(v + (cb - v) * a / 255));
  }
  return ForEachPixel(region, [&](BYTE* p) {
    p[FI_RGBA_RED] = tr[p[FI_RGBA_RED]];
    p[FI_RGBA_GREEN] = tg[p[FI_RGBA_GREEN]];
    p[FI_RGBA_BLUE] = tb[p[FI_RGBA_BLUE]];
  });
}

bool ApplyRedEyeCorrection(FIBITMAP* region, bool aggressive) {
  return ForEachPixel(region, [&](BYTE* p) {
    const int r = p[FI_RGBA_RED], g = p[FI_RGBA_GREEN], b = p[FI_RGBA_BLUE];
    // Without aggressive, a pixel whose red is below twice its green keeps its red.
    if (!aggressive && r < 2 * g) return;
    const float v = float(g) * 0.6f + float(r) * 0.1f + float(b) * 0.3f;
    p[FI_RGBA_RED] = uint8_t(Clamp255(int(v)));
  });
}

namespace ops {

bool Channel(CImagingEngine& e, unsigned nChannel, Region region) {
  // Keeping all of red, green and blue changes no pixel, so only the presence of an image is
  // checked.
  if (nChannel == kRGB) return HasImageCheck(e);
  return RunInRegion(e, region, [&](FIBITMAP* image) { return ApplyChannel(image, nChannel); });
}

bool Grayscale(CImagingEngine& e, Region region) {
  return RunInRegion(e, region, [](FIBITMAP* image) { return ApplyGrayscale(image); });
}

bool Invert(CImagingEngine& e, unsigned nChannel, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* image) { return ApplyInvert(image, nChannel); });
}

bool Tint(CImagingEngine& e, uint32_t nColor, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* image) { return ApplyTint(image, nColor); });
}

bool ColorTone(CImagingEngine& e, uint32_t nColor, Region region) {
  return RunInRegion(e, region, [&](FIBITMAP* image) { return ApplyColorTone(image, nColor); });
}

bool Sepia(CImagingEngine& e, Region region) { return ColorTone(e, kSepiaTone, region); }

bool ColorOverlay(CImagingEngine& e, int32_t nColor, int32_t nOpacity, Region region) {
  // Clamping first keeps the casts in range: -5 becomes 0 and 0x1FFFFFF becomes 0xFFFFFF.
  const uint32_t color = nColor < 0 ? 0u : (nColor > 0xFFFFFF ? 0xFFFFFFu : uint32_t(nColor));
  const uint32_t opacity = nOpacity < 0 || nOpacity > 100 ? 100u : uint32_t(nOpacity);
  // Percent to an alpha byte, truncating: 100 gives 255 and 50 gives 127.
  const uint32_t A = opacity * 255 / 100;
  if (!HasImageCheck(e)) return false;
  WorkingRegion working = ExtractRegion(e.m_pImage.get(), region);
  if (!working.Image()) return false;
  // The overlay is drawn on a clone, so the extracted region is only changed through ReplaceRegion
  // once the overlay has succeeded.
  BitmapPtr clone(FreeImage_Clone(working.Image()));
  if (!clone) return false;
  if (!ApplyColorOverlay(clone.get(), color, A)) return false;
  return ReplaceRegion(e, working, std::move(clone));
}

bool RedEyeCorrection(CImagingEngine& e, Region region, bool bAggressive) {
  return RunInRegion(e, region, [&](FIBITMAP* image) { return ApplyRedEyeCorrection(image, bAggressive); });
}

bool Dither(CImagingEngine& e, Region region) {
  if (!HasImageCheck(e)) return false;
  // The whole image's depth is read before extraction; the whole-image path later converts the
  // dithered result back to 32 or 24 bits from it.
  const unsigned bpp = FreeImage_GetBPP(e.m_pImage.get());
  if (bpp == 0) return false;
  WorkingRegion working = ExtractRegion(e.m_pImage.get(), region);
  if (!working.Image()) return false;
  // FreeImage_Dither answers a new 1-bit bitmap and leaves the region untouched.
  BitmapPtr dithered(FreeImage_Dither(working.Image(), FID_FS));
  if (!dithered) return false;
  if (working.IsCopy()) return ReplaceRegion(e, working, std::move(dithered));  // Paste converts the depth
  // The whole image: convert back first, so that a failed conversion leaves
  // the working image as it was.
  BitmapPtr converted(bpp == 32 ? FreeImage_ConvertTo32Bits(dithered.get())
                                : FreeImage_ConvertTo24Bits(dithered.get()));
  if (!converted) return false;
  return ReplaceRegion(e, working, std::move(converted));
}

}  // namespace ops
}  // namespace pixavon
