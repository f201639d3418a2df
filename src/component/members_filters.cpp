// Members of the filter families: convolution and Gaussian blur,
// distortions, pixel filters, textures, neighbourhood and light effects.
#include "component/frame.h"
#include "component/member_args.h"
#include "filters/convolution.h"
#include "filters/distortion.h"
#include "filters/neighbourhood.h"
#include "filters/pixel_filters.h"
#include "filters/texture.h"

namespace pixavon {

// --- Convolution and blurs ---

PX_ADAPTER(FilterBlurGaussian) {
  // The horizontal and vertical amounts are passed separately, so the two axes can be given
  // different values.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterBlurGaussian(e, a.nHorizontal, a.nVertical, RegionOf(a)); });
}

PX_ADAPTER(FilterBlurAverage) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurAverage(e, a.nAmount, RegionOf(a)); });
}

PX_ADAPTER(FilterBlurSmooth) {
  // Smooth, the three sharpen filters and mean removal take only the region and have no strength
  // argument.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurSmooth(e, RegionOf(a)); });
}

PX_ADAPTER(FilterSharpen) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterSharpen(e, RegionOf(a)); });
}

PX_ADAPTER(FilterSharpenMore) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterSharpenMore(e, RegionOf(a)); });
}

PX_ADAPTER(FilterSharpenEdges) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterSharpenEdges(e, RegionOf(a)); });
}

PX_ADAPTER(FilterMeanRemoval) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterMeanRemoval(e, RegionOf(a)); });
}

PX_ADAPTER(FilterEdgeDetect) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterEdgeDetect(e, a.nColorType, RegionOf(a)); });
}

PX_ADAPTER(FilterEmboss) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterEmboss(e, a.nAngle, RegionOf(a)); });
}

PX_ADAPTER(FilterUnsharpMask) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterUnsharpMask(e, a.nAmount, a.nRadius, RegionOf(a)); });
}

PX_ADAPTER(FilterCustom) {
  // The 25 values are listed in groups of five that share a digit, with letters A to E within each
  // group. So A1 to E1 come first and A5 to E5 last. nScale and nOffset are passed beside the
  // kernel.
  const Kernel5 kernel = {a.nA1, a.nB1, a.nC1, a.nD1, a.nE1, a.nA2, a.nB2, a.nC2, a.nD2, a.nE2, a.nA3, a.nB3, a.nC3,
                          a.nD3, a.nE3, a.nA4, a.nB4, a.nC4, a.nD4, a.nE4, a.nA5, a.nB5, a.nC5, a.nD5, a.nE5};
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterCustom(e, kernel, a.nScale, a.nOffset, RegionOf(a)); });
}

PX_ADAPTER(FilterCustomFromFile) {
  // The kernel comes from the file path instead of from arguments; FilterCustomFromURL below does
  // the same from a URL.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterCustomFromFile(e, View(a.strFile), RegionOf(a)); });
}

PX_ADAPTER(FilterCustomFromURL) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterCustomFromURL(e, View(a.strURL), RegionOf(a)); });
}

// --- Distortions ---

PX_ADAPTER(FilterLens) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The refraction, anti-aliasing flag, background-clear flag, and background colour and opacity
    // are forwarded unchanged.
    return ops::FilterLens(e, a.nRefraction, a.bAntiAliasing, a.bBackgroundClear, a.nBackgroundColor,
                           a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(FilterCylinder) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterCylinder(e, a.bVertical, RegionOf(a)); });
}

PX_ADAPTER(FilterStripe) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FilterStripe(e, a.nFrequency, a.nAmplitude, a.bVertical, a.bInvert, a.bAntiAliasing, a.nBackgroundColor,
                             a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(FilterWhirlPinch) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // Whirl and pinch are combined in one call here. FilterWhirl and FilterPinch below each pass
    // only one of the two.
    return ops::FilterWhirlPinch(e, a.nWhirl, a.nPinch, a.bAntiAliasing, RegionOf(a));
  });
}

PX_ADAPTER(FilterWhirl) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterWhirl(e, a.nWhirl, a.bAntiAliasing, RegionOf(a)); });
}

PX_ADAPTER(FilterPinch) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterPinch(e, a.nPinch, a.bAntiAliasing, RegionOf(a)); });
}

PX_ADAPTER(FilterFractalTrace) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterFractalTrace(e, a.nDepth, a.bAntiAliasing, RegionOf(a)); });
}

PX_ADAPTER(FilterRipple) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The wave, amplitude and four flags (vertical, saw, invert, anti-aliasing) are passed as
    // given.
    return ops::FilterRipple(e, a.nWave, a.nAmplitude, a.bVertical, a.bSaw, a.bInvert, a.bAntiAliasing, RegionOf(a));
  });
}

PX_ADAPTER(FilterWave) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FilterWave(e, a.nWave, a.nAmplitude, a.bAntiAliasing, RegionOf(a));
  });
}

PX_ADAPTER(FilterIllusion) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterIllusion(e, a.nAmount, RegionOf(a)); });
}

// --- Pixel filters ---

PX_ADAPTER(FilterBlinds) {
  // The colour is masked to 24 bits. bVertical and bInvert become bool through != 0, so any
  // nonzero value counts as true. bAlphaBlending is passed unchanged.
  uint32_t color = (a.nColor & 0xFFFFFF);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FilterBlinds(e, a.nSize, a.bVertical != 0, a.bInvert != 0, color, a.nOpacity, a.bAlphaBlending,
                             RegionOf(a));
  });
}

