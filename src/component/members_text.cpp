// Text members: the fourteen DrawText* members and GetTextWidth/GetTextHeight.
// Each drawing member fills in one text request from its arguments and runs
// the text renderer (text/text_render.h).
#include "component/frame.h"
#include "component/member_args.h"
#include "text/text_render.h"

namespace pixavon {

namespace {

// The font arguments of a text member (strFontFace, nFontSize and the style
// tri-states).
FontCallArgs ToFontCall(const VARIANT& face, const VARIANT& size, const VARIANT& bold, const VARIANT& italic,
                        const VARIANT& underline, const VARIANT& strikeout, const VARIANT& antiAliasing) {
  // Every field here gets -1 as its fallback, so a font argument that yields no value leaves -1 in
  // the request instead of a real size or style; the captcha code relies on -1 in a text request's
  // opacity meaning the font opacity setting.
  FontCallArgs f;
  f.face = conv::Text(face);
  f.size = conv::Int(size, -1);
  // The five style flags all go through the same kTriState table, so bold, italic, underline,
  // strikeout and anti-aliasing accept the same set of argument values.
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
  // Builds the part of a text request that every drawing member shares; position, box, warp,
  // border, shadow and gradient are filled in afterwards by the member itself.
  TextRequest r;
  r.text = View(text);
  r.font = ToFontCall(face, size, bold, italic, underline, strikeout, antiAliasing);
  // Null pointers come only from the gradient members; there nColor and nOpacity keep whatever the
  // TextRequest initialises them to, and the colours come from the gradient instead.
  if (color) r.nColor = conv::Color(*color, -1);
  if (opacity) r.nOpacity = conv::Int(*opacity, -1);
  // The fallbacks differ by field: alignment and both shears fall back to 0, rotation to -1 like
  // the font fields.
  r.nAlignment = conv::Lookup(alignment, conv::kAlignment, 0);
  r.nRotation = conv::Int(rotation, -1);
  r.nShearX = conv::Int(shearX, 0);
  r.nShearY = conv::Int(shearY, 0);
  return r;
}

// Used only by the four members that position text by its left and top and also take a box
// (Normal, WithShadow, InGradient, InGradientWithShadow). The bordered and warp members never call
// it, so their width, height and no-wrap stay at the request's own initial values.
void SetBox(TextRequest& r, const VARIANT& width, const VARIANT& height, const VARIANT& noWrap) {
  r.nWidth = conv::UInt(width, 0);
  r.nHeight = conv::UInt(height, 0);
  r.nNoWrap = conv::Lookup(noWrap, conv::kTriState, -1);
}

// The first corner also becomes the text position, so a warp request carries nX/nY as well. The
// eight values are the four corner points stored as x,y pairs, in the order the member receives
// them.
void SetPoints(TextRequest& r, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  r.nX = x1;
  r.nY = y1;
  r.warp = std::array<int32_t, 8>{x1, y1, x2, y2, x3, y3, x4, y4};
}

TextGradient ToGradient(int32_t colorA, int opacityA, int32_t colorB, int opacityB, int32_t gradient) {
  TextGradient g;
  g.nColorA = colorA;
  g.nOpacityA = opacityA;
  g.nColorB = colorB;
  g.nOpacityB = opacityB;
  g.nGradient = gradient;
  return g;
}

TextShadow ToShadow(const VARIANT& color, const VARIANT& opacity, const VARIANT& offset) {
  TextShadow s;
  s.nColor = conv::Color(color, -1);
  s.nOpacity = conv::Int(opacity, -1);
  // The offset is read as unsigned with fallback 0 and then stored as a signed 32-bit value.
  s.nOffset = int32_t(conv::UInt(offset, 0));
  return s;
}

PenArgs ToBorder(const VARIANT& color, const VARIANT& opacity, const VARIANT& style, const VARIANT& width) {
  PenArgs p;
  p.nColor = conv::Color(color, -1);
  p.nOpacity = conv::Int(opacity, -1);
  // An unknown pen style falls back to entry 0 of kPenStyle, while colour, opacity and width fall
  // back to -1.
  p.nStyle = conv::Lookup(style, conv::kPenStyle, 0);
  p.nWidth = conv::Int(width, -1);
  return p;
}

// Every drawing member ends here: DoBool runs ops::DrawText on the object's engine and writes the
// boolean outcome to pReturn. The request is captured by reference and must outlive the call,
// which holds because it is the caller's local.
HRESULT Draw(CPixavonImaging& o, VARIANT_BOOL* p, const TextRequest& r) {
  return DoBool(o, p, [&](CImagingEngine& e) { return ops::DrawText(e, r); });
}

}  // namespace

// The font… list of the members with a font colour and opacity, and of the
// gradient members (without them).
#define PX_FONT_REQUEST(text)                                                                                          \
  ToRequest(text, a.strFontFace, a.nFontSize, &a.nFontColor, &a.nFontOpacity, a.bFontBold, a.bFontItalic,              \
            a.bFontUnderline, a.bFontStrikeout, a.bFontAntiAliasing, a.nFontAlignment, a.nFontRotation, a.nFontShearX, \
            a.nFontShearY)
// Both macros expect a variable named a, holding the member's arguments, to be in scope, which
// PX_ADAPTER provides. This one passes null for colour and opacity, so ToRequest skips those two
// fields.
#define PX_GRADIENT_FONT_REQUEST(text)                                                                        \
  ToRequest(text, a.strFontFace, a.nFontSize, nullptr, nullptr, a.bFontBold, a.bFontItalic, a.bFontUnderline, \
            a.bFontStrikeout, a.bFontAntiAliasing, a.nFontAlignment, a.nFontRotation, a.nFontShearX, a.nFontShearY)

PX_ADAPTER(DrawTextNormal) {
  TextRequest r = PX_FONT_REQUEST(a.strText);
  // Comma operator: both assignments run as one statement, left then right.
  r.nX = a.nLeft, r.nY = a.nTop;
  SetBox(r, a.nWidth, a.nHeight, a.bNoWrap);
  return Draw(o, pReturn, r);
}

// Warp members never set a box: the four corner points decide where the text goes.
PX_ADAPTER(DrawTextUsingWarp) {
  TextRequest r = PX_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextWithBorder) {
  TextRequest r = PX_FONT_REQUEST(a.strText);
  r.nX = a.nLeft, r.nY = a.nTop;
  // A border adds a pen outline. This member and the other bordered non-warp members set nX/nY
  // directly and take no box.
  r.border = ToBorder(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextWithBorderUsingWarp) {
  TextRequest r = PX_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  r.border = ToBorder(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextWithShadow) {
  TextRequest r = PX_FONT_REQUEST(a.strText);
  r.nX = a.nLeft, r.nY = a.nTop;
  // The shadow is added before the box; the order does not matter because they fill separate
  // fields of the request.
  r.shadow = ToShadow(a.nShadowColor, a.nShadowOpacity, a.nShadowOffset);
  SetBox(r, a.nWidth, a.nHeight, a.bNoWrap);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextWithShadowUsingWarp) {
  TextRequest r = PX_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  r.shadow = ToShadow(a.nShadowColor, a.nShadowOpacity, a.nShadowOffset);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradient) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  r.nX = a.nLeft, r.nY = a.nTop;
  // The gradient replaces the font colour and opacity that the gradient macro leaves out.
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  SetBox(r, a.nWidth, a.nHeight, a.bNoWrap);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientUsingWarp) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientWithBorder) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  r.nX = a.nLeft, r.nY = a.nTop;
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  r.border = ToBorder(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientWithBorderUsingWarp) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  r.border = ToBorder(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientWithShadow) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  r.nX = a.nLeft, r.nY = a.nTop;
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  SetBox(r, a.nWidth, a.nHeight, a.bNoWrap);
  // The box is set before the shadow here, the reverse of DrawTextWithShadow; both orders give the
  // same request.
  r.shadow = ToShadow(a.nShadowColor, a.nShadowOpacity, a.nShadowOffset);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientWithShadowUsingWarp) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  r.shadow = ToShadow(a.nShadowColor, a.nShadowOpacity, a.nShadowOffset);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientWithBorderAndShadow) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  r.nX = a.nLeft, r.nY = a.nTop;
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  r.border = ToBorder(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth);
  // Border and shadow together: the renderer receives all three effects in one request and draws
  // them in a single call.
  r.shadow = ToShadow(a.nShadowColor, a.nShadowOpacity, a.nShadowOffset);
  return Draw(o, pReturn, r);
}

