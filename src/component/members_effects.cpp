// Members of the masks and the edge effects, and the colour overlay and mask
// effects under their layer-effect names.
#include "adjust/color_effects.h"
#include "component/frame.h"
#include "component/invoker.h"
#include "compose/edge_effects.h"
#include "compose/mask.h"

namespace pixavon {

#define PX_REGION_PARAMS const VARIANT &nLeft, const VARIANT &nTop, const VARIANT &nWidth, const VARIANT &nHeight
#define PX_REGION conv::ToRegion(nLeft, nTop, nWidth, nHeight)

// --- Masks ---

#define PX_MASK_ARGS                                                                  \
  int32_t color = conv::Color(nMaskColor, 0), opacity = conv::Int(nMaskOpacity, 100); \
  int32_t mode = conv::Lookup(nMask, conv::kMask, kMaskNormal);                       \
  Region region = PX_REGION

HRESULT CPixavonImaging::Mask(const VARIANT& nMaskColor, const VARIANT& nMaskOpacity, const VARIANT& nMask,
                              PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  PX_MASK_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Mask(e, color, opacity, mode, region); });
}

HRESULT CPixavonImaging::EffectMask(const VARIANT& nMaskColor, const VARIANT& nMaskOpacity, const VARIANT& nMask,
                                    PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  PX_MASK_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Mask(e, color, opacity, mode, region); });
}

HRESULT CPixavonImaging::EffectColorOverlay(const VARIANT& nColor, const VARIANT& nOpacity, PX_REGION_PARAMS,
                                            VARIANT_BOOL* pReturn) {
  int32_t color = conv::Color(nColor, 0), opacity = conv::Int(nOpacity, 100);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::ColorOverlay(e, color, opacity, region); });
}

#define PX_OVERLAY_ARGS                                                                           \
  bool invert = conv::Flag(bInvert, false);                                                       \
  int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1); \
  Region region = PX_REGION

HRESULT CPixavonImaging::MaskOverlayFromFile(BSTR strFile, const VARIANT& bInvert, const VARIANT& nBackgroundColor,
                                             const VARIANT& nBackgroundOpacity, PX_REGION_PARAMS,
                                             VARIANT_BOOL* pReturn) {
  PX_OVERLAY_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::MaskOverlay(e, SecondImageSource::FromFile(View(strFile)), invert, color, opacity, region);
  });
}

HRESULT CPixavonImaging::MaskOverlayFromStream(const VARIANT& pStream, const VARIANT& bInvert,
                                               const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                               PX_REGION_PARAMS, VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    PX_OVERLAY_ARGS;
    return ops::MaskOverlay(e, SecondImageSource::FromStream(s.data, s.size), invert, color, opacity, region);
  });
}

HRESULT CPixavonImaging::MaskOverlayFromSerializedStream(const VARIANT& pStream, const VARIANT& bInvert,
                                                         const VARIANT& nBackgroundColor,
                                                         const VARIANT& nBackgroundOpacity, PX_REGION_PARAMS,
                                                         VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    PX_OVERLAY_ARGS;
    return ops::MaskOverlay(e, SecondImageSource::FromSerializedStream(s.data, s.size), invert, color, opacity, region);
  });
}

HRESULT CPixavonImaging::MaskOverlayFromBase64(BSTR strBase64, const VARIANT& bInvert, const VARIANT& nBackgroundColor,
                                               const VARIANT& nBackgroundOpacity, PX_REGION_PARAMS,
                                               VARIANT_BOOL* pReturn) {
  PX_OVERLAY_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::MaskOverlay(e, SecondImageSource::FromBase64(View(strBase64)), invert, color, opacity, region);
  });
}

HRESULT CPixavonImaging::MaskOverlayFromURL(BSTR strURL, const VARIANT& bInvert, const VARIANT& nBackgroundColor,
                                            const VARIANT& nBackgroundOpacity, PX_REGION_PARAMS,
                                            VARIANT_BOOL* pReturn) {
  PX_OVERLAY_ARGS;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::MaskOverlay(e, SecondImageSource::FromURL(View(strURL)), invert, color, opacity, region);
  });
}

// --- Edge effects ---

HRESULT CPixavonImaging::EffectInnerGlow(const VARIANT& nSize, const VARIANT& nColor, const VARIANT& nOpacity,
                                         const VARIANT& bCenter, const VARIANT& bPrecise, PX_REGION_PARAMS,
                                         VARIANT_BOOL* pReturn) {
  uint32_t size = conv::UInt(nSize, 10);
  int32_t color = conv::Color(nColor, 0xFFFFFF), opacity = conv::Int(nOpacity, 75);
  bool center = conv::Flag(bCenter, false), precise = conv::Flag(bPrecise, false);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::EffectInnerGlow(e, size, color, opacity, center, precise, region);
  });
}

HRESULT CPixavonImaging::EffectSoftenBorder(const VARIANT& nSize, const VARIANT& nOpacity, PX_REGION_PARAMS,
                                            VARIANT_BOOL* pReturn) {
  uint32_t size = conv::UInt(nSize, 10);
  int32_t opacity = conv::Int(nOpacity, 0);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::EffectSoftenBorder(e, size, opacity, region); });
}

HRESULT CPixavonImaging::EffectInnerBevel(const VARIANT& nSize, const VARIANT& nSmoothness, const VARIANT& bInvert,
                                          const VARIANT& nLightOpacity, const VARIANT& nDarkOpacity, PX_REGION_PARAMS,
                                          VARIANT_BOOL* pReturn) {
  uint32_t size = conv::UInt(nSize, 10), smoothness = conv::UInt(nSmoothness, 10);
  bool invert = conv::Flag(bInvert, false);
  int32_t light = conv::Int(nLightOpacity, 15), dark = conv::Int(nDarkOpacity, 65);
  Region region = PX_REGION;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::EffectInnerBevel(e, size, smoothness, invert, light, dark, region);
  });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(Mask),
    PX_BIND(EffectMask),
    PX_BIND(EffectColorOverlay),
    PX_BIND(MaskOverlayFromFile),
    PX_BIND(MaskOverlayFromStream),
    PX_BIND(MaskOverlayFromSerializedStream),
    PX_BIND(MaskOverlayFromBase64),
    PX_BIND(MaskOverlayFromURL),
    PX_BIND(EffectInnerGlow),
    PX_BIND(EffectSoftenBorder),
    PX_BIND(EffectInnerBevel),
};

}  // namespace pixavon
