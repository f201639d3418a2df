/*
 * Pixavon Imaging C interface: every language binds to these calls.
 *
 *   PxObject* img;
 *   pxCreateInstance("Pixavon.Imaging", NULL, &img);
 *   int32_t id;  pxGetIDsOfNames("LoadFromFile", &id);
 *   PxVariant arg, result;  ... set arg to a VT_BSTR path ...
 *   pxInvoke(img, id, PX_DISPATCH_METHOD, &arg, 1, NULL, 0, &result);
 *   PxVariantClear(&result);
 *   pxRelease(img);
 *
 * Arguments are given in parameter order; the last nNamed of them are named
 * by `names` (UTF-8 parameter names, any letter case). The result variant is
 * owned by the caller, who clears it with PxVariantClear.
 */
#ifndef PIXAVON_PIXAVON_H
#define PIXAVON_PIXAVON_H

#include "pixavon/automation.h"
#include "pixavon/version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PxObject PxObject;

#define PX_DISPATCH_METHOD 1
#define PX_DISPATCH_PROPERTYGET 2
#define PX_DISPATCH_PROPERTYPUT 4

/* Member kinds and parameter types of the member index. */
#define PX_KIND_METHOD 0
#define PX_KIND_GET 1
#define PX_KIND_GETPUT 2
#define PX_PARAM_OPTIONAL 0
#define PX_PARAM_VARIANT 1
#define PX_PARAM_INT 2
#define PX_PARAM_UINT 3
#define PX_PARAM_LONG 4
#define PX_PARAM_BSTR 5
#define PX_RESULT_NONE 0
#define PX_RESULT_BOOL 1
#define PX_RESULT_BSTR 2
#define PX_RESULT_VARIANT 3
#define PX_RESULT_INT 4
#define PX_RESULT_UINT 5
#define PX_RESULT_LONG 6

/* Why the last member call on an object failed: PX_ERR_NONE after a call
 * that succeeded. *text (may be NULL) receives a UTF-8 text naming the
 * member, the argument and the cause ("Resize: 70000 x 10 exceeds 65536
 * pixels a side"); it stays valid until the next call on the object. */
#define PX_ERR_NONE 0
#define PX_ERR_NO_IMAGE 1
#define PX_ERR_BAD_ARGUMENT 2
#define PX_ERR_UNSUPPORTED_FORMAT 3
#define PX_ERR_DECODER 4
#define PX_ERR_TOO_LARGE 5
#define PX_ERR_OUT_OF_MEMORY 6
#define PX_ERR_IO 7
#define PX_ERR_NETWORK 8
#define PX_ERR_RENDERER 9
#define PX_ERR_INTERNAL 10
#define PX_ERR_TIME_LIMIT 11
#define PX_ERR_POLICY 12
#define PX_ERR_FAILED 13

/* The class factory. outer must be NULL (no aggregation). */
PX_API PxHRESULT pxCreateInstance(const char* progId, void* outer, PxObject** object);
PX_API uint32_t pxAddRef(PxObject* object);
PX_API uint32_t pxRelease(PxObject* object);

PX_API PxHRESULT pxGetIDsOfNames(const char* name, int32_t* dispId);
PX_API PxHRESULT pxInvoke(PxObject* object, int32_t dispId, uint16_t flags, const PxVariant* args, uint32_t nArgs,
                          const char* const* names, uint32_t nNamed, PxVariant* result);

/* The member index, row by row in DISPID order. */
PX_API uint32_t pxMemberCount(void);
/* Row `index`: its DISPID, name, kind, result type, help text and number of
 * parameters (for a get/put property, the setter's value is parameter 0). */
PX_API PxHRESULT pxMemberInfo(uint32_t index, int32_t* dispId, const char** name, int32_t* kind, int32_t* result,
                              const char** help, uint32_t* nParams);
PX_API PxHRESULT pxMemberParam(uint32_t index, uint32_t param, const char** name, int32_t* type);
/* How parameter `param` of row `index` reads a VARIANT argument
 * (PX_CONV_*) and the default a missing or unreadable argument takes.
 * PX_CONV_TYPED for int, unsigned int, long and text parameters. */
#define PX_CONV_TYPED 0
#define PX_CONV_VARIANT 1 /* the member reads the variant itself */
#define PX_CONV_INT 2
#define PX_CONV_UINT 3
#define PX_CONV_FLAG 4
#define PX_CONV_INT_BOUNDED 5
#define PX_CONV_UINT_BOUNDED 6
#define PX_CONV_COLOR 7
#define PX_CONV_UCOLOR 8
#define PX_CONV_KEYWORD 9
#define PX_CONV_TEXT 10
#define PX_CONV_REGION 11
PX_API PxHRESULT pxMemberParamConversion(uint32_t index, uint32_t param, int32_t* conversion, double* def);
/* The keyword table of parameter `param` of row `index`: returns how many
 * words it has (0 when the parameter takes no keywords, -1 for a row or
 * parameter that does not exist) and stores up to `capacity` of them, in
 * comparison order, in words[] (static UTF-8 texts) and values[] (either may
 * be NULL). Words compare without regard to ASCII letter case; a word that is
 * not in the table gives the parameter's default. */
