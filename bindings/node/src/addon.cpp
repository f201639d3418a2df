// The Node-API addon of the pixavon package.
//
// Everything member-specific comes from the member index through the C
// interface (pxMemberCount, pxMemberInfo, pxMemberParam, pxMemberParamValue,
// pxMemberParamKeywords), read once when the addon loads: every row becomes
// a method of the same name (a get/put row an accessor), every method also
// an `...Async` method that runs on libuv's thread pool, and each call goes
// through pxInvoke by DISPID with the arguments converted to PxVariants as
// the row's parameters say. Nothing here names a member.
//
// One object, one queue: asynchronous calls on an object run one after
// another in the order they were made; a synchronous call (or a property)
// while some are pending throws instead of waiting on the event loop. Every
// job holds a reference to the library's object, so close() or garbage
// collection never frees the image under a running call.
#include <napi.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pixavon/pixavon.h"

namespace {

// ---------------------------------------------------------------- the index

struct Param {
  // Taken from the index, or "value" when the index gives no name; error messages and members()
  // both show it.
  std::string name;
  int32_t type = PX_PARAM_OPTIONAL;  // PX_PARAM_*
  int32_t value = PX_VALUE_ANY;      // PX_VALUE_*
  // The has* flags say whether def, lo and hi hold anything. members() exports default, min and
  // max only when the flag is set, so a zero in def does not mean a default of zero.
  bool hasDefault = false, hasLo = false, hasHi = false;
  double def = 0, lo = 0, hi = 0;
  // Keyword and number pairs, in index order. Convert matches a string argument against the words
  // without regard to case. IsFormatTable treats the list as a format table when both "JPEG" and
  // "PNG" appear in it.
  std::vector<std::pair<std::string, int32_t>> words;
  // Every parameter type other than PX_PARAM_OPTIONAL counts as required, so "variant", "int" and
  // "text" parameters must all be given.
  bool required() const { return type != PX_PARAM_OPTIONAL; }
};

// Define hands a pointer to each Member to its method or accessor as callback data. The rows must
// therefore stay put, and AddonData fills the vector once, before Define, and never changes it.
struct Member {
  uint32_t row = 0;
  int32_t dispid = 0;
  // asyncName is kept in the row so that Define and CallAsync can take its c_str for as long as
  // the row lives.
  std::string name, asyncName, help;
  int32_t kind = PX_KIND_METHOD;
  int32_t result = PX_RESULT_NONE;
  bool implemented = true;
  std::vector<Param> params;  // for a get/put row, params[0] is the setter's value
  // One past the last required parameter, so an optional parameter placed before a required one
  // still takes a slot. Example: optional, required, optional gives 2, and a call with no
  // arguments reaches Convert with two undefined values.
  size_t minArgs = 0;         // arguments that must be given
  // Set by name prefix in ReadIndex. Settle reads it so that a false from such a member comes back
  // as false even when raiseErrors is on.
  bool question = false;      // a false answer is an answer, not a failure
};

// Walks rows 0 to count-1 of the C index. A row whose info call fails, or that has no name, is
// skipped, so row holds the index row, not the position in the vector.
std::vector<Member> ReadIndex() {
  std::vector<Member> rows;
  uint32_t count = pxMemberCount();
  rows.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Member m;
    m.row = i;
    const char* name = nullptr;
    const char* help = nullptr;
    uint32_t nParams = 0;
    if (pxMemberInfo(i, &m.dispid, &name, &m.kind, &m.result, &help, &nParams) != PX_S_OK || !name) continue;
    m.name = name;
    m.asyncName = m.name + "Async";
    m.help = help ? help : "";
    // Only members() passes this on. Define registers methods and accessors for unimplemented rows
    // too.
    m.implemented = pxMemberImplemented(i) != 0;
    for (uint32_t p = 0; p < nParams; ++p) {
      Param param;
      const char* pname = nullptr;
      pxMemberParam(i, p, &pname, &param.type);
      param.name = pname ? pname : "value";
      int32_t hasDefault = 0, hasLo = 0, hasHi = 0;
      pxMemberParamValue(i, p, &param.value, &hasDefault, &param.def, &hasLo, &param.lo, &hasHi, &param.hi);
      param.hasDefault = hasDefault != 0;
      param.hasLo = hasLo != 0;
      param.hasHi = hasHi != 0;
      // The first call passes null buffers and asks only for the count. A count of zero or less
      // means the parameter has no keywords, and the second call fills both arrays.
      int32_t n = pxMemberParamKeywords(i, p, nullptr, nullptr, 0);
      if (n > 0) {
        std::vector<const char*> words(n);
        std::vector<int32_t> values(n);
        pxMemberParamKeywords(i, p, words.data(), values.data(), static_cast<uint32_t>(n));
        // A null word becomes an empty string, so every value keeps its pair.
        for (int32_t k = 0; k < n; ++k) param.words.emplace_back(words[k] ? words[k] : "", values[k]);
      }
      m.params.push_back(std::move(param));
    }
    // Only methods get a minimum. Get/put rows convert params[0] directly in Set and SetAsync,
    // which check for a missing value themselves.
    if (m.kind == PX_KIND_METHOD) {
      for (size_t p = 0; p < m.params.size(); ++p)
        if (m.params[p].required()) m.minArgs = p + 1;
    }
    const std::string& n = m.name;
    auto starts = [&](const char* prefix) { return n.rfind(prefix, 0) == 0; };
    // rfind with position 0 succeeds only on a match at the start, so this is a prefix test and it
    // is case-sensitive. Example: "HasAlpha" and "GetIsGray" are questions; "Resize" is not.
    m.question = starts("Is") || starts("Has") || starts("GetIs") || starts("GetHas");
    rows.push_back(std::move(m));
  }
  return rows;
}

// The position in the table is the numeric code. Any code outside the table reads as "optional".
// Example: 2 gives "int" and 9 gives "optional".
const char* ParamTypeName(int32_t t) {
  static const char* names[] = {"optional", "variant", "int", "unsigned int", "long", "text"};
  return t >= 0 && t < 6 ? names[t] : "optional";
}
// Same scheme as ParamTypeName. Codes outside 0 to 8 read as "any".
const char* ValueTypeName(int32_t t) {
  static const char* names[] = {"any", "int", "uint", "bool", "text", "color", "keyword", "bytes", "real"};
  return t >= 0 && t < 9 ? names[t] : "any";
}
// Codes outside 0 to 6 read as "none".
const char* ResultName(int32_t t) {
  static const char* names[] = {"none", "bool", "text", "variant", "int", "unsigned int", "long"};
  return t >= 0 && t < 7 ? names[t] : "none";
}
// Any kind that is neither get nor get/put is reported as "method".
const char* KindName(int32_t k) { return k == PX_KIND_GET ? "get" : k == PX_KIND_GETPUT ? "get/put" : "method"; }

const char* ErrorCodeName(int32_t code) {
  static const char* names[] = {
      "PX_ERR_NONE",    "PX_ERR_NO_IMAGE",  "PX_ERR_BAD_ARGUMENT",  "PX_ERR_UNSUPPORTED_FORMAT",
      "PX_ERR_DECODER", "PX_ERR_TOO_LARGE", "PX_ERR_OUT_OF_MEMORY", "PX_ERR_IO",
      "PX_ERR_NETWORK", "PX_ERR_RENDERER",  "PX_ERR_INTERNAL",      "PX_ERR_TIME_LIMIT",
      "PX_ERR_POLICY",  "PX_ERR_FAILED"};
  // The name handed to the error factory. A negative code, or one of 14 or more, is named
  // "PX_ERR_FAILED", the table's last entry.
  return code >= 0 && code < 14 ? names[code] : "PX_ERR_FAILED";
}

// What a process shares: the index and the error factory index.js hands in.
struct AddonData {
  // Filled once in Module and never changed afterwards, because Define and every callback hold
  // pointers to these rows.
  std::vector<Member> members;
  // Empty until init() runs. Until then ThrowPixavon throws a plain Error and lastError reads
  // null.
  Napi::FunctionReference makeError;  // (code, member, reason, hresult) => Error
  // Clone constructs new wrappers through this.
  Napi::FunctionReference constructor;
  // DISPIDs that Module looks up by name for ReadPixels. Each stays 0 unless its lookup fills it.
  int32_t widthId = 0, heightId = 0, bppId = 0;
};

// Module sets the instance data before it exports anything, so every callback finds it.
AddonData& Data(Napi::Env env) { return *env.GetInstanceData<AddonData>(); }

// --------------------------------------------------------------- arguments

