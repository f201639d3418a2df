// CGaussianBlur: the one Gaussian blur of the component, used by
// FilterBlurGaussian and by every family that blurs a bitmap of its own (soft
// glow, unsharp mask, glows and shadows, inner glow, thumbnail shadows,
// buttons).
//
// It is the fourth-order recursive approximation of the Gaussian (a causal and
// an anti-causal pass per line, eight multiply-adds per sample and direction),
// so its cost does not depend on the radius. A radius r gives
// sigma = (r + 1) / sqrt(2 ln 255): the Gaussian falls to 1/255 at r + 1.
// Radii below 2 count as 2; a radius above the image side counts as the side.
//
// Lines: every column is filtered first (sigma from the vertical radius, the
// line running from scan line 0, the bottom row, upward), with the results
// written back as bytes, then every row (sigma from the horizontal radius, the
// line running from the left). Samples beyond either end of a line repeat the
// end sample and the missing outputs take their steady-state value, so a
// constant line stays constant. A result byte is trunc(y+ + y-) clamped to
// 0..255.
//
// 32-bit bitmaps are blurred premultiplied: before the first pass every colour
// byte becomes c * a / 255 (integer division); the alpha is filtered like the
// colours; after the second pass a pixel with 0 < a < 255 gets
// min(255, c * 255 / a) in each colour byte. A transparent pixel inside an
// opaque area so takes the area's colour, and an opaque bitmap stays opaque.
//
// The arithmetic is double precision in the written order. Speed comes from the
// memory order only: several columns (a strip of neighbouring bytes) or several
// rows (their pixels interleaved) are filtered together, one lane each.
#pragma once

#include <FreeImage.h>

#include <cstdint>

namespace pixavon {

// The filter's coefficients for one sigma.
struct GaussianCoefficients {
  double n0, n1, n2, n3;  // causal
  double m1, m2, m3, m4;  // anti-causal
  double d1, d2, d3, d4;  // feedback, shared by both directions
  double gainCausal;      // steady-state output of the causal pass per unit input
  double gainAnticausal;  // the same for the anti-causal pass
};

GaussianCoefficients ComputeGaussianCoefficients(double sigma);
// The sigma of a radius already limited to 2 .. side.
double GaussianSigma(uint32_t radius);

class CGaussianBlur {
 public:
  // Borrows a 24-bit or 32-bit bitmap.
  CGaussianBlur(FIBITMAP* image, uint32_t horizontalRadius, uint32_t verticalRadius)
      : m_image(image), m_horizontal(horizontalRadius), m_vertical(verticalRadius) {}

  // Blurs the bitmap in place. False for a missing bitmap, a zero width or
  // height, a depth other than 24 or 32 bits, or when memory runs out (the
  // pixels may then be partly blurred).
  bool Apply();

 private:
  FIBITMAP* m_image;
  uint32_t m_horizontal, m_vertical;
};

}  // namespace pixavon