PX_API int32_t pxMemberParamKeywords(uint32_t index, uint32_t param, const char** words, int32_t* values,
                                     uint32_t capacity);
/* What parameter `param` of row `index` accepts (PX_VALUE_*), for generated
 * stubs, type declarations and reference pages. *hasDefault is 1 when a
 * missing argument takes *def, 0 when it takes the engine's current setting
 * or a rule of the member's own. A bounded number reports its bounds in *lo
 * and *hi (*hasLo, *hasHi 0 when that side is open). Keyword words come from
 * pxMemberParamKeywords, which also answers for keyword parameters the
 * member reads itself. Any pointer may be NULL. */
#define PX_VALUE_ANY 0
#define PX_VALUE_INT 1
#define PX_VALUE_UINT 2
#define PX_VALUE_BOOL 3
#define PX_VALUE_TEXT 4
#define PX_VALUE_COLOR 5   /* a number 0x00BBGGRR, or an HTML colour text */
#define PX_VALUE_KEYWORD 6 /* a word of the parameter's table, or its number */
#define PX_VALUE_BYTES 7   /* a byte array */
#define PX_VALUE_REAL 8    /* a number that may have a fraction */
PX_API PxHRESULT pxMemberParamValue(uint32_t index, uint32_t param, int32_t* valueType, int32_t* hasDefault,
                                    double* def, int32_t* hasLo, double* lo, int32_t* hasHi, double* hi);
/* Whether the member of a row is implemented (its calls reach the engine). */
PX_API int32_t pxMemberImplemented(uint32_t index);

/* The last failure of a member call on `object` (PX_ERR_*). */
PX_API int32_t pxLastError(PxObject* object, const char** text);

/* What the decoder warned about while loading the working image (truncated
 * data, corrupt segments), readable after a load that answered true: 1 and
 * the text in *text (UTF-8, valid until the next call on the object), or 0
 * and "" when it gave no warning. The option "fail_on" (PIXAVON_FAIL_ON,
 * the policy file's fail_on) = "truncated" makes a load of truncated data
 * fail instead, "warning" any load with a warning; "none" is the default. */
PX_API int32_t pxLastWarning(PxObject* object, const char** text);

/* Process-wide options of the extensions ("policy", "formats", "threads",
 * ...): a value set here wins over the environment variable PIXAVON_<NAME>.
 * PX_E_INVALIDARG for a malformed name or a value the option refuses. */
PX_API PxHRESULT pxSetOption(const char* name, const char* value);
/* Copies the option's value (set here, else from the environment) into
 * buffer as UTF-8 with a terminating NUL and returns its length; -1 when the
 * option is not set. A buffer too small receives a truncated value. */
PX_API int32_t pxGetOption(const char* name, char* buffer, uint32_t size);

/* A new, independent object holding a copy of `object`'s working image (its
 * pixels, metadata and ICC profile) and of every setting the object keeps:
 * formats, JPEG flags, web filter, pen, cursor, font (with a font file
 * loaded by LoadFont), background and transparency, the examined-file
 * record, a pending draft request and StreamLength. Later calls on either
 * object leave the other as it is. *copy receives the new object (released
 * with pxRelease) or NULL. PX_E_POINTER for a null argument, PX_E_OUTOFMEMORY
 * when the copy cannot be held (pxLastError of `object` tells why). Calls on
 * `object` from other threads wait while it is copied. */
PX_API PxHRESULT pxClone(PxObject* object, PxObject** copy);

/* Draft loading: the next load of `object` (file, stream, Base64 or URL)
 * decodes a JPEG at the smallest of the scales 1/1, 1/2, 1/4 and 1/8 that
 * still leaves the image at least `width` wide and `height` high (0 for one
 * side: any; 0 for both asks for nothing, so the load decodes in full).
 * The request serves that one load, whatever its format, and is then
 * forgotten; other formats load in full. The image's facts (Width, Height)
 * describe what was decoded. Pixels differ slightly from a full decode
 * followed by a resize. With the option "draft" = 1 (PIXAVON_DRAFT=1) the
 * shrinking whole-file members (FileThumbnail, FileResize) decode JPEG files
 * the same way. */
PX_API PxHRESULT pxDraft(PxObject* object, uint32_t width, uint32_t height);

