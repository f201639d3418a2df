// The C interface over the object and the member index.
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/member_args.h"
#include "component/member_index.h"
#include "compose/file_ops.h"
#include "engine/bitmaps.h"
#include "engine/engine.h"
#include "engine/formats.h"
#include "io/animation.h"
#include "io/load.h"
#include "io/orientation.h"
#include "pixavon/pixavon.h"
#include "platform/files.h"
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

static_assert(int(ConvKind::Typed) == PX_CONV_TYPED && int(ConvKind::Variant) == PX_CONV_VARIANT &&
              int(ConvKind::Keyword) == PX_CONV_KEYWORD && int(ConvKind::Region) == PX_CONV_REGION);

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
  if (!p->keywords) return 0;
  for (size_t i = 0; i < p->keywords->count && i < capacity; ++i) {
    if (words) words[i] = p->keywords->entries[i].word;
    if (values) values[i] = p->keywords->entries[i].value;
  }
  return int32_t(p->keywords->count);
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
  // The object's call lock: another thread's call may be writing the record.
  std::lock_guard<std::recursive_mutex> lock(e->m_callLock);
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
    size_t n = std::min<size_t>(value->size(), size - 1);
    std::memcpy(buffer, value->data(), n);
    buffer[n] = 0;
  }
  return int32_t(std::min<size_t>(value->size(), INT32_MAX));
}

PxHRESULT pxDraft(PxObject* object, uint32_t width, uint32_t height) {
  if (!object || !object->object) return PX_E_POINTER;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_E_OUTOFMEMORY;
  ops::Draft(*e, width, height);
  return PX_S_OK;
}

int32_t pxAutoOrient(PxObject* object) {
  if (!object || !object->object) return 0;
  CImagingEngine* e = object->object->Engine();
  if (!e) return 0;
  e->m_lastError.Clear();
  try {
    return ops::AutoOrient(*e) ? 1 : 0;
  } catch (...) {
    Fail(*e, ErrorCode::Internal, "AutoOrient failed unexpectedly");
    return 0;
  }
}

}  // extern "C"

extern "C" const char* pxVersion(void) { return PIXAVON_VERSION_STRING; }

namespace {

// The working image of a C call's object, with the object's failure reason
// cleared as a member call clears it.
CImagingEngine* CallEngine(PxObject* object) {
  if (!object || !object->object) return nullptr;
  CImagingEngine* e = object->object->Engine();
  if (e) e->m_lastError.Clear();
  return e;
}

// Records why a C call refuses and answers its status.
PxHRESULT Refuse(CImagingEngine& e, ErrorCode code, std::string cause, PxHRESULT status) {
  Fail(e, code, std::move(cause));
  return status;
}

}  // namespace

extern "C" int32_t pxFileAutoOrient(PxObject* object, const char* file, const char* saveAs) {
  CImagingEngine* e = CallEngine(object);
  if (!e) return 0;
  try {
    if (!file || !*file) return Refuse(*e, ErrorCode::BadArgument, "pxFileAutoOrient: no file given", 0);
    NotedFailure().Clear();
    FileTarget target;
    const std::u16string source = ToUtf16(file);
    target.strFile = source;
    if (saveAs && *saveAs) target.strSaveAs = ToUtf16(saveAs);
    if (ops::FileAutoOrient(target, false)) return 1;
    LastError noted = NotedFailure();
    NotedFailure().Clear();
    if (noted.code != ErrorCode::None) return Refuse(*e, noted.code, "pxFileAutoOrient: " + noted.text, 0);
    return Refuse(*e, ErrorCode::Failed,
                  std::string("pxFileAutoOrient: ") + file + " could not be read, turned or written", 0);
  } catch (...) {
    return Refuse(*e, ErrorCode::Internal, "pxFileAutoOrient: unexpected failure", 0);
  }
}

