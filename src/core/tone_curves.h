// The brightness, contrast and gamma curves shared by the tone adjustments
// and the filters that brighten a layer (soft glow).
#pragma once

#include <cstdint>

namespace pixavon {

// The curves: entry[i] is the new value of a byte whose old value is i.
// Brightness: k = truncate(p * 1.5) for p limited to -100..100; a positive k
// moves i toward 255 by k * (255 - i) / 200, a negative one toward 0 by
// k * i / 200 (integer divisions).
void BuildBrightnessTable(int nPercentage, int32_t entry[256]);
// Contrast: an S-curve 0.5 * (2f)^g about the middle grey, in double precision.
void BuildContrastTable(int nPercentage, int32_t entry[256]);
// Gamma: 255 * (i / 255)^e rounded, e = 1 / ((c + 100) / 100).
void BuildGammaTable(int nPercentage, int32_t entry[256]);

}  // namespace pixavon
