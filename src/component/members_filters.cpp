// Members of the filter families: convolution and Gaussian blur,
// distortions, pixel filters, textures, neighbourhood and light effects.
#include "component/frame.h"
#include "component/invoker.h"
#include "filters/convolution.h"
#include "filters/distortion.h"
#include "filters/neighbourhood.h"
#include "filters/pixel_filters.h"
#include "filters/texture.h"

namespace pixavon {

#define PX_REGION_PARAMS const VARIANT &nLeft, const VARIANT &nTop, const VARIANT &nWidth, const VARIANT &nHeight
#define PX_REGION conv::ToRegion(nLeft, nTop, nWidth, nHeight)

namespace {
unsigned ChannelArg(const VARIANT& v) { return unsigned(conv::Lookup(v, conv::kChannel, kRGB)); }
// Colours whose member has no engine default keep their three low bytes.
uint32_t LowColor(const VARIANT& v, uint32_t def) { return conv::UColor(v, def) & 0xFFFFFF; }
}  // namespace

// --- Convolution and blurs ---

HRESULT CPixavonImaging::FilterBlurGaussian(unsigned int nHorizontal, unsigned int nVertical, PX_REGION_PARAMS,
                                            VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FilterBlurGaussian(e, nHorizontal, nVertical, region); });
}

HRESULT CPixavonImaging::FilterBlurAverage(unsigned int nAmount, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurAverage(e, nAmount, region); });
}

HRESULT CPixavonImaging::FilterBlurSmooth(PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurSmooth(e, region); });
}

HRESULT CPixavonImaging::FilterSharpen(PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterSharpen(e, region); });
}

HRESULT CPixavonImaging::FilterSharpenMore(PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterSharpenMore(e, region); });
}

HRESULT CPixavonImaging::FilterSharpenEdges(PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterSharpenEdges(e, region); });
}

HRESULT CPixavonImaging::FilterMeanRemoval(PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterMeanRemoval(e, region); });
}

HRESULT CPixavonImaging::FilterEdgeDetect(const VARIANT& nColorType, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  int32_t type = conv::Lookup(nColorType, conv::kColorType, 0);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterEdgeDetect(e, type, region); });
}

HRESULT CPixavonImaging::FilterEmboss(const VARIANT& nAngle, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t angle = conv::UInt(nAngle, 0);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterEmboss(e, angle, region); });
}

HRESULT CPixavonImaging::FilterUnsharpMask(unsigned int nAmount, unsigned int nRadius, PX_REGION_PARAMS,
                                           VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterUnsharpMask(e, nAmount, nRadius, region); });
}

HRESULT CPixavonImaging::FilterCustom(int nA1, int nB1, int nC1, int nD1, int nE1, int nA2, int nB2, int nC2, int nD2,
                                      int nE2, int nA3, int nB3, int nC3, int nD3, int nE3, int nA4, int nB4, int nC4,
                                      int nD4, int nE4, int nA5, int nB5, int nC5, int nD5, int nE5,
                                      const VARIANT& nScale, const VARIANT& nOffset, PX_REGION_PARAMS,
                                      VARIANT_BOOL* pReturn) {
  const Kernel5 kernel = {nA1, nB1, nC1, nD1, nE1, nA2, nB2, nC2, nD2, nE2, nA3, nB3, nC3,
                          nD3, nE3, nA4, nB4, nC4, nD4, nE4, nA5, nB5, nC5, nD5, nE5};
  int32_t scale = conv::Int(nScale, 1), offset = conv::Int(nOffset, 0);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterCustom(e, kernel, scale, offset, region); });
}

HRESULT CPixavonImaging::FilterCustomFromFile(BSTR strFile, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterCustomFromFile(e, View(strFile), region); });
}

HRESULT CPixavonImaging::FilterCustomFromURL(BSTR strURL, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterCustomFromURL(e, View(strURL), region); });
}

// --- Distortions ---

HRESULT CPixavonImaging::FilterLens(const VARIANT& nRefraction, const VARIANT& bAntiAliasing,
                                    const VARIANT& bBackgroundClear, const VARIANT& nBackgroundColor,
                                    const VARIANT& nBackgroundOpacity, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t refraction = conv::UInt(nRefraction, 5);
  bool aa = conv::Flag(bAntiAliasing, true), clear = conv::Flag(bBackgroundClear, false);
  int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FilterLens(e, refraction, aa, clear, color, opacity, region); });
}

