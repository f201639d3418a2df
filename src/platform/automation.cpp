// Automation runtime: texts, byte arrays and variants of the C interface.
#include <cstdlib>
#include <cstring>
#include <new>

#include "pixavon/automation.h"
#include "platform/text.h"

extern "C" {

// The returned pointer lies just past a 4-byte prefix that holds the byte length, and a zero
// follows the characters. PxSysFreeString and PxSysStringLen step back over that prefix. A null
// text with a nonzero length gives zero-filled characters.
PxBstr PxSysAllocStringLen(const PxChar* text, uint32_t length) {
  if (length > 0x3FFFFFF0u) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(PxChar)));
  if (!block) return nullptr;
  uint32_t bytes = length * sizeof(PxChar);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<PxChar*>(block + sizeof(uint32_t));
  if (text && length)
    std::memcpy(chars, text, size_t(length) * sizeof(PxChar));
  else if (length)
    std::memset(chars, 0, size_t(length) * sizeof(PxChar));
  chars[length] = 0;
  return chars;
}

PxBstr PxSysAllocString(const PxChar* text) {
  if (!text) return nullptr;
  uint32_t n = 0;
  while (text[n]) ++n;
  return PxSysAllocStringLen(text, n);
}

// The length counts UTF-8 bytes. The stored length is the UTF-16 unit count of the converted text.
PxBstr PxSysAllocStringUtf8(const char* text, size_t length) {
  if (!text) return nullptr;
  std::u16string wide = pixavon::ToUtf16(std::string_view(text, length));
  return PxSysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

void PxSysFreeString(PxBstr text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

uint32_t PxSysStringLen(PxBstr text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
  // Turns the byte prefix back into a character count.
  return bytes / sizeof(PxChar);
}

// Types not listed here, strings among them, give 0, which PxSafeArrayCreate refuses.
static uint32_t ElementSize(PxVarType vt) {
  switch (vt) {
    case PX_VT_UI1:
    case PX_VT_I1: return 1;
    case PX_VT_I2:
    case PX_VT_UI2:
    case PX_VT_BOOL: return 2;
    case PX_VT_I4:
    case PX_VT_UI4:
    case PX_VT_INT:
    case PX_VT_UINT:
    case PX_VT_R4: return 4;
    case PX_VT_I8:
    case PX_VT_UI8:
    case PX_VT_R8: return 8;
    default: return 0;
  }
}

// Count is the product of the element counts and is refused once it passes 2^32. For example,
// bounds of 3 and 4 with I4 give 12 elements of 4 bytes, which is 48 data bytes. A count of zero
// leaves pvData null.
PxSafeArray* PxSafeArrayCreate(PxVarType vt, uint16_t dims, const PxSafeArrayBound* bounds) {
  uint32_t elem = ElementSize(vt);
  if (!elem || dims == 0 || !bounds) return nullptr;
  uint64_t count = 1;
  for (uint16_t d = 0; d < dims; ++d) {
    count *= bounds[d].cElements;
    if (count > (uint64_t(1) << 32)) return nullptr;
  }
  size_t header = offsetof(PxSafeArray, rgsabound) + sizeof(PxSafeArrayBound) * dims;
  auto* array = static_cast<PxSafeArray*>(std::calloc(1, header));
  if (!array) return nullptr;
  array->cDims = dims;
  array->cbElements = elem;
  std::memcpy(array->rgsabound, bounds, sizeof(PxSafeArrayBound) * dims);
  if (count) {
    array->pvData = std::calloc(size_t(count), elem);
    if (!array->pvData) {
      std::free(array);
      return nullptr;
    }
  }
  return array;
}

PxSafeArray* PxSafeArrayCreateVector(PxVarType vt, int32_t lowerBound, uint32_t count) {
  PxSafeArrayBound bound{count, lowerBound};
  return PxSafeArrayCreate(vt, 1, &bound);
}

PxHRESULT PxSafeArrayDestroy(PxSafeArray* array) {
  if (!array) return PX_S_OK;
  std::free(array->pvData);
  std::free(array);
  return PX_S_OK;
}

PxHRESULT PxSafeArrayAccessData(PxSafeArray* array, void** data) {
  if (!array || !data) return PX_E_INVALIDARG;
  // cLocks counts open accesses. PxSafeArrayUnaccessData refuses when it is already zero.
  ++array->cLocks;
  *data = array->pvData;
  return PX_S_OK;
}

PxHRESULT PxSafeArrayUnaccessData(PxSafeArray* array) {
  if (!array || array->cLocks == 0) return PX_E_INVALIDARG;
  --array->cLocks;
  return PX_S_OK;
}

void PxVariantInit(PxVariant* v) {
  if (v) std::memset(v, 0, sizeof *v);
}

PxHRESULT PxVariantClear(PxVariant* v) {
  if (!v) return PX_E_INVALIDARG;
  // A by-reference variant owns nothing, so only a held string or array is freed before the
  // variant is zeroed.
  if (!(v->vt & PX_VT_BYREF)) {
    if (v->vt == PX_VT_BSTR)
      PxSysFreeString(v->u.bstrVal);
    else if (v->vt & PX_VT_ARRAY)
      PxSafeArrayDestroy(v->u.parray);
  }
  std::memset(v, 0, sizeof *v);
  return PX_S_OK;
}

PxHRESULT PxVariantCopy(PxVariant* dest, const PxVariant* src) {
  if (!dest || !src) return PX_E_INVALIDARG;
  PxVariant copy = *src;
  // Strings and arrays are duplicated before dest is cleared, so an out-of-memory return leaves
  // dest as it was.
  if (!(src->vt & PX_VT_BYREF)) {
    if (src->vt == PX_VT_BSTR && src->u.bstrVal) {
      copy.u.bstrVal = PxSysAllocStringLen(src->u.bstrVal, PxSysStringLen(src->u.bstrVal));
      if (!copy.u.bstrVal) return PX_E_OUTOFMEMORY;
    } else if ((src->vt & PX_VT_ARRAY) && src->u.parray) {
      const PxSafeArray* a = src->u.parray;
      // Masking with 0x0FFF removes the flag bits and leaves the element type.
      copy.u.parray = PxSafeArrayCreate(src->vt & 0x0FFF, a->cDims, a->rgsabound);
      if (!copy.u.parray) return PX_E_OUTOFMEMORY;
      uint64_t count = 1;
      for (uint16_t d = 0; d < a->cDims; ++d) count *= a->rgsabound[d].cElements;
      if (count) std::memcpy(copy.u.parray->pvData, a->pvData, size_t(count) * a->cbElements);
    }
  }
  PxVariantClear(dest);
  *dest = copy;
  return PX_S_OK;
}

}  // extern "C"
