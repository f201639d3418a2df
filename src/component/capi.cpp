// The C interface over the object and the member index.
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/frame.h"
#include "component/member_args.h"
#include "component/member_index.h"
#include "compose/file_ops.h"
#include "engine/bitmaps.h"
#include "engine/engine.h"
#include "engine/formats.h"
#include "io/animation.h"
#include "io/image_info.h"
#include "io/load.h"
#include "io/orientation.h"
#include "io/pixel_arrays.h"
#include "pixavon/imaging_handle.hpp"
#include "pixavon/log.h"
#include "pixavon/pixavon.h"
#include "platform/deadline.h"
#include "platform/files.h"
#include "platform/library_messages.h"
#include "platform/options.h"
#include "platform/policy.h"
#include "platform/text.h"
#include "text/font_collection.h"

using namespace pixavon;

// The C handle of one object; every reference taken through pxAddRef shares this single wrapper.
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
    // The new instance is given back so a failed wrapper allocation leaves nothing alive.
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
  // The wrapper is freed only with the last reference; after the final release the handle must not
  // be used again.
  if (n == 0) delete object;
  return n;
}

PxHRESULT pxGetIDsOfNames(const char* name, int32_t* dispId) {
  if (!dispId) return PX_E_POINTER;
  *dispId = -1;
  // A null name is treated as an unknown name.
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
      // A null name becomes an empty string, so the count of names passed on stays nNamed.
      for (uint32_t i = 0; i < nNamed; ++i) wide.push_back(names[i] ? ToUtf16(names[i]) : std::u16string());
      // The pointers are taken only once all strings are in place, so growth of the vector cannot
      // move a string already pointed at.
      for (auto& w : wide) ptrs.push_back(w.c_str());
    }
    return object->object->Invoke(dispId, flags, args, nArgs, nNamed ? ptrs.data() : nullptr, nNamed, result);
  } catch (...) {
    // Any exception, from the UTF-16 conversion or from Invoke, is reported as out of memory.
    return PX_E_OUTOFMEMORY;
  }
}

uint32_t pxMemberCount(void) { return uint32_t(Members().size()); }

PxHRESULT pxMemberInfo(uint32_t index, int32_t* dispId, const char** name, int32_t* kind, int32_t* result,
                       const char** help, uint32_t* nParams) {
  auto members = Members();
  // Every out pointer is optional; a null one is just skipped.
  if (index >= members.size()) return PX_E_INVALIDARG;
  const MemberInfo& m = members[index];
  if (dispId) *dispId = m.dispid;
  if (name) *name = m.name;
  if (kind) *kind = int32_t(m.kind);
  if (result) *result = int32_t(m.result);
  if (help) *help = m.help;
  // A property with a setter reports its one put value as its parameter.
  if (nParams) *nParams = m.kind == MemberKind::GetPut ? 1 : m.nParams;
  return PX_S_OK;
}

PxHRESULT pxMemberParam(uint32_t index, uint32_t param, const char** name, int32_t* type) {
  auto members = Members();
  if (index >= members.size()) return PX_E_INVALIDARG;
  const MemberInfo& m = members[index];
  const ParamInfo* p = nullptr;
  // Only index 0 of a settable property (its put value) and in-range method parameters exist; any
  // other kind or index is invalid.
  if (m.kind == MemberKind::GetPut && param == 0)
    p = &m.put;
  else if (m.kind == MemberKind::Method && param < m.nParams)
    p = &m.params[param];
  if (!p) return PX_E_INVALIDARG;
  if (name) *name = p->name;
  if (type) *type = int32_t(p->type);
  return PX_S_OK;
}

// These enums cross the C interface as raw integers, so their numbering must match the C header
// constants.
static_assert(int(ConvKind::Typed) == PX_CONV_TYPED && int(ConvKind::Variant) == PX_CONV_VARIANT &&
              int(ConvKind::Keyword) == PX_CONV_KEYWORD && int(ConvKind::Region) == PX_CONV_REGION);

// The same selection as pxMemberParam, null where that function answers invalid.
static const ParamInfo* ParamOf(uint32_t index, uint32_t param) {
  auto members = Members();
  if (index >= members.size()) return nullptr;
  const MemberInfo& m = members[index];
  if (m.kind == MemberKind::GetPut && param == 0) return &m.put;
  if (m.kind == MemberKind::Method && param < m.nParams) return &m.params[param];
  return nullptr;
}

