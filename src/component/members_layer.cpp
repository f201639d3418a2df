// Members of the layer effects that grow the canvas: the outer glow, the drop
// shadow and the border. (The colour overlay and mask effects live with the
// masks.)
#include <optional>

#include "component/frame.h"
#include "component/member_args.h"
#include "compose/layer_effects.h"
#include "core/pen.h"

namespace pixavon {

namespace {

// Sizes and blur amounts count at most 250, the shadow's angle at most 360;
// both are unsigned, so a negative value is cut to the bound.
constexpr uint32_t kMaxAmount = 250, kMaxAngle = 360;

uint32_t Amount(const VARIANT& v, uint32_t def) { return conv::UIntBounded(v, def, std::nullopt, kMaxAmount); }

// The effect colour: negative is black, above 0xFFFFFF white.
int32_t EffectColor(const VARIANT& v) {
  const int32_t c = conv::Color(v, 0);
  return c < 0 ? 0 : (c > 0xFFFFFF ? 0xFFFFFF : c);
}

// The effect opacity: negative or above 100 is 100.
int32_t EffectOpacity(const VARIANT& v) {
  const int32_t o = conv::Int(v, 100);
  return o < 0 || o > 100 ? 100 : o;
}

}  // namespace

PX_ADAPTER(EffectOuterGlow) {
  const uint32_t size = Amount(a.nSize, 10);
  const uint32_t blur = Amount(a.nBlur, 0);
  const int32_t color = EffectColor(a.nColor);
  const int32_t opacity = EffectOpacity(a.nOpacity);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::EffectOuterGlow(e, size, blur, color, opacity, a.bKeepSize); });
}

PX_ADAPTER(EffectShadow) {
  const uint32_t size = Amount(a.nSize, 10);
  const uint32_t blur = Amount(a.nBlur, 0);
  const int32_t color = EffectColor(a.nColor);
  const int32_t opacity = EffectOpacity(a.nOpacity);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::EffectShadow(e, size, blur, color, opacity, a.nAngle, a.bKeepSize);
  });
}

PX_ADAPTER(EffectBorder) {
  PenArgs pen;
  pen.nColor = a.nPenColor;
  pen.nOpacity = a.nPenOpacity;
  pen.nStyle = a.nPenStyle;
  pen.nWidth = a.nPenWidth;
  pen.nAntiAliasing = a.bPenAntiAliasing;
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::EffectBorder(e, a.nRadius, a.bKeepSize, pen, a.nBackgroundColor, a.nBackgroundOpacity);
  });
}

}  // namespace pixavon
