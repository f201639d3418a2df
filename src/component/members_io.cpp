// Members that bring an image in and write it out: loading from files,
// streams, Base64 texts and URLs, Create and SetTransparency, saving to files,
// streams and Base64 texts, and the serialized bitmap stream.
#include <optional>
#include <string>

#include "component/frame.h"
#include "component/invoker.h"
#include "io/load.h"
#include "io/save.h"
#include "io/serialized.h"

namespace pixavon {

namespace {
int32_t FormatArg(const VARIANT& v) { return conv::Lookup(v, conv::kFormat, 0); }
}  // namespace

// --- Loading and creation ---

HRESULT CPixavonImaging::LoadFromFile(BSTR strFile, const VARIANT& nPage, const VARIANT& bWebFilter,
                                      const VARIANT& bTransparency, VARIANT_BOOL* pReturn) {
  uint32_t page = conv::UInt(nPage, 0);
  bool web = conv::Flag(bWebFilter, false);
  bool transparency = conv::Flag(bTransparency, false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::LoadFromFile(e, View(strFile), page, web, transparency); });
}

HRESULT CPixavonImaging::LoadFromStream(const VARIANT& pStream, const VARIANT& nPage, const VARIANT& bWebFilter,
                                        const VARIANT& bTransparency, VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    uint32_t page = conv::UInt(nPage, 0);
    bool web = conv::Flag(bWebFilter, false);
    bool transparency = conv::Flag(bTransparency, false);
    return ops::LoadFromStream(e, s.data, s.size, page, web, transparency);
  });
}

HRESULT CPixavonImaging::LoadFromBase64(BSTR strBase64, const VARIANT& nPage, const VARIANT& bWebFilter,
                                        const VARIANT& bTransparency, VARIANT_BOOL* pReturn) {
  uint32_t page = conv::UInt(nPage, 0);
  bool web = conv::Flag(bWebFilter, false);
  bool transparency = conv::Flag(bTransparency, false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::LoadFromBase64(e, View(strBase64), page, web, transparency); });
}

HRESULT CPixavonImaging::LoadFromURL(BSTR strURL, const VARIANT& nPage, const VARIANT& bWebFilter,
                                     const VARIANT& bTransparency, VARIANT_BOOL* pReturn) {
  uint32_t page = conv::UInt(nPage, 0);
  bool web = conv::Flag(bWebFilter, false);
  bool transparency = conv::Flag(bTransparency, false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::LoadFromURL(e, View(strURL), page, web, transparency); });
}

HRESULT CPixavonImaging::Create(unsigned int nWidth, unsigned int nHeight, const VARIANT& bTransparency,
                                const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  bool transparency = conv::Flag(bTransparency, true);
  int32_t color = conv::Color(nBackgroundColor, -1);
  int32_t opacity = conv::Int(nBackgroundOpacity, -1);
  int32_t format = FormatArg(nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::Create(e, nWidth, nHeight, transparency, color, opacity, format);
  });
}

HRESULT CPixavonImaging::SetTransparency(int32_t bTransparency, const VARIANT& nMask, VARIANT_BOOL* pReturn) {
  int32_t mask = conv::Color(nMask, -1);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::SetTransparency(e, bTransparency != 0, mask); });
}

// --- Saving ---

HRESULT CPixavonImaging::SaveToFile(const VARIANT& strFile, const VARIANT& nFormat, const VARIANT& nBPP,
                                    const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                    const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  std::optional<std::u16string> file = conv::Text(strFile);
  int32_t format = FormatArg(nFormat);
  int32_t bpp = conv::Int(nBPP, 0);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    std::optional<std::u16string_view> path;
    if (file) path = std::u16string_view(*file);
    return ops::SaveToFile(e, path, format, bpp, region);
  });
}

HRESULT CPixavonImaging::SaveToStream(const VARIANT& nFormat, const VARIANT& nBPP, const VARIANT& nLeft,
                                      const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                      VARIANT* pReturn) {
  if (!pReturn) return PX_E_POINTER;
  int32_t format = FormatArg(nFormat);
  int32_t bpp = conv::Int(nBPP, 0);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoStream(*this, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::SaveToStream(e, format, bpp, region, bytes);
  });
}

HRESULT CPixavonImaging::SaveToBase64(const VARIANT& nFormat, const VARIANT& nBPP, const VARIANT& nLeft,
                                      const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                      BSTR* pReturn) {
  if (!pReturn) return PX_E_POINTER;
  int32_t format = FormatArg(nFormat);
  int32_t bpp = conv::Int(nBPP, 0);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  // The text lives here until the frame has copied it.
  std::optional<std::u16string> text;
  return DoText(*this, pReturn, [&](CImagingEngine& e) -> const char16_t* {
    text = ops::SaveToBase64(e, format, bpp, region);
    return text ? text->c_str() : nullptr;
  });
}

HRESULT CPixavonImaging::GetBase64String(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                         const VARIANT& nHeight, BSTR* pReturn) {
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetBase64String(e, region); });
}

// --- The serialized bitmap stream ---

HRESULT CPixavonImaging::Serialize(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                   const VARIANT& nHeight, VARIANT* pReturn) {
  if (!pReturn) return PX_E_POINTER;
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoStream(*this, pReturn,
                  [&](CImagingEngine& e, std::vector<uint8_t>& bytes) { return ops::Serialize(e, region, bytes); });
}

HRESULT CPixavonImaging::Deserialize(const VARIANT& pStream, VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn,
                     [&](CImagingEngine& e, const StreamArg& s) { return ops::Deserialize(e, s.data, s.size); });
}

HRESULT CPixavonImaging::LoadFromSerializedStream(const VARIANT& pStream, VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::LoadFromSerializedStream(e, s.data, s.size);
  });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(LoadFromFile),
    PX_BIND(LoadFromStream),
    PX_BIND(LoadFromBase64),
    PX_BIND(LoadFromURL),
    PX_BIND(Create),
    PX_BIND(SetTransparency),
    PX_BIND(SaveToFile),
    PX_BIND(SaveToStream),
    PX_BIND(SaveToBase64),
    PX_BIND(GetBase64String),
    PX_BIND(Serialize),
    PX_BIND(Deserialize),
    PX_BIND(LoadFromSerializedStream),
};

}  // namespace pixavon
