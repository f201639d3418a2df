// Conversions between byte colours and the hue-saturation-lightness (HSL) and
// hue-saturation-value (HSV) colour spaces, shared by the hue, colour balance
// and colour effect families.
//
// Hue, saturation, lightness and value are doubles from 0 to 1. Every step is
// evaluated in double precision in the order written below; the conversions
// back to bytes truncate (clamp(truncate(value * 255))), so a round trip
// without change can lower a byte by 1. Bytes are passed as red, green, blue
// values, or as a pixel / triple pointer in memory order blue, green, red.
#pragma once

#include <FreeImage.h>

#include "core/region.h"

namespace pixavon {

// Below this saturation a colour counts as grey (2^-23).
inline constexpr double kGreySaturation = 1.1920928955078125e-7;

inline uint8_t UnitToByte(double v) { return uint8_t(Clamp255(int(v * 255))); }

// The quotients the conversions divide bytes by 255 for, computed once with
// the same division (so the values are bit for bit those of the formulas):
// unit[i] = i / 255.0 and halfSum[s] = s * 0.5 / 255 for s = mx + mn.
struct ByteQuotients {
  double unit[256];
  double halfSum[511];
  ByteQuotients() {
    for (int i = 0; i < 256; ++i) unit[i] = i / 255.0;
    for (int s = 0; s < 511; ++s) halfSum[s] = s * 0.5 / 255;
  }
};
inline const ByteQuotients kByteQuotients;

inline void RgbToHsl(int r, int g, int b, double& H, double& S, double& L) {
  int mx = r > g ? r : g;
  if (b > mx) mx = b;
  int mn = r < g ? r : g;
  if (b < mn) mn = b;
  const double* unit = kByteQuotients.unit;
  L = kByteQuotients.halfSum[mx + mn];  // (mx + mn) * 0.5 / 255
  if (mx == mn) {
    H = 0;
    S = 0;
    return;
  }
  double MX = unit[mx], MN = unit[mn], d = MX - MN;
  S = L < 0.5 ? d / (MX + MN) : d / (2 - MX - MN);
  if (mx == r)
    H = (unit[g] - unit[b]) / d;
  else if (mx == g)
    H = (unit[b] - unit[r]) / d + 2;
  else
    H = (unit[r] - unit[g]) / d + 4;
  H = H / 6;
  if (H < 0) H += 1;
}

inline void RgbToHsl(const BYTE* pixel, double& H, double& S, double& L) {
  RgbToHsl(pixel[FI_RGBA_RED], pixel[FI_RGBA_GREEN], pixel[FI_RGBA_BLUE], H, S, L);
}

// One channel of HslToRgb, t already moved into 0..6.
inline double HslChannel(double p, double q, double t) {
  if (t < 1) return p + (q - p) * t;
  if (t < 3) return q;
  if (t < 4) return p + (q - p) * (4 - t);
  return p;
}

// Writes the blue, green and red bytes of `pixel`.
inline void HslToRgb(double H, double L, double S, BYTE* pixel) {
  if (S < kGreySaturation) {
    uint8_t v = UnitToByte(L);
    pixel[FI_RGBA_RED] = pixel[FI_RGBA_GREEN] = pixel[FI_RGBA_BLUE] = v;
    return;
  }
  double q = L < 0.5 ? (S + 1) * L : L + S - L * S;
  double p = 2 * L - q;
  double a = 6 * H;
  double tr = a + 2, tg = a, tb = a - 2;
  if (tr > 6)
    tr -= 6;
  else if (tr < 0)
    tr += 6;
  if (tg > 6)
    tg -= 6;
  else if (tg < 0)
    tg += 6;
  if (tb > 6)
    tb -= 6;
  else if (tb < 0)
    tb += 6;
  pixel[FI_RGBA_RED] = UnitToByte(HslChannel(p, q, tr));
  pixel[FI_RGBA_GREEN] = UnitToByte(HslChannel(p, q, tg));
  pixel[FI_RGBA_BLUE] = UnitToByte(HslChannel(p, q, tb));
}

// `triple` in memory order blue, green, red.
inline void RgbToHsv(const BYTE* triple, double& H, double& S, double& V) {
  int r = triple[FI_RGBA_RED], g = triple[FI_RGBA_GREEN], b = triple[FI_RGBA_BLUE];
  int mx = r > g ? r : g;
  if (b > mx) mx = b;
  int mn = r < g ? r : g;
  if (b < mn) mn = b;
  const double* unit = kByteQuotients.unit;
  V = unit[mx];  // mx / 255
  if (mx == mn) {
    H = 0;
    S = 0;
    return;
  }
  S = double(mx - mn) / mx;
  double d = unit[mx - mn];  // (mx - mn) / 255
  H = 0;
  if (mx == r)
    H = (unit[g] - unit[b]) / d;
  else if (mx == g)
    H = (unit[b] - unit[r]) / d + 2;
  else if (mx == b)
    H = (unit[r] - unit[g]) / d + 4;
  H = H / 6;
  if (H < 0)
    H += 1;
  else if (H > 1)
    H -= 1;
}

// Writes the blue, green and red bytes of `triple`.
inline void HsvToRgb(double H, double S, double V, BYTE* triple) {
  if (S < kGreySaturation) {
    uint8_t v = UnitToByte(V);
    triple[FI_RGBA_RED] = triple[FI_RGBA_GREEN] = triple[FI_RGBA_BLUE] = v;
    return;
  }
  if (H == 1) H = 0;
  double a = 6 * H;
  int i = int(a);
  double f = a - i;
  double p = (1 - S) * V, q = (1 - f * S) * V, t = (1 - (1 - f) * S) * V;
  double r, g, b;
  switch (i) {
    case 0: r = V, g = t, b = p; break;
    case 1: r = q, g = V, b = p; break;
    case 2: r = p, g = V, b = t; break;
    case 3: r = p, g = q, b = V; break;
    case 4: r = t, g = p, b = V; break;
    case 5: r = V, g = p, b = q; break;
    default: r = g = b = 0; break;
  }
  triple[FI_RGBA_RED] = UnitToByte(r);
  triple[FI_RGBA_GREEN] = UnitToByte(g);
  triple[FI_RGBA_BLUE] = UnitToByte(b);
}

}  // namespace pixavon