// Variants built for one call; frees what they own. A byte argument is
// borrowed, not copied: its array points into the caller's Buffer, which
// `keep` holds until the call has finished (touching fresh memory on the
// main thread while a worker decodes is what makes an event loop late).
// As with Node's own asynchronous writes, the Buffer must not be
// transferred while a call that reads it runs.
class Args {
 public:
  // Each Args holds one variant per parameter position, in order. The result of data() and size()
  // goes straight to pxInvoke.
  Args() = default;
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  // Moving leaves the source's vectors in an unspecified state. Clearing them keeps the moved-from
  // destructor from clearing the variants, or detaching the borrowed arrays, a second time.
  Args(Args&& o) noexcept : v_(std::move(o.v_)), borrowed_(std::move(o.borrowed_)), keep_(std::move(o.keep_)) {
    o.v_.clear();
    o.borrowed_.clear();
  }
  // The order matters. pvData of each borrowed array is nulled first, so clearing the variant
  // cannot reach the caller's Buffer memory. Only then does the clearing release what each variant
  // owns.
  ~Args() {
    for (PxSafeArray* a : borrowed_) a->pvData = nullptr;  // not ours to free
    for (auto& v : v_) PxVariantClear(&v);
  }
  // The returned reference lasts only until the next Add, because emplace_back may reallocate.
  // Convert adds exactly one variant per argument and finishes it before the next one is added.
  PxVariant& Add() {
    v_.emplace_back();
    PxVariantInit(&v_.back());
    return v_.back();
  }
  // The persistent reference keeps the JS owner, and so its bytes, from being collected until this
  // Args is destroyed. For an asynchronous call, that is after the job has finished.
  void Borrow(PxSafeArray* a, const Napi::Value& owner) {
    borrowed_.push_back(a);
    keep_.push_back(Napi::Persistent(owner));
  }
  // With no arguments, pxInvoke receives a null pointer and a count of 0.
  const PxVariant* data() const { return v_.empty() ? nullptr : v_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(v_.size()); }

 private:
  std::vector<PxVariant> v_;
  std::vector<PxSafeArray*> borrowed_;
  std::vector<Napi::Reference<Napi::Value>> keep_;
};

// Order matters. A Buffer is also a typed array, and arrays and functions are objects, so the
// narrower tests run before the switch's "object" fallback.
std::string JsTypeName(const Napi::Value& v) {
  if (v.IsNull()) return "null";
  if (v.IsUndefined()) return "undefined";
  if (v.IsBuffer()) return "Buffer";
  if (v.IsTypedArray()) return "typed array";
  if (v.IsArrayBuffer()) return "ArrayBuffer";
  if (v.IsArray()) return "array";
  if (v.IsFunction()) return "function";
  switch (v.Type()) {
    case napi_boolean: return "boolean";
    case napi_number: return "number";
    case napi_string: return "string";
    case napi_bigint: return "bigint";
    case napi_symbol: return "symbol";
    default: return "object";
  }
}

// Picks the narrowest variant type that holds a whole number exactly, and a double otherwise.
// Examples: 5 gives I4, 3e9 gives UI4, -3e9 gives I8, and 2.5 or 1e20 gives R8.
void SetNumber(PxVariant& var, double d) {
  if (std::isfinite(d) && d == std::trunc(d)) {
    if (d >= -2147483648.0 && d < 2147483648.0) {
      var.vt = PX_VT_I4;
      var.u.lVal = static_cast<int32_t>(d);
      return;
    }
    if (d >= 0 && d < 4294967296.0) {
      var.vt = PX_VT_UI4;
      var.u.ulVal = static_cast<uint32_t>(d);
      return;
    }
    // 9223372036854775808.0 is exactly 2^63. The strict upper bound keeps the cast to int64_t
    // within range.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
      var.vt = PX_VT_I8;
      var.u.llVal = static_cast<int64_t>(d);
      return;
    }
  }
  var.vt = PX_VT_R8;
  var.u.dblVal = d;
}

// A bigint that fits int64 losslessly becomes I8. Anything else goes through Uint64Value into UI8.
// Example: -1n gives I8, and 2n**63n gives UI8.
void SetBigInt(PxVariant& var, const Napi::BigInt& b) {
  bool lossless = false;
  int64_t s = b.Int64Value(&lossless);
  if (lossless) {
    var.vt = PX_VT_I8;
    var.u.llVal = s;
    return;
  }
  uint64_t u = b.Uint64Value(&lossless);
  var.vt = PX_VT_UI8;
  var.u.ullVal = u;
}

// The UTF-16 code units are copied into a BSTR of explicit length, so embedded NUL characters
// survive. If the allocation fails, the variant stays empty and Args still clears it.
void SetText(PxVariant& var, const Napi::String& s) {
  std::u16string text = s.Utf16Value();
  PxBstr b = PxSysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  if (!b) throw std::bad_alloc();
  var.vt = PX_VT_BSTR;
  var.u.bstrVal = b;
}

// Returns a view into the backing ArrayBuffer without copying. A typed array of any element type
// yields its byte range. Example: a Uint16Array of 3 elements at byteOffset 4 gives base+4 and 6
// bytes. Buffers take the typed-array branch.
bool BytesOf(const Napi::Value& v, const uint8_t** data, size_t* size) {
  if (v.IsTypedArray()) {
    auto t = v.As<Napi::TypedArray>();
    Napi::ArrayBuffer ab = t.ArrayBuffer();
    *data = static_cast<const uint8_t*>(ab.Data()) + t.ByteOffset();
    *size = t.ByteLength();
    return true;
  }
  if (v.IsArrayBuffer()) {
    auto ab = v.As<Napi::ArrayBuffer>();
    *data = static_cast<const uint8_t*>(ab.Data());
    *size = ab.ByteLength();
    return true;
  }
  if (v.IsDataView()) {
    auto dv = v.As<Napi::DataView>();
    *data = static_cast<const uint8_t*>(dv.ArrayBuffer().Data()) + dv.ByteOffset();
    *size = dv.ByteLength();
    return true;
  }
  return false;
}

// A one-dimensional byte array over the caller's bytes (see Args).
void SetBytes(PxVariant& var, Args& args, const Napi::Value& owner, const uint8_t* data, size_t size) {
  // The bound's element count is 32-bit, so a larger byte range cannot be described.
  if (size > UINT32_MAX) throw std::length_error("more than 4 GiB of bytes");
  // calloc starts every descriptor field not set below at zero.
  auto* a = static_cast<PxSafeArray*>(std::calloc(1, sizeof(PxSafeArray)));
  if (!a) throw std::bad_alloc();
  a->cDims = 1;
  a->cbElements = 1;
  a->rgsabound[0].cElements = static_cast<uint32_t>(size);
  a->rgsabound[0].lLbound = 0;
  // The array points at the caller's bytes, not a copy. Args::~Args nulls this pointer before the
  // variant is cleared.
  a->pvData = const_cast<uint8_t*>(data);
  var.vt = PX_VT_ARRAY | PX_VT_UI1;
  var.u.parray = a;
  args.Borrow(a, owner);
}

// ASCII only. Bytes of multi-byte UTF-8 characters pass through unchanged.
std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Both words must appear, spelled exactly "JPEG" and "PNG"; the comparison here is case-sensitive.
bool IsFormatTable(const Param& p) {
  bool jpeg = false, png = false;
  for (auto& w : p.words) {
    jpeg = jpeg || w.first == "JPEG";
    png = png || w.first == "PNG";
  }
  return jpeg && png;
}

// Reads the process-wide "formats" option on every check, so a setOption change takes effect on
// the next call. The zeroed buffer keeps the string terminated, and "Extended" matches as well,
// since the comparison ignores case.
bool ExtendedFormats() {
  char buf[32] = {0};
  int32_t n = pxGetOption("formats", buf, sizeof buf);
  return n > 0 && Lower(buf) == "extended";
}

// A failure found before the call (raiseErrors): thrown as the error
// index.js makes for the code.
[[noreturn]] void ThrowPixavon(Napi::Env env, int32_t code, const std::string& member, const std::string& reason,
                               int32_t hresult = 0) {
  // Before init() there is no factory, so the reason goes out as a plain Error.
  if (Data(env).makeError.IsEmpty()) throw Napi::Error::New(env, reason);
  // The factory receives the code's name, its number, the member, the reason, and the status read
  // as unsigned. Whatever it returns is thrown.
  Napi::Value e = Data(env).makeError.Call({Napi::String::New(env, ErrorCodeName(code)), Napi::Number::New(env, code),
                                            Napi::String::New(env, member), Napi::String::New(env, reason),
                                            Napi::Number::New(env, static_cast<uint32_t>(hresult))});
  // Napi::Error wraps the factory's value, so JS receives exactly that object as the exception.
  throw Napi::Error(env, e);
}