PxHRESULT pxMemberParamConversion(uint32_t index, uint32_t param, int32_t* conversion, double* def) {
  const ParamInfo* p = ParamOf(index, param);
  if (!p) return PX_E_INVALIDARG;
  if (conversion) *conversion = int32_t(p->conversion);
  if (def) *def = p->def;
  return PX_S_OK;
}

int32_t pxMemberParamKeywords(uint32_t index, uint32_t param, const char** words, int32_t* values, uint32_t capacity) {
  const ParamInfo* p = ParamOf(index, param);
  if (!p) return -1;
  const conv::KeywordTable* table = ParamValueOf(*p).keywords;
  // A parameter without keywords has none to list.
  if (!table) return 0;
  // At most capacity entries are written, yet the full count is returned, so a call with capacity
  // 0 sizes the arrays for a second call.
  for (size_t i = 0; i < table->count && i < capacity; ++i) {
    if (words) words[i] = table->entries[i].word;
    if (values) values[i] = table->entries[i].value;
  }
  return int32_t(table->count);
}

static_assert(int(ValueType::Any) == PX_VALUE_ANY && int(ValueType::Int) == PX_VALUE_INT &&
              int(ValueType::UInt) == PX_VALUE_UINT && int(ValueType::Bool) == PX_VALUE_BOOL &&
              int(ValueType::Text) == PX_VALUE_TEXT && int(ValueType::Color) == PX_VALUE_COLOR &&
              int(ValueType::Keyword) == PX_VALUE_KEYWORD && int(ValueType::Bytes) == PX_VALUE_BYTES &&
              int(ValueType::Real) == PX_VALUE_REAL);

PxHRESULT pxMemberParamValue(uint32_t index, uint32_t param, int32_t* valueType, int32_t* hasDefault, double* def,
                             int32_t* hasLo, double* lo, int32_t* hasHi, double* hi) {
  const ParamInfo* p = ParamOf(index, param);
  if (!p) return PX_E_INVALIDARG;
  ParamValue v = ParamValueOf(*p);
  if (valueType) *valueType = int32_t(v.type);
  if (hasDefault) *hasDefault = v.hasDefault;
  if (def) *def = v.hasDefault ? v.def : 0;
  // kNoBound marks a missing bound; the flag is then 0 and the value written is 0.
  if (hasLo) *hasLo = v.lo != conv::kNoBound;
  if (lo) *lo = v.lo != conv::kNoBound ? double(v.lo) : 0;
  if (hasHi) *hasHi = v.hi != conv::kNoBound;
  if (hi) *hi = v.hi != conv::kNoBound ? double(v.hi) : 0;
  return PX_S_OK;
}

int32_t pxMemberImplemented(uint32_t index) {
  auto members = Members();
  if (index >= members.size()) return 0;
  // 1 only when the binding table has a row for the member's DISPID.
  return FindBinding(members[index].dispid) != nullptr;
}

int32_t pxLastError(PxObject* object, const char** text) {
  static const char kEmpty[] = "";
  // Set before any check so the caller always receives a readable string.
  if (text) *text = kEmpty;
  if (!object || !object->object) return PX_ERR_BAD_ARGUMENT;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_ERR_OUT_OF_MEMORY;
  // The object's call lock: another thread's call may be writing the record.
  std::lock_guard<std::recursive_mutex> lock(e->m_callLock);
  // The pointer refers into the engine's record and stays valid only until that record is next
  // written.
  if (text) *text = e->m_lastError.text.c_str();
  return int32_t(e->m_lastError.code);
}

int32_t pxLastWarning(PxObject* object, const char** text) {
  static const char kEmpty[] = "";
  if (text) *text = kEmpty;
  if (!object || !object->object) return 0;
  CImagingEngine* e = object->object->Engine();
  if (!e) return 0;
  std::lock_guard<std::recursive_mutex> lock(e->m_callLock);
  if (text) *text = e->m_strLastWarning.c_str();
  // 1 only when a warning text is held; a null handle or missing engine also answers 0.
  return e->m_strLastWarning.empty() ? 0 : 1;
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
    // Copies at most size - 1 bytes and always terminates; with value "abc" and size 2 the buffer
    // holds "a" and 3 is returned, so a result of size or more shows truncation.
    size_t n = std::min<size_t>(value->size(), size - 1);
    std::memcpy(buffer, value->data(), n);
    buffer[n] = 0;
  }
  // The full length, whether or not a buffer was given.
  return int32_t(std::min<size_t>(value->size(), INT32_MAX));
}

}  // extern "C"

