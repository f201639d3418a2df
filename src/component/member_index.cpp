#include "component/member_index.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace pixavon {

namespace {

#define P_OPT(n) \
  ParamInfo { #n, ParamType::Opt }
#define P_VAR(n) \
  ParamInfo { #n, ParamType::Var }
#define P_INT(n) \
  ParamInfo { #n, ParamType::Int }
#define P_UINT(n) \
  ParamInfo { #n, ParamType::UInt }
#define P_LONG(n) \
  ParamInfo { #n, ParamType::Long }
#define P_BSTR(n) \
  ParamInfo { #n, ParamType::Bstr }

// Parameter lists, one array per member (a terminator keeps empty lists legal).
#define PX_METHOD(id, Name, R, help, ...) \
  constexpr ParamInfo kParams_##Name[] = {__VA_ARGS__ __VA_OPT__(, ) ParamInfo{nullptr, ParamType::Opt}};
#define PX_GET(id, Name, R, help)
#define PX_GETPUT(id, Name, R, Put, help)
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT

constexpr ResultType R_NONE = ResultType::None, R_BOOL = ResultType::Bool, R_BSTR = ResultType::Bstr,
                     R_VARIANT = ResultType::Variant, R_INT = ResultType::Int, R_UINT = ResultType::UInt,
                     R_LONG = ResultType::Long;

constexpr ParamInfo kNoPut{nullptr, ParamType::Opt};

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

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

const std::unordered_map<std::string, const MemberInfo*>& ByName() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, const MemberInfo*>();
    for (const MemberInfo& info : kMembers) m->emplace(Lower(info.name), &info);
    return m;
  }();
  return *map;
}

struct Registry {
  std::mutex lock;
  std::unordered_map<int32_t, MemberBinding> byDispId;
  std::vector<std::string_view> rejected;
};

Registry& TheRegistry() {
  static Registry* r = new Registry();
  return *r;
}

}  // namespace

std::span<const MemberInfo> Members() { return kMembers; }

const MemberInfo* FindMember(int32_t dispid) {
  auto it = std::lower_bound(std::begin(kMembers), std::end(kMembers), dispid,
                             [](const MemberInfo& m, int32_t id) { return m.dispid < id; });
  return (it != std::end(kMembers) && it->dispid == dispid) ? &*it : nullptr;
}

const MemberInfo* FindMember(std::string_view name) {
  auto it = ByName().find(Lower(name));
  return it == ByName().end() ? nullptr : it->second;
}

const MemberInfo* FindMember(std::u16string_view name) {
  for (char16_t c : name)
    if (c == 0 || c > 0x7F) return nullptr;
  return FindMember(std::string_view(ToUtf8(name)));
}

BindingRegistrar::BindingRegistrar(std::initializer_list<MemberBinding> bindings) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (const MemberBinding& b : bindings) {
    const MemberInfo* info = FindMember(std::string_view(b.name));
    uint32_t expected = info && info->kind == MemberKind::Method ? info->nParams : 0;
    bool putOk = info && (info->kind == MemberKind::GetPut) == (b.put != nullptr);
    if (!info || std::string_view(info->name) != b.name || b.nInputs != expected || !putOk) {
      r.rejected.push_back(b.name);
      continue;
    }
    r.byDispId[info->dispid] = b;
  }
}

const MemberBinding* FindBinding(int32_t dispid) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.byDispId.find(dispid);
  return it == r.byDispId.end() ? nullptr : &it->second;
}

std::span<const std::string_view> RejectedBindings() { return TheRegistry().rejected; }

}  // namespace pixavon
