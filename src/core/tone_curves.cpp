/*
 * Builds 256-entry lookup tables that map an old byte value to its new one, for brightness,
 * contrast and gamma, each from a percentage limited to -100..100.
 */
#include "core/tone_curves.h"

#include <cmath>

#include "core/region.h"

namespace pixavon {

void BuildBrightnessTable(int nPercentage, int32_t entry[256]) {
  int p = Limit(nPercentage, -100, 100);
  int k = int(p * 1.5);
  // Example: p = 50 gives k = 75, and i = 55 becomes 55 + 75 * 200 / 200 = 130.
  for (int i = 0; i < 256; ++i) entry[i] = k > 0 ? Clamp255(i + k * (255 - i) / 200) : Clamp255(i + k * i / 200);
}

void BuildContrastTable(int nPercentage, int32_t entry[256]) {
  int c = Limit(nPercentage, -100, 100);
  double d = c / 100.0;
  // Negative c gives g below 1, which flattens the curve; c = 100 uses 127 in place of 1 / 0. For
  // example, c = 50 gives g = 2.
  double g = d < 0 ? d + 1 : (c == 100 ? 127.0 : 1 / (1 - d));
  for (int i = 0; i < 256; ++i) {
    double x = i / 255.0;
    double f = x <= 0.5 ? x : 1 - x;
    if (f < 0) f = 0;
    double h = 0.5 * std::pow(2 * f, g);
    double y = x <= 0.5 ? h : 1 - h;
    y = y * 255;
    entry[i] = y >= 256 ? 255 : (y > 0 ? int(y) : 0);
  }
}

void BuildGammaTable(int nPercentage, int32_t entry[256]) {
  int p = Limit(nPercentage, -100, 100);
  // Example: p = 25 gives c = 100 and e = 0.5, so i = 64 maps to 8 / (sqrt(255) / 255), about
  // 127.75, which rounds to 128.
  int c = p < 0 ? int(p / 1.1111111111111112) : (p > 0 ? 4 * p : 0);
  double e = 1 / ((c + 100) / 100.0);
  double n = std::pow(255.0, e) / 255;
  for (int i = 0; i < 256; ++i) entry[i] = Clamp255(RoundHalfAway(std::pow(double(i), e) / n));
}

}  // namespace pixavon
