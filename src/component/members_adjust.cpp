// Members of the colour families: tone adjustments, hue, saturation and
// colour balance, and the colour effects.
#include "adjust/color_effects.h"
#include "adjust/hue.h"
#include "adjust/tone.h"
#include "component/frame.h"
#include "component/invoker.h"

namespace pixavon {

namespace {
unsigned ChannelArg(const VARIANT& v) { return unsigned(conv::Lookup(v, conv::kChannel, kRGB)); }
}  // namespace

#define PX_REGION conv::ToRegion(nLeft, nTop, nWidth, nHeight)

// --- Tone ---

HRESULT CPixavonImaging::AdjustBrightness(int nPercentage, const VARIANT& nChannel, const VARIANT& nLeft,
                                          const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                          VARIANT_BOOL* pReturn) {
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustBrightness(e, nPercentage, channel, region); });
}

HRESULT CPixavonImaging::AdjustContrast(int nPercentage, const VARIANT& nChannel, const VARIANT& nLeft,
                                        const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                        VARIANT_BOOL* pReturn) {
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustContrast(e, nPercentage, channel, region); });
}

HRESULT CPixavonImaging::AdjustGamma(int nPercentage, const VARIANT& nChannel, const VARIANT& nLeft,
                                     const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                     VARIANT_BOOL* pReturn) {
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AdjustGamma(e, nPercentage, channel, region); });
}

HRESULT CPixavonImaging::AdjustColorLevel(unsigned int nMin, unsigned int nMax, const VARIANT& nChannel,
                                          const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                          const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustColorLevel(e, nMin, nMax, channel, region); });
}

HRESULT CPixavonImaging::AutoColorLevel(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                        const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AutoColorLevel(e, region); });
}

HRESULT CPixavonImaging::AutoContrast(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                      const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AutoContrast(e, region); });
}

// --- Hue, saturation and colour balance ---

HRESULT CPixavonImaging::AdjustHueSaturation(int nHue, int nSaturation, const VARIANT& nLightness, const VARIANT& nLeft,
                                             const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                             VARIANT_BOOL* pReturn) {
  int lightness = conv::Int(nLightness, 0);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::AdjustHueSaturation(e, nHue, nSaturation, lightness, region); });
}

HRESULT CPixavonImaging::AdjustHue(int nHue, const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                   const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AdjustHue(e, nHue, region); });
}

HRESULT CPixavonImaging::AdjustSaturation(int nSaturation, const VARIANT& nLeft, const VARIANT& nTop,
                                          const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AdjustSaturation(e, nSaturation, region); });
}

HRESULT CPixavonImaging::AdjustLightness(int nLightness, const VARIANT& nLeft, const VARIANT& nTop,
                                         const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AdjustLightness(e, nLightness, region); });
}

HRESULT CPixavonImaging::Desaturate(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                    const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Desaturate(e, region); });
}

HRESULT CPixavonImaging::AdjustColorBalance(int nCyanRed, int nMagentaGreen, int nYellowBlue, const VARIANT& nTone,
                                            const VARIANT& bPreserveLuminosity, const VARIANT& nLeft,
                                            const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                            VARIANT_BOOL* pReturn) {
  int tone = conv::Lookup(nTone, conv::kTone, kMidtones);
  bool preserve = conv::Flag(bPreserveLuminosity, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::AdjustColorBalance(e, nCyanRed, nMagentaGreen, nYellowBlue, tone, preserve, region);
  });
}

HRESULT CPixavonImaging::AdjustRGB(int nRed, int nGreen, int nBlue, const VARIANT& nLeft, const VARIANT& nTop,
                                   const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AdjustRGB(e, nRed, nGreen, nBlue, region); });
}

HRESULT CPixavonImaging::AutoColorEnhance(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                          const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::AutoColorEnhance(e, region); });
}

// --- Colour effects ---

HRESULT CPixavonImaging::Channel(const VARIANT& nChannel, const VARIANT& nLeft, const VARIANT& nTop,
                                 const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Channel(e, channel, region); });
}

HRESULT CPixavonImaging::Grayscale(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                   const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Grayscale(e, region); });
}

HRESULT CPixavonImaging::Invert(const VARIANT& nChannel, const VARIANT& nLeft, const VARIANT& nTop,
                                const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Invert(e, channel, region); });
}

HRESULT CPixavonImaging::Tint(const VARIANT& nColor, const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                              const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  uint32_t color = uint32_t(conv::Color(nColor, 0));
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Tint(e, color, region); });
}

HRESULT CPixavonImaging::ColorTone(const VARIANT& nColor, const VARIANT& nLeft, const VARIANT& nTop,
                                   const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  uint32_t color = uint32_t(conv::Color(nColor, 0));
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::ColorTone(e, color, region); });
}

HRESULT CPixavonImaging::Sepia(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                               VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Sepia(e, region); });
}

HRESULT CPixavonImaging::ColorOverlay(const VARIANT& nColor, const VARIANT& nOpacity, const VARIANT& nLeft,
                                      const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                      VARIANT_BOOL* pReturn) {
  int32_t color = conv::Color(nColor, 0);
  int32_t opacity = conv::Int(nOpacity, 100);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::ColorOverlay(e, color, opacity, region); });
}

HRESULT CPixavonImaging::RedEyeCorrection(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                          const VARIANT& nHeight, const VARIANT& bAggressive, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  bool aggressive = conv::Flag(bAggressive, false);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::RedEyeCorrection(e, region, aggressive); });
}

HRESULT CPixavonImaging::Dither(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Dither(e, region); });
}

#undef PX_REGION

static const BindingRegistrar kRegistrar{
    PX_BIND(AdjustBrightness),
    PX_BIND(AdjustContrast),
    PX_BIND(AdjustGamma),
    PX_BIND(AdjustColorLevel),
    PX_BIND(AutoColorLevel),
    PX_BIND(AutoContrast),
    PX_BIND(AdjustHueSaturation),
    PX_BIND(AdjustHue),
    PX_BIND(AdjustSaturation),
    PX_BIND(AdjustLightness),
    PX_BIND(Desaturate),
    PX_BIND(AdjustColorBalance),
    PX_BIND(AdjustRGB),
    PX_BIND(AutoColorEnhance),
    PX_BIND(Channel),
    PX_BIND(Grayscale),
    PX_BIND(Invert),
    PX_BIND(Tint),
    PX_BIND(ColorTone),
    PX_BIND(Sepia),
    PX_BIND(ColorOverlay),
    PX_BIND(RedEyeCorrection),
    PX_BIND(Dither),
};

}  // namespace pixavon
