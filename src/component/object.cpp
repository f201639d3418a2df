// The object, its reference count, late binding and the class factory.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "component/frame.h"
#include "component/member_index.h"
#include "engine/engine.h"
#include "platform/text.h"

namespace pixavon {

// The engine is allocated with nothrow, so m_pEngine can be null after a failed allocation while
// the object itself still exists; CallFrame treats a null engine by skipping all of its
// bookkeeping.
CPixavonImaging::CPixavonImaging() : m_pEngine(new (std::nothrow) CImagingEngine()) {}
CPixavonImaging::~CPixavonImaging() = default;

uint32_t CPixavonImaging::AddRef() { return ++m_nRefCount; }

// The count is copied to a local before the possible delete, so the return never reads the
// destroyed object.
uint32_t CPixavonImaging::Release() {
  uint32_t n = --m_nRefCount;
  if (n == 0) delete this;
  return n;
}

// The order matters: the out pointer is checked first so it can be cleared, and every later
// failure then leaves *ppObject null. Aggregation is refused, and only the two ProgIDs are
// accepted, in any letter case.
HRESULT CreateInstance(std::string_view progId, void* pOuter, CPixavonImaging** ppObject) {
  if (!ppObject) return PX_E_POINTER;
  *ppObject = nullptr;
  if (pOuter) return PX_CLASS_E_NOAGGREGATION;
  if (!EqualsNoCase(progId, "Pixavon.Imaging") && !EqualsNoCase(progId, "Pixavon.Imaging.1"))
    return PX_REGDB_E_CLASSNOTREG;
  auto* object = new (std::nothrow) CPixavonImaging();
  if (!object) return PX_E_OUTOFMEMORY;
  // The new object starts at count 1, owned by the caller, who must Release it.
  object->AddRef();
  *ppObject = object;
  return PX_S_OK;
}

// An unknown name still writes -1 to *pDispId, so the caller never reads an uninitialised id.
HRESULT CPixavonImaging::GetIDsOfNames(std::u16string_view name, int32_t* pDispId) {
  if (!pDispId) return PX_E_POINTER;
  const MemberInfo* info = FindMember(name);
  if (!info) {
    *pDispId = -1;
    return PX_DISP_E_UNKNOWNNAME;
  }
  *pDispId = info->dispid;
  return PX_S_OK;
}

// Converts a variant to a 64-bit integer or reports a type mismatch; EMPTY counts as 0.
HRESULT CoerceInteger(const PxVariant& v, int64_t& out) {
  switch (v.vt) {
    case PX_VT_EMPTY: out = 0; return PX_S_OK;
    case PX_VT_I1: out = v.u.cVal; return PX_S_OK;
    case PX_VT_UI1: out = v.u.bVal; return PX_S_OK;
    case PX_VT_I2: out = v.u.iVal; return PX_S_OK;
    case PX_VT_UI2: out = v.u.uiVal; return PX_S_OK;
    case PX_VT_I4:
    case PX_VT_INT: out = v.u.lVal; return PX_S_OK;
    case PX_VT_UI4:
    case PX_VT_UINT: out = v.u.ulVal; return PX_S_OK;
    case PX_VT_I8: out = v.u.llVal; return PX_S_OK;
    case PX_VT_UI8:
      if (v.u.ullVal > uint64_t(INT64_MAX)) return PX_DISP_E_TYPEMISMATCH;
      out = int64_t(v.u.ullVal);
      return PX_S_OK;
    // VARIANT_BOOL true is -1, so a true boolean becomes -1, not 1.
    case PX_VT_BOOL: out = v.u.boolVal; return PX_S_OK;
    case PX_VT_R4:
    case PX_VT_R8: {
      double d = v.vt == PX_VT_R4 ? double(v.u.fltVal) : v.u.dblVal;
      // Written as a negated range test so that NaN, which fails every comparison, is rejected
      // along with infinities and values beyond about ±9.2e18.
      if (!(d > -9.2e18 && d < 9.2e18)) return PX_DISP_E_TYPEMISMATCH;
      // Under the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
      out = int64_t(std::nearbyint(d));  // round half to even
      return PX_S_OK;
    }
    case PX_VT_BSTR: {
      std::string s = ToUtf8(View(v.u.bstrVal));
      // Only spaces and tabs are trimmed. An empty or all-blank string has no first non-blank
      // character and is rejected.
      size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
      if (b == std::string::npos) return PX_DISP_E_TYPEMISMATCH;
      s = s.substr(b, e - b + 1);
      char* end = nullptr;
      errno = 0;
      double d = std::strtod(s.c_str(), &end);
      // The whole trimmed text must be consumed, so "12px" is rejected while " 12.5 " becomes 12.
      // strtod also reads forms such as "1e3" (1000) and hexadecimal "0x10" (16).
      if (errno || end != s.c_str() + s.size() || !(d > -9.2e18 && d < 9.2e18)) return PX_DISP_E_TYPEMISMATCH;
      out = int64_t(std::nearbyint(d));
      return PX_S_OK;
    }
    default: return PX_DISP_E_TYPEMISMATCH;
  }
}

HRESULT CPixavonImaging::Invoke(int32_t nDispId, uint16_t nFlags, const VARIANT* pArgs, uint32_t nArgs,
                                const char16_t* const* pNames, uint32_t nNamed, VARIANT* pResult) {
  try {
    // The result is emptied first, so every early return below leaves an empty result rather than
    // stale data.
    if (pResult) PxVariantInit(pResult);
    const MemberInfo* info = FindMember(nDispId);
    if (!info) return PX_DISP_E_MEMBERNOTFOUND;
    if (nArgs && !pArgs) return PX_E_POINTER;
    if (nNamed > nArgs || (nNamed && !pNames)) return PX_E_INVALIDARG;
    const MemberBinding* binding = FindBinding(nDispId);

    // Which accessor: a property put, a property get, or a method call.
    if (nFlags & DISPATCH_PROPERTYPUT) {
      // A put is allowed only on a get/put property, and takes exactly its one value.
      if (info->kind != MemberKind::GetPut) return PX_DISP_E_MEMBERNOTFOUND;
      if (nArgs != 1) return PX_DISP_E_BADPARAMCOUNT;
      if (!binding) return PX_DISP_E_MEMBERNOTFOUND;
      InvokedMember member(info->name);
      return binding->put(*this, pArgs, nullptr);
    }
    if (info->kind != MemberKind::Method) {
      // A property read accepts either the get flag or the method flag, and takes no arguments.
      if (!(nFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return PX_DISP_E_MEMBERNOTFOUND;
      if (nArgs != 0) return PX_DISP_E_BADPARAMCOUNT;
      if (!binding) return PX_DISP_E_MEMBERNOTFOUND;
      InvokedMember member(info->name);
      return binding->call(*this, nullptr, pResult);
    }
    if (!(nFlags & DISPATCH_METHOD)) return PX_DISP_E_MEMBERNOTFOUND;

    // Arguments in parameter order: positional first, then the named ones.
    uint32_t nPositional = nArgs - nNamed;
    // More arguments than parameters fail before any slot is built.
    if (nArgs > info->nParams) return PX_DISP_E_BADPARAMCOUNT;
    // Each slot starts as the missing marker (ERROR/PARAMNOTFOUND), the same value Missing()
    // builds, so an optional parameter the caller leaves out looks exactly like one passed as
    // missing.
    std::vector<PxVariant> slots(info->nParams);
    std::vector<bool> given(info->nParams, false);
    for (PxVariant& s : slots) {
      PxVariantInit(&s);
      s.vt = PX_VT_ERROR;
      s.u.scode = PX_DISP_E_PARAMNOTFOUND;
    }
    for (uint32_t i = 0; i < nPositional; ++i) {
      // pArgs[i] fills parameter i directly, so positional arguments are taken first-to-first.
      slots[i] = pArgs[i];
      given[i] = true;
    }
    for (uint32_t k = 0; k < nNamed; ++k) {
      if (!pNames[k]) return PX_DISP_E_UNKNOWNNAME;
      std::u16string_view name(pNames[k]);
      uint32_t index = info->nParams;
      for (uint32_t i = 0; i < info->nParams; ++i)
        if (EqualsNoCase(name, info->params[i].name)) index = i;
      if (index == info->nParams) return PX_DISP_E_UNKNOWNNAME;
      // A name that repeats a parameter already filled, whether positionally or by an earlier
      // name, is refused.
      if (given[index]) return PX_DISP_E_PARAMNOTFOUND;
      slots[index] = pArgs[nPositional + k];
      given[index] = true;
    }
    // A required VARIANT passed as missing reaches the member, which applies
    // its default; only one left out altogether is a wrong count. A typed
    // parameter has no default, so missing is missing there.
    for (uint32_t i = 0; i < info->nParams; ++i) {
      if (info->params[i].type == ParamType::Opt) continue;
      bool passedMissing = slots[i].vt == PX_VT_ERROR && slots[i].u.scode == PX_DISP_E_PARAMNOTFOUND;
      bool missing = !given[i] || (passedMissing && info->params[i].type != ParamType::Var);
      // The error code depends on whether names were used: with named arguments a gap is reported
      // as a missing parameter, otherwise as a wrong count.
      if (missing) return nNamed ? PX_DISP_E_PARAMNOTFOUND : PX_DISP_E_BADPARAMCOUNT;
    }
    if (!binding) return PX_DISP_E_MEMBERNOTFOUND;
    // Sets the thread's current member name for the whole call; error text from shared helpers is
    // prefixed with it.
    InvokedMember member(info->name);
    return binding->call(*this, slots.data(), pResult);
  } catch (const std::bad_alloc&) {
    return PX_E_OUTOFMEMORY;
  } catch (...) {
    return PX_E_UNEXPECTED;
  }
}

namespace {
// One name per thread; InvokedMember saves the previous value, so nested dispatches form a stack.
thread_local const char* t_invokedMember = nullptr;

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

// Restoring m_previous in the destructor unwinds nested calls in the right order, even when a
// member throws.
InvokedMember::InvokedMember(const char* name) : m_previous(t_invokedMember) { t_invokedMember = name; }
InvokedMember::~InvokedMember() { t_invokedMember = m_previous; }
const char* InvokedMember::Current() { return t_invokedMember; }

// The name comes from one of three sources. A function name containing "CPixavonImaging::" yields
// the identifier after it: "…CPixavonImaging::get_Width(…)" gives "Width", and a lambda inside
// DrawTextNormal gives "DrawTextNormal". Otherwise the member being dispatched on this thread is
// used. Failing both, the identifier just before "(" is used, such as "Foo" from "bool
// ops::Foo(int)".
std::string MemberNameOf(const char* functionName) {
  std::string_view f = functionName ? functionName : "";
  std::string_view name;
  // A method of the object, also from a lambda inside it.
  constexpr std::string_view kClass = "CPixavonImaging::";
  size_t at = f.find(kClass);
  if (at != std::string_view::npos) {
    size_t b = at + kClass.size(), e = b;
    while (e < f.size() && IsIdentifierChar(f[e])) ++e;
    name = f.substr(b, e - b);
  } else if (const char* invoked = InvokedMember::Current()) {
    // A helper shared by several members: the member being dispatched.
    name = invoked;
  } else {
    // Any other function: the identifier before its parameter list.
    size_t e = f.find('(');
    if (e == std::string_view::npos) e = f.size();
    size_t b = e;
    while (b > 0 && IsIdentifierChar(f[b - 1])) --b;
    name = f.substr(b, e - b);
  }
  if (name.starts_with("get_") || name.starts_with("put_")) name.remove_prefix(4);
  // An empty result, for instance from a null function name, becomes the word "member".
  return name.empty() ? std::string("member") : std::string(name);
}

namespace detail {
bool IsQueryMember(const SourceLocation& loc) {
  std::string name = MemberNameOf(loc.function_name());
  // The "get_"/"put_" prefix is stripped first, so property getters do not count. "GetTextWidth"
  // counts, but a bare "Get" does not, since it must be longer than three characters.
  return name.size() > 3 && name.starts_with("Get");
}
}  // namespace detail

CallFrame::CallFrame(CPixavonImaging& o, const SourceLocation& loc) : m_e(MemberFrame::Engine(o)), m_loc(loc) {
  if (!m_e) return;
  // A recursive mutex lets a member that calls another member on the same thread lock again
  // without deadlock.
  m_lock = std::unique_lock<std::recursive_mutex>(m_e->m_callLock);
  // Only the outermost frame of a call chain clears the error state; nested frames keep what
  // earlier steps recorded.
  m_outer = m_e->m_nCallDepth++ == 0;
  if (m_outer) {
    m_e->m_lastError.Clear();
    NotedFailure().Clear();
  }
}

CallFrame::~CallFrame() {
  // The lock is released after this body runs, when the unique_lock member is destroyed, so the
  // depth is lowered while the lock is still held.
  if (m_e) --m_e->m_nCallDepth;
}

// Only the outermost frame decides the final error. A successful result clears everything. A
// failure with no reason of its own takes the noted failure, and whatever is kept gets the member
// name in front, such as "DrawTextNormal: failed".
void CallFrame::Finish(bool failed, Answer kind) {
  if (!m_e || !m_outer) return;
  LastError& last = m_e->m_lastError;
  if (!failed && kind == Answer::Result) {
    // Success: a reason recorded on the way was handled.
    last.Clear();
    NotedFailure().Clear();
    return;
  }
  if (failed && last.code == ErrorCode::None && NotedFailure().code != ErrorCode::None) {
    last = std::move(NotedFailure());
  }
  NotedFailure().Clear();
  // A value answer (a getter's false or 0) fails only with a reason.
  if ((!failed || kind == Answer::Value) && last.code == ErrorCode::None) return;
  try {
    if (last.code == ErrorCode::None) {
      last.code = ErrorCode::Failed;
      last.text = "failed";
    }
    last.text = MemberNameOf(m_loc.function_name()) + ": " + last.text;
  } catch (...) {
    // Out of memory while naming: the code still tells why.
  }
}

// A null text gives a null BSTR and still succeeds.
HRESULT StoreText(const char16_t* text, BSTR* p) {
  if (!text) {
    *p = nullptr;
    return PX_S_OK;
  }
  *p = PxSysAllocString(text);
  return *p ? PX_S_OK : PX_E_OUTOFMEMORY;
}

// Always returns success: when the bytes cannot be delivered, the caller gets an empty byte array
// and the stored stream length is 0. The length is updated on both paths.
HRESULT StoreStream(CPixavonImaging& o, bool ok, const std::vector<uint8_t>& bytes, VARIANT* p) {
  uint32_t& length = MemberFrame::StreamLength(o);
  PxSafeArray* array = nullptr;
  // The element count must fit in 32 bits, so a larger buffer falls through to the empty array.
  if (ok && bytes.size() <= UINT32_MAX) array = PxSafeArrayCreateVector(PX_VT_UI1, 0, uint32_t(bytes.size()));
  if (array) {
    void* data = nullptr;
    if (PxSafeArrayAccessData(array, &data) == PX_S_OK) {
      if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
      PxSafeArrayUnaccessData(array);
      p->u.parray = array;
      length = uint32_t(bytes.size());
      return PX_S_OK;
    }
    // If access to the data fails, the new array is destroyed and replaced by an empty one.
    PxSafeArrayDestroy(array);
  }
  p->u.parray = PxSafeArrayCreateVector(PX_VT_UI1, 0, 0);
  length = 0;
  return PX_S_OK;
}

bool CheckStreamArg(const VARIANT& v, StreamArg& out) {
  // The argument must be a one-dimensional, zero-based array of single bytes with at least 2
  // elements. out.size is written only when the argument passes.
  if (v.vt != (PX_VT_ARRAY | PX_VT_UI1) || !v.u.parray) return false;
  const PxSafeArray* a = v.u.parray;
  if (a->cDims != 1 || a->rgsabound[0].lLbound != 0 || a->rgsabound[0].cElements < 2 || a->cbElements != 1)
    return false;
  out.size = a->rgsabound[0].cElements;
  return true;
}

}  // namespace pixavon
