// Members of the engine record (Reset, image properties and settings), the
// colour builders and the stream length.
#include "component/frame.h"
#include "component/invoker.h"
#include "engine/properties.h"

namespace pixavon {

HRESULT CPixavonImaging::Reset() {
  return DoVoid(*this, [](CImagingEngine& e) { ops::Reset(e); });
}

HRESULT CPixavonImaging::GetColorFromCMYK(unsigned int nC, unsigned int nM, unsigned int nY, unsigned int nK,
                                          VARIANT* pReturn) {
  if (pReturn) SetUI4(pReturn, conv::ColorFromCMYK(nC, nM, nY, nK));
  return PX_S_OK;
}

HRESULT CPixavonImaging::GetColorFromHTML(BSTR strColor, VARIANT* pReturn) {
  if (pReturn) SetUI4(pReturn, conv::ColorFromHTML(strColor, PxSysStringLen(strColor)));
  return PX_S_OK;
}

HRESULT CPixavonImaging::GetColorFromRGB(unsigned int nR, unsigned int nG, unsigned int nB, VARIANT* pReturn) {
  if (pReturn) SetUI4(pReturn, conv::ColorFromRGB(nR, nG, nB));
  return PX_S_OK;
}

HRESULT CPixavonImaging::SetBackgroundColor(const VARIANT& nColor, const VARIANT& nOpacity) {
  uint32_t color = conv::UColor(nColor, 0);
  int32_t opacity = conv::Int(nOpacity, -1);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetBackgroundColor(e, color, opacity); });
}

HRESULT CPixavonImaging::get_BackgroundColor(VARIANT* p) { return GetUI4(*this, p, ops::BackgroundColor); }
HRESULT CPixavonImaging::get_BackgroundOpacity(unsigned int* p) { return GetValue(*this, p, ops::BackgroundOpacity); }
HRESULT CPixavonImaging::get_BitsPerPixel(unsigned int* p) { return GetValue(*this, p, ops::BitsPerPixel); }
HRESULT CPixavonImaging::get_ColorCount(VARIANT* p) { return GetUI4(*this, p, ops::ColorCount); }
HRESULT CPixavonImaging::get_Format(int* p) { return GetValue(*this, p, ops::Format); }
HRESULT CPixavonImaging::get_FormatDefault(int* p) { return GetValue(*this, p, ops::FormatDefault); }
HRESULT CPixavonImaging::get_FormatOriginal(int* p) { return GetValue(*this, p, ops::FormatOriginal); }
HRESULT CPixavonImaging::get_Frame(unsigned int* p) { return GetValue(*this, p, ops::Frame); }
HRESULT CPixavonImaging::get_Frames(unsigned int* p) { return GetValue(*this, p, ops::Frames); }
HRESULT CPixavonImaging::get_HasMultipleFrames(VARIANT_BOOL* p) { return GetBool(*this, p, ops::HasMultipleFrames); }
HRESULT CPixavonImaging::get_Height(unsigned int* p) { return GetValue(*this, p, ops::Height); }
HRESULT CPixavonImaging::get_IsAnimated(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsAnimated); }
HRESULT CPixavonImaging::get_IsCMYK(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsCMYK); }
HRESULT CPixavonImaging::get_IsConverted(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsConverted); }
HRESULT CPixavonImaging::get_IsJPEG(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsJPEG); }
HRESULT CPixavonImaging::get_IsLoaded(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsLoaded); }
HRESULT CPixavonImaging::get_IsTransparent(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsTransparent); }
HRESULT CPixavonImaging::get_JPEGProgressive(int32_t* p) { return GetValue(*this, p, ops::JPEGProgressive); }
HRESULT CPixavonImaging::put_JPEGProgressive(int32_t newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetJPEGProgressive(e, newVal != 0); });
}
HRESULT CPixavonImaging::get_JPEGQuality(unsigned int* p) { return GetValue(*this, p, ops::JPEGQuality); }
HRESULT CPixavonImaging::put_JPEGQuality(unsigned int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetJPEGQuality(e, newVal); });
}
HRESULT CPixavonImaging::get_MegaPixels(VARIANT* p) { return GetR4(*this, p, ops::MegaPixels); }
HRESULT CPixavonImaging::get_PixelCount(VARIANT* p) { return GetUI4(*this, p, ops::PixelCount); }
HRESULT CPixavonImaging::get_Transparency(VARIANT* p) { return GetUI4(*this, p, ops::Transparency); }
HRESULT CPixavonImaging::get_WebFilter(int32_t* p) { return GetValue(*this, p, ops::WebFilter); }
HRESULT CPixavonImaging::put_WebFilter(int32_t newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetWebFilter(e, newVal != 0); });
}
HRESULT CPixavonImaging::get_Width(unsigned int* p) { return GetValue(*this, p, ops::Width); }

HRESULT CPixavonImaging::get_StreamLength(VARIANT* p) {
  if (!p) return PX_E_POINTER;
  SetUI4(p, m_nStreamLength);
  return PX_S_OK;
}

static const BindingRegistrar kRegistrar{
    PX_BIND(Reset),
    PX_BIND(GetColorFromCMYK),
    PX_BIND(GetColorFromHTML),
    PX_BIND(GetColorFromRGB),
    PX_BIND(SetBackgroundColor),
    PX_BIND_GET(BackgroundColor),
    PX_BIND_GET(BackgroundOpacity),
    PX_BIND_GET(BitsPerPixel),
    PX_BIND_GET(ColorCount),
    PX_BIND_GET(Format),
    PX_BIND_GET(FormatDefault),
    PX_BIND_GET(FormatOriginal),
    PX_BIND_GET(Frame),
    PX_BIND_GET(Frames),
    PX_BIND_GET(HasMultipleFrames),
    PX_BIND_GET(Height),
    PX_BIND_GET(IsAnimated),
    PX_BIND_GET(IsCMYK),
    PX_BIND_GET(IsConverted),
    PX_BIND_GET(IsJPEG),
    PX_BIND_GET(IsLoaded),
    PX_BIND_GET(IsTransparent),
    PX_BIND_PROP(JPEGProgressive),
    PX_BIND_PROP(JPEGQuality),
    PX_BIND_GET(MegaPixels),
    PX_BIND_GET(PixelCount),
    PX_BIND_GET(Transparency),
    PX_BIND_PROP(WebFilter),
    PX_BIND_GET(Width),
    PX_BIND_GET(StreamLength),
};

}  // namespace pixavon
