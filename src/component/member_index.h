// The member index: one row per DISPID with its name, kind, parameters,
// result and help text, read from members.inc. Dispatch, the C interface, the
// Python package and the runner's member listing all read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pixavon/imaging.hpp"

namespace pixavon {

enum class MemberKind : uint8_t { Method, Get, GetPut };
enum class ParamType : uint8_t { Opt, Var, Int, UInt, Long, Bstr };
enum class ResultType : uint8_t { None, Bool, Bstr, Variant, Int, UInt, Long };

namespace conv {
struct KeywordTable;
}
enum class ConvKind : uint8_t;

struct ParamInfo {
  const char* name;
  ParamType type;
  ConvKind conversion;                 // how a VARIANT argument is read (ConvKind::Typed for the others)
  const conv::KeywordTable* keywords;  // the keyword table, for ConvKind::Keyword
  double def;                          // the default of a missing or unreadable argument
  int64_t lo, hi;                      // bounds of a bounded number (INT64_MIN: none on that side)
};

// What a parameter accepts, as the C interface reports it (PX_VALUE_* of
// pixavon.h): stubs, type declarations and reference pages read this. For a
// parameter converted by its row, it follows from the conversion; for one the
// member reads itself (ConvKind::Variant) from ParamValueOf's table.
enum class ValueType : int32_t { Any, Int, UInt, Bool, Text, Color, Keyword, Bytes, Real };
struct ParamValue {
  ValueType type;
  const conv::KeywordTable* keywords;  // for ValueType::Keyword
  bool hasDefault;                     // false: a missing argument takes the engine's current setting
  double def;
  int64_t lo, hi;
};
ParamValue ParamValueOf(const ParamInfo& p);

struct MemberInfo {
  int32_t dispid;
  const char* name;
  MemberKind kind;
  ResultType result;
  const char* help;
  const ParamInfo* params;
  uint32_t nParams;
  ParamInfo put;  // the setter's value, for GetPut
};

std::span<const MemberInfo> Members();
const MemberInfo* FindMember(int32_t dispid);
const MemberInfo* FindMember(std::string_view name);  // any ASCII letter case
const MemberInfo* FindMember(std::u16string_view name);

// Bindings: the typed method (or getter and setter) behind a row, one per
// row, made from the rows at compile time (bindings.cpp): a row whose typed
// method is missing or disagrees with it does not build.
using InvokeFn = HRESULT (*)(CPixavonImaging& object, const PxVariant* args, PxVariant* result);
struct MemberBinding {
  const char* name;
  InvokeFn call;     // method or getter
  uint32_t nInputs;  // arguments the method or getter takes
  InvokeFn put;      // setter, for properties with get and put
};

// The binding of a row (null for an unknown DISPID). Lock-free: the table is
// constant.
const MemberBinding* FindBinding(int32_t dispid);
// Kept for callers of the former run-time registration: always empty, since
// a binding that disagrees with its row no longer compiles.
std::span<const std::string_view> RejectedBindings();

}  // namespace pixavon
