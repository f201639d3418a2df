// The frame of every member: one engine call, the result converted back,
// PX_S_OK with the failure carried in the result. Nothing thrown inside an
// engine operation leaves the object: an exception counts as a failure.
//
// Getters answer E_POINTER for a null result pointer; methods still run and
// answer PX_S_OK, except the stream results and SaveToBase64, which answer
// E_POINTER without doing anything.
//
// Failures carry a reason (engine/error.h). The outermost frame of a call
// clears the engine's last error when the member starts; operations record a
// cause with Fail(); when the member fails, the frame puts the member's name
// in front ("Resize: 70000 x 10 exceeds 65536 pixels a side") and gives a
// failure nobody explained the code Failed ("Resize: failed"). A member fails
// when its answer is its failure value (false from a method, no text, no
// bytes) or when an operation recorded a reason; a getter's false or 0 is an
// answer, not a failure. A successful answer clears a reason recorded on the
// way (a probe that was then handled). The member's name comes from the
// caller's SourceLocation (the CPixavonImaging method calling the
// helper; get_/put_ stripped), or from the member Invoke is dispatching when
// the caller is a shared helper function.
//
// One object, one caller at a time: the frame holds the object's own call
// lock (CImagingEngine::m_callLock) for the whole member call, so calls on
// one object from several threads run one after another instead of racing on
// the working image; uncontended it costs a few nanoseconds. No lock is shared
// between objects: different objects run in parallel. The lock is recursive,
// so a member that calls another member on the same object does not deadlock;
// only the outermost frame clears and names the failure.
#pragma once

#include <concepts>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "component/convert.h"
#include "engine/engine.h"
#include "pixavon/imaging.hpp"
#include "platform/deadline.h"
#include "platform/policy.h"

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace pixavon {

// Where a frame helper was called from: the member's method. Compilers
// without std::source_location (clang 14 with this standard library, used
// for the fuzzing build) get an empty name; the reason texts then lack the
// member's name and nothing else changes.
#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
struct SourceLocation {
  static constexpr SourceLocation current() noexcept { return {}; }
  constexpr const char* function_name() const noexcept { return ""; }
};
#endif

}  // namespace pixavon

namespace pixavon {

struct MemberFrame {
  static CImagingEngine* Engine(CPixavonImaging& o) { return o.m_pEngine.get(); }
  static uint32_t& StreamLength(CPixavonImaging& o) { return o.m_nStreamLength; }
};

// The member name of a frame caller's function name ("HRESULT
// pixavon::CPixavonImaging::get_Width(unsigned int*)" gives "Width").
std::string MemberNameOf(const char* functionName);

// Names the member Invoke dispatches on this thread, for frames called from a
// helper function shared by several members (see MemberNameOf).
class InvokedMember {
 public:
  explicit InvokedMember(const char* name);
  ~InvokedMember();
  static const char* Current();

 private:
  const char* m_previous;
};

// How a member's answer tells failure.
enum class Answer {
  Result,  // the failure value is a failure: false from a method, no text, no bytes
  Value,   // 0 or false is an answer; only a recorded reason or an exception fails
};

// One member call on an object: the object's call lock, the last error
// cleared on entry, the failure named on exit (Finish).
class CallFrame {
 public:
  CallFrame(CPixavonImaging& o, const SourceLocation& loc);
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  CImagingEngine* Engine() const { return m_e; }

  // Runs f(engine); the failure value when there is no engine or f throws
  // (recorded as OutOfMemory or Internal with the exception's text).
  template <typename T, typename F>
  T Run(T failure, F&& f) {
    if (!m_e) return failure;
    // A policy that could not be read in full refuses every call: never a
    // silent fall back to looser settings.
    if (const std::string* refusal = PolicyRefusal()) {
      Fail(*m_e, ErrorCode::Policy, *refusal);
      return failure;
    }
    CallDeadline deadline;  // the policy's time limit of one call
    try {
      T result = f(*m_e);
      bool overtime = deadline.Expired();
      if constexpr (std::equality_comparable<T>) {
        // A call that failed after its time ran out failed for the time,
        // also when a helper gave up before any loop noticed it.
        if (!overtime && result == failure) overtime = CurrentDeadline().Passed();
      }
      if (overtime) {
        // The time limit explains whatever else failed on the way out of
        // the stopped loop.
        m_e->m_lastError.Clear();
        Fail(*m_e, ErrorCode::TimeLimit, "time limit");
      }
      return result;
    } catch (const std::bad_alloc&) {
      Fail(*m_e, ErrorCode::OutOfMemory, "out of memory");
    } catch (const std::exception& x) {
      Fail(*m_e, ErrorCode::Internal, std::string("exception: ") + x.what());
    } catch (...) {
      Fail(*m_e, ErrorCode::Internal, "unknown exception");
    }
    return failure;
  }