// One argument, as parameter p of member m takes it.
void Convert(Napi::Env env, const Member& m, const Param& p, const Napi::Value& v, Args& args, bool raiseErrors) {
  // The variant is added before any check, so each parameter position gets exactly one slot even
  // when it is absent. If a check throws, Args frees whatever has been added so far.
  PxVariant& var = args.Add();
  auto wrong = [&](const char* expected) -> void {
    throw Napi::TypeError::New(env, m.name + ": " + p.name + " must be " + expected + ", not " + JsTypeName(v));
  };
  // An omitted optional argument is passed as VT_ERROR carrying PX_DISP_E_PARAMNOTFOUND, the
  // IDispatch marker for "not given". This keeps it apart from null.
  if (v.IsUndefined()) {
    if (p.required()) throw Napi::TypeError::New(env, m.name + ": " + p.name + " is required");
    var.vt = PX_VT_ERROR;
    var.u.scode = PX_DISP_E_PARAMNOTFOUND;
    return;
  }
  // null becomes VT_EMPTY: an explicit "no value" for an optional parameter.
  if (v.IsNull()) {
    if (p.required()) throw Napi::TypeError::New(env, m.name + ": " + p.name + " is required, not null");
    var.vt = PX_VT_EMPTY;
    return;
  }
  const bool isNumber = v.IsNumber(), isBool = v.IsBoolean(), isString = v.IsString(), isBig = v.IsBigInt();
  const uint8_t* bytes = nullptr;
  size_t nBytes = 0;
  // Only non-primitive values are tried as bytes. Numbers, strings, booleans and bigints skip
  // BytesOf.
  const bool isBytes = !isNumber && !isString && !isBool && !isBig && BytesOf(v, &bytes, &nBytes);
  auto number = [&]() {
    if (isBig) {
      SetBigInt(var, v.As<Napi::BigInt>());
      return;
    }
    double d = v.As<Napi::Number>().DoubleValue();
    if (!std::isfinite(d))
      throw Napi::TypeError::New(env,
                                 m.name + ": " + p.name + " must be a finite number, not " + v.ToString().Utf8Value());
    // Checked only with raiseErrors. The check covers unsigned parameters, plus any parameter
    // named nWidth or nHeight whatever its value type. Example: -3 for nWidth throws
    // PX_ERR_BAD_ARGUMENT "must not be negative (-3 given)". Without raiseErrors, -3 goes on as
    // I4.
    if (raiseErrors && d < 0 && (p.value == PX_VALUE_UINT || p.name == "nWidth" || p.name == "nHeight"))
      ThrowPixavon(
          env, PX_ERR_BAD_ARGUMENT, m.name,
          m.name + ": " + p.name + " must not be negative (" + std::to_string(static_cast<long long>(d)) + " given)");
    SetNumber(var, d);
  };
  // A case that returns number() is finished. A case that breaks falls through to the conversion
  // by JS type below. So a boolean given for a number parameter arrives as VT_BOOL, not as 0 or 1.
  switch (p.value) {
    case PX_VALUE_INT:
    case PX_VALUE_UINT:
    case PX_VALUE_REAL:
      if (isNumber || isBig) return number();
      if (isBool) break;
      return wrong("a number");
    case PX_VALUE_BOOL:
      if (isBool || isNumber || isBig) break;
      return wrong("a boolean or a number");
    case PX_VALUE_TEXT:
      if (isString) break;
      return wrong("a string");
    case PX_VALUE_COLOR:
      if (isNumber || isBig) return number();
      if (isString) break;
      return wrong("a colour number or an HTML colour string");
    case PX_VALUE_KEYWORD:
      if (isNumber || isBig) return number();
      if (isString) {
        // Words are checked only with raiseErrors and a non-empty word list, and case is ignored,
        // so "png" matches "PNG". An unknown word is still let through when the list is a format
        // table and the "formats" option is "extended".
        if (raiseErrors && !p.words.empty()) {
          std::string word = Lower(v.As<Napi::String>().Utf8Value());
          bool known = false;
          for (auto& w : p.words) known = known || Lower(w.first) == word;
          if (!known && !(IsFormatTable(p) && ExtendedFormats())) {
            std::string list;
            for (auto& w : p.words) list += (list.empty() ? "" : ", ") + w.first;
            ThrowPixavon(env, PX_ERR_BAD_ARGUMENT, m.name,
                         m.name + ": " + p.name + " does not know the word '" + v.As<Napi::String>().Utf8Value() +
                             "'; it takes " + list);
          }
        }
        break;
      }
      if (isBool) break;  // a tri-state flag: true reads as 1, false as 0
      return wrong("a keyword string or its number");
    case PX_VALUE_BYTES:
      if (isBytes) break;
      return wrong("a Buffer, Uint8Array or ArrayBuffer");
    default:
      if (isNumber || isBig) return number();
      if (isBool || isString || isBytes) break;
      return wrong("a number, string, boolean or Buffer");
  }
  // Whatever passed the switch is converted by its JS type.
  if (isBool) {
    var.vt = PX_VT_BOOL;
    var.u.boolVal = v.As<Napi::Boolean>().Value() ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
  } else if (isNumber || isBig) {
    number();
  } else if (isString) {
    SetText(var, v.As<Napi::String>());
  } else if (isBytes) {
    SetBytes(var, args, v, bytes, nBytes);
  }
}

// Trailing undefined arguments are dropped, but never below minArgs. Example: with 3 parameters
// and minArgs 1, f(a, undefined, undefined) counts as one argument. The too-many message quotes
// info.Length(), not the trimmed count.
Args BuildArgs(const Napi::CallbackInfo& info, const Member& m, bool raiseErrors) {
  Napi::Env env = info.Env();
  size_t given = info.Length();
  while (given > 0 && info[given - 1].IsUndefined() && given > m.minArgs) --given;  // trailing undefined: left out
  if (given > m.params.size())
    throw Napi::TypeError::New(env, m.name + " takes at most " + std::to_string(m.params.size()) + " argument" +
                                        (m.params.size() == 1 ? "" : "s") + ", not " + std::to_string(info.Length()));
  Args args;
  // At least minArgs are converted, so a required argument that was left out reaches Convert as
  // undefined and raises "is required". Optional gaps before it become PARAMNOTFOUND.
  size_t n = std::max(given, m.minArgs);
  for (size_t i = 0; i < n; ++i) {
    // A position past the given arguments is converted as undefined.
    Convert(env, m, m.params[i], i < info.Length() ? info[i] : env.Undefined(), args, raiseErrors);
  }
  return args;
}

// ------------------------------------------------------------------ results

Napi::Value ToJs(Napi::Env env, PxVariant& v) {
  // v is taken by non-const reference because the byte-array case takes over the variant's array.
  switch (v.vt) {
    case PX_VT_EMPTY:
    case PX_VT_NULL: return env.Undefined();
    case PX_VT_BOOL: return Napi::Boolean::New(env, v.u.boolVal != 0);
    case PX_VT_BSTR: {
      if (!v.u.bstrVal) return Napi::String::New(env, "");
      return Napi::String::New(env, reinterpret_cast<const char16_t*>(v.u.bstrVal), PxSysStringLen(v.u.bstrVal));
    }
    case PX_VT_ARRAY | PX_VT_UI1: {
      // The Buffer takes the array's bytes as they are (no copy on the main thread).
      PxSafeArray* a = v.u.parray;
      // Only a one-dimensional array is read. Any other shape, or zero elements, gives an empty
      // Buffer, and Outcome's destructor still clears the variant.
      size_t n = a && a->cDims == 1 ? a->rgsabound[0].cElements : 0;
      if (!n) return Napi::Buffer<uint8_t>::New(env, 0);
      // The Buffer adopts the array's memory, and its finalizer destroys the array when the Buffer
      // is collected.
      Napi::Value b = Napi::Buffer<uint8_t>::New(env, static_cast<uint8_t*>(a->pvData), n,
                                                 [a](Napi::Env, uint8_t*) { PxSafeArrayDestroy(a); });
      // The variant is emptied so that Outcome's PxVariantClear does not free bytes the Buffer now
      // owns.
      v.vt = PX_VT_EMPTY;
      v.u.parray = nullptr;
      return b;
    }
    case PX_VT_R4: return Napi::Number::New(env, v.u.fltVal);
    case PX_VT_R8: return Napi::Number::New(env, v.u.dblVal);
    case PX_VT_I1: return Napi::Number::New(env, v.u.cVal);
    case PX_VT_UI1: return Napi::Number::New(env, v.u.bVal);
    case PX_VT_I2: return Napi::Number::New(env, v.u.iVal);
    case PX_VT_UI2: return Napi::Number::New(env, v.u.uiVal);
    case PX_VT_I4:
    case PX_VT_INT: return Napi::Number::New(env, v.u.lVal);
    case PX_VT_UI4:
    case PX_VT_UINT: return Napi::Number::New(env, v.u.ulVal);
    case PX_VT_I8:
      // Integers up to ±2^53 are exact as doubles and come back as numbers. Beyond that, a BigInt
      // is returned. Example: 2^53+1 gives a BigInt.
      if (v.u.llVal >= -(int64_t(1) << 53) && v.u.llVal <= (int64_t(1) << 53))
        return Napi::Number::New(env, static_cast<double>(v.u.llVal));
      return Napi::BigInt::New(env, v.u.llVal);
    case PX_VT_UI8:
      if (v.u.ullVal <= (uint64_t(1) << 53)) return Napi::Number::New(env, static_cast<double>(v.u.ullVal));
      return Napi::BigInt::New(env, v.u.ullVal);
    // Any other variant type comes back as undefined.
    default: return env.Undefined();
  }
}

