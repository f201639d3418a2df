// Members of the layer effects that grow the canvas: the outer glow, the drop
// shadow and the border. (The colour overlay and mask effects live with the
// masks.)
#include <optional>

#include "component/frame.h"
#include "component/invoker.h"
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

HRESULT CPixavonImaging::EffectOuterGlow(const VARIANT& nSize, const VARIANT& nBlur, const VARIANT& nColor,
                                         const VARIANT& nOpacity, const VARIANT& bKeepSize, VARIANT_BOOL* pReturn) {
  const uint32_t size = Amount(nSize, 10), blur = Amount(nBlur, 0);
  const int32_t color = EffectColor(nColor), opacity = EffectOpacity(nOpacity);
  const bool keep = conv::Flag(bKeepSize, false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::EffectOuterGlow(e, size, blur, color, opacity, keep); });
}

HRESULT CPixavonImaging::EffectShadow(const VARIANT& nSize, const VARIANT& nBlur, const VARIANT& nColor,
                                      const VARIANT& nOpacity, const VARIANT& nAngle, const VARIANT& bKeepSize,
                                      VARIANT_BOOL* pReturn) {
  const uint32_t size = Amount(nSize, 10), blur = Amount(nBlur, 0);
  const int32_t color = EffectColor(nColor), opacity = EffectOpacity(nOpacity);
  const uint32_t angle = conv::UIntBounded(nAngle, 135, std::nullopt, kMaxAngle);
  const bool keep = conv::Flag(bKeepSize, false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::EffectShadow(e, size, blur, color, opacity, angle, keep); });
}

HRESULT CPixavonImaging::EffectBorder(const VARIANT& nRadius, const VARIANT& bKeepSize, const VARIANT& nPenColor,
                                      const VARIANT& nPenOpacity, const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                      const VARIANT& bPenAntiAliasing, const VARIANT& nBackgroundColor,
                                      const VARIANT& nBackgroundOpacity, VARIANT_BOOL* pReturn) {
  const uint32_t radius = conv::UInt(nRadius, 0);
  const bool keep = conv::Flag(bKeepSize, false);
  PenArgs pen;
  pen.nColor = conv::Color(nPenColor, -1);
  pen.nOpacity = conv::Int(nPenOpacity, -1);
  pen.nStyle = conv::Lookup(nPenStyle, conv::kPenStyle, 0);
  pen.nWidth = conv::Int(nPenWidth, -1);
  pen.nAntiAliasing = conv::Lookup(bPenAntiAliasing, conv::kTriState, -1);
  const int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::EffectBorder(e, radius, keep, pen, color, opacity); });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(EffectOuterGlow),
    PX_BIND(EffectShadow),
    PX_BIND(EffectBorder),
};

}  // namespace pixavon