extern "C" const char* pxVersion(void) { return PIXAVON_VERSION_STRING; }

namespace pixavon {
// The C++ counterpart of pxLastError: the record is copied under the lock, so the result does not
// depend on the engine's string staying unchanged.
Error LastErrorOf(CPixavonImaging& object) {
  CImagingEngine* e = object.Engine();
  if (!e) return {PX_ERR_OUT_OF_MEMORY, "the object has no engine"};
  std::lock_guard<std::recursive_mutex> lock(e->m_callLock);
  return {int32_t(e->m_lastError.code), e->m_lastError.text};
}
}  // namespace pixavon

extern "C" void pxSetLogHandler(PxLogHandler handler, void* user) {
  // The messages start flowing here once FreeImage is up; routing them first
  // keeps a message of the first load from reaching standard error.
  EnsureFreeImage();
  SetLogHandler(handler, user);
}

namespace {

// The one door of every C function that works on an object: the member frame
// (component/frame.h) takes the object's call lock, opens the call's time
// limit, clears the last error on entry, names a failure after the function
// on exit ("pxSetPixels: 0 x 2 has no pixels"), and turns an exception into
// a recorded failure. `absent` answers a null handle or an object without an
// engine; f(engine) answers the rest, and any answer other than `ok` fails.
// scripts/check-c-frame checks that every such function comes through here.
template <typename T, typename F>
T ThroughFrame(PxObject* object, T absent, T ok, T failure, F&& f,
               const SourceLocation& loc = SourceLocation::current()) {
  // A null handle or missing engine is answered before the frame, so no lock is taken for it.
  if (!object || !object->object || !object->object->Engine()) return absent;
  CallFrame frame(*object->object, loc);
  const T result = frame.Run(failure, std::forward<F>(f));
  // Only a result different from `ok` marks the call as failed for the frame.
  frame.Finish(result != ok);
  return result;
}

PxHRESULT StatusOf(ops::PixelCopy outcome) {
  switch (outcome) {
    case ops::PixelCopy::Done: return PX_S_OK;
    case ops::PixelCopy::NoImage: return PX_E_UNEXPECTED;
    case ops::PixelCopy::BadArgument: return PX_E_INVALIDARG;
    case ops::PixelCopy::NoMemory: return PX_E_OUTOFMEMORY;
    case ops::PixelCopy::Unexpected: break;
  }
  // Reached for Unexpected and for any value outside the listed cases.
  return PX_E_UNEXPECTED;
}

}  // namespace

extern "C" PxHRESULT pxDraft(PxObject* object, uint32_t width, uint32_t height) {
  // A null handle answers E_POINTER here, while a missing engine gets the frame's absent value,
  // E_OUTOFMEMORY.
  if (!object || !object->object) return PX_E_POINTER;
  return ThroughFrame<PxHRESULT>(object, PX_E_OUTOFMEMORY, PX_S_OK, PX_E_UNEXPECTED,
                                 [&](CImagingEngine& e) -> PxHRESULT {
                                   // Draft's own result is not checked; the call reports success
                                   // unless the frame records an exception.
                                   ops::Draft(e, width, height);
                                   return PX_S_OK;
                                 });
}

extern "C" int32_t pxAutoOrient(PxObject* object) {
  return ThroughFrame<int32_t>(object, 0, 1, 0,
                               [&](CImagingEngine& e) -> int32_t { return ops::AutoOrient(e) ? 1 : 0; });
}

extern "C" int32_t pxFileAutoOrient(PxObject* object, const char* file, const char* saveAs) {
  return ThroughFrame<int32_t>(object, 0, 1, 0, [&](CImagingEngine& e) -> int32_t {
    if (!file || !*file) {
      Fail(e, ErrorCode::BadArgument, "no file given");
      return 0;
    }
    FileTarget target;
    const std::u16string source = ToUtf16(file);
    target.strFile = source;
    if (saveAs && *saveAs) target.strSaveAs = ToUtf16(saveAs);
    // saveAs is optional; an empty or null one leaves strSaveAs unset.
    if (ops::FileAutoOrient(target, false)) return 1;
    // A reason noted on the way is adopted by the frame; this one is for a
    // failure nobody explained.
    if (NotedFailure().code == ErrorCode::None)
      Fail(e, ErrorCode::Failed, std::string(file) + " could not be read, turned or written");
    return 0;
  });
}

