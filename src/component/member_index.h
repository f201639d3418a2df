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

struct ParamInfo {
  const char* name;
  ParamType type;
};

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

// Bindings: the typed method (or getter and setter) behind a row. Each family
// registers the members it implements; a row without a binding answers
// DISP_E_MEMBERNOTFOUND.
using InvokeFn = HRESULT (*)(CPixavonImaging& object, const PxVariant* args, PxVariant* result);
struct MemberBinding {
  const char* name;
  InvokeFn call;     // method or getter
  uint32_t nInputs;  // arguments the method or getter takes
  InvokeFn put;      // setter, for properties with get and put
};

struct BindingRegistrar {
  BindingRegistrar(std::initializer_list<MemberBinding> bindings);
};

// The binding of a row, or null when its family is not there.
const MemberBinding* FindBinding(int32_t dispid);
// Names of bindings that matched no row or whose argument count disagrees
// with the row (empty when the index and the methods agree).
std::span<const std::string_view> RejectedBindings();

}  // namespace pixavon
