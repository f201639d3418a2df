// The format table: the component's own numbering of image formats (0 unknown
// to 29, 30 to 37 with the extended formats), with each format's name, MIME type, file extension, FreeImage format
// and writability; format detection of a file by path; GUID texts; and the
// file-name helpers that take paths apart as text.
//
// Writability: 16 formats can be written. With the web filter on, only JPEG,
// PNG and GIF count as writable. Each use names the web-filter flag that
// applies: most members pass the engine's m_bWebFilter, while SetFormat,
// SetFormatDefault, Create, GetFileExtensionFromFormat, GetMIMEFromFormat and
// GetFileFromFormat always pass false.
//
// Paths: a separator is "\" or "/"; the extension of a name starts at its last
// ".". The path helpers work on the text only and never touch the file system.
// Where a scan reaches the start of the text without finding a separator, the
// start counts as one (the whole text is the file name, the folder is empty).
//
// Text results live in the engine's result buffers; a returned pointer stays
// valid until the same buffer is used again. nullptr is the null text.
#pragma once

#include <FreeImage.h>

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace pixavon::ops {

// Format values (the format keyword table of the converters uses the same numbers).
enum ImageFormat : int {
  kFormatUnknown = 0,
  kFormatBitmap = 1,
  kFormatJPEG = 2,
  kFormatPNG = 3,
  kFormatGIF = 4,
  kFormatTIFF = 5,
  kFormatHDR = 6,
  kFormatIcon = 7,
  kFormatPBM = 13,
  kFormatPBMRAW = 14,
  kFormatPGM = 17,
  kFormatPGMRAW = 18,
  kFormatPPM = 19,
  kFormatPPMRAW = 20,
  kFormatLast = 29,
  // The extended formats (option "formats" = "extended"; see ExtendedFormats).
  kFormatWebP = 30,
  kFormatJP2 = 31,
  kFormatJ2K = 32,
  kFormatEXR = 33,
  kFormatJXR = 34,
  kFormatRAW = 35,
  kFormatAVIF = 36,
  kFormatHEIC = 37,
  kFormatLastExtended = 37,
};

// True while the process option "formats" is "extended" (PIXAVON_FORMATS):
// the rows 30 to 37 then belong to the table, and loading, saving, detection
// and every member that takes or reports a format handle them like the
// others. Otherwise those values are outside the table.
bool ExtendedFormats();
// The last value of the table as it stands (29, or 37 with the extended formats).
int LastFormat();
// AVIF or HEIC: coded through libheif instead of FreeImage.
bool IsHeifFormat(int nFormat);
// The writer of nFormat takes a bitmap of this depth (FreeImage's answer, or
// 24 and 32 for AVIF and HEIC).
bool FormatWritesDepth(int nFormat, unsigned depth);

// --- The table, for every family ---

// Name (empty for 0 and for values outside 0 to 29).
std::u16string_view FormatName(int nFormat);
// MIME type ("application/octet-stream" for 0 and for values outside the table).
std::u16string_view FormatMIME(int nFormat);
// Extension with its dot (empty for 0 and for values outside the table).
std::u16string_view FormatExtension(int nFormat);
// FreeImage format of a value (FIF_UNKNOWN for 0 and values outside the table).
FREE_IMAGE_FORMAT FormatToFIF(int nFormat);
// Value of a FreeImage format; 0 for formats the table does not list.
int FormatFromFIF(FREE_IMAGE_FORMAT fif);
// JPEG, PNG or GIF.
bool IsWebFormat(int nFormat);
// The format can be written; with bWebFilter only the web formats can.
bool IsWritableFormat(int nFormat, bool bWebFilter);
// Format of a file by path: its signature first, then its extension; a format
// FreeImage cannot read counts as unknown. 0 for an empty path or an unknown
// format.
int DetectFileFormat(std::u16string_view path);
// AVIF or HEIC by the 'ftyp' box at the start of the bytes (with the
// extended formats only); else 0.
int HeifFormatOf(const uint8_t* data, size_t size);
// The format a file name's extension names (FreeImage's extension list, and
// .avif, .heic, .heif, .hif with the extended formats); 0 when none.
int FormatOfExtension(std::u16string_view path);
// Format of bytes in memory by their signature; 0 when unknown.
int DetectMemoryFormat(const uint8_t* data, size_t size);
// FreeImage's signature test answers PBM for every portable any-map: the
// magic number ("P1" to "P6") at the start of the content tells the six kinds
// apart. Any other format comes back unchanged.
int RefinePortableFormat(int format, const uint8_t* head, size_t size);

// --- Members ---

// The working image's formats (empty text when nothing is loaded).
const char16_t* FormatAsString(CImagingEngine& e);
const char16_t* FormatOriginalAsString(CImagingEngine& e);
const char16_t* MIME(CImagingEngine& e);
// Sets the output format (or the default output format) when it is writable
// without the web filter; SetFormat also needs a loaded image.
bool SetFormat(CImagingEngine& e, int nFormat);
bool SetFormatDefault(CImagingEngine& e, int nFormat);
// Loaded, and the output (or original) format is writable with the engine's web filter.
bool IsSupported(const CImagingEngine& e);
bool IsSupportedOriginal(const CImagingEngine& e);

// The value whose name equals the text (ASCII letter case ignored), else 0.
int GetFormatFromString(std::u16string_view strFormat);
// Extension or MIME type of nFormat when it is writable without the web
// filter, else of the current output format.
const char16_t* GetFileExtensionFromFormat(CImagingEngine& e, int nFormat);
const char16_t* GetMIMEFromFormat(CImagingEngine& e, int nFormat);

// Detection by path (see DetectFileFormat).
int GetFormatFromFile(std::u16string_view strFile);
const char16_t* GetFormatAsStringFromFile(CImagingEngine& e, std::u16string_view strFile);
const char16_t* GetMIMEFromFile(CImagingEngine& e, std::u16string_view strFile);

// A new random GUID in upper-case hexadecimal, 36 characters with separators
// or 32 without.
const char16_t* GetGUID(CImagingEngine& e, bool bSeparators);
// A GUID without separators followed by the extension of nFormat when it is
// writable without the web filter, else of the current output format.
const char16_t* GetFileFromFormat(CImagingEngine& e, int nFormat);

// Path parts of a given path.
const char16_t* GetFileFolderFromFile(CImagingEngine& e, std::u16string_view strFile);
const char16_t* GetFileNameFromFile(CImagingEngine& e, std::u16string_view strFile);
const char16_t* GetFileExtensionFromFile(CImagingEngine& e, std::u16string_view strFile);
const char16_t* GetFileWithoutFolderFromFile(CImagingEngine& e, std::u16string_view strFile);

// Path parts of the path the working image was loaded from (empty when there is none).
const char16_t* FilePath(CImagingEngine& e);
const char16_t* FileFolder(CImagingEngine& e);
const char16_t* FileName(CImagingEngine& e);
const char16_t* FileExtension(CImagingEngine& e);
const char16_t* FileWithoutFolder(CImagingEngine& e);
// That path, or its file name, with the extension of the current output format.
const char16_t* FilePathForWeb(CImagingEngine& e);
const char16_t* FileWithoutFolderForWeb(CImagingEngine& e);

}  // namespace pixavon::ops
