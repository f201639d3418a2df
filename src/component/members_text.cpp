// Text members: the fourteen DrawText* members and GetTextWidth/GetTextHeight.
// Each drawing member fills in one text request from its arguments and runs
// the text renderer (text/text_render.h).
#include "component/frame.h"
#include "component/invoker.h"
#include "text/text_render.h"

namespace pixavon {

namespace {

// The font arguments of a text member (strFontFace, nFontSize and the style
// tri-states).
FontCallArgs ToFontCall(const VARIANT& face, const VARIANT& size, const VARIANT& bold, const VARIANT& italic,
                        const VARIANT& underline, const VARIANT& strikeout, const VARIANT& antiAliasing) {
  FontCallArgs f;
  f.face = conv::Text(face);
  f.size = conv::Int(size, -1);
  f.bold = conv::Lookup(bold, conv::kTriState, -1);
  f.italic = conv::Lookup(italic, conv::kTriState, -1);
  f.underline = conv::Lookup(underline, conv::kTriState, -1);
  f.strikeout = conv::Lookup(strikeout, conv::kTriState, -1);
  f.antiAliasing = conv::Lookup(antiAliasing, conv::kTriState, -1);
  return f;
}

// The font… arguments of a drawing member; the gradient members have no
// colour and opacity (null).
TextRequest ToRequest(BSTR text, const VARIANT& face, const VARIANT& size, const VARIANT* color, const VARIANT* opacity,
                      const VARIANT& bold, const VARIANT& italic, const VARIANT& underline, const VARIANT& strikeout,
                      const VARIANT& antiAliasing, const VARIANT& alignment, const VARIANT& rotation,
                      const VARIANT& shearX, const VARIANT& shearY) {
  TextRequest r;
  r.text = View(text);
  r.font = ToFontCall(face, size, bold, italic, underline, strikeout, antiAliasing);
  if (color) r.nColor = conv::Color(*color, -1);
  if (opacity) r.nOpacity = conv::Int(*opacity, -1);
  r.nAlignment = conv::Lookup(alignment, conv::kAlignment, 0);
  r.nRotation = conv::Int(rotation, -1);
  r.nShearX = conv::Int(shearX, 0);
  r.nShearY = conv::Int(shearY, 0);
  return r;
}

void SetBox(TextRequest& r, const VARIANT& width, const VARIANT& height, const VARIANT& noWrap) {
  r.nWidth = conv::UInt(width, 0);
  r.nHeight = conv::UInt(height, 0);
  r.nNoWrap = conv::Lookup(noWrap, conv::kTriState, -1);
}

void SetPoints(TextRequest& r, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  r.nX = x1;
  r.nY = y1;
  r.warp = std::array<int32_t, 8>{x1, y1, x2, y2, x3, y3, x4, y4};
}

TextGradient ToGradient(const VARIANT& colorA, int opacityA, const VARIANT& colorB, int opacityB,
                        const VARIANT& gradient) {
  TextGradient g;
  g.nColorA = conv::Color(colorA, -1);
  g.nOpacityA = opacityA;
  g.nColorB = conv::Color(colorB, -1);
  g.nOpacityB = opacityB;
  g.nGradient = conv::Lookup(gradient, conv::kGradient, 0);
  return g;
}

TextShadow ToShadow(const VARIANT& color, const VARIANT& opacity, const VARIANT& offset) {
  TextShadow s;
  s.nColor = conv::Color(color, -1);
  s.nOpacity = conv::Int(opacity, -1);
  s.nOffset = int32_t(conv::UInt(offset, 0));
  return s;
}

PenArgs ToBorder(const VARIANT& color, const VARIANT& opacity, const VARIANT& style, const VARIANT& width) {
  PenArgs p;
  p.nColor = conv::Color(color, -1);
  p.nOpacity = conv::Int(opacity, -1);
  p.nStyle = conv::Lookup(style, conv::kPenStyle, 0);
  p.nWidth = conv::Int(width, -1);
  return p;
}

HRESULT Draw(CPixavonImaging& o, VARIANT_BOOL* p, const TextRequest& r) {
  return DoBool(o, p, [&](CImagingEngine& e) { return ops::DrawText(e, r); });
}

}  // namespace

// The font… list of the members with a font colour and opacity, and of the
// gradient members (without them).
#define PX_FONT_ARGS                                                                                            \
  const VARIANT &strFontFace, const VARIANT &nFontSize, const VARIANT &nFontColor, const VARIANT &nFontOpacity, \
      const VARIANT &bFontBold, const VARIANT &bFontItalic, const VARIANT &bFontUnderline,                      \
      const VARIANT &bFontStrikeout, const VARIANT &bFontAntiAliasing, const VARIANT &nFontAlignment,           \
      const VARIANT &nFontRotation, const VARIANT &nFontShearX, const VARIANT &nFontShearY
#define PX_FONT_REQUEST(text)                                                                                 \
  ToRequest(text, strFontFace, nFontSize, &nFontColor, &nFontOpacity, bFontBold, bFontItalic, bFontUnderline, \
            bFontStrikeout, bFontAntiAliasing, nFontAlignment, nFontRotation, nFontShearX, nFontShearY)
#define PX_GRADIENT_FONT_ARGS                                                                                 \
  const VARIANT &strFontFace, const VARIANT &nFontSize, const VARIANT &bFontBold, const VARIANT &bFontItalic, \
      const VARIANT &bFontUnderline, const VARIANT &bFontStrikeout, const VARIANT &bFontAntiAliasing,         \
      const VARIANT &nFontAlignment, const VARIANT &nFontRotation, const VARIANT &nFontShearX,                \
      const VARIANT &nFontShearY
#define PX_GRADIENT_FONT_REQUEST(text)                                                                              \
  ToRequest(text, strFontFace, nFontSize, nullptr, nullptr, bFontBold, bFontItalic, bFontUnderline, bFontStrikeout, \
            bFontAntiAliasing, nFontAlignment, nFontRotation, nFontShearX, nFontShearY)
#define PX_POINTS_ARGS int nX1, int nY1, int nX2, int nY2, int nX3, int nY3, int nX4, int nY4
#define PX_GRADIENT_ARGS \
  const VARIANT &nColorA, int nOpacityA, const VARIANT &nColorB, int nOpacityB, const VARIANT &nGradient
#define PX_BORDER_ARGS \
  const VARIANT &nPenColor, const VARIANT &nPenOpacity, const VARIANT &nPenStyle, const VARIANT &nPenWidth
#define PX_SHADOW_ARGS const VARIANT &nShadowColor, const VARIANT &nShadowOpacity, const VARIANT &nShadowOffset
#define PX_BOX_ARGS const VARIANT &nWidth, const VARIANT &nHeight, const VARIANT &bNoWrap

HRESULT CPixavonImaging::DrawTextNormal(BSTR strText, int nLeft, int nTop, PX_BOX_ARGS, PX_FONT_ARGS,
                                        VARIANT_BOOL* pReturn) {
  TextRequest r = PX_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  SetBox(r, nWidth, nHeight, bNoWrap);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextWithBorder(BSTR strText, int nLeft, int nTop, PX_BORDER_ARGS, PX_FONT_ARGS,
                                            VARIANT_BOOL* pReturn) {
  TextRequest r = PX_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  r.border = ToBorder(nPenColor, nPenOpacity, nPenStyle, nPenWidth);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextWithBorderUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_BORDER_ARGS, PX_FONT_ARGS,
                                                     VARIANT_BOOL* pReturn) {
  TextRequest r = PX_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  r.border = ToBorder(nPenColor, nPenOpacity, nPenStyle, nPenWidth);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextWithShadow(BSTR strText, int nLeft, int nTop, PX_SHADOW_ARGS, PX_BOX_ARGS,
                                            PX_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  r.shadow = ToShadow(nShadowColor, nShadowOpacity, nShadowOffset);
  SetBox(r, nWidth, nHeight, bNoWrap);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextWithShadowUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_SHADOW_ARGS, PX_FONT_ARGS,
                                                     VARIANT_BOOL* pReturn) {
  TextRequest r = PX_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  r.shadow = ToShadow(nShadowColor, nShadowOpacity, nShadowOffset);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradient(BSTR strText, int nLeft, int nTop, PX_GRADIENT_ARGS, PX_BOX_ARGS,
                                            PX_GRADIENT_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  SetBox(r, nWidth, nHeight, bNoWrap);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_GRADIENT_ARGS,
                                                     PX_GRADIENT_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientWithBorder(BSTR strText, int nLeft, int nTop, PX_GRADIENT_ARGS,
                                                      PX_BORDER_ARGS, PX_GRADIENT_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  r.border = ToBorder(nPenColor, nPenOpacity, nPenStyle, nPenWidth);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientWithBorderUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_GRADIENT_ARGS,
                                                               PX_BORDER_ARGS, PX_GRADIENT_FONT_ARGS,
                                                               VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  r.border = ToBorder(nPenColor, nPenOpacity, nPenStyle, nPenWidth);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientWithShadow(BSTR strText, int nLeft, int nTop, PX_GRADIENT_ARGS, PX_BOX_ARGS,
                                                      PX_SHADOW_ARGS, PX_GRADIENT_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  SetBox(r, nWidth, nHeight, bNoWrap);
  r.shadow = ToShadow(nShadowColor, nShadowOpacity, nShadowOffset);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientWithShadowUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_GRADIENT_ARGS,
                                                               PX_SHADOW_ARGS, PX_GRADIENT_FONT_ARGS,
                                                               VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  r.shadow = ToShadow(nShadowColor, nShadowOpacity, nShadowOffset);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientWithBorderAndShadow(BSTR strText, int nLeft, int nTop, PX_GRADIENT_ARGS,
                                                               PX_BORDER_ARGS, PX_SHADOW_ARGS, PX_GRADIENT_FONT_ARGS,
                                                               VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  r.nX = nLeft, r.nY = nTop;
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  r.border = ToBorder(nPenColor, nPenOpacity, nPenStyle, nPenWidth);
  r.shadow = ToShadow(nShadowColor, nShadowOpacity, nShadowOffset);
  return Draw(*this, pReturn, r);
}

HRESULT CPixavonImaging::DrawTextInGradientWithBorderAndShadowUsingWarp(BSTR strText, PX_POINTS_ARGS, PX_GRADIENT_ARGS,
                                                                        PX_BORDER_ARGS, PX_SHADOW_ARGS,
                                                                        PX_GRADIENT_FONT_ARGS, VARIANT_BOOL* pReturn) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(strText);
  SetPoints(r, nX1, nY1, nX2, nY2, nX3, nY3, nX4, nY4);
  r.gradient = ToGradient(nColorA, nOpacityA, nColorB, nOpacityB, nGradient);
  r.border = ToBorder(nPenColor, nPenOpacity, nPenStyle, nPenWidth);
  r.shadow = ToShadow(nShadowColor, nShadowOpacity, nShadowOffset);
  return Draw(*this, pReturn, r);
}

#undef PX_FONT_ARGS
#undef PX_FONT_REQUEST
#undef PX_GRADIENT_FONT_ARGS
#undef PX_GRADIENT_FONT_REQUEST
#undef PX_POINTS_ARGS
#undef PX_GRADIENT_ARGS
#undef PX_BORDER_ARGS
#undef PX_SHADOW_ARGS
#undef PX_BOX_ARGS

// --- Measuring ---

HRESULT CPixavonImaging::GetTextWidth(BSTR strText, const VARIANT& nWrap, const VARIANT& strFontFace,
                                      const VARIANT& nFontSize, const VARIANT& bFontBold, const VARIANT& bFontItalic,
                                      const VARIANT& bFontUnderline, const VARIANT& bFontStrikeout,
                                      const VARIANT& bFontAntiAliasing, unsigned int* pReturn) {
  uint32_t wrap = conv::UInt(nWrap, 0);
  FontCallArgs f =
      ToFontCall(strFontFace, nFontSize, bFontBold, bFontItalic, bFontUnderline, bFontStrikeout, bFontAntiAliasing);
  return DoValue(*this, pReturn, [&](CImagingEngine& e) { return ops::GetTextWidth(e, View(strText), wrap, f); });
}

HRESULT CPixavonImaging::GetTextHeight(BSTR strText, const VARIANT& nWrap, const VARIANT& strFontFace,
                                       const VARIANT& nFontSize, const VARIANT& bFontBold, const VARIANT& bFontItalic,
                                       const VARIANT& bFontUnderline, const VARIANT& bFontStrikeout,
                                       const VARIANT& bFontAntiAliasing, unsigned int* pReturn) {
  uint32_t wrap = conv::UInt(nWrap, 0);
  FontCallArgs f =
      ToFontCall(strFontFace, nFontSize, bFontBold, bFontItalic, bFontUnderline, bFontStrikeout, bFontAntiAliasing);
  return DoValue(*this, pReturn, [&](CImagingEngine& e) { return ops::GetTextHeight(e, View(strText), wrap, f); });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(DrawTextNormal),
    PX_BIND(DrawTextUsingWarp),
    PX_BIND(DrawTextWithBorder),
    PX_BIND(DrawTextWithBorderUsingWarp),
    PX_BIND(DrawTextWithShadow),
    PX_BIND(DrawTextWithShadowUsingWarp),
    PX_BIND(DrawTextInGradient),
    PX_BIND(DrawTextInGradientUsingWarp),
    PX_BIND(DrawTextInGradientWithBorder),
    PX_BIND(DrawTextInGradientWithBorderUsingWarp),
    PX_BIND(DrawTextInGradientWithShadow),
    PX_BIND(DrawTextInGradientWithShadowUsingWarp),
    PX_BIND(DrawTextInGradientWithBorderAndShadow),
    PX_BIND(DrawTextInGradientWithBorderAndShadowUsingWarp),
    PX_BIND(GetTextWidth),
    PX_BIND(GetTextHeight),
};

}  // namespace pixavon
