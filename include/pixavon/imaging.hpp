// Pixavon Imaging for C++ callers.
//
// One CPixavonImaging object owns one working image and its settings. Every
// member returns PX_S_OK and reports failure in its result (false, 0, an empty
// text or an empty byte array); E_POINTER answers a null result pointer where
// a getter or a stream member needs one. Optional arguments are variants: pass
// pixavon::Missing() (or a default-built Variant holding VT_ERROR) to leave one
// out. The members, their parameters and DISPIDs are listed in members.inc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pixavon/automation.h"

namespace pixavon {

using HRESULT = PxHRESULT;
using VARIANT = PxVariant;
using BSTR = PxBstr;
using VARIANT_BOOL = PxVariantBool;

// An owning variant: frees its text or array when it goes.
class PX_API Variant : public PxVariant {
 public:
  Variant() { PxVariantInit(this); }
  Variant(int32_t value) : Variant() {
    vt = PX_VT_I4;
    u.lVal = value;
  }
  Variant(uint32_t value) : Variant() {
    vt = PX_VT_UI4;
    u.ulVal = value;
  }
  Variant(double value) : Variant() {
    vt = PX_VT_R8;
    u.dblVal = value;
  }
  Variant(bool value) : Variant() {
    vt = PX_VT_BOOL;
    u.boolVal = value ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
  }
  Variant(const char* utf8);
  Variant(std::u16string_view text);
  Variant(const char16_t* text) : Variant(text ? std::u16string_view(text) : std::u16string_view()) {}
  Variant(const Variant& other) : Variant() { PxVariantCopy(this, &other); }
  Variant(const PxVariant& other) : Variant() { PxVariantCopy(this, &other); }
  Variant(Variant&& other) noexcept : PxVariant(other) { PxVariantInit(&other); }
  Variant& operator=(const Variant& other) {
    if (this != &other) PxVariantCopy(this, &other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      PxVariantClear(this);
      static_cast<PxVariant&>(*this) = other;
      PxVariantInit(&other);
    }
    return *this;
  }
  ~Variant() { PxVariantClear(this); }

  // A variant of a given type holding exactly the bits given.
  static Variant Typed(PxVarType type, int64_t bits);
  // A byte array (VT_ARRAY | VT_UI1) with lower bound 0.
  static Variant Bytes(const void* data, size_t size);
  // The text as UTF-8 ("" for anything but a text).
  std::string Text() const;
  // The bytes of a VT_ARRAY | VT_UI1 value (empty for anything else).
  std::string ByteString() const;
};

// The value that leaves an optional argument out (VT_ERROR, DISP_E_PARAMNOTFOUND).
PX_API Variant Missing();

// An owning text.
class PX_API Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const char* utf8);
  explicit Bstr(std::u16string_view text);
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~Bstr() { PxSysFreeString(m_p); }
  operator BSTR() const { return m_p; }
  BSTR* operator&() {
    PxSysFreeString(m_p);
    m_p = nullptr;
    return &m_p;
  }
  std::string Utf8() const;
  bool IsNull() const { return m_p == nullptr; }

 private:
  BSTR m_p = nullptr;
};

class CImagingEngine;

// Dispatch flags.
enum : uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
};

class PX_API CPixavonImaging {
 public:
  CPixavonImaging();
  ~CPixavonImaging();
  CPixavonImaging(const CPixavonImaging&) = delete;
  CPixavonImaging& operator=(const CPixavonImaging&) = delete;

  uint32_t AddRef();
  uint32_t Release();  // destroys the object at 0

  // Late binding: a member's DISPID from its name (any letter case), and a
  // call by DISPID with positional arguments followed by `nNamed` named ones
  // whose parameter names are given in `names`.
  static HRESULT GetIDsOfNames(std::u16string_view name, int32_t* pDispId);
  HRESULT Invoke(int32_t nDispId, uint16_t nFlags, const VARIANT* pArgs, uint32_t nArgs, const char16_t* const* pNames,
                 uint32_t nNamed, VARIANT* pResult);

  // The typed members.
#define P_OPT(n, conversion) const VARIANT& n
#define P_VAR(n, conversion) const VARIANT& n
#define P_INT(n) int n
#define P_UINT(n) unsigned int n
#define P_LONG(n) int32_t n
#define P_BSTR(n) BSTR n
#define PXI_OUT_R_BOOL VARIANT_BOOL*
#define PXI_OUT_R_BSTR BSTR*
#define PXI_OUT_R_VARIANT VARIANT*
#define PXI_OUT_R_INT int*
#define PXI_OUT_R_UINT unsigned int*
#define PXI_OUT_R_LONG int32_t*
#define PXI_METHOD_R_NONE(Name, ...) HRESULT Name(__VA_ARGS__);
#define PXI_METHOD_OUT(Name, Out, ...) HRESULT Name(__VA_ARGS__ __VA_OPT__(, ) Out pReturn);
#define PXI_METHOD_R_BOOL(Name, ...) PXI_METHOD_OUT(Name, VARIANT_BOOL*, __VA_ARGS__)
#define PXI_METHOD_R_BSTR(Name, ...) PXI_METHOD_OUT(Name, BSTR*, __VA_ARGS__)
#define PXI_METHOD_R_VARIANT(Name, ...) PXI_METHOD_OUT(Name, VARIANT*, __VA_ARGS__)
#define PXI_METHOD_R_INT(Name, ...) PXI_METHOD_OUT(Name, int*, __VA_ARGS__)
#define PXI_METHOD_R_UINT(Name, ...) PXI_METHOD_OUT(Name, unsigned int*, __VA_ARGS__)
#define PXI_METHOD_R_LONG(Name, ...) PXI_METHOD_OUT(Name, int32_t*, __VA_ARGS__)
#define PX_METHOD(id, Name, R, help, ...) PXI_METHOD_##R(Name, __VA_ARGS__)
#define PX_GET(id, Name, R, help) HRESULT get_##Name(PXI_OUT_##R pReturn);
#define PX_GETPUT(id, Name, R, Put, help)  \
  HRESULT get_##Name(PXI_OUT_##R pReturn); \
  HRESULT put_##Name(Put);
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT
#undef PXI_METHOD_R_NONE
#undef PXI_METHOD_OUT
#undef PXI_METHOD_R_BOOL
#undef PXI_METHOD_R_BSTR
#undef PXI_METHOD_R_VARIANT
#undef PXI_METHOD_R_INT
#undef PXI_METHOD_R_UINT
#undef PXI_METHOD_R_LONG
#undef PXI_OUT_R_BOOL
#undef PXI_OUT_R_BSTR
#undef PXI_OUT_R_VARIANT
#undef PXI_OUT_R_INT
#undef PXI_OUT_R_UINT
#undef PXI_OUT_R_LONG
#undef P_OPT
#undef P_VAR
#undef P_INT
#undef P_UINT
#undef P_LONG
#undef P_BSTR

  // The engine behind the object (for in-process extensions and tests).
  CImagingEngine* Engine() { return m_pEngine.get(); }

 private:
  friend struct MemberFrame;
  uint32_t m_nRefCount = 0;
  std::unique_ptr<CImagingEngine> m_pEngine;
  uint32_t m_nStreamLength = 0;
};

// The class factory: makes an object for the ProgID "Pixavon.Imaging" or
// "Pixavon.Imaging.1". An outer object gives CLASS_E_NOAGGREGATION. The object
// is handed out with one reference.
PX_API HRESULT CreateInstance(std::string_view progId, void* pOuter, CPixavonImaging** ppObject);

}  // namespace pixavon
