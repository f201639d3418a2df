/*
 * Sends the image libraries' messages to one host handler. RouteLibraryMessages installs, once,
 * FreeImage's output callback and, when the process has them, libtiff's error and warning
 * handlers. Each of these turns its message into text and calls LogLibraryMessage, which copies
 * the current receiver under a lock and calls it after the lock is released. A FreeImage message
 * first reaches the single listener held in an atomic. SetFreeImageListener also routes the
 * messages, so a listener is heard even when routing has not happened yet.
 */
#include "platform/library_messages.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pixavon {

namespace {

struct Receiver {
  LogHandler handler = nullptr;
  void* user = nullptr;
};

// The lock and the receiver are function-local statics, so they exist on first use whatever the
// order of static initialisation.
std::mutex& ReceiverLock() {
  static std::mutex lock;
  return lock;
}
Receiver& CurrentReceiver() {
  static Receiver receiver;
  return receiver;
}

// libtiff's handler type: module, printf format, arguments.
using TiffHandler = void (*)(const char* module, const char* format, va_list args);
using TiffSetHandler = TiffHandler (*)(TiffHandler);

void TiffMessage(LogLevel level, const char* module, const char* format, va_list args) {
  // Text past 1023 bytes is cut, and vsnprintf always ends it with a terminator. A null format
  // prints nothing, and a null or empty module becomes "TIFF".
  char text[1024];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  LogLibraryMessage(level, module && *module ? module : "TIFF", text);
}
void TiffWarning(const char* module, const char* format, va_list args) {
  TiffMessage(LogLevel::Warning, module, format, args);
}
void TiffError(const char* module, const char* format, va_list args) {
  TiffMessage(LogLevel::Error, module, format, args);
}

std::atomic<FreeImageListener> g_listener{nullptr};

void FreeImageMessage(FREE_IMAGE_FORMAT format, const char* text) {
  if (FreeImageListener listener = g_listener.load(std::memory_order_acquire)) listener(text);
  const char* name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
  LogLibraryMessage(LogLevel::Error, name ? name : "FreeImage", text ? text : "");
}

}  // namespace

void SetFreeImageListener(FreeImageListener listener) {
  g_listener.store(listener, std::memory_order_release);
  RouteLibraryMessages();
}

void SetLogHandler(LogHandler handler, void* user) {
  std::lock_guard<std::mutex> guard(ReceiverLock());
  CurrentReceiver() = Receiver{handler, user};
}

void LogLibraryMessage(LogLevel level, const char* source, const char* text) {
  // The receiver is copied so the handler runs without the lock; a handler that called
  // SetLogHandler while the non-recursive mutex was held would deadlock.
  Receiver r;
  {
    std::lock_guard<std::mutex> guard(ReceiverLock());
    r = CurrentReceiver();
  }
  if (r.handler) r.handler(r.user, int32_t(level), source, text);
}

void RouteLibraryMessages() {
  static std::once_flag once;
  // call_once makes every call after the first do nothing, so engine.cpp and SetFreeImageListener
  // can both call it.
  std::call_once(once, [] {
    FreeImage_SetOutputMessage(FreeImageMessage);
    // libtiff comes with FreeImage's TIFF plug-in; its default handlers print
    // to standard error. Found by name, so we need no headers of it.
    if (auto setError = reinterpret_cast<TiffSetHandler>(dlsym(RTLD_DEFAULT, "TIFFSetErrorHandler")))
      setError(TiffError);
    if (auto setWarning = reinterpret_cast<TiffSetHandler>(dlsym(RTLD_DEFAULT, "TIFFSetWarningHandler")))
      setWarning(TiffWarning);
  });
}

}  // namespace pixavon
