// The image libraries' own messages (the TIFF codec's warnings and errors,
// FreeImage's plug-ins' complaints). A library that a server loads must not
// write to the server's standard error, so they never go there: they go to
// the host's log handler (pxSetLogHandler) when one is set, and are dropped
// otherwise. Whether a call failed is still told by its result and reason.
#pragma once

#include <cstdint>

namespace pixavon {

enum class LogLevel { Warning = 1, Error = 2 };

// A host's receiver of library messages; called on whatever thread the
// library speaks on, possibly several at once.
using LogHandler = void (*)(void* user, int32_t level, const char* source, const char* text);

// Sets the handler (null: drop the messages).
void SetLogHandler(LogHandler handler, void* user);

// Takes the libraries' message output for this module; called once
// FreeImage is initialised (engine.cpp) and harmless to call again.
void RouteLibraryMessages();

// FreeImage has one process-wide message callback, and it is ours: a listener
// set here (the decoder's warning collector, io/warnings.h) hears every
// FreeImage message first, on the thread that speaks; then the message goes
// on to the host's handler. One listener; null removes it.
using FreeImageListener = void (*)(const char* text);
void SetFreeImageListener(FreeImageListener listener);

// Hands one message to the handler, if any.
void LogLibraryMessage(LogLevel level, const char* source, const char* text);

}  // namespace pixavon