// An empty string, empty bytes, false or zero counts as a failure value. Each case reads the union
// member of its own width, so signedness does not matter for a zero test. EMPTY and other types
// are never failures, so a method with no result never throws here.
bool IsFailureValue(const PxVariant& v) {
  switch (v.vt) {
    case PX_VT_BOOL: return v.u.boolVal == 0;
    case PX_VT_BSTR: return !v.u.bstrVal || PxSysStringLen(v.u.bstrVal) == 0;
    case PX_VT_ARRAY | PX_VT_UI1: return !v.u.parray || v.u.parray->rgsabound[0].cElements == 0;
    case PX_VT_R4: return v.u.fltVal == 0;
    case PX_VT_R8: return v.u.dblVal == 0;
    case PX_VT_I1:
    case PX_VT_UI1: return v.u.bVal == 0;
    case PX_VT_I2:
    case PX_VT_UI2: return v.u.uiVal == 0;
    case PX_VT_I4:
    case PX_VT_UI4:
    case PX_VT_INT:
    case PX_VT_UINT: return v.u.ulVal == 0;
    case PX_VT_I8:
    case PX_VT_UI8: return v.u.ullVal == 0;
    default: return false;
  }
}

// What one finished call left behind, read on the thread that made it.
struct Outcome {
  // hr is the dispatch status. code and reason come from pxLastError, read right after the call.
  PxHRESULT hr = PX_S_OK;
  PxVariant result;
  int32_t code = PX_ERR_NONE;
  std::string reason;
  Outcome() { PxVariantInit(&result); }
  // Not copyable: result owns its contents, and the destructor clears them.
  Outcome(const Outcome&) = delete;
  Outcome& operator=(const Outcome&) = delete;
  ~Outcome() { PxVariantClear(&result); }
};

// pxLastError is read immediately after pxInvoke, on the same thread. The per-object queue lets
// only one call run on obj at a time, so no other call on it can change the error in between.
void Run(PxObject* obj, const Member& m, uint16_t flags, const Args& args, Outcome& out) {
  out.hr = pxInvoke(obj, m.dispid, flags, args.data(), args.size(), nullptr, 0, &out.result);
  const char* text = nullptr;
  out.code = pxLastError(obj, &text);
  // The text is copied, so the Outcome does not depend on the returned pointer staying valid.
  out.reason = text ? text : "";
}

// Always eight hex digits. Example: -1 prints as 0xFFFFFFFF.
std::string HexHr(PxHRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(hr));
  return buf;
}

// ------------------------------------------------------------------ object

class Imaging;

// One queued piece of work on an object: Work() runs on libuv's pool, Finish()
// on the main thread makes the value the promise resolves with (or throws).
class Job : public Napi::AsyncWorker {
 public:
  // Holds a persistent reference to the JS wrapper, so owner_ outlives the job. The pxAddRef means
  // close() cannot free the object a queued or running job uses.
  Job(Napi::Env env, Imaging* owner, Napi::Object self);
  ~Job() override;
  Napi::Promise Promise() const { return deferred_.Promise(); }
  void Reject(const Napi::Value& reason) { deferred_.Reject(reason); }

 protected:
  // Runs on a pool thread and must not touch JS.
  virtual void Work(PxObject* obj) = 0;
  // Runs on the main thread. A Napi::Error it throws becomes the promise's rejection.
  virtual Napi::Value Finish(Napi::Env env) = 0;
  PxObject* obj_;

 private:
  // Uses the obj_ captured at construction, not the owner's, which Close may set to null while the
  // job runs.
  void Execute() override { Work(obj_); }
  // Execute never reports an error to AsyncWorker, so every completion arrives here.
  void OnOK() override;
  Imaging* owner_;
  // Keeps the wrapper object reachable while the job exists.
  Napi::ObjectReference self_;
  Napi::Promise::Deferred deferred_;
};

class Imaging : public Napi::ObjectWrap<Imaging> {
 public:
  static Napi::Function Define(Napi::Env env, AddonData& data);
  explicit Imaging(const Napi::CallbackInfo& info);
  // Releases only the wrapper's own reference. Jobs still in flight hold theirs.
  ~Imaging() override {
    if (obj_) pxRelease(obj_);
  }

  PxObject* Object() const { return obj_; }
  bool raiseErrors() const { return raiseErrors_; }
  // Takes ownership of a new job and starts it at once if nothing is running.
  void Enqueue(Job* job);
  // Starts the next queued job. Enqueue also calls it to start one when idle.
  void JobDone();
  // Records the outcome as lastError and converts the result, or throws.
  Napi::Value Settle(Napi::Env env, const Member& m, uint16_t flags, Outcome& out);

 private:
  PxObject* Live(Napi::Env env, const char* what) const;
  void NotBusy(Napi::Env env, const std::string& what) const;
  Napi::Value Call(const Napi::CallbackInfo& info);
  Napi::Value CallAsync(const Napi::CallbackInfo& info);
  Napi::Value Get(const Napi::CallbackInfo& info);
  void Set(const Napi::CallbackInfo& info, const Napi::Value& value);
  Napi::Value GetAsync(const Napi::CallbackInfo& info);
  Napi::Value SetAsync(const Napi::CallbackInfo& info);
  Napi::Value Close(const Napi::CallbackInfo& info);
  Napi::Value Closed(const Napi::CallbackInfo& info);
  Napi::Value Pending(const Napi::CallbackInfo& info);
  Napi::Value WhenIdle(const Napi::CallbackInfo& info);
  Napi::Value LastError(const Napi::CallbackInfo& info);
  Napi::Value ToRaw(const Napi::CallbackInfo& info);
  Napi::Value ToRawAsync(const Napi::CallbackInfo& info);
  Napi::Value SetRaw(const Napi::CallbackInfo& info);
  Napi::Value SetRawAsync(const Napi::CallbackInfo& info);
  Napi::Value Draft(const Napi::CallbackInfo& info);
  Napi::Value AutoOrient(const Napi::CallbackInfo& info);
  Napi::Value FileAutoOrient(const Napi::CallbackInfo& info);
  Napi::Value Clone(const Napi::CallbackInfo& info);
  const Member& PropertyNamed(Napi::Env env, const Napi::Value& name, bool put) const;

  PxObject* obj_ = nullptr;
  bool raiseErrors_ = false;
  // Jobs not yet handed to libuv, in call order. running_ is the one on the pool; AsyncWorker
  // deletes it after its OnOK.
  std::deque<Job*> pending_;
  Job* running_ = nullptr;
  // The last finished call's failure: code, member and reason.
  int32_t lastCode_ = PX_ERR_NONE;
  std::string lastMember_, lastReason_;
};

// "pixavon" is the async resource name that async hooks report for these jobs.
Job::Job(Napi::Env env, Imaging* owner, Napi::Object self)
    : Napi::AsyncWorker(env, "pixavon"),
      obj_(owner->Object()),
      owner_(owner),
      self_(Napi::Persistent(self)),
      deferred_(Napi::Promise::Deferred::New(env)) {
  // Balanced by pxRelease in ~Job, whether the job ran or was dropped by close().
  pxAddRef(obj_);
}

Job::~Job() { pxRelease(obj_); }

// The HandleScope bounds the handles Finish creates. The promise is settled before JobDone starts
// the next job, so promises settle in call order.
void Job::OnOK() {
  Napi::Env env = Env();
  Napi::HandleScope scope(env);
  try {
    deferred_.Resolve(Finish(env));
  } catch (const Napi::Error& e) {
    deferred_.Reject(e.Value());
  } catch (const std::exception& e) {
    deferred_.Reject(Napi::Error::New(env, e.what()).Value());
  }
  // Called last; after OnOK returns, AsyncWorker deletes this job.
  owner_->JobDone();
}

// Example: calls A, B and C made in one tick. A is queued at once while B and C wait, and A's OnOK
// then starts B.
void Imaging::Enqueue(Job* job) {
  pending_.push_back(job);
  if (!running_) JobDone();
}

