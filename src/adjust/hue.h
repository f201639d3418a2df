// Hue, saturation and lightness, colour balance, per-channel offsets and the
// automatic chroma stretch. They work through the HSL and HSV conversions of
// adjust/colorspace.h, in the region frame (core/region.h), and never change
// the alpha byte.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// Hue rotation, saturation change and lightness shift. Hue and saturation are
// mapped through tables of 1/255 steps (so they are quantised even when their
// amount is 0); the lightness moves each byte toward 255 or 0 afterwards.
class CHueSaturationAdjuster {
 public:
  // hue -180..180, saturation -100..100, lightness -100..100 (limited).
  CHueSaturationAdjuster(FIBITMAP* region, int hue, int saturation, int lightness);
  bool Apply() const;

  int32_t hueTable[256];
  int32_t saturationTable[256];
  int32_t lightness;  // -255..255

 private:
  FIBITMAP* m_image;
};

// Tones of the colour balance (the tone table).
enum Tone : int { kShadows = 0, kMidtones = 1, kHighlights = 2 };

// Colour balance of one tonal range: one curve per channel, optionally keeping
// each pixel's HSL lightness.
class CColorBalanceAdjuster {
 public:
  CColorBalanceAdjuster(FIBITMAP* region, int cyanRed, int magentaGreen, int yellowBlue, int tone,
                        bool preserveLuminosity);
  bool Apply() const;

  uint8_t red[256], green[256], blue[256];

 private:
  FIBITMAP* m_image;
  bool m_preserve;
};

// The transfer curves of the colour balance (double precision).
double BalanceCurveP(int i);  // 0.667 * (1 - ((i - 127) / 127 * (i - 127)) / 127)
double BalanceCurveD(int i);  // 1.075 - 1 / (i * 0.0625 + 1)
double BalanceCurveF(int i);  // D(255 - i)

// Plain offsets per channel, each -128..128 (limited).
class CRGBAdjuster {
 public:
  CRGBAdjuster(FIBITMAP* region, int red, int green, int blue);
  bool Apply() const;

 private:
  FIBITMAP* m_image;
  int32_t m_red, m_green, m_blue;
};

// Stretches the chroma of every pixel so that the least colourful pixel of the
// region becomes grey and the most colourful one reaches full chroma, keeping
// each pixel's brightest channel and hue.
class CColorEnhancer {
 public:
  explicit CColorEnhancer(FIBITMAP* region);
  bool Apply();

 private:
  FIBITMAP* m_image;
  double m_highest = 0.0, m_lowest = 1.0;
  unsigned m_width = 0, m_height = 0, m_bytesPerPixel = 0, m_step = 3;
};

namespace ops {

bool AdjustHueSaturation(CImagingEngine& e, int nHue, int nSaturation, int nLightness, Region region);
bool AdjustHue(CImagingEngine& e, int nHue, Region region);
bool AdjustSaturation(CImagingEngine& e, int nSaturation, Region region);
bool AdjustLightness(CImagingEngine& e, int nLightness, Region region);
bool Desaturate(CImagingEngine& e, Region region);
bool AdjustColorBalance(CImagingEngine& e, int nCyanRed, int nMagentaGreen, int nYellowBlue, int nTone,
                        bool bPreserveLuminosity, Region region);
bool AdjustRGB(CImagingEngine& e, int nRed, int nGreen, int nBlue, Region region);
bool AutoColorEnhance(CImagingEngine& e, Region region);

}  // namespace ops
}  // namespace pixavon