PX_ADAPTER(DrawTextInGradientWithBorderAndShadowUsingWarp) {
  TextRequest r = PX_GRADIENT_FONT_REQUEST(a.strText);
  SetPoints(r, a.nX1, a.nY1, a.nX2, a.nY2, a.nX3, a.nY3, a.nX4, a.nY4);
  r.gradient = ToGradient(a.nColorA, a.nOpacityA, a.nColorB, a.nOpacityB, a.nGradient);
  r.border = ToBorder(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth);
  r.shadow = ToShadow(a.nShadowColor, a.nShadowOpacity, a.nShadowOffset);
  return Draw(o, pReturn, r);
}

#undef PX_FONT_REQUEST
#undef PX_GRADIENT_FONT_REQUEST

// --- Measuring ---

PX_ADAPTER(GetTextWidth) {
  // The measuring members reuse the font conversion but build no TextRequest: colour, alignment,
  // rotation and shear play no part in measuring.
  FontCallArgs f = ToFontCall(a.strFontFace, a.nFontSize, a.bFontBold, a.bFontItalic, a.bFontUnderline,
                              a.bFontStrikeout, a.bFontAntiAliasing);
  // a.nWrap goes through unconverted, unlike the drawing members' bNoWrap, which goes through the
  // kTriState table. DoValue writes the measured number, not a boolean, to pReturn.
  return DoValue(o, pReturn, [&](CImagingEngine& e) { return ops::GetTextWidth(e, View(a.strText), a.nWrap, f); });
}

PX_ADAPTER(GetTextHeight) {
  FontCallArgs f = ToFontCall(a.strFontFace, a.nFontSize, a.bFontBold, a.bFontItalic, a.bFontUnderline,
                              a.bFontStrikeout, a.bFontAntiAliasing);
  return DoValue(o, pReturn, [&](CImagingEngine& e) { return ops::GetTextHeight(e, View(a.strText), a.nWrap, f); });
}

}  // namespace pixavon
