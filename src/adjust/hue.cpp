/*
 * Colour adjustments of a region's pixels, made in place. Each class prepares its lookup tables in
 * its constructor or at the start of Apply, then ForRowPieces hands out pieces of rows to rewrite.
 * Pixels that need HSL or HSV conversions go through a CColourCache for each piece, while plain
 * table look-ups skip the cache. CColorEnhancer first scans every pixel serially for its chroma
 * range. The ops functions build an adjuster inside RunInRegion and return the result of its
 * Apply.
 */
#include "adjust/hue.h"

#include <cstdlib>

#include "adjust/colorspace.h"
#include "adjust/colour_cache.h"

namespace pixavon {

namespace {

bool HasPixels(FIBITMAP* image) { return image && FreeImage_GetWidth(image) != 0 && FreeImage_GetHeight(image) != 0; }
}  // namespace

// --- Hue, saturation and lightness ---

CHueSaturationAdjuster::CHueSaturationAdjuster(FIBITMAP* region, int hue, int saturation, int light) : m_image(region) {
  hue = Limit(hue, -180, 180);
  saturation = Limit(saturation, -100, 100);
  light = Limit(light, -100, 100);
  // Lightness becomes -255..255: a value of 50 gives 127.
  lightness = light * 255 / 100;
  // Above 10, the saturation is multiplied by its own integer tenth: 25 gives 50 and 100 gives
  // 1000. Negative values and 1..10 stay as they are.
  if (saturation > 10) saturation = saturation * (saturation / 10);
  // A hue of 90 degrees shifts byte hues by 63, and -180 shifts them by -127.
  const int shift = hue * 255 / 360;
  for (int i = 0; i < 256; ++i) {
    int v = i + shift;
    if (v < 0)
      v += 255;
    else if (v > 255)
      v -= 255;  // the hue wraps by 255, not 256
    hueTable[i] = v;
  }
  // step is the table's slope times 255. Saturation -100 gives 0, so every entry is 0. Saturation
  // 50, boosted to 250, gives 892, so entry 100 becomes 349 and clamps to 255.
  const int step = saturation * 255 / 100 + 255;
  for (int i = 0; i < 256; ++i) saturationTable[i] = Clamp255(i * step / 255);
}

bool CHueSaturationAdjuster::Apply() const {
  if (!HasPixels(m_image)) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = PixelStep(m_image);
  // Table entries are bytes, so entry / 255 is a quotient of the shared table.
  const double* unit = kByteQuotients.unit;
  // The lightness step depends on the byte alone: one table.
  const int A = lightness, amount = std::abs(A), target = A > 0 ? 255 : 0;
  uint8_t light[256];
  // Each byte moves amount/255 of the way to the target. With lightness 127, 100 becomes 100 + 127
  // * 155 / 255 = 177; with -127, 100 becomes 100 - 49 = 51.
  for (int v = 0; v < 256; ++v) light[v] = uint8_t(Clamp255(v + amount * (target - v) / 255));
  // Each piece of rows has its own cache: a hit gives the conversion's bytes,
  // so the split does not change a result.
  ForRowPieces(w, h, [&](size_t begin, size_t end) {
    CColourCache cache;
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = FreeImage_GetScanLine(m_image, int(y));
      if (!p) continue;
      for (unsigned x = 0; x < w; ++x, p += step) {
        cache.Apply(p, [&](BYTE* q) {
          double H, S, L;
          RgbToHsl(q, H, S, L);
          // H and S are scaled to a byte index and clamped, so any conversion result stays inside
          // the table. The entry is then turned back into a quotient through unit.
          const double H2 = unit[hueTable[Clamp255(int(H * 255))]];
          const double S2 = unit[saturationTable[Clamp255(int(S * 255))]];
          // The original L is kept here; the lightness table is applied to the rebuilt bytes only
          // when the amount is non-zero.
          HslToRgb(H2, L, S2, q);
          if (A != 0) {
            q[FI_RGBA_RED] = light[q[FI_RGBA_RED]];
            q[FI_RGBA_GREEN] = light[q[FI_RGBA_GREEN]];
            q[FI_RGBA_BLUE] = light[q[FI_RGBA_BLUE]];
          }
        });
      }
    }
  });
  return true;
}

// --- Colour balance ---

double BalanceCurveP(int i) { return 0.667 * (1 - ((i - 127) / 127.0 * (i - 127)) / 127); }
// D runs from 0.075 at 0 to about 1.016 at 255; P is 0.667 at 127 and falls to 0 at 0.
double BalanceCurveD(int i) { return 1.075 - 1 / (i * 0.0625 + 1); }
double BalanceCurveF(int i) { return BalanceCurveD(255 - i); }