  // Ends the call: `failed` says whether the answer is the failure value
  // (with Answer::Value it fails only when a reason was recorded, or noted
  // on the way to a false or 0 answer).
  void Finish(bool failed, Answer kind = Answer::Result);

 private:
  CImagingEngine* m_e;
  std::unique_lock<std::recursive_mutex> m_lock;
  bool m_outer = false;
  const SourceLocation& m_loc;
};

template <typename F>
HRESULT DoVoid(CPixavonImaging& o, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  CallFrame frame(o, loc);
  frame.Run(false, [&](CImagingEngine& e) {
    f(e);
    return true;
  });
  frame.Finish(false, Answer::Value);
  return PX_S_OK;
}

namespace detail {
// A method whose name starts with "Get" asks a question (GetIsAnimatedFromFile):
// its false is an answer.
bool IsQueryMember(const SourceLocation& loc);

template <typename F>
HRESULT Bool(CPixavonImaging& o, VARIANT_BOOL* p, F&& f, const SourceLocation& loc, Answer kind) {
  CallFrame frame(o, loc);
  bool ok = frame.Run(false, [&](CImagingEngine& e) { return bool(f(e)); });
  if (p) *p = ok ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
  frame.Finish(!ok, kind);
  return PX_S_OK;
}

template <typename T, typename F>
HRESULT Value(CPixavonImaging& o, T* p, F&& f, const SourceLocation& loc) {
  CallFrame frame(o, loc);
  T value = frame.Run(T{}, [&](CImagingEngine& e) { return T(f(e)); });
  if (p) *p = value;
  frame.Finish(value == T{}, Answer::Value);
  return PX_S_OK;
}
}  // namespace detail

template <typename F>
HRESULT DoBool(CPixavonImaging& o, VARIANT_BOOL* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  return detail::Bool(o, p, std::forward<F>(f), loc, detail::IsQueryMember(loc) ? Answer::Value : Answer::Result);
}

template <typename F>
HRESULT GetBool(CPixavonImaging& o, VARIANT_BOOL* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  if (!p) return PX_E_POINTER;
  return detail::Bool(o, p, std::forward<F>(f), loc, Answer::Value);
}

// Integer results: methods (null pointer allowed) and getters. 0 is an answer.
template <typename T, typename F>
HRESULT DoValue(CPixavonImaging& o, T* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  return detail::Value(o, p, std::forward<F>(f), loc);
}

template <typename T, typename F>
HRESULT GetValue(CPixavonImaging& o, T* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  if (!p) return PX_E_POINTER;
  return detail::Value(o, p, std::forward<F>(f), loc);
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
HRESULT DoUI4(CPixavonImaging& o, VARIANT* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  CallFrame frame(o, loc);
  uint32_t value = frame.Run(uint32_t(0), [&](CImagingEngine& e) { return uint32_t(f(e)); });
  if (p) SetUI4(p, value);
  frame.Finish(value == 0, Answer::Value);
  return PX_S_OK;
}
template <typename F>
HRESULT GetUI4(CPixavonImaging& o, VARIANT* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  if (!p) return PX_E_POINTER;
  return DoUI4(o, p, std::forward<F>(f), loc);
}
template <typename F>
HRESULT DoR4(CPixavonImaging& o, VARIANT* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  CallFrame frame(o, loc);
  float value = frame.Run(0.0f, [&](CImagingEngine& e) { return float(f(e)); });
  if (p) SetR4(p, value);
  frame.Finish(value == 0.0f, Answer::Value);
  return PX_S_OK;
}
template <typename F>
HRESULT GetR4(CPixavonImaging& o, VARIANT* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  if (!p) return PX_E_POINTER;
  return DoR4(o, p, std::forward<F>(f), loc);
}

// Text results: f returns the engine's result buffer or nullptr (the null text).
HRESULT StoreText(const char16_t* text, BSTR* p);

namespace detail {
template <typename F>
HRESULT Text(CPixavonImaging& o, BSTR* p, F&& f, const SourceLocation& loc, Answer kind) {
  CallFrame frame(o, loc);
  const char16_t* text =
      frame.Run(static_cast<const char16_t*>(nullptr), [&](CImagingEngine& e) -> const char16_t* { return f(e); });
  HRESULT hr = p ? StoreText(text, p) : PX_S_OK;
  if (hr != PX_S_OK && frame.Engine()) Fail(*frame.Engine(), ErrorCode::OutOfMemory, "cannot copy the result text");
  frame.Finish(!text || hr != PX_S_OK, kind);
  return hr;
}
}  // namespace detail

template <typename F>
HRESULT DoText(CPixavonImaging& o, BSTR* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  return detail::Text(o, p, std::forward<F>(f), loc, detail::IsQueryMember(loc) ? Answer::Value : Answer::Result);
}
template <typename F>
HRESULT GetText(CPixavonImaging& o, BSTR* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  if (!p) return PX_E_POINTER;
  return detail::Text(o, p, std::forward<F>(f), loc, Answer::Value);
}

// Byte-stream results: f fills the bytes and returns success.
HRESULT StoreStream(CPixavonImaging& o, bool ok, const std::vector<uint8_t>& bytes, VARIANT* p);

template <typename F>
HRESULT DoStream(CPixavonImaging& o, VARIANT* p, F&& f, const SourceLocation& loc = SourceLocation::current()) {
  if (!p) return PX_E_POINTER;
  PxVariantInit(p);
  p->vt = PX_VT_ARRAY | PX_VT_UI1;
  CallFrame frame(o, loc);
  std::vector<uint8_t> bytes;
  bool ok = frame.Run(false, [&](CImagingEngine& e) { return bool(f(e, bytes)); });
  HRESULT hr = StoreStream(o, ok, bytes, p);
  if (ok && MemberFrame::StreamLength(o) != bytes.size() && frame.Engine())
    ok = Fail(*frame.Engine(), ErrorCode::OutOfMemory,
              "cannot make a byte array of " + std::to_string(bytes.size()) + " bytes");
  frame.Finish(!ok);
  return hr;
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
HRESULT DoStreamArg(CPixavonImaging& o, const VARIANT& stream, VARIANT_BOOL* p, F&& f,
                    const SourceLocation& loc = SourceLocation::current()) {
  CallFrame frame(o, loc);
  StreamArg arg;
  bool ok = false;
  if (CheckStreamArg(stream, arg)) {
    PxSafeArray* array = stream.u.parray;
    void* data = nullptr;
    if (PxSafeArrayAccessData(array, &data) == PX_S_OK) {
      arg.data = static_cast<const uint8_t*>(data);
      ok = frame.Run(false, [&](CImagingEngine& e) { return bool(f(e, arg)); });
      PxSafeArrayUnaccessData(array);
    } else if (frame.Engine()) {
      Fail(*frame.Engine(), ErrorCode::BadArgument, "the byte array cannot be accessed");
    }
  } else if (frame.Engine()) {
    Fail(*frame.Engine(), ErrorCode::BadArgument,
         "the stream must be a one-dimensional byte array (VT_ARRAY | VT_UI1) from index 0 with at least two bytes");
  }
  if (p) *p = ok ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
  frame.Finish(!ok);
  return PX_S_OK;
}

// UTF-16 view of a text argument (a null text is empty).
inline std::u16string_view View(BSTR s) {
  return s ? std::u16string_view(s, PxSysStringLen(s)) : std::u16string_view();
}

}  // namespace pixavon
