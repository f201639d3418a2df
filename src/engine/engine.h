// CImagingEngine: the record behind one object. It owns the working image,
// the facts remembered about it, the pen, font and background settings and
// the result texts of every text-returning member.
//
// Conventions shared by every engine operation:
// - Pixels: the working image is a FreeImage bitmap of 24 bits (blue, green,
//   red) or 32 bits (blue, green, red, alpha) per pixel. FreeImage keeps scan
//   line 0 at the bottom; coordinates at the interface count from the
//   top-left pixel.
// - Colours are 0x00BBGGRR values (red in the low byte); opacities are
//   percentages 0 to 100, as alpha min(opacity, 100) * 255 / 100.
// - Results: an operation returns false, 0 or no text (nullptr) on failure and
//   leaves the working image as it was, unless its family says otherwise.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/error.h"
#include "platform/pixel_memory.h"

namespace pixavon {

// Owner of a FreeImage bitmap. Every bitmap is freed here: one whose pixels
// are ours (platform/pixel_memory.h) gives them back with it.
struct BitmapDeleter {
  void operator()(FIBITMAP* p) const noexcept {
    if (!p) return;
    ReleasePixelMemory(p);
    FreeImage_Unload(p);
  }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Owners of the engine's drawing surface and text engine (both platform
// types, released in engine.cpp).
class CDrawingSurface;
struct SurfaceDeleter {
  void operator()(CDrawingSurface* p) const;
};
class CTextEngine;
struct TextEngineDeleter {
  void operator()(CTextEngine* p) const;
};

// Owner of an object of a layer above the engine (the examined file's record
// of io/, the private font collection of text/). The code that makes the
// object supplies how it is freed (OwnAbove, instantiated where the type is
// complete), so the engine's destructor calls into no layer above its own.
template <typename T>
struct AboveDeleter {
  void (*release)(T*) noexcept = nullptr;
  void operator()(T* p) const noexcept {
    if (p && release) release(p);
  }
};
template <typename T>
using AbovePtr = std::unique_ptr<T, AboveDeleter<T>>;
template <typename T>
AbovePtr<T> OwnAbove(T* p) noexcept {
  return AbovePtr<T>(p, AboveDeleter<T>{[](T* q) noexcept { delete q; }});
}
class CImageInfo;
using ImageInfoPtr = AbovePtr<CImageInfo>;
class CFontCollection;
using FontCollectionPtr = AbovePtr<CFontCollection>;

// A result text: no value is the null text.
using ResultText = std::optional<std::u16string>;

// Makes sure FreeImage is initialised for this process (once, behind a lock;
// it then stays initialised).
void EnsureFreeImage();

class CImagingEngine {
 public:
  CImagingEngine();
  ~CImagingEngine();
  CImagingEngine(const CImagingEngine&) = delete;
  CImagingEngine& operator=(const CImagingEngine&) = delete;

  // Clears the working image and every setting that belongs to it; keeps the
  // default format, the web filter and the result texts.
  void ResetState();

  // The working image. Everything outside the engine replaces or drops it
  // through ReplaceImage, DropImage or EditImage, never by assigning m_pImage:
  // those also release what was made for the old bitmap (the drawing surface
  // borrows its pixels), so nothing can outlive or point past its bitmap.
  BitmapPtr m_pImage;
  // Makes `image` (possibly null) the working image; the old one is unloaded
  // and its drawing surface released.
  void ReplaceImage(BitmapPtr image) noexcept;
  void DropImage() noexcept { ReplaceImage(nullptr); }
  // Hands the working image's owner to f(BitmapPtr&) for helpers that replace
  // a bitmap through a reference (crop, canvas, rotation, depth); whatever f
  // leaves there, also when it throws, becomes the working image through
  // ReplaceImage. During f, m_pImage is null: compute what f needs from the
  // engine before calling.
  template <typename F>
  bool EditImage(F&& f);

  std::unique_ptr<CDrawingSurface, SurfaceDeleter> m_pSurface;
  ImageInfoPtr m_pInfo;
  ResultText m_strFilePath;