extern "C" PxHRESULT pxGetPixels(PxObject* object, uint8_t* buffer, size_t stride, uint32_t channels) {
  return ThroughFrame<PxHRESULT>(object, PX_E_POINTER, PX_S_OK, PX_E_UNEXPECTED, [&](CImagingEngine& e) -> PxHRESULT {
    // Without an image the missing image is the reason, whatever the buffer.
    if (e.m_pImage && !buffer) {
      Fail(e, ErrorCode::BadArgument, "the buffer is null");
      return PX_E_POINTER;
    }
    return StatusOf(ops::CopyPixelsTo(e, buffer, stride, channels));
  });
}

extern "C" PxHRESULT pxSetPixels(PxObject* object, uint32_t width, uint32_t height, uint32_t channels,
                                 const uint8_t* buffer, size_t stride) {
  return ThroughFrame<PxHRESULT>(object, PX_E_POINTER, PX_S_OK, PX_E_UNEXPECTED, [&](CImagingEngine& e) -> PxHRESULT {
    // Checked before anything else, whether or not an image is held.
    if (!buffer) {
      Fail(e, ErrorCode::BadArgument, "the buffer is null");
      return PX_E_POINTER;
    }
    return StatusOf(ops::ReplaceWithPixels(e, width, height, channels, buffer, stride));
  });
}

