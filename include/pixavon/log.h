/* Pixavon Imaging: where the image libraries' own messages go.
 *
 * The TIFF codec's warnings and errors and FreeImage's plug-ins' complaints
 * never go to standard error. With a handler set they are handed to it, with
 * the level (PX_LOG_WARNING, PX_LOG_ERROR), the library part that spoke
 * ("TIFFFieldWithTag", "TIFF", "PNG", ...) and the text; without one (or
 * after NULL) they are dropped. Process-wide; the handler may be called on
 * any thread, during any call, several at once, and must not call back into
 * the library. Whether a call failed is still told by its result and
 * pxLastError. Compiles as C99. */
#ifndef PIXAVON_LOG_H
#define PIXAVON_LOG_H

#include <stdint.h>

#include "pixavon/pixavon.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PX_LOG_WARNING 1
#define PX_LOG_ERROR 2
typedef void (*PxLogHandler)(void* user, int32_t level, const char* source, const char* text);
PX_API void pxSetLogHandler(PxLogHandler handler, void* user);

#ifdef __cplusplus
}
#endif

#endif
