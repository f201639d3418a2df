// The frame of every member: one engine call, the result converted back,
// PX_S_OK with the failure carried in the result. Nothing thrown inside an
// engine operation leaves the object: an exception counts as a failure.
//
// Getters answer E_POINTER for a null result pointer; methods still run and
// answer PX_S_OK, except the stream results and SaveToBase64, which answer
// E_POINTER without doing anything.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "component/convert.h"
#include "engine/engine.h"
#include "pixavon/imaging.hpp"
#include "platform/deadline.h"

namespace pixavon {

struct MemberFrame {
  static CImagingEngine* Engine(CPixavonImaging& o) { return o.m_pEngine.get(); }
  static uint32_t& StreamLength(CPixavonImaging& o) { return o.m_nStreamLength; }
};

// Runs f on the engine; failure value when there is no engine or f throws.
template <typename T, typename F>
T RunEngine(CPixavonImaging& o, T failure, F&& f) {
  CImagingEngine* e = MemberFrame::Engine(o);
  if (!e) return failure;
  CallDeadline deadline;  // the policy's time limit of one call
  try {
    T result = f(*e);
    if (deadline.Expired()) Fail(*e, ErrorCode::TimeLimit, "time limit");
    return result;
  } catch (...) {
    return failure;
  }
}

template <typename F>
HRESULT DoVoid(CPixavonImaging& o, F&& f) {
  RunEngine(o, false, [&](CImagingEngine& e) {
    f(e);
    return true;
  });
  return PX_S_OK;
}

template <typename F>
HRESULT DoBool(CPixavonImaging& o, VARIANT_BOOL* p, F&& f) {
  bool ok = RunEngine(o, false, [&](CImagingEngine& e) { return bool(f(e)); });
  if (p) *p = ok ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
  return PX_S_OK;
}

template <typename F>
HRESULT GetBool(CPixavonImaging& o, VARIANT_BOOL* p, F&& f) {
  if (!p) return PX_E_POINTER;
  return DoBool(o, p, std::forward<F>(f));
}

// Integer results: methods (null pointer allowed) and getters.
template <typename T, typename F>
HRESULT DoValue(CPixavonImaging& o, T* p, F&& f) {
  T value = RunEngine(o, T{}, [&](CImagingEngine& e) { return T(f(e)); });
  if (p) *p = value;
  return PX_S_OK;
}

template <typename T, typename F>
HRESULT GetValue(CPixavonImaging& o, T* p, F&& f) {
  if (!p) return PX_E_POINTER;
  return DoValue(o, p, std::forward<F>(f));
}

inline void SetUI4(VARIANT* p, uint32_t value) {
  PxVariantInit(p);
  p->vt = PX_VT_UI4;
  p->u.ulVal = value;
}
inline void SetR4(VARIANT* p, float value) {
  PxVariantInit(p);
  p->vt = PX_VT_R4;
  p->u.fltVal = value;
}

// Colour and count results as VT_UI4.
template <typename F>
HRESULT DoUI4(CPixavonImaging& o, VARIANT* p, F&& f) {
  uint32_t value = RunEngine(o, uint32_t(0), [&](CImagingEngine& e) { return uint32_t(f(e)); });
  if (p) SetUI4(p, value);
  return PX_S_OK;
}
template <typename F>
HRESULT GetUI4(CPixavonImaging& o, VARIANT* p, F&& f) {
  if (!p) return PX_E_POINTER;
  return DoUI4(o, p, std::forward<F>(f));
}
template <typename F>
HRESULT DoR4(CPixavonImaging& o, VARIANT* p, F&& f) {
  float value = RunEngine(o, 0.0f, [&](CImagingEngine& e) { return float(f(e)); });
  if (p) SetR4(p, value);
  return PX_S_OK;
}
template <typename F>
HRESULT GetR4(CPixavonImaging& o, VARIANT* p, F&& f) {
  if (!p) return PX_E_POINTER;
  return DoR4(o, p, std::forward<F>(f));
}

// Text results: f returns the engine's result buffer or nullptr (the null text).
HRESULT StoreText(const char16_t* text, BSTR* p);

template <typename F>
HRESULT DoText(CPixavonImaging& o, BSTR* p, F&& f) {
  const char16_t* text =
      RunEngine(o, static_cast<const char16_t*>(nullptr), [&](CImagingEngine& e) -> const char16_t* { return f(e); });
  if (!p) return PX_S_OK;
  return StoreText(text, p);
}
template <typename F>
HRESULT GetText(CPixavonImaging& o, BSTR* p, F&& f) {
  if (!p) return PX_E_POINTER;
  return DoText(o, p, std::forward<F>(f));
}

// Byte-stream results: f fills the bytes and returns success.
HRESULT StoreStream(CPixavonImaging& o, bool ok, const std::vector<uint8_t>& bytes, VARIANT* p);

template <typename F>
HRESULT DoStream(CPixavonImaging& o, VARIANT* p, F&& f) {
  if (!p) return PX_E_POINTER;
  PxVariantInit(p);
  p->vt = PX_VT_ARRAY | PX_VT_UI1;
  std::vector<uint8_t> bytes;
  bool ok = RunEngine(o, false, [&](CImagingEngine& e) { return bool(f(e, bytes)); });
  return StoreStream(o, ok, bytes, p);
}

// Byte-stream arguments: exactly VT_ARRAY | VT_UI1, one dimension, lower bound
// 0 and at least two bytes; else the member is false without an engine call.
// The other arguments are converted inside f, after this check.
struct StreamArg {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
bool CheckStreamArg(const VARIANT& v, StreamArg& out);

template <typename F>
HRESULT DoStreamArg(CPixavonImaging& o, const VARIANT& stream, VARIANT_BOOL* p, F&& f) {
  StreamArg arg;
  bool ok = false;
  if (CheckStreamArg(stream, arg)) {
    PxSafeArray* array = stream.u.parray;
    void* data = nullptr;
    if (PxSafeArrayAccessData(array, &data) == PX_S_OK) {
      arg.data = static_cast<const uint8_t*>(data);
      ok = RunEngine(o, false, [&](CImagingEngine& e) { return bool(f(e, arg)); });
      PxSafeArrayUnaccessData(array);
    }
  }
  if (p) *p = ok ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
  return PX_S_OK;
}

// UTF-16 view of a text argument (a null text is empty).
inline std::u16string_view View(BSTR s) {
  return s ? std::u16string_view(s, PxSysStringLen(s)) : std::u16string_view();
}

}  // namespace pixavon