namespace {

// The working image as a bitmap of its own: pixels, metadata, ICC profile,
// resolution and FreeImage's background colour and transparency state.
BitmapPtr CloneImage(FIBITMAP* from) {
  // A null source gives a null copy, which CloneEngine reports as out of memory.
  if (!from) return nullptr;
  BitmapPtr copy = CopyPixels(from);
  if (!copy) return nullptr;
  CopyMetadataForReplacement(from, copy.get());
  RGBQUAD background;
  // The background colour is copied only when the source has one and it can be read.
  if (FreeImage_HasBackgroundColor(from) && FreeImage_GetBackgroundColor(from, &background))
    FreeImage_SetBackgroundColor(copy.get(), &background);
  FreeImage_SetTransparent(copy.get(), FreeImage_IsTransparent(from));
  return copy;
}

// The private font collection again from the font file it was made of.
bool CloneFonts(const CImagingEngine& from, CImagingEngine& to) {
  // An engine without a private font collection has nothing to copy.
  if (!from.m_pFontCollection) return true;
  FcFontSet* set = FcConfigGetFonts(from.m_pFontCollection->Config(), FcSetApplication);
  FcChar8* file = nullptr;
  // The copy is rebuilt from the file of the first application font; an empty set or a missing
  // path fails.
  if (!set || set->nfont < 1 || FcPatternGetString(set->fonts[0], FC_FILE, 0, &file) != FcResultMatch || !file)
    return false;
  to.m_pFontCollection = CFontCollection::FromFile(reinterpret_cast<const char*>(file));
  return to.m_pFontCollection != nullptr;
}

// Every setting and fact of the engine record, and copies of what it owns.
// The drawing surface and the text members' font maps are made again on
// first use; the failure record starts empty.
ErrorCode CloneEngine(const CImagingEngine& from, CImagingEngine& to, std::string& why) {
  // Steps that own memory come first and return early on failure, leaving `to` partly filled;
  // pxClone then drops `to` as a whole.
  if (from.m_pImage) {
    to.ReplaceImage(CloneImage(from.m_pImage.get()));
    if (!to.m_pImage) {
      why = "the working image cannot be copied: not enough memory";
      return ErrorCode::OutOfMemory;
    }
  }
  if (from.m_pInfo) {
    const CImageInfo& a = *from.m_pInfo;
    to.m_pInfo.reset(new CImageInfo());
    CImageInfo& b = *to.m_pInfo;
    // The examined file's bitmap is cloned separately so the copy owns its own.
    if (a.m_pImage) {
      b.m_pImage.reset(FreeImage_Clone(a.m_pImage.get()));
      if (!b.m_pImage) {
        why = "the examined file's record cannot be copied: not enough memory";
        return ErrorCode::OutOfMemory;
      }
    }
    b.m_strFilePath = a.m_strFilePath;
    b.m_strExif = a.m_strExif;
    b.m_nFormat = a.m_nFormat;
    b.m_nWidth = a.m_nWidth;
    b.m_nHeight = a.m_nHeight;
    b.m_nBitsPerPixel = a.m_nBitsPerPixel;
    b.m_nFrames = a.m_nFrames;
    b.m_bIsCMYK = a.m_bIsCMYK;
    b.m_bIsAnimated = a.m_bIsAnimated;
    b.m_bHasMultipleFrames = a.m_bHasMultipleFrames;
  }
  if (!CloneFonts(from, to)) {
    why = "the font file LoadFont read can no longer be read";
    return ErrorCode::Io;
  }
  to.m_strFilePath = from.m_strFilePath;
  // Every listed string member is copied through a pointer to member.
  for (auto field :
       {&CImagingEngine::m_strResultPathForWeb, &CImagingEngine::m_strResultFolder, &CImagingEngine::m_strResultName,
        &CImagingEngine::m_strResultExtension, &CImagingEngine::m_strResultWithoutFolder,
        &CImagingEngine::m_strResultFile, &CImagingEngine::m_strResultFormat, &CImagingEngine::m_strResultInfoFormat,
        &CImagingEngine::m_strResultFileFormat, &CImagingEngine::m_strResultMIME, &CImagingEngine::m_strResultInfoMIME,
        &CImagingEngine::m_strResultFileMIME, &CImagingEngine::m_strResultExif, &CImagingEngine::m_strResultGUID,
        &CImagingEngine::m_strResultBase64, &CImagingEngine::m_strCaptchaPhrase, &CImagingEngine::m_strFontFace})
    to.*field = from.*field;
  to.m_nFormat = from.m_nFormat;
  to.m_nFormatOriginal = from.m_nFormatOriginal;
  to.m_nFormatDefault = from.m_nFormatDefault;
  to.m_bWebFilter = from.m_bWebFilter;
  to.m_bIsCMYK = from.m_bIsCMYK;
  to.m_bIsAnimated = from.m_bIsAnimated;
  to.m_bHasMultipleFrames = from.m_bHasMultipleFrames;
  to.m_nJPEGFlags = from.m_nJPEGFlags;
  to.m_nBitsPerPixel = from.m_nBitsPerPixel;
  to.m_nFrames = from.m_nFrames;
  to.m_nFrame = from.m_nFrame;
  to.m_nCursorX = from.m_nCursorX;
  to.m_nCursorY = from.m_nCursorY;
  to.m_nPenColor = from.m_nPenColor;
  to.m_bPenAntiAliasing = from.m_bPenAntiAliasing;
  to.m_nPenWidth = from.m_nPenWidth;
  to.m_nPenOpacity = from.m_nPenOpacity;
  to.m_nPenStyle = from.m_nPenStyle;
  to.m_nPenCap = from.m_nPenCap;
  to.m_nBackgroundColor = from.m_nBackgroundColor;
  to.m_nBackgroundOpacity = from.m_nBackgroundOpacity;
  to.m_nTransparencyColor = from.m_nTransparencyColor;
  to.m_bTransparent = from.m_bTransparent;
  to.m_nFontColor = from.m_nFontColor;
  to.m_nFontSize = from.m_nFontSize;
  to.m_nFontRotation = from.m_nFontRotation;
  to.m_nFontOpacity = from.m_nFontOpacity;
  to.m_nFontAlignment = from.m_nFontAlignment;
  to.m_bFontAntiAliasing = from.m_bFontAntiAliasing;
  to.m_bFontBold = from.m_bFontBold;
  to.m_bFontItalic = from.m_bFontItalic;
  to.m_bFontUnderline = from.m_bFontUnderline;
  to.m_bFontStrikeout = from.m_bFontStrikeout;
  to.m_bDraftPending = from.m_bDraftPending;
  to.m_nDraftWidth = from.m_nDraftWidth;
  to.m_nDraftHeight = from.m_nDraftHeight;
  to.m_bRendererReady = from.m_bRendererReady;
  return ErrorCode::None;
}

}  // namespace