HRESULT CPixavonImaging::FilterCylinder(const VARIANT& bVertical, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  bool vertical = conv::Flag(bVertical, false);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterCylinder(e, vertical, region); });
}

HRESULT CPixavonImaging::FilterStripe(unsigned int nFrequency, unsigned int nAmplitude, const VARIANT& bVertical,
                                      const VARIANT& bInvert, const VARIANT& bAntiAliasing,
                                      const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                      PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  bool vertical = conv::Flag(bVertical, false), invert = conv::Flag(bInvert, false);
  bool aa = conv::Flag(bAntiAliasing, true);
  int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterStripe(e, nFrequency, nAmplitude, vertical, invert, aa, color, opacity, region);
  });
}

HRESULT CPixavonImaging::FilterWhirlPinch(int nWhirl, int nPinch, const VARIANT& bAntiAliasing, PX_REGION_PARAMS,
                                          VARIANT_BOOL* pReturn) {
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FilterWhirlPinch(e, nWhirl, nPinch, aa, region); });
}

HRESULT CPixavonImaging::FilterWhirl(int nWhirl, const VARIANT& bAntiAliasing, PX_REGION_PARAMS,
                                     VARIANT_BOOL* pReturn) {
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterWhirl(e, nWhirl, aa, region); });
}

HRESULT CPixavonImaging::FilterPinch(int nPinch, const VARIANT& bAntiAliasing, PX_REGION_PARAMS,
                                     VARIANT_BOOL* pReturn) {
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterPinch(e, nPinch, aa, region); });
}

HRESULT CPixavonImaging::FilterFractalTrace(unsigned int nDepth, const VARIANT& bAntiAliasing, PX_REGION_PARAMS,
                                            VARIANT_BOOL* pReturn) {
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterFractalTrace(e, nDepth, aa, region); });
}

HRESULT CPixavonImaging::FilterRipple(unsigned int nWave, unsigned int nAmplitude, const VARIANT& bVertical,
                                      const VARIANT& bSaw, const VARIANT& bInvert, const VARIANT& bAntiAliasing,
                                      PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  bool vertical = conv::Flag(bVertical, false), saw = conv::Flag(bSaw, false), invert = conv::Flag(bInvert, false);
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterRipple(e, nWave, nAmplitude, vertical, saw, invert, aa, region);
  });
}

HRESULT CPixavonImaging::FilterWave(unsigned int nWave, unsigned int nAmplitude, const VARIANT& bAntiAliasing,
                                    PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterWave(e, nWave, nAmplitude, aa, region); });
}

HRESULT CPixavonImaging::FilterIllusion(unsigned int nAmount, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterIllusion(e, nAmount, region); });
}

// --- Pixel filters ---

HRESULT CPixavonImaging::FilterBlinds(unsigned int nSize, int32_t bVertical, int32_t bInvert, const VARIANT& nColor,
                                      const VARIANT& nOpacity, const VARIANT& bAlphaBlending, PX_REGION_PARAMS,
                                      VARIANT_BOOL* pReturn) {
  uint32_t color = LowColor(nColor, 0), opacity = conv::UInt(nOpacity, 100);
  bool alphaBlending = conv::Flag(bAlphaBlending, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterBlinds(e, nSize, bVertical != 0, bInvert != 0, color, opacity, alphaBlending, region);
  });
}

HRESULT CPixavonImaging::FilterCheckerboard(const VARIANT& nSize, const VARIANT& nColorLight, const VARIANT& nColorDark,
                                            const VARIANT& nOpacity, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t size = conv::UInt(nSize, 8);
  int32_t light = conv::Color(nColorLight, -1), dark = conv::Color(nColorDark, -1);
  int32_t opacity = conv::Int(nOpacity, 100);
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FilterCheckerboard(e, size, light, dark, opacity, region); });
}

HRESULT CPixavonImaging::FilterHalftone(const VARIANT& nColorLow, const VARIANT& nColorHigh, PX_REGION_PARAMS,
                                        VARIANT_BOOL* pReturn) {
  uint32_t low = LowColor(nColorLow, 0), high = LowColor(nColorHigh, 0xFFFFFF);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterHalftone(e, low, high, region); });
}

