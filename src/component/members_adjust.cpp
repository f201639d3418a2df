// Members of the colour families: tone adjustments, hue, saturation and
// colour balance, and the colour effects.
#include "adjust/color_effects.h"
#include "adjust/hue.h"
#include "adjust/tone.h"
#include "component/frame.h"
#include "component/member_args.h"

namespace pixavon {

#define PX_REGION conv::ToRegion(nLeft, nTop, nWidth, nHeight)

// --- Tone ---

PX_ADAPTER(AdjustBrightness) {
  // The channel keyword's int32_t value is cast to unsigned and captured by the lambda, which
  // DoBool runs with the engine.
  unsigned channel = unsigned(a.nChannel);
  // RegionOf reads the fields nLeft, nTop, nWidth and nHeight, so a row without all four does not
  // compile. Each is a RegionArg: a signed number taken as unsigned, defaulting to 0.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustBrightness(e, a.nPercentage, channel, RegionOf(a)); });
}

PX_ADAPTER(AdjustContrast) {
  unsigned channel = unsigned(a.nChannel);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustContrast(e, a.nPercentage, channel, RegionOf(a)); });
}

PX_ADAPTER(AdjustGamma) {
  unsigned channel = unsigned(a.nChannel);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustGamma(e, a.nPercentage, channel, RegionOf(a)); });
}

PX_ADAPTER(AdjustColorLevel) {
  unsigned channel = unsigned(a.nChannel);
  // The minimum comes before the maximum, and both are passed exactly as the row's conversions
  // produced them.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustColorLevel(e, a.nMin, a.nMax, channel, RegionOf(a)); });
}

// Only the region reaches the engine, so AutoColorLevel has no parameters of its own to convert.
PX_ADAPTER(AutoColorLevel) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::AutoColorLevel(e, RegionOf(a)); });
}

PX_ADAPTER(AutoContrast) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::AutoContrast(e, RegionOf(a)); });
}

// --- Hue, saturation and colour balance ---

PX_ADAPTER(AdjustHueSaturation) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // Hue, saturation and lightness are passed unchanged, so any bounds on them come from the
    // row's conversions.
    return ops::AdjustHueSaturation(e, a.nHue, a.nSaturation, a.nLightness, RegionOf(a));
  });
}

PX_ADAPTER(AdjustHue) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::AdjustHue(e, a.nHue, RegionOf(a)); });
}

PX_ADAPTER(AdjustSaturation) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::AdjustSaturation(e, a.nSaturation, RegionOf(a)); });
}

PX_ADAPTER(AdjustLightness) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::AdjustLightness(e, a.nLightness, RegionOf(a)); });
}

PX_ADAPTER(Desaturate) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Desaturate(e, RegionOf(a)); });
}

PX_ADAPTER(AdjustColorBalance) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The order is the three balance axes, then tone, then the preserve flag, then the region
    // last.
    return ops::AdjustColorBalance(e, a.nCyanRed, a.nMagentaGreen, a.nYellowBlue, a.nTone, a.bPreserveLuminosity,
                                   RegionOf(a));
  });
}

PX_ADAPTER(AdjustRGB) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustRGB(e, a.nRed, a.nGreen, a.nBlue, RegionOf(a)); });
}

PX_ADAPTER(AutoColorEnhance) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::AutoColorEnhance(e, RegionOf(a)); });
}

// --- Colour effects ---

PX_ADAPTER(Channel) {
  unsigned channel = unsigned(a.nChannel);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Channel(e, channel, RegionOf(a)); });
}

PX_ADAPTER(Grayscale) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Grayscale(e, RegionOf(a)); });
}

PX_ADAPTER(Invert) {
  unsigned channel = unsigned(a.nChannel);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Invert(e, channel, RegionOf(a)); });
}

PX_ADAPTER(Tint) {
  // The colour is cast to uint32_t before the call. A negative signed colour keeps its bit
  // pattern, for example -1 becomes 0xFFFFFFFF.
  uint32_t color = uint32_t(a.nColor);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Tint(e, color, RegionOf(a)); });
}

PX_ADAPTER(ColorTone) {
  uint32_t color = uint32_t(a.nColor);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::ColorTone(e, color, RegionOf(a)); });
}

PX_ADAPTER(Sepia) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Sepia(e, RegionOf(a)); });
}

PX_ADAPTER(ColorOverlay) {
  // Unlike Tint and ColorTone, the colour is passed without a cast, in the type its row conversion
  // gives.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::ColorOverlay(e, a.nColor, a.nOpacity, RegionOf(a)); });
}

PX_ADAPTER(RedEyeCorrection) {
  // The region comes before the flag here, the reverse of AdjustColorBalance's order.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::RedEyeCorrection(e, RegionOf(a), a.bAggressive); });
}

PX_ADAPTER(Dither) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Dither(e, RegionOf(a)); });
}

#undef PX_REGION

}  // namespace pixavon