extern "C" PxHRESULT pxClone(PxObject* object, PxObject** copy) {
  if (!copy) return PX_E_POINTER;
  *copy = nullptr;
  if (!object || !object->object) return PX_E_POINTER;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_E_OUTOFMEMORY;
  PxObject* made = nullptr;
  // A fresh instance receives the copy; it is not shared yet, so only the source needs locking.
  PxHRESULT hr = pxCreateInstance("Pixavon.Imaging", nullptr, &made);
  if (hr != PX_S_OK) return hr;
  CImagingEngine* to = made->object->Engine();
  std::string why;
  // Stays OutOfMemory when the new object has no engine, so that case also fails.
  ErrorCode code = ErrorCode::OutOfMemory;
  {
    // The source's call lock: no member call changes it while it is copied.
    std::lock_guard<std::recursive_mutex> lock(e->m_callLock);
    // The source's record is cleared, so after the call it holds only this clone's failure, if
    // any.
    e->m_lastError.Clear();
    try {
      if (to) code = CloneEngine(*e, *to, why);
      // The stream length is carried over only once the engine copy succeeded.
      if (code == ErrorCode::None)
        MemberFrame::StreamLength(*made->object) = MemberFrame::StreamLength(*object->object);
    } catch (...) {
      code = ErrorCode::OutOfMemory;
      why.clear();
    }
    // The failure is recorded on the source, prefixed with the function name, with a generic
    // reason when none was given.
    if (code != ErrorCode::None) Fail(*e, code, "pxClone: " + (why.empty() ? std::string("not enough memory") : why));
  }
  if (code != ErrorCode::None) {
    pxRelease(made);
    // Every failure code ends as E_OUTOFMEMORY here; the source's record keeps the specific code
    // and reason.
    return PX_E_OUTOFMEMORY;
  }
  *copy = made;
  return PX_S_OK;
}

// --- Animations: a frame list an object loads frames from and stores them back to.

struct PxAnimation {
  pixavon::Animation animation;
  // The last failure of a call on this animation, read by pxAnimationLastError.
  LastError error;
  // Serialises all calls on one animation.
  std::mutex lock;
};

namespace {

// Animated WebP output: lossless, as frames mostly come from palette
// animations (the same size as lossy quality 75 on the test animation,
// and the frames exact).
constexpr int kAnimationWebPQuality = 100;

// Why the last animation load on this thread failed (no animation to hold it).
thread_local LastError t_animationLoadError;

PxAnimation* LoadAnimationFrom(const uint8_t* data, size_t size) {
  // Cleared first so a successful load leaves no stale reason on this thread.
  t_animationLoadError.Clear();
  try {
    // The policy's max_call_seconds bounds the load as it bounds a member.
    CallDeadline deadline;
    auto a = std::make_unique<PxAnimation>();
    if (!LoadAnimation(data, size, a->animation, t_animationLoadError)) return nullptr;
    // The unique_ptr frees the half-built animation on any failure; only success hands ownership
    // out.
    return a.release();
  } catch (const std::bad_alloc&) {
    t_animationLoadError = LastError{ErrorCode::OutOfMemory, "out of memory while loading the animation"};
  } catch (...) {
    t_animationLoadError = LastError{ErrorCode::Internal, "unexpected failure while loading the animation"};
  }
  return nullptr;
}

int32_t AnimationFailure(PxAnimation* a, ErrorCode code, std::string text) {
  // Returns 0 so callers can return it directly, as the int failure value or as false.
  a->error = LastError{code, std::move(text)};
  return 0;
}

// The frames encoded in `format` (0 or GIF): false with the reason in the animation.
bool EncodeAnimation(PxAnimation* a, int32_t format, std::vector<uint8_t>& bytes) {
  // WebP is written only with the extended formats; otherwise a WebP request falls to the
  // unsupported branch below.
  if (format == ops::kFormatWebP && ops::ExtendedFormats())
    return EncodeAnimationWebP(a->animation, kAnimationWebPQuality, bytes, a->error);
  // Any other value, including -1 from an unrecognised extension, is refused.
  if (format != 0 && format != ops::kFormatGIF)
    return AnimationFailure(a, ErrorCode::UnsupportedFormat,
                            "animations are written as GIF (format 4), or WebP (30) with the extended formats");
  return EncodeAnimationGif(a->animation, bytes, a->error);
}

}  // namespace