/* Turns and mirrors the working image as its EXIF orientation (1-8) says, so
 * that it shows upright, and sets the tag to 1 (also in the Exif block that
 * JPEG and PNG output carry). 1 when done, also when there is no tag or it
 * is 1; 0 without an image (pxLastError tells why). With the option
 * "auto_orient" = 1 (PIXAVON_AUTO_ORIENT=1) every load does the same. */
PX_API int32_t pxAutoOrient(PxObject* object);
/* The same for a whole file, written to saveAs (NULL or "" rewrites the
 * file): a JPEG written as JPEG is turned by moving its compressed blocks,
 * with no loss (partial blocks at the right and bottom edges are trimmed,
 * as by the lossless members), and a JPEG without a tag, or with tag 1, is
 * left as it is (copied to saveAs); other formats are decoded, turned and
 * written again in their format. The working image is not touched. 1 when
 * done, 0 on failure (pxLastError tells why). */
PX_API int32_t pxFileAutoOrient(PxObject* object, const char* file, const char* saveAs);

/* Pixels without an encoded file. Rows run from the top; a pixel is R, G, B
 * (channels 3) or R, G, B, A (channels 4) bytes; `stride` is the byte
 * distance between rows (at least width * channels). pxGetPixels copies the
 * working image (Width x Height) into buffer, alpha 255 where the image has
 * none. pxSetPixels replaces the working image with a new one of width x
 * height, 24 bits for 3 channels and 32 bits for 4; on failure the working
 * image is kept. Both answer PX_S_OK, or an error status with the reason
 * recorded for pxLastError. */
PX_API PxHRESULT pxGetPixels(PxObject* object, uint8_t* buffer, size_t stride, uint32_t channels);
PX_API PxHRESULT pxSetPixels(PxObject* object, uint32_t width, uint32_t height, uint32_t channels,
                             const uint8_t* buffer, size_t stride);

/* Animations: the frames of an animated GIF (or, with the extended formats,
 * an animated WebP), each a whole picture (partial frames, disposal,
 * blending and transparency composited, 32 bits), with its delay in
 * milliseconds, and the loop count (how often it plays, 0: for ever; a GIF
 * without a looping extension reads 1 and is written without one). Any member works on a
 * frame: pxAnimationGetFrame makes frame `index` (0-based) the working
 * image of an object, as a load of that frame would; pxAnimationSetFrame
 * stores the object's working image back as frame `index` (index = the
 * number of frames appends one). pxAnimationSave / pxAnimationSaveToMemory
 * write an animated GIF (format 4, or 0 for the file name's extension),
 * each frame with a palette of its own and its transparency, or a lossless
 * animated WebP (format 30 or a .webp name, with the extended formats; all
 * frames the first frame's size). The policy bounds a load: at most
 * max_frames frames (1000 by default), frames x width x height within
 * max_input_pixels, max_call_seconds checked between frames; with
 * isolate_decoding on, a load is refused (the isolated decoder takes single
 * images). A load that fails answers NULL,
 * pxAnimationLastError(NULL, &text) then says why; calls that answer 0 or
 * an error status record why in the animation. pxAnimationSaveToMemory
 * stores the size in *size and copies the bytes when capacity allows. */
typedef struct PxAnimation PxAnimation;
PX_API PxAnimation* pxAnimationLoadFile(const char* file);
PX_API PxAnimation* pxAnimationLoadMemory(const uint8_t* data, size_t size);
PX_API void pxAnimationFree(PxAnimation* animation);
PX_API int32_t pxAnimationLastError(PxAnimation* animation, const char** text);
PX_API uint32_t pxAnimationFrames(PxAnimation* animation);
PX_API int32_t pxAnimationLoop(PxAnimation* animation);
PX_API int32_t pxAnimationSetLoop(PxAnimation* animation, int32_t loop);
PX_API int32_t pxAnimationDelay(PxAnimation* animation, uint32_t index);
PX_API int32_t pxAnimationSetDelay(PxAnimation* animation, uint32_t index, uint32_t milliseconds);
PX_API PxHRESULT pxAnimationGetFrame(PxAnimation* animation, uint32_t index, PxObject* object);
PX_API PxHRESULT pxAnimationSetFrame(PxAnimation* animation, uint32_t index, PxObject* object);
PX_API PxHRESULT pxAnimationSave(PxAnimation* animation, const char* file, int32_t format);
PX_API PxHRESULT pxAnimationSaveToMemory(PxAnimation* animation, int32_t format, uint8_t* buffer, size_t capacity,
                                         size_t* size);

/* The library's version, "MAJOR.MINOR.PATCH" (PIXAVON_VERSION_STRING of the
 * headers it was built with). */
PX_API const char* pxVersion(void);

#ifdef __cplusplus
}
#endif

#endif
