/*
 * Builds the member index from members.inc by including the rows several times under different
 * macro definitions. The first pass makes a parameter array per method, and the second makes
 * kMembers, whose entries point at those arrays. Lookup by DISPID is a binary search over
 * kMembers, so the rows must be in ascending DISPID order. Lookup by name uses a lower-cased hash
 * map that is built once, on first use. ParamValueOf turns a row's ParamInfo into the value
 * description that the C interface reports.
 */
#include "component/member_index.h"

#include "component/member_args.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/text.h"

namespace pixavon {

namespace {

// Each parameter's conversion kind, keyword table, default and bounds come from the same conv type
// that args::Name uses for its field. For example, C_INT(-1) gives ConvKind::Int, def -1, and lo
// and hi both kNoBound.
#define PXI_PARAM(n, t, c)                                                                                           \
  ParamInfo {                                                                                                        \
#n, ParamType::t, PXG_CV_##c::kKind, PXG_CV_##c::Table(), PXG_CV_##c::kDefault, PXG_CV_##c::kLo, PXG_CV_##c::kHi \
  }
// Unlike the P_* of member_args.h, which expand to triples, these expand straight to a ParamInfo.
// Typed parameters take C_TYPED_*, so their kind is Typed and their default is ArgBase's 0.
#define P_OPT(n, c) PXI_PARAM(n, Opt, c)
#define P_VAR(n, c) PXI_PARAM(n, Var, c)
#define P_INT(n) PXI_PARAM(n, Int, C_TYPED_INT)
#define P_UINT(n) PXI_PARAM(n, UInt, C_TYPED_UINT)
#define P_LONG(n) PXI_PARAM(n, Long, C_TYPED_LONG)
#define P_BSTR(n) PXI_PARAM(n, Bstr, C_TYPED_BSTR)

// Parameter lists, one array per member (a terminator keeps empty lists legal).
#define PX_METHOD(id, Name, R, help, ...)                                       \
  constexpr ParamInfo kParams_##Name[] = {__VA_ARGS__ __VA_OPT__(, ) ParamInfo{ \
      nullptr, ParamType::Opt, ConvKind::Typed, nullptr, 0, conv::kNoBound, conv::kNoBound}};
// Properties have no parameter array, so their kMembers entries carry null params.
#define PX_GET(id, Name, R, help)
#define PX_GETPUT(id, Name, R, Put, help)
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT

// Rows name their result as a bare R_X token, and these constants let that token stand in the
// kMembers initializer.
constexpr ResultType R_NONE = ResultType::None, R_BOOL = ResultType::Bool, R_BSTR = ResultType::Bstr,
                     R_VARIANT = ResultType::Variant, R_INT = ResultType::Int, R_UINT = ResultType::UInt,
                     R_LONG = ResultType::Long;

// An all-null entry, stored as `put` for methods and getters. A GetPut row's Put token expands
// through the P_* above into a real ParamInfo.
constexpr ParamInfo kNoPut{nullptr, ParamType::Opt, ConvKind::Typed, nullptr, 0, conv::kNoBound, conv::kNoBound};

// nParams subtracts the terminator from the array size. A two-parameter method has an array of 3
// and nParams 2, and a method with no parameters has nParams 0 with params pointing at the
// terminator alone.
const MemberInfo kMembers[] = {
#define PX_METHOD(id, Name, R, help, ...) \
  {id, #Name, MemberKind::Method, R, help, kParams_##Name, uint32_t(std::size(kParams_##Name) - 1), kNoPut},
#define PX_GET(id, Name, R, help) {id, #Name, MemberKind::Get, R, help, nullptr, 0, kNoPut},
#define PX_GETPUT(id, Name, R, Put, help) {id, #Name, MemberKind::GetPut, R, help, nullptr, 0, Put},
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT
};

// Folds only ASCII A to Z, by adding 32 ('A' is 65 and becomes 'a' at 97), and leaves every other
// byte unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// The map is allocated with new and never freed, so it stays usable during static destruction.
// emplace keeps the first row when two names lower to the same string.
const std::unordered_map<std::string, const MemberInfo*>& ByName() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, const MemberInfo*>();
    for (const MemberInfo& info : kMembers) m->emplace(Lower(info.name), &info);
    return m;
  }();
  return *map;
}

}  // namespace

std::span<const MemberInfo> Members() { return kMembers; }

