/*
 * Keeps the per-object engine record, the one-time FreeImage set-up and the failure reasons.
 * Constructing an engine initialises FreeImage before any state is set. A failure reason can be
 * noted per thread by helpers with NoteFailure, and Fail moves it into the engine's m_lastError
 * unless the engine already holds one.
 */
#include "engine/engine.h"

#include "platform/library_messages.h"
#include "platform/raster.h"
#include "platform/text_engine.h"

#include <mutex>

namespace pixavon {

// Defined here rather than in engine.h because the platform headers included above make both types
// complete, which delete needs.
void SurfaceDeleter::operator()(CDrawingSurface* p) const { delete p; }
void TextEngineDeleter::operator()(CTextEngine* p) const { delete p; }

void EnsureFreeImage() {
  static std::once_flag once;
  // Built-in plug-ins only. FreeImage stays initialised for the life of the
  // process, so that objects on different threads never race on its plug-in table.
  std::call_once(once, [] {
    // TRUE asks FreeImage for its built-in plug-ins only; call_once also routes its messages
    // exactly once per process.
    FreeImage_Initialise(TRUE);
    RouteLibraryMessages();
  });
}

CImagingEngine::CImagingEngine() {
  EnsureFreeImage();
  // Starts from the same defaults that every later load gets from ResetState.
  ResetState();
}

CImagingEngine::~CImagingEngine() { ResetState(); }

void CImagingEngine::ReplaceImage(BitmapPtr image) noexcept {
  // The surface goes first: it borrows the old bitmap's pixels.
  m_pSurface.reset();
  // The cached surface size belongs to the surface just released, so it is zeroed with it.
  m_nSurfaceWidth = m_nSurfaceHeight = 0;
  m_pImage = std::move(image);
}

// Keeps m_nFormatDefault, m_bWebFilter, m_lastError, the draft request and the text engine; of the
// result texts only the Base64 one is cleared.
void CImagingEngine::ResetState() {
  DropImage();
  m_pInfo.reset();
  m_strResultBase64.reset();
  m_strFilePath.reset();
  m_strLastWarning.clear();

  m_nFormat = 0;
  m_nFormatOriginal = 0;
  m_bIsCMYK = false;
  m_bIsAnimated = false;
  m_bHasMultipleFrames = false;
  m_nJPEGFlags = 128;
  m_nBitsPerPixel = 0;
  m_nSurfaceWidth = m_nSurfaceHeight = 0;
  m_nFrames = 0;
  m_nFrame = 0;
  m_nCursorX = m_nCursorY = 0;
  m_nPenColor = 0;
  m_bPenAntiAliasing = false;
  m_nPenWidth = 1;
  m_nPenOpacity = 100;
  m_nPenStyle = 1;
  m_nPenCap = 1;
  m_nBackgroundColor = 0xFFFFFF;
  m_nBackgroundOpacity = 0;
  m_nTransparencyColor = 0xFFFFFF;
  m_bTransparent = false;

  m_pFontCollection.reset();
  m_strFontFace.reset();
  m_nFontColor = 0;
  m_nFontSize = 0;
  m_nFontRotation = 0;
  m_nFontOpacity = 100;
  m_nFontAlignment = 0;
  m_bFontAntiAliasing = m_bFontBold = m_bFontItalic = m_bFontUnderline = m_bFontStrikeout = false;
}

LastError& NotedFailure() {
  // One per thread, so helpers on different threads never see each other's reasons.
  thread_local LastError noted;
  return noted;
}

bool NoteFailure(ErrorCode code, std::string cause) {
  LastError& noted = NotedFailure();
  if (noted.code == ErrorCode::None) {
    noted.code = code;
    noted.text = std::move(cause);
  }
  return false;
}

bool Fail(CImagingEngine& e, ErrorCode code, std::string cause) {
  // A reason the engine already holds from earlier in the call is never overwritten.
  if (e.m_lastError.code == ErrorCode::None) {
    LastError& noted = NotedFailure();
    if (noted.code != ErrorCode::None) {
      // A helper below already said why.
      e.m_lastError = std::move(noted);
      // Cleared after the move so that the thread's next call starts with no noted reason.
      noted.Clear();
    } else {
      e.m_lastError.code = code;
      e.m_lastError.text = std::move(cause);
    }
  }
  return false;
}

const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::None: return "none";
    case ErrorCode::NoImage: return "no image";
    case ErrorCode::BadArgument: return "bad argument";
    case ErrorCode::UnsupportedFormat: return "unsupported format";
    case ErrorCode::Decoder: return "decoder";
    case ErrorCode::TooLarge: return "too large";
    case ErrorCode::OutOfMemory: return "out of memory";
    case ErrorCode::Io: return "input/output";
    case ErrorCode::Network: return "network";
    case ErrorCode::Renderer: return "renderer";
    case ErrorCode::Internal: return "internal";
    case ErrorCode::TimeLimit: return "time limit";
    case ErrorCode::Policy: return "policy";
    case ErrorCode::Failed: return "failed";
  }
  // Reached for a value outside the enumerators, for example an integer cast to ErrorCode.
  return "unknown";
}

}  // namespace pixavon