PX_ADAPTER(FilterCheckerboard) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FilterCheckerboard(e, a.nSize, a.nColorLight, a.nColorDark, a.nOpacity, RegionOf(a));
  });
}

PX_ADAPTER(FilterHalftone) {
  // Both the low and the high colour are masked to 24 bits, as in FilterThreshold below.
  uint32_t low = (a.nColorLow & 0xFFFFFF);
  uint32_t high = (a.nColorHigh & 0xFFFFFF);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterHalftone(e, low, high, RegionOf(a)); });
}

PX_ADAPTER(FilterThreshold) {
  uint32_t low = (a.nColorLow & 0xFFFFFF);
  uint32_t high = (a.nColorHigh & 0xFFFFFF);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterThreshold(e, a.nLevel, low, high, RegionOf(a)); });
}

PX_ADAPTER(FilterSolarize) {
  // nChannel is converted to unsigned before the call, so a negative value such as -1 becomes
  // 4294967295. FilterPosterize does the same.
  unsigned channel = unsigned(a.nChannel);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterSolarize(e, a.nThreshold, channel, RegionOf(a)); });
}

PX_ADAPTER(FilterPosterize) {
  unsigned channel = unsigned(a.nChannel);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterPosterize(e, a.nLevel, channel, RegionOf(a)); });
}

PX_ADAPTER(FilterNoise) {
  // The level and the bRandom flag go to the engine as given.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterNoise(e, a.nLevel, a.bRandom, RegionOf(a)); });
}

PX_ADAPTER(FilterVideo) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterVideo(e, a.nVideo, RegionOf(a)); });
}

PX_ADAPTER(FilterPixelate) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FilterPixelate(e, a.nSize, a.bAntiAliasing, RegionOf(a)); });
}

PX_ADAPTER(FilterShift) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterShift(e, a.nAmount, RegionOf(a)); });
}

PX_ADAPTER(FilterOffset) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The horizontal and vertical shift, the offset, and the background colour and opacity are
    // forwarded unmasked.
    return ops::FilterOffset(e, a.nHorizontal, a.nVertical, a.nOffset, a.nBackgroundColor, a.nBackgroundOpacity,
                             RegionOf(a));
  });
}

PX_ADAPTER(FilterSplash) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterSplash(e, a.nLevel, RegionOf(a)); });
}

// --- Textures ---

PX_ADAPTER(FilterTextureFromFile) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The five texture members differ only in the SecondImageSource they build. Opacity, overlay
    // flag, scaling and region are passed the same way in each.
    return ops::FilterTexture(e, SecondImageSource::FromFile(View(a.strFile)), a.nOpacity, a.bOverlay, a.nScaling,
                              RegionOf(a));
  });
}

PX_ADAPTER(FilterTextureFromStream) {
  // DoStreamArg supplies the stream's data and size as s. The serialized variant below wraps the
  // same pair with FromSerializedStream.
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::FilterTexture(e, SecondImageSource::FromStream(s.data, s.size), a.nOpacity, a.bOverlay, a.nScaling,
                              RegionOf(a));
  });
}

PX_ADAPTER(FilterTextureFromSerializedStream) {
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::FilterTexture(e, SecondImageSource::FromSerializedStream(s.data, s.size), a.nOpacity, a.bOverlay,
                              a.nScaling, RegionOf(a));
  });
}

PX_ADAPTER(FilterTextureFromBase64) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FilterTexture(e, SecondImageSource::FromBase64(View(a.strBase64)), a.nOpacity, a.bOverlay, a.nScaling,
                              RegionOf(a));
  });
}

PX_ADAPTER(FilterTextureFromURL) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FilterTexture(e, SecondImageSource::FromURL(View(a.strURL)), a.nOpacity, a.bOverlay, a.nScaling,
                              RegionOf(a));
  });
}

// --- Neighbourhood and light effects ---

PX_ADAPTER(FilterMedian) {
  // The median filter takes a single level, while despeckle below takes only the region.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterMedian(e, a.nLevel, RegionOf(a)); });
}

PX_ADAPTER(FilterDespeckle) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterDespeckle(e, RegionOf(a)); });
}

PX_ADAPTER(FilterOilPaint) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterOilPaint(e, a.nRadius, RegionOf(a)); });
}

PX_ADAPTER(FilterSoftGlow) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // Blur, brightness and contrast are passed together in one call.
    return ops::FilterSoftGlow(e, a.nBlur, a.nBrightness, a.nContrast, RegionOf(a));
  });
}

PX_ADAPTER(FilterBlurZoom) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurZoom(e, a.nAmount, RegionOf(a)); });
}

PX_ADAPTER(FilterBlurRadial) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterBlurRadial(e, a.nAngle, RegionOf(a)); });
}

PX_ADAPTER(FilterTileReflect) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // Angle, size, curvature and the alpha-blending flag go to the engine unchanged.
    return ops::FilterTileReflect(e, a.nAngle, a.nSize, a.nCurvature, a.bAlphaBlending, RegionOf(a));
  });
}

PX_ADAPTER(FilterLensFlare) {
  // The point (nX, nY) is passed with the region.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FilterLensFlare(e, a.nX, a.nY, RegionOf(a)); });
}

}  // namespace pixavon