// Returns null when no row has this DISPID.
const MemberInfo* FindMember(int32_t dispid) {
  auto it = std::lower_bound(std::begin(kMembers), std::end(kMembers), dispid,
                             [](const MemberInfo& m, int32_t id) { return m.dispid < id; });
  return (it != std::end(kMembers) && it->dispid == dispid) ? &*it : nullptr;
}

const MemberInfo* FindMember(std::string_view name) {
  auto it = ByName().find(Lower(name));
  return it == ByName().end() ? nullptr : it->second;
}

// Any NUL or non-ASCII code unit returns null before conversion, so only ASCII names reach the
// case-folding lookup.
const MemberInfo* FindMember(std::u16string_view name) {
  for (char16_t c : name)
    if (c == 0 || c > 0x7F) return nullptr;
  return FindMember(std::string_view(ToUtf8(name)));
}

std::span<const std::string_view> RejectedBindings() { return {}; }

namespace {

// Parameters the member reads itself: what each accepts, by name. Their
// default is the engine's current setting or the member's own rule, so none
// is stated here.
struct VariantValue {
  std::string_view name;
  ValueType type;
  const conv::KeywordTable* keywords;
};
// Exact names are matched first, and any name not listed falls through to ByPrefix.
const VariantValue kVariantValues[] = {
    {"nChannel", ValueType::Keyword, &conv::kChannel},
    {"nFormat", ValueType::Keyword, &conv::kFormat},
    {"nFontAlignment", ValueType::Keyword, &conv::kAlignment},
    {"nPenStyle", ValueType::Keyword, &conv::kPenStyle},
    {"nResample", ValueType::Keyword, &conv::kInterpolation},
    {"nResize", ValueType::Keyword, &conv::kResize},
    {"nDegrees", ValueType::Real, nullptr},
    {"pStream", ValueType::Bytes, nullptr},
};

// The Color test comes before the plain "n" test, so nBackColor gives Color while nWidth gives
// Int. A name with none of these prefixes gives Any.
ValueType ByPrefix(std::string_view name) {
  if (name.starts_with("str")) return ValueType::Text;
  if (name.starts_with("b")) return ValueType::Bool;
  if (name.starts_with("p")) return ValueType::Bytes;
  if (name.starts_with("n") && name.ends_with("Color")) return ValueType::Color;
  if (name.starts_with("n")) return ValueType::Int;
  return ValueType::Any;
}

}  // namespace

// hasDefault starts true, with def, lo and hi copied from the row. Typed, Variant and Text
// parameters then clear it. Typed Opt or Var parameters hit the default case and stay Any.
ParamValue ParamValueOf(const ParamInfo& p) {
  ParamValue v{ValueType::Any, nullptr, true, p.def, p.lo, p.hi};
  switch (p.conversion) {
    case ConvKind::Typed:
      v.hasDefault = false;
      switch (p.type) {
        case ParamType::Int: v.type = ValueType::Int; break;
        case ParamType::UInt: v.type = ValueType::UInt; break;
        // The Long setters below, put_JPEGProgressive and put_WebFilter, read their value only as
        // zero or non-zero.
        case ParamType::Long: v.type = ValueType::Bool; break;
        case ParamType::Bstr: v.type = ValueType::Text; break;
        default: break;
      }
      return v;
    case ConvKind::Variant: {
      v.hasDefault = false;
      std::string_view name = p.name;
      for (const VariantValue& known : kVariantValues)
        if (known.name == name) {
          v.type = known.type;
          v.keywords = known.keywords;
          return v;
        }
      v.type = ByPrefix(name);
      return v;
    }
    case ConvKind::Int: v.type = ValueType::Int; return v;
    case ConvKind::IntBounded: v.type = ValueType::Int; return v;
    case ConvKind::UInt: v.type = ValueType::UInt; return v;
    case ConvKind::UIntBounded: v.type = ValueType::UInt; return v;
    case ConvKind::Flag: v.type = ValueType::Bool; return v;
    case ConvKind::Color:
    case ConvKind::UColor: v.type = ValueType::Color; return v;
    case ConvKind::Keyword:
      v.type = ValueType::Keyword;
      v.keywords = p.keywords;
      return v;
    case ConvKind::Text:
      v.type = ValueType::Text;
      v.hasDefault = false;
      return v;
    // Reported as Int with ArgBase's default 0, even though the converted field is uint32_t.
    case ConvKind::Region: v.type = ValueType::Int; return v;
  }
  // Reached only for a value outside the enum, which leaves Any and the row's default.
  return v;
}

}  // namespace pixavon