HRESULT CPixavonImaging::FilterThreshold(unsigned int nLevel, const VARIANT& nColorLow, const VARIANT& nColorHigh,
                                         PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t low = LowColor(nColorLow, 0), high = LowColor(nColorHigh, 0xFFFFFF);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterThreshold(e, nLevel, low, high, region); });
}

HRESULT CPixavonImaging::FilterSolarize(const VARIANT& nThreshold, const VARIANT& nChannel, PX_REGION_PARAMS,
                                        VARIANT_BOOL* pReturn) {
  uint32_t threshold = conv::UInt(nThreshold, 128);
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterSolarize(e, threshold, channel, region); });
}

HRESULT CPixavonImaging::FilterPosterize(const VARIANT& nLevel, const VARIANT& nChannel, PX_REGION_PARAMS,
                                         VARIANT_BOOL* pReturn) {
  uint32_t level = conv::UInt(nLevel, 50);
  unsigned channel = ChannelArg(nChannel);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterPosterize(e, level, channel, region); });
}

HRESULT CPixavonImaging::FilterNoise(const VARIANT& nLevel, const VARIANT& bRandom, PX_REGION_PARAMS,
                                     VARIANT_BOOL* pReturn) {
  uint32_t level = conv::UInt(nLevel, 10);
  bool random = conv::Flag(bRandom, false);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterNoise(e, level, random, region); });
}

HRESULT CPixavonImaging::FilterVideo(const VARIANT& nVideo, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  int32_t video = conv::Lookup(nVideo, conv::kVideo, 0);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterVideo(e, video, region); });
}

HRESULT CPixavonImaging::FilterPixelate(unsigned int nSize, const VARIANT& bAntiAliasing, PX_REGION_PARAMS,
                                        VARIANT_BOOL* pReturn) {
  bool aa = conv::Flag(bAntiAliasing, true);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterPixelate(e, nSize, aa, region); });
}

HRESULT CPixavonImaging::FilterShift(unsigned int nAmount, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterShift(e, nAmount, region); });
}

HRESULT CPixavonImaging::FilterOffset(int nHorizontal, int nVertical, const VARIANT& nOffset,
                                      const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                      PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  int32_t mode = conv::Lookup(nOffset, conv::kOffset, kOffsetWrap);
  int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterOffset(e, nHorizontal, nVertical, mode, color, opacity, region);
  });
}

HRESULT CPixavonImaging::FilterSplash(const VARIANT& nLevel, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t level = conv::UInt(nLevel, 3);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterSplash(e, level, region); });
}

// --- Textures ---

#define PX_TEXTURE_ARGS                                                           \
  int32_t opacity = conv::Int(nOpacity, 100), scaling = conv::Int(nScaling, 100); \
  bool overlay = conv::Flag(bOverlay, false);                                     \
  Region region = PX_REGION

HRESULT CPixavonImaging::FilterTextureFromFile(BSTR strFile, const VARIANT& nOpacity, const VARIANT& bOverlay,
                                               const VARIANT& nScaling, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  PX_TEXTURE_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterTexture(e, SecondImageSource::FromFile(View(strFile)), opacity, overlay, scaling, region);
  });
}

HRESULT CPixavonImaging::FilterTextureFromStream(const VARIANT& pStream, const VARIANT& nOpacity,
                                                 const VARIANT& bOverlay, const VARIANT& nScaling, PX_REGION_PARAMS,
                                                 VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    PX_TEXTURE_ARGS;
    return ops::FilterTexture(e, SecondImageSource::FromStream(s.data, s.size), opacity, overlay, scaling, region);
  });
}

HRESULT CPixavonImaging::FilterTextureFromSerializedStream(const VARIANT& pStream, const VARIANT& nOpacity,
                                                           const VARIANT& bOverlay, const VARIANT& nScaling,
                                                           PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    PX_TEXTURE_ARGS;
    return ops::FilterTexture(e, SecondImageSource::FromSerializedStream(s.data, s.size), opacity, overlay, scaling,
                              region);
  });
}

HRESULT CPixavonImaging::FilterTextureFromBase64(BSTR strBase64, const VARIANT& nOpacity, const VARIANT& bOverlay,
                                                 const VARIANT& nScaling, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  PX_TEXTURE_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterTexture(e, SecondImageSource::FromBase64(View(strBase64)), opacity, overlay, scaling, region);
  });
}

