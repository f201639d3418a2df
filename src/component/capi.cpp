// The C interface over the object and the member index.
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/member_index.h"
#include "engine/engine.h"
#include "pixavon/pixavon.h"
#include "platform/options.h"
#include "platform/policy.h"
#include "platform/text.h"

using namespace pixavon;

struct PxObject {
  CPixavonImaging* object;
};

extern "C" {

PxHRESULT pxCreateInstance(const char* progId, void* outer, PxObject** object) {
  if (!object) return PX_E_POINTER;
  *object = nullptr;
  if (!progId) return PX_REGDB_E_CLASSNOTREG;
  CPixavonImaging* o = nullptr;
  HRESULT hr = CreateInstance(progId, outer, &o);
  if (hr != PX_S_OK) return hr;
  auto* handle = new (std::nothrow) PxObject{o};
  if (!handle) {
    o->Release();
    return PX_E_OUTOFMEMORY;
  }
  *object = handle;
  return PX_S_OK;
}

uint32_t pxAddRef(PxObject* object) { return object ? object->object->AddRef() : 0; }

uint32_t pxRelease(PxObject* object) {
  if (!object) return 0;
  uint32_t n = object->object->Release();
  if (n == 0) delete object;
  return n;
}

PxHRESULT pxGetIDsOfNames(const char* name, int32_t* dispId) {
  if (!dispId) return PX_E_POINTER;
  *dispId = -1;
  const MemberInfo* info = name ? FindMember(std::string_view(name)) : nullptr;
  if (!info) return PX_DISP_E_UNKNOWNNAME;
  *dispId = info->dispid;
  return PX_S_OK;
}

PxHRESULT pxInvoke(PxObject* object, int32_t dispId, uint16_t flags, const PxVariant* args, uint32_t nArgs,
                   const char* const* names, uint32_t nNamed, PxVariant* result) {
  if (!object) return PX_E_POINTER;
  try {
    std::vector<std::u16string> wide;
    std::vector<const char16_t*> ptrs;
    if (nNamed) {
      if (!names) return PX_E_INVALIDARG;
      wide.reserve(nNamed);
      for (uint32_t i = 0; i < nNamed; ++i) wide.push_back(names[i] ? ToUtf16(names[i]) : std::u16string());
      for (auto& w : wide) ptrs.push_back(w.c_str());
    }
    return object->object->Invoke(dispId, flags, args, nArgs, nNamed ? ptrs.data() : nullptr, nNamed, result);
  } catch (...) {
    return PX_E_OUTOFMEMORY;
  }
}

uint32_t pxMemberCount(void) { return uint32_t(Members().size()); }

PxHRESULT pxMemberInfo(uint32_t index, int32_t* dispId, const char** name, int32_t* kind, int32_t* result,
                       const char** help, uint32_t* nParams) {
  auto members = Members();
  if (index >= members.size()) return PX_E_INVALIDARG;
  const MemberInfo& m = members[index];
  if (dispId) *dispId = m.dispid;
  if (name) *name = m.name;
  if (kind) *kind = int32_t(m.kind);
  if (result) *result = int32_t(m.result);
  if (help) *help = m.help;
  if (nParams) *nParams = m.kind == MemberKind::GetPut ? 1 : m.nParams;
  return PX_S_OK;
}

PxHRESULT pxMemberParam(uint32_t index, uint32_t param, const char** name, int32_t* type) {
  auto members = Members();
  if (index >= members.size()) return PX_E_INVALIDARG;
  const MemberInfo& m = members[index];
  const ParamInfo* p = nullptr;
  if (m.kind == MemberKind::GetPut && param == 0)
    p = &m.put;
  else if (m.kind == MemberKind::Method && param < m.nParams)
    p = &m.params[param];
  if (!p) return PX_E_INVALIDARG;
  if (name) *name = p->name;
  if (type) *type = int32_t(p->type);
  return PX_S_OK;
}

int32_t pxMemberImplemented(uint32_t index) {
  auto members = Members();
  if (index >= members.size()) return 0;
  return FindBinding(members[index].dispid) != nullptr;
}

int32_t pxLastError(PxObject* object, const char** text) {
  static const char kEmpty[] = "";
  if (text) *text = kEmpty;
  if (!object || !object->object) return PX_ERR_BAD_ARGUMENT;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_ERR_OUT_OF_MEMORY;
  if (text) *text = e->m_lastError.text.c_str();
  return int32_t(e->m_lastError.code);
}

PxHRESULT pxSetOption(const char* name, const char* value) {
  if (!name || !value) return PX_E_POINTER;
  // A policy setting the policy cannot read is refused rather than ignored.
  if (!PolicySettingValid(name, value)) return PX_E_INVALIDARG;
  return SetOption(name, value) ? PX_S_OK : PX_E_INVALIDARG;
}

int32_t pxGetOption(const char* name, char* buffer, uint32_t size) {
  if (!name) return -1;
  // "policy_in_force": the policy in force as "name = value" lines (read only).
  std::optional<std::string> value = std::string_view(name) == kPolicyInForce
                                         ? std::optional<std::string>(CurrentPolicy()->Describe())
                                         : GetOption(name);
  if (!value) return -1;
  if (buffer && size) {
    size_t n = std::min<size_t>(value->size(), size - 1);
    std::memcpy(buffer, value->data(), n);
    buffer[n] = 0;
  }
  return int32_t(std::min<size_t>(value->size(), INT32_MAX));
}

}  // extern "C"