// running_ is cleared first, so pending counts nothing once the queue is empty.
void Imaging::JobDone() {
  running_ = nullptr;
  if (pending_.empty()) return;
  running_ = pending_.front();
  pending_.pop_front();
  // Queue hands the job to libuv's thread pool.
  running_->Queue();
}

// After close(), every member throws an Error that names it.
PxObject* Imaging::Live(Napi::Env env, const char* what) const {
  if (!obj_) throw Napi::Error::New(env, std::string(what) + ": the object is closed");
  return obj_;
}

// Also keeps a synchronous call from using the object while a pool thread is inside it.
void Imaging::NotBusy(Napi::Env env, const std::string& what) const {
  if (running_ || !pending_.empty())
    throw Napi::Error::New(env, what +
                                    ": the object has asynchronous calls in progress; await them (or img.whenIdle()) "
                                    "or use the Async form, so that the event loop never waits");
}

// lastError is recorded before anything can throw, so it also describes the call that failed. A
// status that means the arguments did not fit becomes a TypeError; any other non-OK status becomes
// PX_ERR_INTERNAL carrying the status.
Napi::Value Imaging::Settle(Napi::Env env, const Member& m, uint16_t flags, Outcome& out) {
  lastCode_ = out.code;
  lastMember_ = m.name;
  lastReason_ = out.reason;
  if (out.hr != PX_S_OK) {
    if (out.hr == PX_DISP_E_TYPEMISMATCH || out.hr == PX_DISP_E_BADPARAMCOUNT || out.hr == PX_DISP_E_PARAMNOTFOUND)
      throw Napi::TypeError::New(env, m.name + ": the arguments do not fit its parameters (" + HexHr(out.hr) + ")");
    ThrowPixavon(env, PX_ERR_INTERNAL, m.name, m.name + " failed with status " + HexHr(out.hr), out.hr);
  }
  // The value check needs raiseErrors and does not apply to puts. A failure value throws when the
  // library set an error code, or when the member is an action: a bool-returning method that is
  // not a question. Example: Resize answering false with no code throws PX_ERR_FAILED "Resize
  // answered false", while IsGray answering false returns false.
  if (raiseErrors_ && flags != PX_DISPATCH_PROPERTYPUT && IsFailureValue(out.result)) {
    bool action = out.result.vt == PX_VT_BOOL && m.result == PX_RESULT_BOOL && m.kind == PX_KIND_METHOD && !m.question;
    if (out.code != PX_ERR_NONE || action) {
      int32_t code = out.code != PX_ERR_NONE ? out.code : PX_ERR_FAILED;
      std::string reason = out.reason.empty() ? m.name + " answered false" : out.reason;
      ThrowPixavon(env, code, m.name, reason);
    }
  }
  // For bytes, ToJs takes the array out of out.result.
  return ToJs(env, out.result);
}

// A call of a member, made on libuv's pool.
class CallJob : public Job {
 public:
  // The Member is held by reference; rows live in AddonData for the life of the environment.
  // owner_ is repeated here because Job's own is private.
  CallJob(Napi::Env env, Imaging* owner, Napi::Object self, const Member& m, uint16_t flags, Args args)
      : Job(env, owner, self), owner_(owner), m_(m), flags_(flags), args_(std::move(args)) {}

 private:
  void Work(PxObject* obj) override { Run(obj, m_, flags_, args_, out_); }
  Napi::Value Finish(Napi::Env env) override { return owner_->Settle(env, m_, flags_, out_); }
  Imaging* owner_;
  const Member& m_;
  uint16_t flags_;
  // Kept until the job is destroyed, so every borrowed Buffer stays referenced throughout Work.
  Args args_;
  Outcome out_;
};

// Nothing to do: resolves once every call queued before it has finished.
class IdleJob : public Job {
 public:
  using Job::Job;

 private:
  // The empty Work still passes through the queue, so the promise resolves only after every
  // earlier job's OnOK.
  void Work(PxObject*) override {}
  Napi::Value Finish(Napi::Env env) override { return env.Undefined(); }
};

// Options are { raiseErrors, progId }. Without them, errors come back as failure values and the
// instance is "Pixavon.Imaging".
Imaging::Imaging(const Napi::CallbackInfo& info) : Napi::ObjectWrap<Imaging>(info) {
  Napi::Env env = info.Env();
  std::string progId = "Pixavon.Imaging";
  if (info.Length() > 0 && !info[0].IsUndefined()) {
    // Arrays are objects in JS, so they are turned away explicitly.
    if (!info[0].IsObject() || info[0].IsArray())
      throw Napi::TypeError::New(env, "Imaging: options must be an object such as { raiseErrors: true }");
    Napi::Object o = info[0].As<Napi::Object>();
    Napi::Value r = o.Get("raiseErrors");
    if (!r.IsUndefined()) {
      if (!r.IsBoolean()) throw Napi::TypeError::New(env, "Imaging: raiseErrors must be a boolean");
      raiseErrors_ = r.As<Napi::Boolean>().Value();
    }
    Napi::Value p = o.Get("progId");
    if (!p.IsUndefined()) {
      if (!p.IsString()) throw Napi::TypeError::New(env, "Imaging: progId must be a string");
      progId = p.As<Napi::String>().Utf8Value();
    }
  }
  PxHRESULT hr = pxCreateInstance(progId.c_str(), nullptr, &obj_);
  if (hr != PX_S_OK || !obj_) {
    obj_ = nullptr;
    ThrowPixavon(env, PX_ERR_INTERNAL, "Imaging", "cannot create " + progId + " (status " + HexHr(hr) + ")", hr);
  }
}

// The row pointer Define attached to this method or accessor.
const Member& MemberOf(const Napi::CallbackInfo& info) { return *static_cast<const Member*>(info.Data()); }

// Checks come first: closed, then busy. Then the arguments are converted, and the call runs and
// settles on the main thread.
Napi::Value Imaging::Call(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const Member& m = MemberOf(info);
  PxObject* obj = Live(env, m.name.c_str());
  NotBusy(env, m.name);
  Args args = BuildArgs(info, m, raiseErrors_);
  Outcome out;
  Run(obj, m, PX_DISPATCH_METHOD, args, out);
  return Settle(env, m, PX_DISPATCH_METHOD, out);
}

// No busy check here: an asynchronous call simply joins the queue.
Napi::Value Imaging::CallAsync(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const Member& m = MemberOf(info);
  // Whatever is wrong with the call itself rejects the promise, as the call would.
  try {
    Live(env, m.asyncName.c_str());
    Args args = BuildArgs(info, m, raiseErrors_);
    // The arguments move into the job, taking the borrowed Buffer references with them.
    auto* job = new CallJob(env, this, info.This().As<Napi::Object>(), m, PX_DISPATCH_METHOD, std::move(args));
    Napi::Promise p = job->Promise();
    Enqueue(job);
    return p;
  } catch (const Napi::Error& e) {
    auto d = Napi::Promise::Deferred::New(env);
    d.Reject(e.Value());
    return d.Promise();
  }
}

// A property get takes no arguments.
Napi::Value Imaging::Get(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const Member& m = MemberOf(info);
  PxObject* obj = Live(env, m.name.c_str());
  NotBusy(env, m.name);
  Args args;
  Outcome out;
  Run(obj, m, PX_DISPATCH_PROPERTYGET, args, out);
  return Settle(env, m, PX_DISPATCH_PROPERTYGET, out);
}

// undefined is refused, but null reaches Convert. Settle skips the value check for a put, and its
// result is discarded.
void Imaging::Set(const Napi::CallbackInfo& info, const Napi::Value& value) {
  Napi::Env env = info.Env();
  const Member& m = MemberOf(info);
  PxObject* obj = Live(env, m.name.c_str());
  NotBusy(env, m.name);
  Args args;
  if (value.IsUndefined()) throw Napi::TypeError::New(env, m.name + ": a value is required");
  Convert(env, m, m.params.at(0), value, args, raiseErrors_);
  Outcome out;
  Run(obj, m, PX_DISPATCH_PROPERTYPUT, args, out);
  Settle(env, m, PX_DISPATCH_PROPERTYPUT, out);
}

// Case-insensitive lookup over non-method rows, and the first match wins. Example: "width" finds a
// row named "Width". A put on a get-only row throws "cannot be set".
const Member& Imaging::PropertyNamed(Napi::Env env, const Napi::Value& name, bool put) const {
  if (!name.IsString()) throw Napi::TypeError::New(env, "the property name must be a string");
  std::string n = Lower(name.As<Napi::String>().Utf8Value());
  for (const Member& m : Data(env).members) {
    if (m.kind == PX_KIND_METHOD || Lower(m.name) != n) continue;
    if (put && m.kind != PX_KIND_GETPUT) throw Napi::TypeError::New(env, m.name + " cannot be set");
    return m;
  }
  throw Napi::TypeError::New(env, name.As<Napi::String>().Utf8Value() + " is not a property");
}