extern "C" PxHRESULT pxGetPixels(PxObject* object, uint8_t* buffer, size_t stride, uint32_t channels) {
  CImagingEngine* e = CallEngine(object);
  if (!e) return PX_E_POINTER;
  try {
    FIBITMAP* image = e->m_pImage.get();
    if (!image) return Refuse(*e, ErrorCode::NoImage, "pxGetPixels: no image is loaded", PX_E_UNEXPECTED);
    if (!buffer) return Refuse(*e, ErrorCode::BadArgument, "pxGetPixels: the buffer is null", PX_E_POINTER);
    if (channels != 3 && channels != 4)
      return Refuse(*e, ErrorCode::BadArgument, "pxGetPixels: channels must be 3 or 4", PX_E_INVALIDARG);
    const uint32_t width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    const unsigned bpp = FreeImage_GetBPP(image);
    if (bpp != 24 && bpp != 32)
      return Refuse(*e, ErrorCode::Internal, "pxGetPixels: the working image is not 24 or 32 bits", PX_E_UNEXPECTED);
    if (stride < uint64_t(width) * channels)
      return Refuse(*e, ErrorCode::BadArgument, "pxGetPixels: the stride is shorter than a row", PX_E_INVALIDARG);
    const unsigned step = bpp / 8;
    for (uint32_t y = 0; y < height; ++y) {
      // FreeImage keeps the bottom row first.
      const BYTE* src = FreeImage_GetScanLine(image, int(height - 1 - y));
      uint8_t* dst = buffer + uint64_t(y) * stride;
      for (uint32_t x = 0; x < width; ++x, src += step, dst += channels) {
        dst[0] = src[FI_RGBA_RED];
        dst[1] = src[FI_RGBA_GREEN];
        dst[2] = src[FI_RGBA_BLUE];
        if (channels == 4) dst[3] = step == 4 ? src[FI_RGBA_ALPHA] : 255;
      }
    }
    return PX_S_OK;
  } catch (...) {
    Fail(*e, ErrorCode::Internal, "pxGetPixels: unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

extern "C" PxHRESULT pxSetPixels(PxObject* object, uint32_t width, uint32_t height, uint32_t channels,
                                 const uint8_t* buffer, size_t stride) {
  CImagingEngine* e = CallEngine(object);
  if (!e) return PX_E_POINTER;
  try {
    if (!buffer) return Refuse(*e, ErrorCode::BadArgument, "pxSetPixels: the buffer is null", PX_E_POINTER);
    if (channels != 3 && channels != 4)
      return Refuse(*e, ErrorCode::BadArgument, "pxSetPixels: channels must be 3 or 4", PX_E_INVALIDARG);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 1 || height < 1)
      return Refuse(*e, ErrorCode::BadArgument, "pxSetPixels: " + size + " has no pixels", PX_E_INVALIDARG);
    if (width > kMaxImageSide || height > kMaxImageSide)
      return Refuse(*e, ErrorCode::TooLarge, "pxSetPixels: " + size + " exceeds 65536 pixels a side", PX_E_INVALIDARG);
    if (stride < uint64_t(width) * channels)
      return Refuse(*e, ErrorCode::BadArgument, "pxSetPixels: the stride is shorter than a row", PX_E_INVALIDARG);
    EnsureFreeImage();
    const unsigned bpp = channels == 4 ? 32 : 24;
    BitmapPtr image = AllocateBitmap(width, height, bpp);
    if (!image)
      return Refuse(*e, ErrorCode::OutOfMemory, "pxSetPixels: the machine cannot hold the image", PX_E_OUTOFMEMORY);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* src = buffer + uint64_t(y) * stride;
      BYTE* dst = FreeImage_GetScanLine(image.get(), int(height - 1 - y));
      for (uint32_t x = 0; x < width; ++x, src += channels, dst += channels) {
        dst[FI_RGBA_RED] = src[0];
        dst[FI_RGBA_GREEN] = src[1];
        dst[FI_RGBA_BLUE] = src[2];
        if (channels == 4) dst[FI_RGBA_ALPHA] = src[3];
      }
    }
    // As Create leaves a new image: no file behind it, the default format.
    e->ResetState();
    e->m_pImage = std::move(image);
    e->m_nFormatOriginal = 0;
    e->m_nFormat = e->m_nFormatDefault;
    e->m_nBitsPerPixel = bpp;
    e->m_bTransparent = channels == 4;
    return PX_S_OK;
  } catch (...) {
    Fail(*e, ErrorCode::Internal, "pxSetPixels: unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

// --- Animations: a frame list an object loads frames from and stores them back to.

struct PxAnimation {
  pixavon::Animation animation;
  LastError error;
  std::mutex lock;
};

namespace {

// Why the last animation load on this thread failed (no animation to hold it).
thread_local LastError t_animationLoadError;

PxAnimation* LoadAnimationFrom(const uint8_t* data, size_t size) {
  t_animationLoadError.Clear();
  try {
    auto a = std::make_unique<PxAnimation>();
    if (!LoadAnimation(data, size, a->animation, t_animationLoadError)) return nullptr;
    return a.release();
  } catch (const std::bad_alloc&) {
    t_animationLoadError = LastError{ErrorCode::OutOfMemory, "out of memory while loading the animation"};
  } catch (...) {
    t_animationLoadError = LastError{ErrorCode::Internal, "unexpected failure while loading the animation"};
  }
  return nullptr;
}

int32_t AnimationFailure(PxAnimation* a, ErrorCode code, std::string text) {
  a->error = LastError{code, std::move(text)};
  return 0;
}

// The frames encoded in `format` (0 or GIF): false with the reason in the animation.
bool EncodeAnimation(PxAnimation* a, int32_t format, std::vector<uint8_t>& bytes) {
  if (format != 0 && format != ops::kFormatGIF)
    return AnimationFailure(a, ErrorCode::UnsupportedFormat, "animations are written as GIF (format 4)");
  return EncodeAnimationGif(a->animation, bytes, a->error);
}

}  // namespace

extern "C" {

PxAnimation* pxAnimationLoadFile(const char* file) {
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
  if (loop < 0 || loop > 65535) return AnimationFailure(a, ErrorCode::BadArgument, "the loop count is 0 to 65535");
  a->animation.loop = loop;
  return 1;
}

int32_t pxAnimationDelay(PxAnimation* a, uint32_t index) {
  if (!a) return -1;
  std::lock_guard<std::mutex> hold(a->lock);
  if (index >= a->animation.frames.size()) return -1;
  return int32_t(a->animation.frames[index].delayMs);
}

int32_t pxAnimationSetDelay(PxAnimation* a, uint32_t index, uint32_t milliseconds) {
  if (!a) return 0;
  std::lock_guard<std::mutex> hold(a->lock);
  if (index >= a->animation.frames.size()) return AnimationFailure(a, ErrorCode::BadArgument, "no such frame");
  if (milliseconds > 655350)
    return AnimationFailure(a, ErrorCode::BadArgument, "a delay is at most 655350 milliseconds");
  a->animation.frames[index].delayMs = milliseconds;
  return 1;
}

PxHRESULT pxAnimationGetFrame(PxAnimation* a, uint32_t index, PxObject* object) {
  if (!a || !object || !object->object) return PX_E_POINTER;
  CImagingEngine* e = object->object->Engine();
  if (!e) return PX_E_OUTOFMEMORY;
  std::lock_guard<std::mutex> hold(a->lock);
  std::lock_guard<std::recursive_mutex> call(e->m_callLock);
  e->m_lastError.Clear();
  try {
    if (index >= a->animation.frames.size()) {
      AnimationFailure(a, ErrorCode::BadArgument, "no frame " + std::to_string(index));
      return PX_E_INVALIDARG;
    }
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
    if (index > frames.size()) {
      AnimationFailure(a, ErrorCode::BadArgument, "no frame " + std::to_string(index));
      return PX_E_INVALIDARG;
    }
    if (!e->m_pImage) {
      AnimationFailure(a, ErrorCode::NoImage, "the object holds no image");
      return PX_E_INVALIDARG;
    }
    if (index == frames.size() && frames.size() >= CurrentPolicy()->maxFrames) {
      AnimationFailure(a, ErrorCode::Policy, "the policy's max_frames is reached");
      return PX_E_INVALIDARG;
    }
    BitmapPtr copy(FreeImage_ConvertTo32Bits(e->m_pImage.get()));
    if (!copy) {
      AnimationFailure(a, ErrorCode::OutOfMemory, "cannot copy the image");
      return PX_E_OUTOFMEMORY;
    }
    if (index == frames.size()) {
      AnimationFrame f;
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
    if (format == 0 && ops::FormatOfExtension(ToUtf16(file)) != ops::kFormatGIF) format = -1;
    std::vector<uint8_t> bytes;
    if (!EncodeAnimation(a, format, bytes)) return PX_E_INVALIDARG;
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
    if (!EncodeAnimation(a, format, bytes)) return PX_E_INVALIDARG;
    *size = bytes.size();
    if (buffer && capacity >= bytes.size()) std::memcpy(buffer, bytes.data(), bytes.size());
    return PX_S_OK;
  } catch (...) {
    AnimationFailure(a, ErrorCode::Internal, "unexpected failure");
    return PX_E_UNEXPECTED;
  }
}

}  // extern "C"