CColorBalanceAdjuster::CColorBalanceAdjuster(FIBITMAP* region, int cyanRed, int magentaGreen, int yellowBlue, int tone,
                                             bool preserveLuminosity)
    : m_image(region), m_preserve(preserveLuminosity) {
  double P[256], D[256], F[256];
  for (int i = 0; i < 256; ++i) {
    P[i] = BalanceCurveP(i);
    D[i] = BalanceCurveD(i);
  }
  for (int i = 0; i < 256; ++i) F[i] = D[255 - i];
  const int amounts[3] = {Limit(cyanRed, -100, 100), Limit(magentaGreen, -100, 100), Limit(yellowBlue, -100, 100)};
  uint8_t* tables[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) {
      int v = i;
      // Each value passes through the shadows, midtones and highlights steps in that order, but
      // only the step equal to tone has a non-zero amount, so a tone outside 0..2 leaves the table
      // as identity. Shadows and midtones use P; highlights use D to add and F to subtract. With
      // midtones at +50, 127 becomes 127 + int(33.35) = 160.
      for (int t = kShadows; t <= kHighlights; ++t) {
        const int k = t == tone ? amounts[c] : 0;
        const double* curve = t != kHighlights ? P : (k > 0 ? D : F);
        v = Clamp255(v + int(k * curve[v]));
      }
      tables[c][i] = uint8_t(v);
    }
  }
}

bool CColorBalanceAdjuster::Apply() const {
  if (!HasPixels(m_image)) return false;
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = PixelStep(m_image);
  ForRowPieces(w, h, [&](size_t begin, size_t end) {
    CColourCache cache;
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = FreeImage_GetScanLine(m_image, int(y));
      if (!p) continue;
      // Without preservation, the tables are applied directly, with no conversion and so no cache.
      if (!m_preserve) {
        for (unsigned x = 0; x < w; ++x, p += step) {
          p[FI_RGBA_RED] = red[p[FI_RGBA_RED]];
          p[FI_RGBA_GREEN] = green[p[FI_RGBA_GREEN]];
          p[FI_RGBA_BLUE] = blue[p[FI_RGBA_BLUE]];
        }
        continue;
      }
      for (unsigned x = 0; x < w; ++x, p += step) {
        cache.Apply(p, [&](BYTE* q) {
          const int r = q[FI_RGBA_RED], g = q[FI_RGBA_GREEN], b = q[FI_RGBA_BLUE];
          int mx = r > g ? r : g, mn = r < g ? r : g;
          if (b > mx) mx = b;
          if (b < mn) mn = b;
          const double L = kByteQuotients.halfSum[mx + mn];  // (mx + mn) * 0.5 / 255 of the pixel as it was
          double H, S, L2;
          // Hue and saturation come from the balanced colour; its lightness L2 is discarded in
          // favour of the original L.
          RgbToHsl(red[r], green[g], blue[b], H, S, L2);
          HslToRgb(H, L, S, q);
        });
      }
    }
  });
  return true;
}

// --- Offsets ---

CRGBAdjuster::CRGBAdjuster(FIBITMAP* region, int r, int g, int b)
    : m_image(region), m_red(Limit(r, -128, 128)), m_green(Limit(g, -128, 128)), m_blue(Limit(b, -128, 128)) {}

bool CRGBAdjuster::Apply() const {
  if (!HasPixels(m_image)) return false;
  uint8_t tr[256], tg[256], tb[256];
  for (int i = 0; i < 256; ++i) {
    tr[i] = uint8_t(Clamp255(i + m_red));
    tg[i] = uint8_t(Clamp255(i + m_green));
    tb[i] = uint8_t(Clamp255(i + m_blue));
  }
  const unsigned w = FreeImage_GetWidth(m_image), h = FreeImage_GetHeight(m_image);
  const unsigned step = PixelStep(m_image);
  ForRowPieces(w, h, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = FreeImage_GetScanLine(m_image, int(y));
      if (!p) continue;
      for (unsigned x = 0; x < w; ++x, p += step) {
        p[FI_RGBA_RED] = tr[p[FI_RGBA_RED]];
        p[FI_RGBA_GREEN] = tg[p[FI_RGBA_GREEN]];
        p[FI_RGBA_BLUE] = tb[p[FI_RGBA_BLUE]];
      }
    }
  });
  return true;
}

// --- Automatic chroma stretch ---

namespace {
// The chroma triple of a pixel (same byte order) and its K = 255 - max.
inline int ChromaTriple(const BYTE* p, BYTE* triple) {
  const int r = p[FI_RGBA_RED], g = p[FI_RGBA_GREEN], b = p[FI_RGBA_BLUE];
  int K = 255 - r;
  if (255 - g < K) K = 255 - g;
  if (255 - b < K) K = 255 - b;
  // Each triple byte is the pixel's maximum minus that channel. For 200, 150, 50 this gives K = 55
  // and the triple 0, 50, 150, whose largest byte, 150, is max minus min.
  triple[FI_RGBA_RED] = uint8_t(255 - r - K);
  triple[FI_RGBA_GREEN] = uint8_t(255 - g - K);
  triple[FI_RGBA_BLUE] = uint8_t(255 - b - K);
  return K;
}
}  // namespace

