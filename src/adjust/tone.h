// Tone adjustments: brightness, contrast, gamma, black and white points
// (manual and automatic) and the automatic contrast stretch. Each maps the
// byte values of every selected colour channel through a curve built once per
// call; the alpha byte of 32-bit images is never changed. All run in the
// region frame (core/region.h).
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "core/tone_curves.h"
#include "engine/engine.h"

namespace pixavon {

// The level mapping of one byte with black point lo and white point hi
// (0..255): clamp(round((v - lo) / (hi - lo) * 255)), or (v - lo) * 255 when
// the points are equal. A black point above the white point inverts.
int LevelValue(int v, int lo, int hi);

// The automatic black and white points of one channel's counts: about 0.6 %
// of the counted pixels are clipped at each end. Both 0 when nothing is counted.
void AutoLevelPoints(const uint32_t hist[256], int& black, int& white);

// Black and white points per channel (index 0 blue, 1 green, 2 red) applied to
// the selected channels of a region.
class CColorLevelAdjuster {
 public:
  CColorLevelAdjuster(FIBITMAP* region, unsigned channels) : m_image(region) {
    m_red = channels & kRed;
    m_green = channels & kGreen;
    m_blue = channels & kBlue;
  }
  void SetPoints(int channelIndex, int black, int white) {
    m_black[channelIndex] = black;
    m_white[channelIndex] = white;
  }
  bool Apply() const;

 private:
  FIBITMAP* m_image;
  int32_t m_black[3] = {0, 0, 0};
  int32_t m_white[3] = {255, 255, 255};
  bool m_red, m_green, m_blue;
};

namespace ops {

bool AdjustBrightness(CImagingEngine& e, int nPercentage, unsigned nChannel, Region region);
bool AdjustContrast(CImagingEngine& e, int nPercentage, unsigned nChannel, Region region);
bool AdjustGamma(CImagingEngine& e, int nPercentage, unsigned nChannel, Region region);
bool AdjustColorLevel(CImagingEngine& e, unsigned nMin, unsigned nMax, unsigned nChannel, Region region);
bool AutoColorLevel(CImagingEngine& e, Region region);
bool AutoContrast(CImagingEngine& e, Region region);

}  // namespace ops
}  // namespace pixavon