// The property name is the first argument. An unknown name, or a closed object, rejects the
// promise instead of throwing.
Napi::Value Imaging::GetAsync(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  try {
    const Member& m = PropertyNamed(env, info[0], false);
    Live(env, "getAsync");
    auto* job = new CallJob(env, this, info.This().As<Napi::Object>(), m, PX_DISPATCH_PROPERTYGET, Args());
    Napi::Promise p = job->Promise();
    Enqueue(job);
    return p;
  } catch (const Napi::Error& e) {
    auto d = Napi::Promise::Deferred::New(env);
    d.Reject(e.Value());
    return d.Promise();
  }
}

// The value is converted now, on the main thread. Bytes are borrowed, not copied, so they must
// stay unchanged until the job runs.
Napi::Value Imaging::SetAsync(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  try {
    const Member& m = PropertyNamed(env, info[0], true);
    Live(env, "setAsync");
    if (info[1].IsUndefined()) throw Napi::TypeError::New(env, m.name + ": a value is required");
    Args args;
    Convert(env, m, m.params.at(0), info[1], args, raiseErrors_);
    auto* job = new CallJob(env, this, info.This().As<Napi::Object>(), m, PX_DISPATCH_PROPERTYPUT, std::move(args));
    Napi::Promise p = job->Promise();
    Enqueue(job);
    return p;
  } catch (const Napi::Error& e) {
    auto d = Napi::Promise::Deferred::New(env);
    d.Reject(e.Value());
    return d.Promise();
  }
}

// Closing twice does nothing more: the queue is empty and obj_ is already null.
Napi::Value Imaging::Close(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  // Calls not started yet will not run; the one running keeps its own
  // reference and finishes, and the library frees the object after it.
  while (!pending_.empty()) {
    Job* job = pending_.front();
    pending_.pop_front();
    job->Reject(Napi::Error::New(env, "the object was closed before this call ran").Value());
    // These jobs were never handed to Queue, so AsyncWorker will not delete them. Their
    // destructors release their object references.
    delete job;
  }
  if (obj_) {
    pxRelease(obj_);
    obj_ = nullptr;
  }
  return env.Undefined();
}

// True after close() or after a failed construction left obj_ null.
Napi::Value Imaging::Closed(const Napi::CallbackInfo& info) { return Napi::Boolean::New(info.Env(), obj_ == nullptr); }

// Jobs waiting plus the one running. Example: one running and two waiting gives 3.
Napi::Value Imaging::Pending(const Napi::CallbackInfo& info) {
  return Napi::Number::New(info.Env(), static_cast<double>(pending_.size() + (running_ ? 1 : 0)));
}

// On a closed object it resolves at once; otherwise it resolves when everything queued before it
// has finished.
Napi::Value Imaging::WhenIdle(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (!obj_) {
    auto d = Napi::Promise::Deferred::New(env);
    d.Resolve(env.Undefined());
    return d.Promise();
  }
  auto* job = new IdleJob(env, this, info.This().As<Napi::Object>());
  Napi::Promise p = job->Promise();
  Enqueue(job);
  return p;
}

// null when the last recorded call had no error, or before init(). The status passed to the
// factory is always 0 here.
Napi::Value Imaging::LastError(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (lastCode_ == PX_ERR_NONE || Data(env).makeError.IsEmpty()) return env.Null();
  return Data(env).makeError.Call({Napi::String::New(env, ErrorCodeName(lastCode_)), Napi::Number::New(env, lastCode_),
                                   Napi::String::New(env, lastMember_), Napi::String::New(env, lastReason_),
                                   Napi::Number::New(env, 0)});
}

// ------------------------------------------------------------------ pixels

// The working image's pixels: R G B (24-bit image) or R G B A (otherwise
// 32-bit) per pixel, rows from the top, no padding (pxGetPixels).
struct RawImage {
  // ReadPixels fills these. code and reason carry a failure from the pool thread to RawToJs on the
  // main thread.
  uint32_t width = 0, height = 0, channels = 0;
  uint8_t* data = nullptr;  // malloc'd; handed to the Buffer
  int32_t code = PX_ERR_NONE;
  std::string reason;
  // Frees the pixels unless RawToJs has handed them to a Buffer.
  ~RawImage() { std::free(data); }
};

// Reads a property by DISPID. A failed call, or any type other than a 32-bit integer, gives 0; an
// unsigned value is reinterpreted as signed.
int32_t GetInt(PxObject* obj, int32_t dispid) {
  PxVariant r;
  PxVariantInit(&r);
  int32_t value = 0;
  if (pxInvoke(obj, dispid, PX_DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &r) == PX_S_OK) {
    if (r.vt == PX_VT_I4 || r.vt == PX_VT_INT) value = r.u.lVal;
    if (r.vt == PX_VT_UI4 || r.vt == PX_VT_UINT) value = static_cast<int32_t>(r.u.ulVal);
  }
  PxVariantClear(&r);
  return value;
}

// Touches only the library object and the stored ids, so it can run on a pool thread. Example: a
// 640 x 480 image at 24 bpp gives 3 channels and 921600 bytes.
void ReadPixels(PxObject* obj, const AddonData& d, RawImage& raw) {
  int32_t w = GetInt(obj, d.widthId), h = GetInt(obj, d.heightId), bpp = GetInt(obj, d.bppId);
  if (w <= 0 || h <= 0) {
    raw.code = PX_ERR_NO_IMAGE;
    raw.reason = "toRaw: no image is loaded";
    return;
  }
  raw.width = static_cast<uint32_t>(w);
  raw.height = static_cast<uint32_t>(h);
  // Any depth other than 32 is read as 3 channels.
  raw.channels = bpp == 32 ? 4 : 3;
  size_t size = size_t(raw.width) * raw.height * raw.channels;
  raw.data = static_cast<uint8_t*>(std::malloc(size));
  if (!raw.data) {
    raw.code = PX_ERR_OUT_OF_MEMORY;
    raw.reason = "toRaw: no memory for " + std::to_string(size) + " bytes of pixels";
    return;
  }
  // The row stride passed is width x channels, so the rows come back without padding.
  if (pxGetPixels(obj, raw.data, size_t(raw.width) * raw.channels, raw.channels) != PX_S_OK) {
    const char* text = nullptr;
    raw.code = pxLastError(obj, &text);
    // A library failure without an error code is reported as PX_ERR_FAILED.
    if (raw.code == PX_ERR_NONE) raw.code = PX_ERR_FAILED;
    raw.reason = text && *text ? text : "toRaw: the pixels could not be read";
  }
}

// A recorded failure is thrown here, on the main thread. Otherwise the pixel memory moves into a
// Buffer freed by its finalizer, and raw.data is nulled so ~RawImage leaves it alone.
Napi::Value RawToJs(Napi::Env env, RawImage& raw) {
  if (raw.code != PX_ERR_NONE) ThrowPixavon(env, raw.code, "toRaw", raw.reason);
  size_t size = size_t(raw.width) * raw.height * raw.channels;
  uint8_t* data = raw.data;
  raw.data = nullptr;
  Napi::Object o = Napi::Object::New(env);
  o.Set("data", Napi::Buffer<uint8_t>::New(env, data, size, [](Napi::Env, uint8_t* p) { std::free(p); }));
  o.Set("width", raw.width);
  o.Set("height", raw.height);
  o.Set("channels", raw.channels);
  return o;
}

class ToRawJob : public Job {
 public:
  // d_ refers to the environment's AddonData, which Module allocates once.
  ToRawJob(Napi::Env env, Imaging* owner, Napi::Object self) : Job(env, owner, self), d_(Data(env)) {}

 private:
  void Work(PxObject* obj) override { ReadPixels(obj, d_, raw_); }
  Napi::Value Finish(Napi::Env env) override { return RawToJs(env, raw_); }
  const AddonData& d_;
  RawImage raw_;
};

// The synchronous form reads the pixels on the main thread.
Napi::Value Imaging::ToRaw(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  PxObject* obj = Live(env, "toRaw");
  NotBusy(env, "toRaw");
  RawImage raw;
  ReadPixels(obj, Data(env), raw);
  return RawToJs(env, raw);
}

// Only a closed object is checked before queuing; a missing image shows up as a rejection from
// RawToJs.
Napi::Value Imaging::ToRawAsync(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  try {
    Live(env, "toRawAsync");
    auto* job = new ToRawJob(env, this, info.This().As<Napi::Object>());
    Napi::Promise p = job->Promise();
    Enqueue(job);
    return p;
  } catch (const Napi::Error& e) {
    auto d = Napi::Promise::Deferred::New(env);
    d.Reject(e.Value());
    return d.Promise();
  }
}

