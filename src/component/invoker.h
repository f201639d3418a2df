// Calls a typed member from an ordered list of variant arguments.
//
// Optional and variant parameters get the variant as it is (a missing one is
// VT_ERROR). Typed parameters (int, unsigned int, long, text) are coerced the
// way late-bound callers expect: numbers of any width convert (floating-point
// values round to the nearest integer, halves to even), VARIANT_TRUE is -1, a
// text holding a number converts; anything else is DISP_E_TYPEMISMATCH. A
// result is handed back as a variant (VT_BOOL, VT_BSTR, VT_I4, VT_UI4 or the
// variant the member produced).
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "component/member_index.h"
#include "platform/text.h"

namespace pixavon {

// Every typed conversion below builds on this. ArgConv<int> and ArgConv<unsigned int> pass its
// failing HRESULT on as it is, while the text conversion turns any failure into
// DISP_E_TYPEMISMATCH.
HRESULT CoerceInteger(const PxVariant& v, int64_t& out);

// Get converts a variant into Hold, which keeps the value alive for the call; Pass then yields the
// parameter. Only the specialised parameter types compile.
template <typename T>
struct ArgConv;

// Holds a pointer into the caller's argument array, so that array must outlive the member call.
template <>
struct ArgConv<const PxVariant&> {
  using Hold = const PxVariant*;
  static HRESULT Get(const PxVariant& v, Hold& h) {
    h = &v;
    return PX_S_OK;
  }
  static const PxVariant& Pass(Hold& h) { return *h; }
};

template <>
struct ArgConv<int> {
  using Hold = int;
  static HRESULT Get(const PxVariant& v, Hold& h) {
    int64_t n;
    HRESULT hr = CoerceInteger(v, n);
    if (hr != PX_S_OK) return hr;
    // A value such as 3000000000 fits int64 but not int, so it is refused here.
    if (n < INT32_MIN || n > INT32_MAX) return PX_DISP_E_TYPEMISMATCH;
    h = int(n);
    return PX_S_OK;
  }
  static int Pass(Hold& h) { return h; }
};

template <>
struct ArgConv<unsigned int> {
  using Hold = unsigned int;
  static HRESULT Get(const PxVariant& v, Hold& h) {
    int64_t n;
    HRESULT hr = CoerceInteger(v, n);
    if (hr != PX_S_OK) return hr;
    // Accepts INT32_MIN through UINT32_MAX: -1 becomes 4294967295, while 4294967296 and
    // -2147483649 are refused.
    if (n < INT32_MIN || n > int64_t(UINT32_MAX)) return PX_DISP_E_TYPEMISMATCH;
    h = static_cast<unsigned int>(n);  // a negative value wraps, as it would for a C caller
    return PX_S_OK;
  }
  static unsigned int Pass(Hold& h) { return h; }
};

// Frees only strings allocated during conversion. A BSTR borrowed from the caller's variant is
// left alone.
struct OwnedBstr {
  PxBstr p = nullptr;
  bool owned = false;
  ~OwnedBstr() {
    if (owned) PxSysFreeString(p);
  }
};

template <>
struct ArgConv<PxBstr> {
  using Hold = OwnedBstr;
  // VT_EMPTY and VT_NULL pass a null text. Floats are formatted by std::to_string with six
  // decimals (2.5 gives "2.500000"), and integers become decimal text.
  static HRESULT Get(const PxVariant& v, Hold& h) {
    if (v.vt == PX_VT_BSTR) {
      h.p = v.u.bstrVal;
      return PX_S_OK;
    }
    if (v.vt == PX_VT_EMPTY || v.vt == PX_VT_NULL) return PX_S_OK;
    if (v.vt == PX_VT_R4 || v.vt == PX_VT_R8) {
      std::string s = std::to_string(v.vt == PX_VT_R4 ? double(v.u.fltVal) : v.u.dblVal);
      h.p = PxSysAllocStringUtf8(s.data(), s.size());
    } else {
      int64_t n;
      if (CoerceInteger(v, n) != PX_S_OK) return PX_DISP_E_TYPEMISMATCH;
      std::string s = std::to_string(n);
      h.p = PxSysAllocStringUtf8(s.data(), s.size());
    }
    if (!h.p) return PX_E_OUTOFMEMORY;
    h.owned = true;
    return PX_S_OK;
  }
  static PxBstr Pass(Hold& h) { return h.p; }
};

// Only the types specialised below count as out-parameters; each gives local storage whose address
// the member writes to.
template <typename T>
struct OutConv {
  static constexpr bool kIsOut = false;
};
template <>
struct OutConv<PxVariantBool*> {
  static constexpr bool kIsOut = true;
  PxVariantBool value = 0;
  PxVariantBool* Ptr() { return &value; }
  void Store(PxVariant* r) {
    r->vt = PX_VT_BOOL;
    r->u.boolVal = value;
  }
};
template <>
struct OutConv<int*> {
  static constexpr bool kIsOut = true;
  int value = 0;
  int* Ptr() { return &value; }
  void Store(PxVariant* r) {
    r->vt = PX_VT_I4;
    r->u.lVal = value;
  }
};
template <>
struct OutConv<unsigned int*> {
  static constexpr bool kIsOut = true;
  unsigned int value = 0;
  unsigned int* Ptr() { return &value; }
  void Store(PxVariant* r) {
    r->vt = PX_VT_UI4;
    r->u.ulVal = value;
  }
};
template <>
struct OutConv<PxBstr*> {
  static constexpr bool kIsOut = true;
  PxBstr value = nullptr;
  PxBstr* Ptr() { return &value; }
  // Ownership moves to the result. Nulling value keeps the destructor from freeing it, and when
  // Store is skipped the destructor frees whatever the member produced.
  void Store(PxVariant* r) {
    r->vt = PX_VT_BSTR;
    r->u.bstrVal = value;
    value = nullptr;
  }
  ~OutConv() { PxSysFreeString(value); }
};
template <>
struct OutConv<PxVariant*> {
  static constexpr bool kIsOut = true;
  PxVariant value{};
  PxVariant* Ptr() { return &value; }
  // Copies the variant shallowly, then re-initialises value so the destructor's clear does not
  // release what the result now holds.
  void Store(PxVariant* r) {
    *r = value;
    PxVariantInit(&value);
  }
  ~OutConv() { PxVariantClear(&value); }
};

// The last parameter decides whether there is an out-parameter: for (int, PxBstr, PxVariantBool*),
// kCount is 3, kHasOut is true and kInputs is 2.
template <typename... A>
struct Signature {
  static constexpr size_t kCount = sizeof...(A);
  using Last = std::tuple_element_t<kCount - 1, std::tuple<A...>>;
  static constexpr bool kHasOut = OutConv<Last>::kIsOut;
  static constexpr size_t kInputs = kHasOut ? kCount - 1 : kCount;
};
// Needed because the general form would ask tuple_element for index -1.
template <>
struct Signature<> {
  static constexpr size_t kCount = 0;
  static constexpr bool kHasOut = false;
  static constexpr size_t kInputs = 0;
};

template <auto M>
struct Invoker;

// Deduces the parameter types from the member pointer itself.
template <typename... A, HRESULT (CPixavonImaging::*M)(A...)>
struct Invoker<M> {
  using Sig = Signature<A...>;
  static constexpr uint32_t kInputs = uint32_t(Sig::kInputs);

