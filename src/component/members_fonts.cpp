// Font settings: SetFont, LoadFont, ReleaseFont, ResetFont and the font properties.
#include "component/frame.h"
#include "component/member_args.h"
#include "text/font_collection.h"

namespace pixavon {

namespace {

// The font settings of SetFont and LoadFont, converted by their rows (the
// rotation's default differs: -1 keeps the setting, LoadFont's 0 resets it).
template <typename A>
FontSettingArgs FontSettings(const A& a) {
  // Copies the eleven font rows of any argument type that has these members, so SetFont and
  // LoadFont share one conversion; no value is checked or clamped here.
  FontSettingArgs f;
  f.face = a.strFontFace;
  f.size = a.nFontSize;
  f.color = a.nFontColor;
  f.opacity = a.nFontOpacity;
  f.bold = a.bFontBold;
  f.italic = a.bFontItalic;
  f.underline = a.bFontUnderline;
  f.strikeout = a.bFontStrikeout;
  f.antiAliasing = a.bFontAntiAliasing;
  f.alignment = a.nFontAlignment;
  f.rotation = a.nFontRotation;
  return f;
}

}  // namespace

PX_ADAPTER(SetFont) {
  // The settings are built before DoBool, and the lambda captures f by reference, so it has to run
  // while this call is still on the stack.
  FontSettingArgs f = FontSettings(a);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::SetFont(e, f); });
}

PX_ADAPTER(LoadFont) {
  FontSettingArgs f = FontSettings(a);
  // Takes the same settings as SetFont, plus the font path handed over as a view of strPath.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::LoadFont(e, View(a.strPath), f); });
}

// ops::ReleaseFont needs only the engine, so it is passed directly; ResetFont goes through DoVoid
// and gives back no result value.
PX_ADAPTER(ReleaseFont) { return DoBool(o, pReturn, ops::ReleaseFont); }
PX_ADAPTER(ResetFont) { return DoVoid(o, ops::ResetFont); }

HRESULT CPixavonImaging::get_FontAlignment(int* p) {
  return GetValue(*this, p, [](CImagingEngine& e) { return e.m_nFontAlignment; });
}
HRESULT CPixavonImaging::put_FontAlignment(const VARIANT& v) {
  // The VARIANT is converted before the engine callback runs, and the callback then stores it in
  // the field with no further check.
  int32_t value = put_conv::FontAlignment::Get(v);
  return DoVoid(*this, [&](CImagingEngine& e) { e.m_nFontAlignment = value; });
}

// Generates a getter and a setter for each flag. The setter turns any nonzero int32 into true, so
// put_FontBold(5) and put_FontBold(-1) both store true, and the getter returns the stored bool
// through GetBool.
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
  // The colour is handed back through GetUI4, as an unsigned 4-byte VARIANT.
  return GetUI4(*this, p, [](CImagingEngine& e) { return e.m_nFontColor; });
}
HRESULT CPixavonImaging::put_FontColor(const VARIANT& v) {
  int32_t color = put_conv::FontColor::Get(v);
  // Unlike alignment, the colour is stored through ops::SetFontColor rather than by writing
  // m_nFontColor directly.
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontColor(e, color); });
}
HRESULT CPixavonImaging::get_FontFace(BSTR* p) { return GetText(*this, p, ops::FontFace); }
HRESULT CPixavonImaging::put_FontFace(BSTR v) {
  // Passes the length from PxSysStringLen and, as a separate flag, whether the BSTR is null, so
  // ops::SetFontFace receives the null case apart from an empty text.
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetFontFace(e, v, PxSysStringLen(v), v == nullptr); });
}
HRESULT CPixavonImaging::get_FontOpacity(unsigned int* p) {
  // Opacity, rotation and size are read straight from the engine fields but written through their
  // ops setters.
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

}  // namespace pixavon
