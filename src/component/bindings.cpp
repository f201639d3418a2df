// The typed methods of CPixavonImaging and the late-binding table, both made
// from the rows of members.inc.
//
// A method converts its VARIANT arguments as its row says (member_args.h) and
// calls its adapter. The table holds, per row, the thunk that turns ordered
// variant arguments into the typed call (invoker.h); it is constant, so a call
// by DISPID takes no lock.
#include "component/invoker.h"
#include "component/member_args.h"
#include "component/member_index.h"

namespace pixavon {

#define P_OPT PXG_P_OPT
#define P_VAR PXG_P_VAR
#define P_INT PXG_P_INT
#define P_UINT PXG_P_UINT
#define P_LONG PXG_P_LONG
#define P_BSTR PXG_P_BSTR

// --- The typed methods ---

#define PXB_DEF_R_NONE(Name, ...)                                                       \
  HRESULT CPixavonImaging::Name(PXG_LIST(PXG_DECL, __VA_ARGS__)) {                      \
    return adapters::Name(*this, args::Name{PXG_LIST(PXG_CONV, __VA_ARGS__)}, nullptr); \
  }
#define PXB_DEF_OUT(Name, Out, ...)                                                           \
  HRESULT CPixavonImaging::Name(PXG_LIST(PXG_DECL, __VA_ARGS__) __VA_OPT__(, ) Out pReturn) { \
    return adapters::Name(*this, args::Name{PXG_LIST(PXG_CONV, __VA_ARGS__)}, pReturn);       \
  }
#define PXB_DEF_R_BOOL(Name, ...) PXB_DEF_OUT(Name, VARIANT_BOOL*, __VA_ARGS__)
#define PXB_DEF_R_BSTR(Name, ...) PXB_DEF_OUT(Name, BSTR*, __VA_ARGS__)
#define PXB_DEF_R_VARIANT(Name, ...) PXB_DEF_OUT(Name, VARIANT*, __VA_ARGS__)
#define PXB_DEF_R_INT(Name, ...) PXB_DEF_OUT(Name, int*, __VA_ARGS__)
#define PXB_DEF_R_UINT(Name, ...) PXB_DEF_OUT(Name, unsigned int*, __VA_ARGS__)
#define PXB_DEF_R_LONG(Name, ...) PXB_DEF_OUT(Name, int32_t*, __VA_ARGS__)
#define PX_METHOD(id, Name, R, help, ...) PXB_DEF_##R(Name, __VA_ARGS__)
#define PX_GET(id, Name, R, help)
#define PX_GETPUT(id, Name, R, Put, help)
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT

// --- The binding table, parallel to Members() ---

namespace {

#define PXB_COUNT_ONE(k, n, c) +1
#define PX_METHOD(id, Name, R, help, ...)                                                           \
  static_assert(Invoker<&CPixavonImaging::Name>::kInputs == 0 PXG_EACH(PXB_COUNT_ONE, __VA_ARGS__), \
                #Name ": the typed method and its row disagree");
#define PX_GET(id, Name, R, help)
#define PX_GETPUT(id, Name, R, Put, help)
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT

constexpr MemberBinding kBindings[] = {
#define PX_METHOD(id, Name, R, help, ...) \
  {#Name, &Invoker<&CPixavonImaging::Name>::Call, Invoker<&CPixavonImaging::Name>::kInputs, nullptr},
#define PX_GET(id, Name, R, help) {#Name, &Invoker<&CPixavonImaging::get_##Name>::Call, 0, nullptr},
#define PX_GETPUT(id, Name, R, Put, help) \
  {#Name, &Invoker<&CPixavonImaging::get_##Name>::Call, 0, &Invoker<&CPixavonImaging::put_##Name>::Call},
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT
};

}  // namespace

const MemberBinding* FindBinding(int32_t dispid) {
  const MemberInfo* info = FindMember(dispid);
  if (!info) return nullptr;
  return &kBindings[info - Members().data()];
}

}  // namespace pixavon