  template <size_t I>
  using Arg = std::tuple_element_t<I, std::tuple<A...>>;

  template <size_t... I>
  static HRESULT CallWith(CPixavonImaging& o, const PxVariant* args, PxVariant* result, std::index_sequence<I...>) {
    std::tuple<typename ArgConv<Arg<I>>::Hold...> holds{};
    HRESULT hr = PX_S_OK;
    ((hr == PX_S_OK ? (hr = ArgConv<Arg<I>>::Get(args[I], std::get<I>(holds))) : hr), ...);
    if (hr != PX_S_OK) return hr;
    if constexpr (Sig::kHasOut) {
      OutConv<typename Sig::Last> out;
      hr = (o.*M)(ArgConv<Arg<I>>::Pass(std::get<I>(holds))..., out.Ptr());
      // The result is written only on PX_S_OK and only when the caller asked for one; otherwise
      // out's destructor releases the value.
      if (hr == PX_S_OK && result) out.Store(result);
    } else {
      hr = (o.*M)(ArgConv<Arg<I>>::Pass(std::get<I>(holds))...);
    }
    return hr;
  }

  // The number of arguments is not checked here; the caller supplies kInputs of them.
  static HRESULT Call(CPixavonImaging& o, const PxVariant* args, PxVariant* result) {
    return CallWith(o, args, result, std::make_index_sequence<Sig::kInputs>{});
  }
};

}  // namespace pixavon