CColorEnhancer::CColorEnhancer(FIBITMAP* region) : m_image(region) {
  if (!m_image) return;
  m_width = FreeImage_GetWidth(m_image);
  m_height = FreeImage_GetHeight(m_image);
  m_bytesPerPixel = BytesPerPixel(m_image);
  m_step = m_bytesPerPixel == 4 ? 4 : 3;
}

bool CColorEnhancer::Apply() {
  if (!HasPixels(m_image)) return false;
  // The chroma range is reset on every call, so a second Apply measures the pixels that the first
  // one already stretched.
  m_highest = 0.0;
  m_lowest = 1.0;
  for (unsigned y = 0; y < m_height; ++y) {
    const BYTE* p = FreeImage_GetScanLine(m_image, int(y));
    if (!p) continue;
    for (unsigned x = 0; x < m_width; ++x, p += m_step) {
      // The value of RgbToHsv of the chroma triple: its largest byte / 255.
      BYTE triple[3];
      ChromaTriple(p, triple);
      int mx = triple[0] > triple[1] ? triple[0] : triple[1];
      if (triple[2] > mx) mx = triple[2];
      const double V = kByteQuotients.unit[mx];
      if (V > m_highest) m_highest = V;
      if (V < m_lowest) m_lowest = V;
    }
  }
  // When every pixel has the same chroma, V is left unchanged instead of being divided by zero.
  const bool stretch = m_highest != m_lowest;
  const double range = m_highest - m_lowest;
  ForRowPieces(m_width, m_height, [&](size_t begin, size_t end) {
    CColourCache cache;
    for (size_t y = begin; y < end; ++y) {
      BYTE* p = FreeImage_GetScanLine(m_image, int(y));
      if (!p) continue;
      for (unsigned x = 0; x < m_width; ++x, p += m_step) {
        cache.Apply(p, [&](BYTE* q) {
          BYTE triple[3];
          const int K = ChromaTriple(q, triple);
          double H, S, V;
          RgbToHsv(triple, H, S, V);
          if (stretch) V = (V - m_lowest) / range;
          HsvToRgb(H, S, V, triple);
          for (int c : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE}) {
            int v = triple[c] + K;
            // Undoes ChromaTriple: triple + K is 255 minus the channel, so an unchanged 50 with K
            // = 55 gives 255 - 105 = 150 again. A stretched sum above 255 sets the channel to 0.
            q[c] = uint8_t(255 - (v < 255 ? v : 255));
          }
        });
      }
    }
  });
  return true;
}

// --- Engine operations ---

namespace ops {

bool AdjustHueSaturation(CImagingEngine& e, int nHue, int nSaturation, int nLightness, Region region) {
  // All-zero amounts return true without calling RunInRegion, so the pixels are left untouched and
  // the table quantisation never happens.
  if (nHue == 0 && nSaturation == 0 && nLightness == 0) return true;
  return RunInRegion(e, region, [&](FIBITMAP* image) {
    CHueSaturationAdjuster adjuster(image, nHue, nSaturation, nLightness);
    return adjuster.Apply();
  });
}

bool AdjustHue(CImagingEngine& e, int nHue, Region region) { return AdjustHueSaturation(e, nHue, 0, 0, region); }
bool AdjustSaturation(CImagingEngine& e, int nSaturation, Region region) {
  return AdjustHueSaturation(e, 0, nSaturation, 0, region);
}
bool AdjustLightness(CImagingEngine& e, int nLightness, Region region) {
  return AdjustHueSaturation(e, 0, 0, nLightness, region);
}
bool Desaturate(CImagingEngine& e, Region region) { return AdjustHueSaturation(e, 0, -100, 0, region); }

bool AdjustColorBalance(CImagingEngine& e, int nCyanRed, int nMagentaGreen, int nYellowBlue, int nTone,
                        bool bPreserveLuminosity, Region region) {
  // Tone and luminosity preservation are ignored when all three amounts are 0.
  if (nCyanRed == 0 && nMagentaGreen == 0 && nYellowBlue == 0) return true;
  return RunInRegion(e, region, [&](FIBITMAP* image) {
    CColorBalanceAdjuster adjuster(image, nCyanRed, nMagentaGreen, nYellowBlue, nTone, bPreserveLuminosity);
    return adjuster.Apply();
  });
}

bool AdjustRGB(CImagingEngine& e, int nRed, int nGreen, int nBlue, Region region) {
  if (nRed == 0 && nGreen == 0 && nBlue == 0) return true;
  return RunInRegion(e, region, [&](FIBITMAP* image) {
    CRGBAdjuster adjuster(image, nRed, nGreen, nBlue);
    return adjuster.Apply();
  });
}

bool AutoColorEnhance(CImagingEngine& e, Region region) {
  return RunInRegion(e, region, [](FIBITMAP* image) {
    CColorEnhancer enhancer(image);
    return enhancer.Apply();
  });
}

}  // namespace ops
}  // namespace pixavon
