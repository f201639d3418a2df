/*
 * Pixavon Imaging automation types.
 *
 * The values every member takes and returns: typed variants (PxVariant, with
 * the VT codes script hosts know), length-prefixed UTF-16 texts (PxBstr, where
 * a null text is distinct from an empty one), one-dimensional byte arrays with
 * a lower bound (PxSafeArray), and HRESULT status codes.
 *
 * The header is plain C so that every language can bind to it.
 */
#ifndef PIXAVON_AUTOMATION_H
#define PIXAVON_AUTOMATION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PX_API __attribute__((visibility("default")))
#else
#define PX_API
#endif

typedef int32_t PxHRESULT;
typedef int16_t PxVariantBool;
typedef uint16_t PxVarType;
/* One UTF-16 code unit: char16_t in C++, its 16-bit equivalent in C99. */
#ifdef __cplusplus
typedef char16_t PxChar;
#else
typedef uint16_t PxChar;
#endif
/* A BSTR: pointer to UTF-16 text, preceded by its byte length (uint32) and
 * followed by a 0 terminator. NULL is the null text. */
typedef PxChar* PxBstr;

#define PX_VARIANT_TRUE ((PxVariantBool)-1)
#define PX_VARIANT_FALSE ((PxVariantBool)0)

/* Status codes. */
#define PX_S_OK ((PxHRESULT)0)
#define PX_S_FALSE ((PxHRESULT)1)
#define PX_E_POINTER ((PxHRESULT)0x80004003u)
#define PX_E_OUTOFMEMORY ((PxHRESULT)0x8007000Eu)
#define PX_E_INVALIDARG ((PxHRESULT)0x80070057u)
#define PX_E_NOINTERFACE ((PxHRESULT)0x80004002u)
#define PX_CLASS_E_NOAGGREGATION ((PxHRESULT)0x80040110u)
#define PX_CLASS_E_CLASSNOTAVAILABLE ((PxHRESULT)0x80040111u)
#define PX_REGDB_E_CLASSNOTREG ((PxHRESULT)0x80040154u)
#define PX_E_UNEXPECTED ((PxHRESULT)0x8000FFFFu)
#define PX_DISP_E_MEMBERNOTFOUND ((PxHRESULT)0x80020003u)
#define PX_DISP_E_PARAMNOTFOUND ((PxHRESULT)0x80020004u)
#define PX_DISP_E_TYPEMISMATCH ((PxHRESULT)0x80020005u)
#define PX_DISP_E_UNKNOWNNAME ((PxHRESULT)0x80020006u)
#define PX_DISP_E_BADPARAMCOUNT ((PxHRESULT)0x8002000Eu)

/* Variant type codes. */
enum {
  PX_VT_EMPTY = 0,
  PX_VT_NULL = 1,
  PX_VT_I2 = 2,
  PX_VT_I4 = 3,
  PX_VT_R4 = 4,
  PX_VT_R8 = 5,
  PX_VT_CY = 6,
  PX_VT_DATE = 7,
  PX_VT_BSTR = 8,
  PX_VT_ERROR = 10,
  PX_VT_BOOL = 11,
  PX_VT_DECIMAL = 14,
  PX_VT_I1 = 16,
  PX_VT_UI1 = 17,
  PX_VT_UI2 = 18,
  PX_VT_UI4 = 19,
  PX_VT_I8 = 20,
  PX_VT_UI8 = 21,
  PX_VT_INT = 22,
  PX_VT_UINT = 23,
  PX_VT_ARRAY = 0x2000,
  PX_VT_BYREF = 0x4000
};

typedef struct PxSafeArrayBound {
  uint32_t cElements;
  int32_t lLbound;
} PxSafeArrayBound;

/* A byte array. Arrays made by this library have one dimension; a caller may
 * hand in arrays of other shapes, which the members refuse. */
typedef struct PxSafeArray {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;
  uint32_t cLocks;
  void* pvData;
  PxSafeArrayBound rgsabound[1]; /* cDims entries */
} PxSafeArray;

typedef struct PxVariant {
  PxVarType vt;
  uint16_t wReserved1, wReserved2, wReserved3;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    int64_t llVal;
    uint64_t ullVal;
    float fltVal;
    double dblVal;
    double date;
    int64_t cyVal;
    PxVariantBool boolVal;
    PxHRESULT scode;
    PxBstr bstrVal;
    PxSafeArray* parray;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } brecVal; /* keeps the union two pointers wide */
  } u;
} PxVariant;

/* Texts. */
PX_API PxBstr PxSysAllocString(const PxChar* text);
PX_API PxBstr PxSysAllocStringLen(const PxChar* text, uint32_t length);
/* UTF-8 in, BSTR out; NULL in gives the null text. */
PX_API PxBstr PxSysAllocStringUtf8(const char* text, size_t length);
PX_API void PxSysFreeString(PxBstr text);
PX_API uint32_t PxSysStringLen(PxBstr text);

/* Byte arrays. */
PX_API PxSafeArray* PxSafeArrayCreateVector(PxVarType vt, int32_t lowerBound, uint32_t count);
/* An array of any number of dimensions (bounds in order), for callers that
 * need to hand in other shapes. */
PX_API PxSafeArray* PxSafeArrayCreate(PxVarType vt, uint16_t dims, const PxSafeArrayBound* bounds);
PX_API PxHRESULT PxSafeArrayDestroy(PxSafeArray* array);
PX_API PxHRESULT PxSafeArrayAccessData(PxSafeArray* array, void** data);
PX_API PxHRESULT PxSafeArrayUnaccessData(PxSafeArray* array);

/* Variants. */
PX_API void PxVariantInit(PxVariant* v);
/* Frees what the variant owns (text, array) and sets it to VT_EMPTY. */
PX_API PxHRESULT PxVariantClear(PxVariant* v);
PX_API PxHRESULT PxVariantCopy(PxVariant* dest, const PxVariant* src);

#ifdef __cplusplus
}
#endif

#endif
