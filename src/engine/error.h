// Why an operation failed. Members answer failure the interface's way (false,
// 0, an empty text or empty bytes); the reason travels beside that answer in
// the engine record, so a host can ask for it (pxLastError, the Python
// package's last_error, the runner's messages).
//
// An operation that fails records its reason with Fail() and returns its
// failure value:
//   if (width > kMaxCanvasSide) return Fail(e, ErrorCode::TooLarge, "70000 x 10 exceeds 65536 pixels a side");
// The cause names the argument and what is wrong with it; the call frame puts
// the member's name in front ("Resize: 70000 x 10 exceeds ..."). The first
// reason recorded during a call is the one kept: a helper deep down knows
// best what went wrong.
#pragma once

#include <cstdint>
#include <string>

namespace pixavon {

// The numbers are part of the C interface (PX_ERR_* in pixavon/pixavon.h).
enum class ErrorCode : int32_t {
  None = 0,
  NoImage = 1,            // the member needs a working image and there is none
  BadArgument = 2,        // an argument out of range, an unknown word, a malformed text
  UnsupportedFormat = 3,  // a format this build or the current options cannot read or write
  Decoder = 4,            // the data is damaged or the decoder refused it
  TooLarge = 5,           // a size above the limits (sides, pixels, bytes)
  OutOfMemory = 6,        // an allocation failed or the machine cannot hold the result
  Io = 7,                 // a file could not be opened, read or written
  Network = 8,            // a download failed
  Renderer = 9,           // drawing or text rendering failed
  Internal = 10,          // an unexpected failure inside the component (an exception)
  TimeLimit = 11,         // the call ran past its time limit
  Policy = 12,            // the resource or network policy refused the input
  Failed = 13,            // the member failed and no operation said why
};

struct LastError {
  ErrorCode code = ErrorCode::None;
  std::string text;  // UTF-8; the cause, then prefixed with the member's name by the frame
  void Clear() {
    code = ErrorCode::None;
    text.clear();
  }
};

// A short English name of a code ("no image", "too large", ...).
const char* ErrorCodeName(ErrorCode code);

// For code without an engine at hand (decoding, Base64, second images):
// notes why the current call on this thread fails and returns false. The
// engine takes the noted reason as its own at the next Fail() of the call or,
// if nobody calls Fail, when the frame ends the failed call. Like Fail, the
// first reason noted wins; a new call starts with none.
bool NoteFailure(ErrorCode code, std::string cause);
// The reason noted on this thread (code None when there is none), and forgetting it.
LastError& NotedFailure();

}  // namespace pixavon