// { data, width, height, channels[, stride] } checked and copied, so the
// caller's buffer may change (or go away) while an asynchronous call runs.
struct RawInput {
  // After ReadRawArgument, channels is 3 or 4.
  uint32_t width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // rows without padding; gray expanded to RGB
  PxHRESULT hr = PX_S_OK;
  int32_t code = PX_ERR_NONE;
  std::string reason;
};

// Everything is validated and copied on the main thread, including for the asynchronous form, so
// only RawInput crosses to the pool.
RawInput ReadRawArgument(const Napi::CallbackInfo& info, const char* what) {
  Napi::Env env = info.Env();
  std::string w = what;
  if (info.Length() < 1 || !info[0].IsObject())
    throw Napi::TypeError::New(env, w + ": raw must be an object { data, width, height, channels }");
  Napi::Object o = info[0].As<Napi::Object>();
  // NaN fails d == trunc(d), so it is rejected as well.
  auto whole = [&](const char* name, double lo, double hi) {
    Napi::Value v = o.Get(name);
    if (!v.IsNumber()) throw Napi::TypeError::New(env, w + ": " + name + " must be a number, not " + JsTypeName(v));
    double d = v.As<Napi::Number>().DoubleValue();
    if (!(d == std::trunc(d)) || d < lo || d > hi)
      throw Napi::RangeError::New(env, w + ": " + name + " must be a whole number from " +
                                           std::to_string(static_cast<long long>(lo)) + " to " +
                                           std::to_string(static_cast<long long>(hi)));
    return static_cast<uint32_t>(d);
  };
  RawInput in;
  in.width = whole("width", 1, 65536);
  in.height = whole("height", 1, 65536);
  in.channels = whole("channels", 1, 4);
  // Two-channel data has no mapping here.
  if (in.channels == 2) throw Napi::RangeError::New(env, w + ": channels must be 1 (gray), 3 (RGB) or 4 (RGBA)");
  size_t row = size_t(in.width) * in.channels;
  size_t stride = row;
  // stride is the byte distance between row starts and defaults to a packed row.
  if (!o.Get("stride").IsUndefined()) stride = whole("stride", 1, 4294967295.0);
  if (stride < row) throw Napi::RangeError::New(env, w + ": stride is less than width x channels");
  const uint8_t* data = nullptr;
  size_t size = 0;
  Napi::Value dv = o.Get("data");
  if (!BytesOf(dv, &data, &size))
    throw Napi::TypeError::New(env, w + ": data must be a Buffer or Uint8Array, not " + JsTypeName(dv));
  // The last row needs only its own bytes, not a full stride. Example: width 10, 3 channels,
  // stride 32, height 4 gives row 30 and need 32x3+30 = 126.
  size_t need = stride * (in.height - 1) + row;
  if (size < need)
    throw Napi::RangeError::New(env, w + ": data holds " + std::to_string(size) + " bytes; " +
                                         std::to_string(in.width) + " x " + std::to_string(in.height) + " x " +
                                         std::to_string(in.channels) + " needs " + std::to_string(need));
  // Gray is expanded to RGB by repeating each byte three times.
  uint32_t outChannels = in.channels == 1 ? 3 : in.channels;
  in.pixels.resize(size_t(in.width) * in.height * outChannels);
  for (uint32_t y = 0; y < in.height; ++y) {
    const uint8_t* src = data + size_t(y) * stride;
    uint8_t* dst = in.pixels.data() + size_t(y) * in.width * outChannels;
    if (in.channels == 1) {
      for (uint32_t x = 0; x < in.width; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
    } else {
      // Only the row's pixel bytes are copied, which drops any stride padding.
      std::memcpy(dst, src, row);
    }
  }
  // From here on, channels describes pixels, not the caller's data.
  in.channels = outChannels;
  return in;
}

// Reads pxLastError on the same thread right after a refusal; a refusal with no code becomes
// PX_ERR_FAILED.
void WritePixels(PxObject* obj, RawInput& in) {
  in.hr = pxSetPixels(obj, in.width, in.height, in.channels, in.pixels.data(), size_t(in.width) * in.channels);
  if (in.hr != PX_S_OK) {
    const char* text = nullptr;
    in.code = pxLastError(obj, &text);
    if (in.code == PX_ERR_NONE) in.code = PX_ERR_FAILED;
    in.reason = text && *text ? text : "setRaw: the pixels were refused";
  }
  // Swapping with an empty vector releases the copy's memory, which clear() would keep as
  // capacity.
  std::vector<uint8_t>().swap(in.pixels);
}

class SetRawJob : public Job {
 public:
  SetRawJob(Napi::Env env, Imaging* owner, Napi::Object self, RawInput in)
      : Job(env, owner, self), in_(std::move(in)) {}

 private:
  void Work(PxObject* obj) override { WritePixels(obj, in_); }
  // A refusal is thrown as the error index.js makes, together with the status.
  Napi::Value Finish(Napi::Env env) override {
    if (in_.code != PX_ERR_NONE) ThrowPixavon(env, in_.code, "setRaw", in_.reason, in_.hr);
    return env.Undefined();
  }
  RawInput in_;
};

// Synchronous form: validated, copied and written on the main thread.
Napi::Value Imaging::SetRaw(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  PxObject* obj = Live(env, "setRaw");
  NotBusy(env, "setRaw");
  RawInput in = ReadRawArgument(info, "setRaw");
  WritePixels(obj, in);
  if (in.code != PX_ERR_NONE) ThrowPixavon(env, in.code, "setRaw", in.reason, in.hr);
  return env.Undefined();
}

// ReadRawArgument runs before the job exists, so a bad argument rejects the promise without
// queuing anything.
Napi::Value Imaging::SetRawAsync(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  try {
    Live(env, "setRawAsync");
    auto* job = new SetRawJob(env, this, info.This().As<Napi::Object>(), ReadRawArgument(info, "setRawAsync"));
    Napi::Promise p = job->Promise();
    Enqueue(job);
    return p;
  } catch (const Napi::Error& e) {
    auto d = Napi::Promise::Deferred::New(env);
    d.Reject(e.Value());
    return d.Promise();
  }
}

// ------------------------------------------------- requests outside the index

uint32_t Size(Napi::Env env, const Napi::Value& v, const char* what, const char* name) {
  if (v.IsUndefined()) return 0;
  if (!v.IsNumber())
    throw Napi::TypeError::New(env, std::string(what) + ": " + name + " must be a number, not " + JsTypeName(v));
  double d = v.As<Napi::Number>().DoubleValue();
  if (!(d == std::trunc(d)) || d < 0 || d > 4294967295.0)
    throw Napi::RangeError::New(env, std::string(what) + ": " + name + " must be a whole number from 0 to 4294967295");
  return static_cast<uint32_t>(d);
}

// Any non-OK status throws PX_ERR_BAD_ARGUMENT. Otherwise it returns true. It leaves lastError as
// it was.
Napi::Value Imaging::Draft(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  PxObject* obj = Live(env, "draft");
  NotBusy(env, "draft");
  uint32_t w = Size(env, info[0], "draft", "width"), h = Size(env, info[1], "draft", "height");
  PxHRESULT hr = pxDraft(obj, w, h);
  if (hr != PX_S_OK) ThrowPixavon(env, PX_ERR_BAD_ARGUMENT, "draft", "draft failed with status " + HexHr(hr), hr);
  return Napi::Boolean::New(env, true);
}

// It does not go through Settle, so it records lastError itself, even on success. A failure throws
// only with raiseErrors; otherwise it comes back as false.
Napi::Value Imaging::AutoOrient(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  PxObject* obj = Live(env, "autoOrient");
  NotBusy(env, "autoOrient");
  bool ok = pxAutoOrient(obj) != 0;
  const char* text = nullptr;
  lastCode_ = pxLastError(obj, &text);
  lastMember_ = "autoOrient";
  lastReason_ = text ? text : "";
  if (!ok && raiseErrors_)
    ThrowPixavon(env, lastCode_ ? lastCode_ : PX_ERR_FAILED, "autoOrient",
                 lastReason_.empty() ? "autoOrient failed" : lastReason_);
  return Napi::Boolean::New(env, ok);
}

// An empty or missing saveAs is passed as null.
Napi::Value Imaging::FileAutoOrient(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  PxObject* obj = Live(env, "fileAutoOrient");
  NotBusy(env, "fileAutoOrient");
  if (!info[0].IsString()) throw Napi::TypeError::New(env, "fileAutoOrient: path must be a string");
  if (!info[1].IsUndefined() && !info[1].IsString())
    throw Napi::TypeError::New(env, "fileAutoOrient: saveAs must be a string");
  std::string path = info[0].As<Napi::String>().Utf8Value();
  std::string saveAs = info[1].IsString() ? info[1].As<Napi::String>().Utf8Value() : "";
  bool ok = pxFileAutoOrient(obj, path.c_str(), saveAs.empty() ? nullptr : saveAs.c_str()) != 0;
  const char* text = nullptr;
  lastCode_ = pxLastError(obj, &text);
  lastMember_ = "fileAutoOrient";
  lastReason_ = text ? text : "";
  if (!ok && raiseErrors_)
    ThrowPixavon(env, lastCode_ ? lastCode_ : PX_ERR_FAILED, "fileAutoOrient",
                 lastReason_.empty() ? "fileAutoOrient failed" : lastReason_);
  return Napi::Boolean::New(env, ok);
}

// A new object with a copy of the working image and every setting (pxClone).
Napi::Value Imaging::Clone(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  PxObject* obj = Live(env, "clone");
  NotBusy(env, "clone");
  PxObject* copy = nullptr;
  PxHRESULT hr = pxClone(obj, &copy);
  if (hr != PX_S_OK || !copy) {
    const char* text = nullptr;
    int32_t code = pxLastError(obj, &text);
    ThrowPixavon(env, code ? code : PX_ERR_FAILED, "clone", text && *text ? text : "clone failed", hr);
  }
  Napi::Object options = Napi::Object::New(env);
  options.Set("raiseErrors", raiseErrors_);
  Napi::Object made = Data(env).constructor.New({options});
  Imaging* other = Imaging::Unwrap(made);
  // Drops the instance the constructor made, so that only the copy stays with the new wrapper.
  pxRelease(other->obj_);
  other->obj_ = copy;
  return made;
}

// ------------------------------------------------------------------ module

Napi::Function Imaging::Define(Napi::Env env, AddonData& data) {
  // Each method row gives a method plus its Async twin; each property row gives an accessor, with
  // a setter only for get/put. The fixed members are added after the rows.
  std::vector<PropertyDescriptor> props;
  for (const Member& m : data.members) {
    // N-API data is an untyped pointer; the callbacks only read the row through it.
    void* row = const_cast<Member*>(&m);
    if (m.kind == PX_KIND_METHOD) {
      props.push_back(InstanceMethod(m.name.c_str(), &Imaging::Call, napi_default_method, row));
      props.push_back(InstanceMethod(m.asyncName.c_str(), &Imaging::CallAsync, napi_default_method, row));
    } else {
      props.push_back(InstanceAccessor(m.name.c_str(), &Imaging::Get,
                                       m.kind == PX_KIND_GETPUT ? &Imaging::Set : nullptr, napi_default, row));
    }
  }
  props.push_back(InstanceMethod("getAsync", &Imaging::GetAsync, napi_default_method));
  props.push_back(InstanceMethod("setAsync", &Imaging::SetAsync, napi_default_method));
  props.push_back(InstanceMethod("close", &Imaging::Close, napi_default_method));
  props.push_back(InstanceAccessor("closed", &Imaging::Closed, nullptr, napi_default));
  props.push_back(InstanceAccessor("pending", &Imaging::Pending, nullptr, napi_default));
  props.push_back(InstanceMethod("whenIdle", &Imaging::WhenIdle, napi_default_method));
  props.push_back(InstanceAccessor("lastError", &Imaging::LastError, nullptr, napi_default));
  props.push_back(InstanceMethod("toRaw", &Imaging::ToRaw, napi_default_method));
  props.push_back(InstanceMethod("toRawAsync", &Imaging::ToRawAsync, napi_default_method));
  props.push_back(InstanceMethod("setRaw", &Imaging::SetRaw, napi_default_method));
  props.push_back(InstanceMethod("setRawAsync", &Imaging::SetRawAsync, napi_default_method));
  props.push_back(InstanceMethod("draft", &Imaging::Draft, napi_default_method));
  props.push_back(InstanceMethod("autoOrient", &Imaging::AutoOrient, napi_default_method));
  props.push_back(InstanceMethod("fileAutoOrient", &Imaging::FileAutoOrient, napi_default_method));
  props.push_back(InstanceMethod("clone", &Imaging::Clone, napi_default_method));
  return DefineClass(env, "Imaging", props);
}

// A plain JS description of the index. Keywords come out as [word, value] pairs, and default, min
// and max appear only when the index has them.
Napi::Value Members(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const auto& members = Data(env).members;
  Napi::Array out = Napi::Array::New(env, members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    Napi::Object o = Napi::Object::New(env);
    o.Set("dispid", m.dispid);
    o.Set("name", m.name);
    o.Set("kind", KindName(m.kind));
    o.Set("result", ResultName(m.result));
    o.Set("help", m.help);
    o.Set("implemented", m.implemented);
    Napi::Array params = Napi::Array::New(env, m.params.size());
    for (size_t p = 0; p < m.params.size(); ++p) {
      const Param& pr = m.params[p];
      Napi::Object po = Napi::Object::New(env);
      po.Set("name", pr.name);
      po.Set("type", ParamTypeName(pr.type));
      po.Set("value", ValueTypeName(pr.value));
      po.Set("required", pr.required());
      if (pr.hasDefault) po.Set("default", pr.def);
      if (pr.hasLo) po.Set("min", pr.lo);
      if (pr.hasHi) po.Set("max", pr.hi);
      if (!pr.words.empty()) {
        Napi::Array words = Napi::Array::New(env, pr.words.size());
        for (size_t k = 0; k < pr.words.size(); ++k) {
          Napi::Array pair = Napi::Array::New(env, 2);
          pair.Set(0u, pr.words[k].first);
          pair.Set(1u, pr.words[k].second);
          words.Set(static_cast<uint32_t>(k), pair);
        }
        po.Set("words", words);
      }
      params.Set(static_cast<uint32_t>(p), po);
    }
    o.Set("params", params);
    out.Set(static_cast<uint32_t>(i), o);
  }
  return out;
}

// A boolean is sent as "1" or "0". A number goes through JS ToString, so 2.5 becomes "2.5". A
// refused value throws a RangeError.
Napi::Value SetOption(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (!info[0].IsString()) throw Napi::TypeError::New(env, "setOption: name must be a string");
  if (!info[1].IsString() && !info[1].IsNumber() && !info[1].IsBoolean())
    throw Napi::TypeError::New(env, "setOption: value must be a string or a number");
  std::string name = info[0].As<Napi::String>().Utf8Value();
  std::string value =
      info[1].IsBoolean() ? (info[1].As<Napi::Boolean>().Value() ? "1" : "0") : info[1].ToString().Utf8Value();
  if (pxSetOption(name.c_str(), value.c_str()) != PX_S_OK)
    throw Napi::RangeError::New(env, "setOption: the option '" + name + "' refuses the value '" + value + "'");
  return env.Undefined();
}

// The first call returns the length, and a negative length means no such option, giving undefined.
// The buffer has one more byte for the terminator and is trimmed back to n.
Napi::Value GetOption(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (!info[0].IsString()) throw Napi::TypeError::New(env, "getOption: name must be a string");
  std::string name = info[0].As<Napi::String>().Utf8Value();
  int32_t n = pxGetOption(name.c_str(), nullptr, 0);
  if (n < 0) return env.Undefined();
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  pxGetOption(name.c_str(), buf.data(), static_cast<uint32_t>(buf.size()));
  buf.resize(static_cast<size_t>(n));
  return Napi::String::New(env, buf);
}

// index.js passes in its error factory. Until then, errors are plain Error objects.
Napi::Value Init(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  AddonData& d = Data(env);
  if (!info[0].IsFunction()) throw Napi::TypeError::New(env, "init: makeError must be a function");
  d.makeError = Napi::Persistent(info[0].As<Napi::Function>());
  return env.Undefined();
}

// The instance data is set before Define and before anything is exported, so every callback finds
// it. The constructor is kept for Clone.
Napi::Object Module(Napi::Env env, Napi::Object exports) {
  auto* d = new AddonData();
  d->members = ReadIndex();
  pxGetIDsOfNames("Width", &d->widthId);
  pxGetIDsOfNames("Height", &d->heightId);
  pxGetIDsOfNames("BitsPerPixel", &d->bppId);
  env.SetInstanceData(d);
  Napi::Function ctor = Imaging::Define(env, *d);
  d->constructor = Napi::Persistent(ctor);
  exports.Set("Imaging", ctor);
  exports.Set("members", Napi::Function::New(env, Members, "members"));
  exports.Set("setOption", Napi::Function::New(env, SetOption, "setOption"));
  exports.Set("getOption", Napi::Function::New(env, GetOption, "getOption"));
  exports.Set("init", Napi::Function::New(env, Init, "init"));
  // The library's version string, read once at load.
  exports.Set("version", Napi::String::New(env, pxVersion()));
  return exports;
}

}  // namespace

// Registers Module as the addon's entry point.
NODE_API_MODULE(pixavon, Module)
