// Members of the masks and the edge effects, and the colour overlay and mask
// effects under their layer-effect names.
#include "adjust/color_effects.h"
#include "component/frame.h"
#include "component/member_args.h"
#include "compose/edge_effects.h"
#include "compose/mask.h"

namespace pixavon {

// --- Masks ---

PX_ADAPTER(Mask) {
  // Mask and EffectMask make the same call with the same arguments, so the two names behave alike.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::Mask(e, a.nMaskColor, a.nMaskOpacity, a.nMask, RegionOf(a)); });
}

PX_ADAPTER(EffectMask) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::Mask(e, a.nMaskColor, a.nMaskOpacity, a.nMask, RegionOf(a)); });
}

PX_ADAPTER(EffectColorOverlay) {
  // The overlay colour and opacity are passed unmasked, together with the region.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::ColorOverlay(e, a.nColor, a.nOpacity, RegionOf(a)); });
}

PX_ADAPTER(MaskOverlayFromFile) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The five MaskOverlay members differ only in how SecondImageSource is built: from a file
    // path, a stream, a serialized stream, Base64 text or a URL. The invert flag, background and
    // region are the same in each.
    return ops::MaskOverlay(e, SecondImageSource::FromFile(View(a.strFile)), a.bInvert, a.nBackgroundColor,
                            a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(MaskOverlayFromStream) {
  // DoStreamArg takes a.pStream and hands the lambda a StreamArg whose data and size are then
  // wrapped by FromStream.
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::MaskOverlay(e, SecondImageSource::FromStream(s.data, s.size), a.bInvert, a.nBackgroundColor,
                            a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(MaskOverlayFromSerializedStream) {
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::MaskOverlay(e, SecondImageSource::FromSerializedStream(s.data, s.size), a.bInvert, a.nBackgroundColor,
                            a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(MaskOverlayFromBase64) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::MaskOverlay(e, SecondImageSource::FromBase64(View(a.strBase64)), a.bInvert, a.nBackgroundColor,
                            a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(MaskOverlayFromURL) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::MaskOverlay(e, SecondImageSource::FromURL(View(a.strURL)), a.bInvert, a.nBackgroundColor,
                            a.nBackgroundOpacity, RegionOf(a));
  });
}

// --- Edge effects ---

PX_ADAPTER(EffectInnerGlow) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // bCenter and bPrecise are passed as given, together with size, colour, opacity and region.
    return ops::EffectInnerGlow(e, a.nSize, a.nColor, a.nOpacity, a.bCenter, a.bPrecise, RegionOf(a));
  });
}

PX_ADAPTER(EffectSoftenBorder) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::EffectSoftenBorder(e, a.nSize, a.nOpacity, RegionOf(a)); });
}

PX_ADAPTER(EffectInnerBevel) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::EffectInnerBevel(e, a.nSize, a.nSmoothness, a.bInvert, a.nLightOpacity, a.nDarkOpacity, RegionOf(a));
  });
}

}  // namespace pixavon