  // Result texts
  ResultText m_strResultPathForWeb;
  ResultText m_strResultFolder;
  ResultText m_strResultName;
  ResultText m_strResultExtension;
  ResultText m_strResultWithoutFolder;
  ResultText m_strResultFile;
  ResultText m_strResultFormat;
  ResultText m_strResultInfoFormat;
  ResultText m_strResultFileFormat;
  ResultText m_strResultMIME;
  ResultText m_strResultInfoMIME;
  ResultText m_strResultFileMIME;
  ResultText m_strResultExif;
  ResultText m_strResultGUID;
  ResultText m_strResultBase64;
  ResultText m_strCaptchaPhrase;

  // Formats and facts about the loaded file
  int32_t m_nFormat = 0;
  int32_t m_nFormatOriginal = 0;
  int32_t m_nFormatDefault = 2;  // JPEG
  bool m_bWebFilter = false;
  bool m_bIsCMYK = false;
  bool m_bIsAnimated = false;
  bool m_bHasMultipleFrames = false;
  int32_t m_nJPEGFlags = 128;
  uint32_t m_nBitsPerPixel = 0;
  uint32_t m_nSurfaceWidth = 0, m_nSurfaceHeight = 0;
  uint32_t m_nFrames = 0;
  uint32_t m_nFrame = 0;

  // Drawing cursor and pen
  int32_t m_nCursorX = 0, m_nCursorY = 0;
  uint32_t m_nPenColor = 0;
  bool m_bPenAntiAliasing = false;
  uint32_t m_nPenWidth = 1;
  int32_t m_nPenOpacity = 100;
  int32_t m_nPenStyle = 1;  // Solid
  int32_t m_nPenCap = 1;    // Flat

  // Background and transparency
  uint32_t m_nBackgroundColor = 0xFFFFFF;
  uint32_t m_nBackgroundOpacity = 0;
  uint32_t m_nTransparencyColor = 0xFFFFFF;
  bool m_bTransparent = false;

  // Font
  ResultText m_strFontFace;
  uint32_t m_nFontColor = 0;
  uint32_t m_nFontSize = 0;
  uint32_t m_nFontRotation = 0;
  uint32_t m_nFontOpacity = 100;
  int32_t m_nFontAlignment = 0;
  bool m_bFontAntiAliasing = false, m_bFontBold = false, m_bFontItalic = false, m_bFontUnderline = false,
       m_bFontStrikeout = false;
  FontCollectionPtr m_pFontCollection;
  // The text members' font maps (src/text), made on first use; kept across
  // images, since they hold no image state.
  std::unique_ptr<CTextEngine, TextEngineDeleter> m_pTextEngine;

  // A draft request (pxDraft): the next load decodes a JPEG at the smallest
  // of 1/1, 1/2, 1/4 and 1/8 that keeps it at least this wide and high (0:
  // any). Taken by that load, whatever its outcome; ResetState keeps it,
  // since every load starts with ResetState.
  bool m_bDraftPending = false;
  uint32_t m_nDraftWidth = 0, m_nDraftHeight = 0;

  // Drawing needs a working renderer; everything else works without it.
  bool m_bRendererReady = true;

  // What the decoder warned about in the load of the working image
  // (io/warnings.h; pxLastWarning); cleared by ResetState.
  std::string m_strLastWarning;

  // Why the last member call failed (engine/error.h); cleared when a member
  // call starts, kept across ResetState.
  LastError m_lastError;

  // Taken by the call frame for the duration of one member call, so that calls
  // on one object from several threads run one after another (component/frame.h).
  std::recursive_mutex m_callLock;
  // How many frames are open on this object (a member may call another); the
  // outermost one clears and names the failure.
  int m_nCallDepth = 0;
};

template <typename F>
bool CImagingEngine::EditImage(F&& f) {
  struct PutBack {
    CImagingEngine& e;
    BitmapPtr image;
    ~PutBack() { e.ReplaceImage(std::move(image)); }
  } guard{*this, std::move(m_pImage)};
  return bool(f(guard.image));
}

// Records why the current operation fails (the first reason of a call wins)
// and returns false, so that an operation can `return Fail(e, ...)`.
bool Fail(CImagingEngine& e, ErrorCode code, std::string cause);

// Stores a text in a result buffer and returns it (nullptr for the null text).
inline const char16_t* SetResult(ResultText& buffer, std::u16string text) {
  buffer = std::move(text);
  return buffer->c_str();
}
inline const char16_t* ClearResult(ResultText& buffer) {
  buffer.reset();
  return nullptr;
}

}  // namespace pixavon
