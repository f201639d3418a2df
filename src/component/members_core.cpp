// Members of the engine record (Reset, image properties and settings), the
// colour builders and the stream length.
#include "component/frame.h"
#include "component/member_args.h"
#include "engine/properties.h"

namespace pixavon {

PX_ADAPTER(Reset) {
  // Reset has no result, so it runs through DoVoid, and its lambda captures nothing.
  return DoVoid(o, [](CImagingEngine& e) { ops::Reset(e); });
}

PX_ADAPTER(GetColorFromCMYK) {
  // The colour builders do not touch the engine. They write the colour only when a result pointer
  // was given, and return PX_S_OK either way.
  if (pReturn) SetUI4(pReturn, conv::ColorFromCMYK(a.nC, a.nM, a.nY, a.nK));
  return PX_S_OK;
}

PX_ADAPTER(GetColorFromHTML) {
  // The BSTR is passed together with the length PxSysStringLen reports for it.
  if (pReturn) SetUI4(pReturn, conv::ColorFromHTML(a.strColor, PxSysStringLen(a.strColor)));
  return PX_S_OK;
}

PX_ADAPTER(GetColorFromRGB) {
  if (pReturn) SetUI4(pReturn, conv::ColorFromRGB(a.nR, a.nG, a.nB));
  return PX_S_OK;
}

PX_ADAPTER(SetBackgroundColor) {
  // The colour and the opacity are set in one engine call.
  return DoVoid(o, [&](CImagingEngine& e) { ops::SetBackgroundColor(e, a.nColor, a.nOpacity); });
}

// Each getter forwards an ops accessor to a helper picked by the out-pointer's form. GetValue
// handles plain numbers, GetBool handles VARIANT_BOOL, and GetUI4 or GetR4 fill a VARIANT.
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
  // Any non-zero value turns progressive output on, and only zero turns it off.
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetJPEGProgressive(e, newVal != 0); });
}
HRESULT CPixavonImaging::get_JPEGQuality(unsigned int* p) { return GetValue(*this, p, ops::JPEGQuality); }
HRESULT CPixavonImaging::put_JPEGQuality(unsigned int newVal) {
  // The quality is passed unchanged, and this setter checks no bounds.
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

// Reads the object's own m_nStreamLength rather than the engine. It returns PX_E_POINTER for a
// null out-pointer, whereas the colour builders skip the write.
HRESULT CPixavonImaging::get_StreamLength(VARIANT* p) {
  if (!p) return PX_E_POINTER;
  SetUI4(p, m_nStreamLength);
  return PX_S_OK;
}

}  // namespace pixavon