HRESULT CPixavonImaging::FilterTextureFromURL(BSTR strURL, const VARIANT& nOpacity, const VARIANT& bOverlay,
                                              const VARIANT& nScaling, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  PX_TEXTURE_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterTexture(e, SecondImageSource::FromURL(View(strURL)), opacity, overlay, scaling, region);
  });
}

// --- Neighbourhood and light effects ---

HRESULT CPixavonImaging::FilterMedian(const VARIANT& nLevel, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t level = conv::UInt(nLevel, 5);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterMedian(e, level, region); });
}

HRESULT CPixavonImaging::FilterDespeckle(PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterDespeckle(e, region); });
}

HRESULT CPixavonImaging::FilterOilPaint(const VARIANT& nRadius, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  uint32_t radius = conv::UInt(nRadius, 2);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterOilPaint(e, radius, region); });
}

HRESULT CPixavonImaging::FilterSoftGlow(unsigned int nBlur, int nBrightness, int nContrast, PX_REGION_PARAMS,
                                        VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FilterSoftGlow(e, nBlur, nBrightness, nContrast, region); });
}

HRESULT CPixavonImaging::FilterBlurZoom(unsigned int nAmount, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurZoom(e, nAmount, region); });
}

HRESULT CPixavonImaging::FilterBlurRadial(unsigned int nAngle, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurRadial(e, nAngle, region); });
}

HRESULT CPixavonImaging::FilterTileReflect(const VARIANT& nAngle, const VARIANT& nSize, const VARIANT& nCurvature,
                                           const VARIANT& bAlphaBlending, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  int32_t angle = conv::Int(nAngle, 0), curvature = conv::Int(nCurvature, 1);
  uint32_t size = conv::UInt(nSize, 2);
  bool alphaBlending = conv::Flag(bAlphaBlending, false);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::FilterTileReflect(e, angle, size, curvature, alphaBlending, region);
  });
}

HRESULT CPixavonImaging::FilterLensFlare(unsigned int nX, unsigned int nY, PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FilterLensFlare(e, nX, nY, region); });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(FilterBlurGaussian),
    PX_BIND(FilterBlurAverage),
    PX_BIND(FilterBlurSmooth),
    PX_BIND(FilterSharpen),
    PX_BIND(FilterSharpenMore),
    PX_BIND(FilterSharpenEdges),
    PX_BIND(FilterMeanRemoval),
    PX_BIND(FilterEdgeDetect),
    PX_BIND(FilterEmboss),
    PX_BIND(FilterUnsharpMask),
    PX_BIND(FilterCustom),
    PX_BIND(FilterCustomFromFile),
    PX_BIND(FilterCustomFromURL),
    PX_BIND(FilterLens),
    PX_BIND(FilterCylinder),
    PX_BIND(FilterStripe),
    PX_BIND(FilterWhirlPinch),
    PX_BIND(FilterWhirl),
    PX_BIND(FilterPinch),
    PX_BIND(FilterFractalTrace),
    PX_BIND(FilterRipple),
    PX_BIND(FilterWave),
    PX_BIND(FilterIllusion),
    PX_BIND(FilterBlinds),
    PX_BIND(FilterCheckerboard),
    PX_BIND(FilterHalftone),
    PX_BIND(FilterThreshold),
    PX_BIND(FilterSolarize),
    PX_BIND(FilterPosterize),
    PX_BIND(FilterNoise),
    PX_BIND(FilterVideo),
    PX_BIND(FilterPixelate),
    PX_BIND(FilterShift),
    PX_BIND(FilterOffset),
    PX_BIND(FilterSplash),
    PX_BIND(FilterTextureFromFile),
    PX_BIND(FilterTextureFromStream),
    PX_BIND(FilterTextureFromSerializedStream),
    PX_BIND(FilterTextureFromBase64),
    PX_BIND(FilterTextureFromURL),
    PX_BIND(FilterMedian),
    PX_BIND(FilterDespeckle),
    PX_BIND(FilterOilPaint),
    PX_BIND(FilterSoftGlow),
    PX_BIND(FilterBlurZoom),
    PX_BIND(FilterBlurRadial),
    PX_BIND(FilterTileReflect),
    PX_BIND(FilterLensFlare),
};

}  // namespace pixavon
