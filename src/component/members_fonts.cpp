// Font settings: SetFont, LoadFont, ReleaseFont, ResetFont and the font properties.
#include "component/frame.h"
#include "component/invoker.h"
#include "text/font_collection.h"

namespace pixavon {

namespace {

FontSettingArgs FontSettings(const VARIANT& face, const VARIANT& size, const VARIANT& color, const VARIANT& opacity,
                             const VARIANT& bold, const VARIANT& italic, const VARIANT& underline,
                             const VARIANT& strikeout, const VARIANT& antiAliasing, const VARIANT& alignment,
                             const VARIANT& rotation, int32_t rotationDefault) {
  FontSettingArgs a;
  a.face = conv::Text(face);
  a.size = conv::Int(size, -1);
  a.color = conv::Color(color, -1);
  a.opacity = conv::Int(opacity, -1);
  a.bold = conv::Lookup(bold, conv::kTriState, -1);
  a.italic = conv::Lookup(italic, conv::kTriState, -1);
  a.underline = conv::Lookup(underline, conv::kTriState, -1);
  a.strikeout = conv::Lookup(strikeout, conv::kTriState, -1);
  a.antiAliasing = conv::Lookup(antiAliasing, conv::kTriState, -1);
  a.alignment = conv::Lookup(alignment, conv::kAlignment, 0);
  a.rotation = conv::Int(rotation, rotationDefault);
  return a;
}

}  // namespace

HRESULT CPixavonImaging::SetFont(const VARIANT& strFontFace, const VARIANT& nFontSize, const VARIANT& nFontColor,
                                 const VARIANT& nFontOpacity, const VARIANT& bFontBold, const VARIANT& bFontItalic,
                                 const VARIANT& bFontUnderline, const VARIANT& bFontStrikeout,
                                 const VARIANT& bFontAntiAliasing, const VARIANT& nFontAlignment,
                                 const VARIANT& nFontRotation, VARIANT_BOOL* pReturn) {
  FontSettingArgs a =
      FontSettings(strFontFace, nFontSize, nFontColor, nFontOpacity, bFontBold, bFontItalic, bFontUnderline,
                   bFontStrikeout, bFontAntiAliasing, nFontAlignment, nFontRotation, -1);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::SetFont(e, a); });
}

HRESULT CPixavonImaging::LoadFont(BSTR strPath, const VARIANT& strFontFace, const VARIANT& nFontSize,
                                  const VARIANT& nFontColor, const VARIANT& nFontOpacity, const VARIANT& bFontBold,
                                  const VARIANT& bFontItalic, const VARIANT& bFontUnderline,
                                  const VARIANT& bFontStrikeout, const VARIANT& bFontAntiAliasing,
                                  const VARIANT& nFontAlignment, const VARIANT& nFontRotation, VARIANT_BOOL* pReturn) {
  // Without nFontRotation the rotation is set to 0.
  FontSettingArgs a = FontSettings(strFontFace, nFontSize, nFontColor, nFontOpacity, bFontBold, bFontItalic,
                                   bFontUnderline, bFontStrikeout, bFontAntiAliasing, nFontAlignment, nFontRotation, 0);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::LoadFont(e, View(strPath), a); });
}

HRESULT CPixavonImaging::ReleaseFont(VARIANT_BOOL* pReturn) { return DoBool(*this, pReturn, ops::ReleaseFont); }
HRESULT CPixavonImaging::ResetFont() { return DoVoid(*this, ops::ResetFont); }

HRESULT CPixavonImaging::get_FontAlignment(int* p) {
  return GetValue(*this, p, [](CImagingEngine& e) { return e.m_nFontAlignment; });
}
HRESULT CPixavonImaging::put_FontAlignment(const VARIANT& v) {
  int32_t value = conv::Lookup(v, conv::kAlignment, 0);
  return DoVoid(*this, [&](CImagingEngine& e) { e.m_nFontAlignment = value; });
}

#define PX_FONT_FLAG(Name, field)                                        \
  HRESULT CPixavonImaging::get_##Name(VARIANT_BOOL* p) {                 \
    return GetBool(*this, p, [](CImagingEngine& e) { return e.field; }); \
  }                                                                      \
  HRESULT CPixavonImaging::put_##Name(int32_t v) {                       \
    return DoVoid(*this, [&](CImagingEngine& e) { e.field = v != 0; });  \
  }
PX_FONT_FLAG(FontAntiAliasing, m_bFontAntiAliasing)
PX_FONT_FLAG(FontBold, m_bFontBold)
PX_FONT_FLAG(FontItalic, m_bFontItalic)
PX_FONT_FLAG(FontStrikeout, m_bFontStrikeout)
PX_FONT_FLAG(FontUnderline, m_bFontUnderline)
#undef PX_FONT_FLAG

HRESULT CPixavonImaging::get_FontColor(VARIANT* p) {
  return GetUI4(*this, p, [](CImagingEngine& e) { return e.m_nFontColor; });
}
HRESULT CPixavonImaging::put_FontColor(const VARIANT& v) {
  int32_t color = conv::Color(v, 0);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontColor(e, color); });
}
HRESULT CPixavonImaging::get_FontFace(BSTR* p) { return GetText(*this, p, ops::FontFace); }
HRESULT CPixavonImaging::put_FontFace(BSTR v) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontFace(e, v, PxSysStringLen(v), v == nullptr); });
}
HRESULT CPixavonImaging::get_FontOpacity(unsigned int* p) {
  return GetValue(*this, p, [](CImagingEngine& e) { return e.m_nFontOpacity; });
}
HRESULT CPixavonImaging::put_FontOpacity(unsigned int v) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontOpacity(e, v); });
}
HRESULT CPixavonImaging::get_FontRotation(unsigned int* p) {
  return GetValue(*this, p, [](CImagingEngine& e) { return e.m_nFontRotation; });
}
HRESULT CPixavonImaging::put_FontRotation(unsigned int v) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontRotation(e, v); });
}
HRESULT CPixavonImaging::get_FontSize(unsigned int* p) {
  return GetValue(*this, p, [](CImagingEngine& e) { return e.m_nFontSize; });
}
HRESULT CPixavonImaging::put_FontSize(unsigned int v) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontSize(e, v); });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(SetFont),         PX_BIND(LoadFont),           PX_BIND(ReleaseFont),
    PX_BIND(ResetFont),       PX_BIND_PROP(FontAlignment), PX_BIND_PROP(FontAntiAliasing),
    PX_BIND_PROP(FontBold),   PX_BIND_PROP(FontColor),     PX_BIND_PROP(FontFace),
    PX_BIND_PROP(FontItalic), PX_BIND_PROP(FontOpacity),   PX_BIND_PROP(FontRotation),
    PX_BIND_PROP(FontSize),   PX_BIND_PROP(FontStrikeout), PX_BIND_PROP(FontUnderline),
};

}  // namespace pixavon