extern "C" {

PxAnimation* pxAnimationLoadFile(const char* file) {
  // A load has no animation to hold its failure, so the reason goes to this thread's record.
  t_animationLoadError.Clear();
  if (!file || !*file) {
    t_animationLoadError = LastError{ErrorCode::BadArgument, "no file name"};
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  std::string error;
  if (!ReadRegularFile(file, bytes, &error)) {
    t_animationLoadError = LastError{ErrorCode::Io, error};
    return nullptr;
  }
  return LoadAnimationFrom(bytes.data(), bytes.size());
}

PxAnimation* pxAnimationLoadMemory(const uint8_t* data, size_t size) { return LoadAnimationFrom(data, size); }

void pxAnimationFree(PxAnimation* animation) { delete animation; }

int32_t pxAnimationLastError(PxAnimation* animation, const char** text) {
  // A null animation reads this thread's last load failure; the pointer stays valid until that
  // record is next written.
  const LastError& e = animation ? animation->error : t_animationLoadError;
  if (text) *text = e.text.c_str();
  return int32_t(e.code);
}

uint32_t pxAnimationFrames(PxAnimation* a) {
  if (!a) return 0;
  std::lock_guard<std::mutex> hold(a->lock);
  return uint32_t(a->animation.frames.size());
}

int32_t pxAnimationLoop(PxAnimation* a) {
  if (!a) return 0;
  std::lock_guard<std::mutex> hold(a->lock);
  return a->animation.loop;
}

int32_t pxAnimationSetLoop(PxAnimation* a, int32_t loop) {
  if (!a) return 0;
  std::lock_guard<std::mutex> hold(a->lock);
  // Values outside 0 to 65535 are refused and the loop count is left unchanged.
  if (loop < 0 || loop > 65535) return AnimationFailure(a, ErrorCode::BadArgument, "the loop count is 0 to 65535");
  a->animation.loop = loop;
  return 1;
}

int32_t pxAnimationDelay(PxAnimation* a, uint32_t index) {
  if (!a) return -1;
  std::lock_guard<std::mutex> hold(a->lock);
  // -1 for a null animation or a missing frame.
  if (index >= a->animation.frames.size()) return -1;
  return int32_t(a->animation.frames[index].delayMs);
}

int32_t pxAnimationSetDelay(PxAnimation* a, uint32_t index, uint32_t milliseconds) {
  if (!a) return 0;
  std::lock_guard<std::mutex> hold(a->lock);
  if (index >= a->animation.frames.size()) return AnimationFailure(a, ErrorCode::BadArgument, "no such frame");
  // The delay is checked against this limit before it is stored.
  if (milliseconds > 655350)
    return AnimationFailure(a, ErrorCode::BadArgument, "a delay is at most 655350 milliseconds");
  a->animation.frames[index].delayMs = milliseconds;
  return 1;
}

PxHRESULT pxAnimationGetFrame(PxAnimation* a, uint32_t index, PxObject* object) {
  if (!a || !object || !object->object) return PX_E_POINTER;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_E_OUTOFMEMORY;
  // The animation's lock before the object's call lock, the same order as in pxAnimationSetFrame.
  std::lock_guard<std::mutex> hold(a->lock);
  std::lock_guard<std::recursive_mutex> call(e->m_callLock);
  // The object's record is cleared although failures here are recorded on the animation.
  e->m_lastError.Clear();
  try {
    if (index >= a->animation.frames.size()) {
      AnimationFailure(a, ErrorCode::BadArgument, "no frame " + std::to_string(index));
      return PX_E_INVALIDARG;
    }
    // The frame is cloned so the animation keeps its own bitmap.
    BitmapPtr copy(FreeImage_Clone(a->animation.frames[index].image.get()));
    if (!copy) {
      AnimationFailure(a, ErrorCode::OutOfMemory, "cannot copy the frame");
      return PX_E_OUTOFMEMORY;
    }
    // As a load of that frame of a GIF leaves the object.
    e->ResetState();
    e->ReplaceImage(std::move(copy));
    e->m_nFormat = e->m_nFormatOriginal = ops::kFormatGIF;
    e->m_nBitsPerPixel = 32;
    e->m_bTransparent = true;
    e->m_nFrames = uint32_t(a->animation.frames.size());
    // Frames count from 1 on the object: index 0 of a three-frame animation gives frame 1, with
    // multiple frames and animated both true.
    e->m_nFrame = index + 1;
    e->m_bHasMultipleFrames = e->m_bIsAnimated = e->m_nFrames > 1;
    return PX_S_OK;
  } catch (...) {
    AnimationFailure(a, ErrorCode::Internal, "unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

PxHRESULT pxAnimationSetFrame(PxAnimation* a, uint32_t index, PxObject* object) {
  if (!a || !object || !object->object) return PX_E_POINTER;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_E_OUTOFMEMORY;
  std::lock_guard<std::mutex> hold(a->lock);
  std::lock_guard<std::recursive_mutex> call(e->m_callLock);
  try {
    auto& frames = a->animation.frames;
    // An index equal to the frame count appends; anything beyond is refused.
    if (index > frames.size()) {
      AnimationFailure(a, ErrorCode::BadArgument, "no frame " + std::to_string(index));
      return PX_E_INVALIDARG;
    }
    if (!e->m_pImage) {
      AnimationFailure(a, ErrorCode::NoImage, "the object holds no image");
      return PX_E_INVALIDARG;
    }
    // The max_frames limit applies only to an append; replacing a frame is always allowed.
    if (index == frames.size() && frames.size() >= CurrentPolicy()->maxFrames) {
      AnimationFailure(a, ErrorCode::Policy, "the policy's max_frames is reached");
      return PX_E_INVALIDARG;
    }
    // Converted to 32 bits into a new bitmap, so the object keeps its own image.
    BitmapPtr copy(FreeImage_ConvertTo32Bits(e->m_pImage.get()));
    if (!copy) {
      AnimationFailure(a, ErrorCode::OutOfMemory, "cannot copy the image");
      return PX_E_OUTOFMEMORY;
    }
    if (index == frames.size()) {
      AnimationFrame f;
      // A new frame takes the last frame's delay, or 100 ms when it is the first.
      f.delayMs = frames.empty() ? 100 : frames.back().delayMs;
      frames.push_back(std::move(f));
    }
    frames[index].image = std::move(copy);
    return PX_S_OK;
  } catch (...) {
    AnimationFailure(a, ErrorCode::Internal, "unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

PxHRESULT pxAnimationSave(PxAnimation* a, const char* file, int32_t format) {
  if (!a || !file) return PX_E_POINTER;
  std::lock_guard<std::mutex> hold(a->lock);
  try {
    // Format 0 is chosen by the file extension; only GIF and WebP names are used, anything else
    // becomes -1 and is refused by EncodeAnimation.
    if (format == 0) {
      const int byName = ops::FormatOfExtension(ToUtf16(file));
      format = byName == ops::kFormatGIF || byName == ops::kFormatWebP ? byName : -1;
    }
    std::vector<uint8_t> bytes;
    if (!EncodeAnimation(a, format, bytes)) return PX_E_INVALIDARG;
    // Replaces the file as a whole; a failed write is recorded on the animation.
    if (!ReplaceFile(file, bytes.data(), bytes.size(), WriteDurability::kRenameOnly)) {
      AnimationFailure(a, ErrorCode::Io, std::string("cannot write ") + file);
      return PX_E_UNEXPECTED;
    }
    return PX_S_OK;
  } catch (...) {
    AnimationFailure(a, ErrorCode::Internal, "unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

PxHRESULT pxAnimationSaveToMemory(PxAnimation* a, int32_t format, uint8_t* buffer, size_t capacity, size_t* size) {
  if (!a || !size) return PX_E_POINTER;
  std::lock_guard<std::mutex> hold(a->lock);
  try {
    std::vector<uint8_t> bytes;
    // Here format 0 means GIF; the file extension rule of pxAnimationSave does not apply.
    if (!EncodeAnimation(a, format, bytes)) return PX_E_INVALIDARG;
    *size = bytes.size();
    // Nothing is copied when the buffer is null or too small, yet S_OK is still returned; the
    // caller compares *size with capacity.
    if (buffer && capacity >= bytes.size()) std::memcpy(buffer, bytes.data(), bytes.size());
    return PX_S_OK;
  } catch (...) {
    AnimationFailure(a, ErrorCode::Internal, "unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

}  // extern "C"
