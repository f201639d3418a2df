// The owning Variant and Bstr helpers of the C++ interface.
#include <cstring>

#include "pixavon/imaging.hpp"
#include "platform/text.h"

namespace pixavon {

// A null pointer still gives a BSTR variant, but its string pointer is null.
Variant::Variant(const char* utf8) : Variant() {
  vt = PX_VT_BSTR;
  u.bstrVal = utf8 ? PxSysAllocStringUtf8(utf8, std::strlen(utf8)) : nullptr;
}

Variant::Variant(std::u16string_view text) : Variant() {
  vt = PX_VT_BSTR;
  u.bstrVal = PxSysAllocStringLen(text.data(), uint32_t(text.size()));
}

// The 8 bytes of bits are copied into the union as they are, so for a double the caller passes its
// bit pattern, not its value.
Variant Variant::Typed(PxVarType type, int64_t bits) {
  Variant v;
  v.vt = type;
  std::memcpy(&v.u, &bits, sizeof bits);
  return v;
}

// If the array cannot be created, the returned Variant stays as the default constructor leaves it.
Variant Variant::Bytes(const void* data, size_t size) {
  Variant v;
  PxSafeArray* a = PxSafeArrayCreateVector(PX_VT_UI1, 0, uint32_t(size));
  if (!a) return v;
  if (size) std::memcpy(a->pvData, data, size);
  v.vt = PX_VT_ARRAY | PX_VT_UI1;
  v.u.parray = a;
  return v;
}

std::string Variant::Text() const {
  if (vt != PX_VT_BSTR || !u.bstrVal) return std::string();
  return ToUtf8(std::u16string_view(u.bstrVal, PxSysStringLen(u.bstrVal)));
}

std::string Variant::ByteString() const {
  if (vt != (PX_VT_ARRAY | PX_VT_UI1) || !u.parray || u.parray->cDims != 1) return std::string();
  // Returns the raw bytes without checking the lower bound or the element size.
  return std::string(static_cast<const char*>(u.parray->pvData), u.parray->rgsabound[0].cElements);
}

// Builds the marker that Invoke treats as passed but missing: accepted for VARIANT parameters,
// refused for typed ones.
Variant Missing() {
  Variant v;
  v.vt = PX_VT_ERROR;
  v.u.scode = PX_DISP_E_PARAMNOTFOUND;
  return v;
}

Bstr::Bstr(const char* utf8) : m_p(utf8 ? PxSysAllocStringUtf8(utf8, std::strlen(utf8)) : nullptr) {}
Bstr::Bstr(std::u16string_view text) : m_p(PxSysAllocStringLen(text.data(), uint32_t(text.size()))) {}

std::string Bstr::Utf8() const { return m_p ? ToUtf8(std::u16string_view(m_p, PxSysStringLen(m_p))) : std::string(); }

}  // namespace pixavon
