/*
 * Maps the component's integer format values to names, MIME types, extensions and FreeImage
 * formats through one table. It also detects a file's or a buffer's format and splits paths into
 * folder, name and extension. Values 0 to kFormatLast always come from kFormats; the AVIF, HEIC
 * and other extended rows exist only while the "formats" option is "extended", and any other value
 * reads as row 0. Text results go into the engine's result buffers, so a pointer returned earlier
 * stays valid only until the next call that stores into the same buffer.
 */
#include "engine/formats.h"

#include <sys/stat.h>
#include <uuid/uuid.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/properties.h"
#include "platform/files.h"
#include "platform/heif.h"
#include "platform/options.h"
#include "platform/text.h"

namespace pixavon::ops {

namespace {

// One format: writable means the component writes it, web means it passes the web filter.
struct FormatRow {
  std::u16string_view name;
  std::u16string_view mime;
  std::u16string_view extension;
  FREE_IMAGE_FORMAT fif;
  bool writable;
  bool web;
};

constexpr std::u16string_view kOctetStream = u"application/octet-stream";

// Indexed by the format value.
constexpr FormatRow kFormats[] = {
    {u"", kOctetStream, u"", FIF_UNKNOWN, false, false},
    {u"BITMAP", u"image/bmp", u".bmp", FIF_BMP, true, false},
    {u"JPEG", u"image/jpeg", u".jpg", FIF_JPEG, true, true},
    {u"PNG", u"image/png", u".png", FIF_PNG, true, true},
    {u"GIF", u"image/gif", u".gif", FIF_GIF, true, true},
    {u"TIFF", u"image/tiff", u".tif", FIF_TIFF, true, false},
    {u"HDR", kOctetStream, u".hdr", FIF_HDR, true, false},
    {u"ICON", u"image/vnd.microsoft.icon", u".ico", FIF_ICO, true, false},
    {u"PHOTOSHOP", u"image/vnd.adobe.photoshop", u".psd", FIF_PSD, false, false},
    {u"JNG", u"image/x-jng", u".jng", FIF_JNG, false, false},
    {u"KOALA", kOctetStream, u".koa", FIF_KOALA, false, false},
    {u"IFF", kOctetStream, u".iff", FIF_IFF, false, false},
    {u"MNG", u"video/x-mng", u".mng", FIF_MNG, false, false},
    {u"PBM", u"image/x-portable-bitmap", u".pbm", FIF_PBM, true, false},
    {u"PBMRAW", u"image/x-portable-bitmap", u".pbm", FIF_PBMRAW, true, false},
    {u"PCD", u"image/x-photo-cd", u".pcd", FIF_PCD, false, false},
    {u"PCX", kOctetStream, u".pcx", FIF_PCX, false, false},
    {u"PGM", u"image/x-portable-graymap", u".pgm", FIF_PGM, true, false},
    {u"PGMRAW", u"image/x-portable-graymap", u".pgm", FIF_PGMRAW, true, false},
    {u"PPM", u"image/x-portable-pixmap", u".ppm", FIF_PPM, true, false},
    {u"PPMRAW", u"image/x-portable-pixmap", u".ppm", FIF_PPMRAW, true, false},
    {u"RAS", u"image/x-cmu-raster", u".ras", FIF_RAS, false, false},
    {u"TARGA", u"image/x-targa", u".tga", FIF_TARGA, true, false},
    {u"WBMP", u"image/vnd.wap.wbmp", u".wbmp", FIF_WBMP, true, false},
    {u"CUT", kOctetStream, u".cut", FIF_CUT, false, false},
    {u"XBM", u"image/x-xbitmap", u".xbm", FIF_XBM, false, false},
    {u"XPM", u"image/x-xpixmap", u".xpm", FIF_XPM, true, false},
    {u"DDS", kOctetStream, u".dds", FIF_DDS, false, false},
    {u"FAXG3", kOctetStream, u".g3", FIF_FAXG3, false, false},
    {u"SGI", u"image/sgi", u".sgi", FIF_SGI, false, false},
};
// Each row's position is its format value, so a row added or removed out of order would shift
// every later value.
static_assert(std::size(kFormats) == kFormatLast + 1);

// Rows 30 and up, part of the table only with the extended formats. AVIF and
// HEIC have no FreeImage format: libheif codes them (platform/heif.h).
constexpr FormatRow kExtendedFormats[] = {
    {u"WEBP", u"image/webp", u".webp", FIF_WEBP, true, false},
    {u"JP2", u"image/jp2", u".jp2", FIF_JP2, true, false},
    {u"J2K", u"image/x-jp2-codestream", u".j2k", FIF_J2K, true, false},
    {u"EXR", u"image/x-exr", u".exr", FIF_EXR, true, false},
    {u"JXR", u"image/jxr", u".jxr", FIF_JXR, true, false},
    {u"RAW", u"image/x-dcraw", u".raw", FIF_RAW, false, false},
    {u"AVIF", u"image/avif", u".avif", FIF_UNKNOWN, true, false},
    {u"HEIC", u"image/heic", u".heic", FIF_UNKNOWN, true, false},
};
static_assert(std::size(kExtendedFormats) == kFormatLastExtended - kFormatLast);

// For example, with kFormatLast being 29, format 30 maps to kExtendedFormats[0] (WEBP) and 37 to
// HEIC. With the option off, negative values or values past the end give row 0, which has an empty
// name, octet-stream MIME, an empty extension and FIF_UNKNOWN, and is not writable.
const FormatRow& Row(int nFormat) {
  if (nFormat >= 0 && nFormat <= kFormatLast) return kFormats[nFormat];
  if (nFormat > kFormatLast && nFormat <= kFormatLastExtended && ExtendedFormats())
    return kExtendedFormats[nFormat - kFormatLast - 1];
  return kFormats[kFormatUnknown];
}

// Extensions of the extended formats besides the table's own.
int ExtendedFormatOfExtension(std::string_view ext) {
  std::string e;
  // Lowers ASCII letters only, so ".AVIF" matches but other case differences do not; `ext`
  // includes the dot.
  for (char c : ext) e += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  if (e == ".avif") return kFormatAVIF;
  if (e == ".heic" || e == ".heif" || e == ".hif") return kFormatHEIC;
  return kFormatUnknown;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Compares without ASCII case, so "jpeg" finds the "JPEG" row.
bool EqualsNoCase16(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

const char16_t* Store(ResultText& buffer, std::u16string_view text) { return SetResult(buffer, std::u16string(text)); }

// --- Path parts (text only) ---

constexpr size_t npos = std::u16string_view::npos;

size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

// Position of the dot that starts the extension of the last name, or npos.
size_t ExtensionDot(std::u16string_view path) {
  // A dot that lies before the last slash or backslash belongs to a folder: in "dir.x/file" there
  // is no extension.
  size_t dot = path.rfind(u'.');
  size_t sep = LastSeparator(path);
  if (dot == npos || (sep != npos && sep > dot)) return npos;
  return dot;
}

std::u16string_view FolderOf(std::u16string_view path) {
  size_t sep = LastSeparator(path);
  // Example "C:\img\a.b.jpg" gives "C:\img". A path without a separator, and also "/a.jpg", give
  // an empty folder.
  return sep == npos ? std::u16string_view() : path.substr(0, sep);
}

std::u16string_view WithoutFolderOf(std::u16string_view path) {
  size_t sep = LastSeparator(path);
  return sep == npos ? path : path.substr(sep + 1);
}

std::u16string_view NameOf(std::u16string_view path) {
  std::u16string_view name = WithoutFolderOf(path);
  // Cuts at the last dot of the last name, so "a.b.jpg" gives "a.b" and ".hidden" gives an empty
  // name.
  return name.substr(0, name.rfind(u'.'));  // npos keeps the whole name
}

std::u16string_view ExtensionOf(std::u16string_view path) {
  size_t dot = ExtensionDot(path);
  return dot == npos ? std::u16string_view() : path.substr(dot);
}

// The path the working image was loaded from; empty when there is none.
std::u16string_view LoadedPath(const CImagingEngine& e) {
  return e.m_strFilePath ? std::u16string_view(*e.m_strFilePath) : std::u16string_view();
}

}  // namespace

// --- The table ---

std::u16string_view FormatName(int nFormat) { return Row(nFormat).name; }
std::u16string_view FormatMIME(int nFormat) { return Row(nFormat).mime; }
std::u16string_view FormatExtension(int nFormat) { return Row(nFormat).extension; }
FREE_IMAGE_FORMAT FormatToFIF(int nFormat) { return Row(nFormat).fif; }

int FormatFromFIF(FREE_IMAGE_FORMAT fif) {
  // Checked first, so AVIF and HEIC, whose rows also carry FIF_UNKNOWN, are never found here.
  if (fif == FIF_UNKNOWN) return kFormatUnknown;
  const int last = LastFormat();
  // Returns the first row that matches, scanning only the rows the current option makes visible.
  for (int f = 1; f <= last; ++f)
    if (Row(f).fif == fif) return f;
  return kFormatUnknown;
}

bool ExtendedFormats() {
  // Parsed again only when an option was set since the last look.
  static std::atomic<uint64_t> seen{~uint64_t(0)};
  static std::atomic<bool> on{false};
  const uint64_t generation = OptionsGeneration();
  if (seen.load(std::memory_order_acquire) != generation) {
    std::optional<std::string> v = GetOption("formats");
    // Any value other than exactly "extended", or no option at all, turns the extended formats
    // off.
    on.store(v && *v == "extended", std::memory_order_relaxed);
    seen.store(generation, std::memory_order_release);
  }
  return on.load(std::memory_order_relaxed);
}

int LastFormat() { return ExtendedFormats() ? int(kFormatLastExtended) : int(kFormatLast); }

bool IsHeifFormat(int nFormat) { return (nFormat == kFormatAVIF || nFormat == kFormatHEIC) && ExtendedFormats(); }

bool FormatWritesDepth(int nFormat, unsigned depth) {
  // libheif formats are written only from 24- or 32-bit images. All other formats ask FreeImage
  // whether its plug-in writes that depth.
  if (IsHeifFormat(nFormat)) return depth == 24 || depth == 32;
  const FREE_IMAGE_FORMAT fif = FormatToFIF(nFormat);
  return fif != FIF_UNKNOWN && FreeImage_FIFSupportsWriting(fif) && FreeImage_FIFSupportsExportBPP(fif, int(depth));
}

// Checks the three values directly, independent of the option and the table.
bool IsWebFormat(int nFormat) { return nFormat == kFormatJPEG || nFormat == kFormatPNG || nFormat == kFormatGIF; }

bool IsWritableFormat(int nFormat, bool bWebFilter) {
  const FormatRow& row = Row(nFormat);
  // With the web filter only JPEG, PNG and GIF pass, since they are the only rows marked web.
  return bWebFilter ? row.web : row.writable;
}

int DetectFileFormat(std::u16string_view path) {
  // An embedded NUL would cut the path short in the UTF-8 C string passed on below.
  if (path.empty() || path.find(u'\0') != npos) return kFormatUnknown;
  EnsureFreeImage();
  std::string file = ToUtf8(path);
  FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
  // The signature is read only from a regular file: a pipe or device could
  // block the call or never end.
  struct stat st;
  const bool regular = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // The HEIF check needs up to 64 bytes of the file. If fopen fails, n stays 0.
  if (regular && ExtendedFormats()) {
    // AVIF and HEIC by their 'ftyp' box.
    uint8_t head[64];
    size_t n = 0;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
      n = std::fread(head, 1, sizeof head, f);
      std::fclose(f);
    }
    // A HEIF signature decides the answer even when libheif is unavailable, which then gives
    // unknown instead of falling through to FreeImage.
    if (int heif = HeifFormatOf(head, n); heif != kFormatUnknown) return HeifAvailable() ? heif : int(kFormatUnknown);
  }
  if (regular) fif = FreeImage_GetFileType(file.c_str(), 0);
  // FreeImage reports every portable any-map as PBM. The first two bytes, such as "P5", give the
  // exact variant through RefinePortableFormat.
  if (fif == FIF_PBM) {
    // The content says "portable any-map": its magic number says which.
    std::vector<unsigned char> head;
    ReadRegularFileHead(file, 2, head);  // never blocks on a pipe swapped in meanwhile
    return RefinePortableFormat(kFormatPBM, head.data(), head.size());
  }
  if (fif == FIF_UNKNOWN && ExtendedFormats()) {
    // AVIF and HEIC by the extension when the content says nothing.
    if (int heif = ExtendedFormatOfExtension(ToUtf8(ExtensionOf(path))); heif != kFormatUnknown)
      return HeifAvailable() ? heif : int(kFormatUnknown);
  }
  // Falls back to the extension, which is also the only test for a path that is not a regular
  // file.
  if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(file.c_str());
  // A format FreeImage knows but cannot read counts as unknown.
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return kFormatUnknown;
  return FormatFromFIF(fif);
}

int HeifFormatOf(const uint8_t* data, size_t size) {
  // With the extended formats off, no content is reported as AVIF or HEIC.
  if (!ExtendedFormats()) return kFormatUnknown;
  switch (HeifKindOf(data, size)) {
    case HeifKind::AVIF: return kFormatAVIF;
    case HeifKind::HEIC: return kFormatHEIC;
    default: return kFormatUnknown;
  }
}

int FormatOfExtension(std::u16string_view path) {
  // Looks at the extension only; the file is never opened.
  if (path.empty() || path.find(u'\0') != npos) return kFormatUnknown;
  if (ExtendedFormats())
    if (int f = ExtendedFormatOfExtension(ToUtf8(ExtensionOf(path))); f != kFormatUnknown) return f;
  EnsureFreeImage();
  return FormatFromFIF(FreeImage_GetFIFFromFilename(ToUtf8(path).c_str()));
}

int DetectMemoryFormat(const uint8_t* data, size_t size) {
  // The limit matches the 32-bit DWORD size that FreeImage_OpenMemory takes.
  if (!data || size == 0 || size > 0xFFFFFFFFull) return kFormatUnknown;
  EnsureFreeImage();
  if (int heif = HeifFormatOf(data, size); heif != kFormatUnknown) return HeifAvailable() ? heif : int(kFormatUnknown);
  // The cast only fits FreeImage's non-const parameter. The memory stream is closed before the
  // result is returned.
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
  if (!memory) return kFormatUnknown;
  const int format = FormatFromFIF(FreeImage_GetFileTypeFromMemory(memory, 0));
  FreeImage_CloseMemory(memory);
  return RefinePortableFormat(format, data, size);
}

int RefinePortableFormat(int format, const uint8_t* head, size_t size) {
  // Anything but a PBM answer, fewer than two bytes, or a first byte other than 'P' keeps the
  // given format.
  if (format != kFormatPBM || size < 2 || head[0] != 'P') return format;
  switch (head[1]) {
    case '2': return kFormatPGM;
    case '3': return kFormatPPM;
    case '4': return kFormatPBMRAW;
    case '5': return kFormatPGMRAW;
    case '6': return kFormatPPMRAW;
    // '1' and every unlisted second byte stay PBM.
    default: return kFormatPBM;
  }
}

// --- The working image's formats ---

const char16_t* FormatAsString(CImagingEngine& e) {
  // FormatAsString and FormatOriginalAsString share m_strResultFormat, so each overwrites the
  // other's text.
  if (!IsLoaded(e)) return ClearResult(e.m_strResultFormat);
  return Store(e.m_strResultFormat, FormatName(e.m_nFormat));
}

const char16_t* FormatOriginalAsString(CImagingEngine& e) {
  if (!IsLoaded(e)) return ClearResult(e.m_strResultFormat);
  return Store(e.m_strResultFormat, FormatName(e.m_nFormatOriginal));
}

const char16_t* MIME(CImagingEngine& e) {
  if (!IsLoaded(e)) return ClearResult(e.m_strResultMIME);
  // MIME and GetMIMEFromFormat share m_strResultMIME.
  return Store(e.m_strResultMIME, FormatMIME(e.m_nFormat));
}

bool SetFormat(CImagingEngine& e, int nFormat) {
  // Needs a working image and a writable format, judged without the web filter. Unknown, read-only
  // or hidden extended values are refused and leave m_nFormat unchanged.
  if (!IsLoaded(e) || !IsWritableFormat(nFormat, false)) return false;
  e.m_nFormat = nFormat;
  return true;
}

bool SetFormatDefault(CImagingEngine& e, int nFormat) {
  // Unlike SetFormat, this needs no working image.
  if (!IsWritableFormat(nFormat, false)) return false;
  e.m_nFormatDefault = nFormat;
  return true;
}

// Unlike SetFormat, this applies the engine's web filter.
bool IsSupported(const CImagingEngine& e) { return IsLoaded(e) && IsWritableFormat(e.m_nFormat, e.m_bWebFilter); }

bool IsSupportedOriginal(const CImagingEngine& e) {
  return IsLoaded(e) && IsWritableFormat(e.m_nFormatOriginal, e.m_bWebFilter);
}

// --- Translations between formats, names, MIME types and extensions ---

int GetFormatFromString(std::u16string_view strFormat) {
  // An empty text is refused here, since row 0's empty name would otherwise match it.
  if (strFormat.empty()) return kFormatUnknown;
  const int last = LastFormat();
  for (int f = 1; f <= last; ++f)
    if (EqualsNoCase16(strFormat, Row(f).name)) return f;
  return kFormatUnknown;
}

const char16_t* GetFileExtensionFromFormat(CImagingEngine& e, int nFormat) {
  // A format value that is not writable falls back to the working image's format, and to row 0's
  // empty extension when that is 0 too.
  int f = IsWritableFormat(nFormat, false) ? nFormat : e.m_nFormat;
  return Store(e.m_strResultExtension, FormatExtension(f));
}

const char16_t* GetMIMEFromFormat(CImagingEngine& e, int nFormat) {
  int f = IsWritableFormat(nFormat, false) ? nFormat : e.m_nFormat;
  return Store(e.m_strResultMIME, FormatMIME(f));
}

// --- Detection by path ---

int GetFormatFromFile(std::u16string_view strFile) { return DetectFileFormat(strFile); }

const char16_t* GetFormatAsStringFromFile(CImagingEngine& e, std::u16string_view strFile) {
  return Store(e.m_strResultFileFormat, FormatName(DetectFileFormat(strFile)));
}

const char16_t* GetMIMEFromFile(CImagingEngine& e, std::u16string_view strFile) {
  return Store(e.m_strResultFileMIME, FormatMIME(DetectFileFormat(strFile)));
}

// --- GUIDs ---

const char16_t* GetGUID(CImagingEngine& e, bool bSeparators) {
  uuid_t id;
  uuid_generate_random(id);
  // The fields of the 128-bit value: a 32-bit, two 16-bit and eight single bytes.
  unsigned data1 = unsigned(id[0]) << 24 | unsigned(id[1]) << 16 | unsigned(id[2]) << 8 | id[3];
  unsigned data2 = unsigned(id[4]) << 8 | id[5];
  unsigned data3 = unsigned(id[6]) << 8 | id[7];
  char text[40];
  int n = std::snprintf(
      text, sizeof text,
      bSeparators ? "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X" : "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
      data1, data2, data3, id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
  // With separators the text is 32 hex digits and 4 hyphens, so 36 characters; without them it is
  // 32. Any other count clears the result.
  if (n != (bSeparators ? 36 : 32)) return ClearResult(e.m_strResultGUID);
  return SetResult(e.m_strResultGUID, ToUtf16(std::string_view(text, size_t(n))));
}

const char16_t* GetFileFromFormat(CImagingEngine& e, int nFormat) {
  // GetGUID stores into m_strResultGUID, which the next line reads; the GUID result therefore
  // changes too.
  if (!GetGUID(e, false)) return ClearResult(e.m_strResultFile);
  int f = IsWritableFormat(nFormat, false) ? nFormat : e.m_nFormat;
  // Example: a PNG value gives 32 hex digits followed by ".png".
  return SetResult(e.m_strResultFile, *e.m_strResultGUID + std::u16string(FormatExtension(f)));
}

// --- Path parts of a given path ---

const char16_t* GetFileFolderFromFile(CImagingEngine& e, std::u16string_view strFile) {
  // An empty path gives the null text, whereas a path without a folder gives an empty text.
  if (strFile.empty()) return ClearResult(e.m_strResultFolder);
  return Store(e.m_strResultFolder, FolderOf(strFile));
}

const char16_t* GetFileNameFromFile(CImagingEngine& e, std::u16string_view strFile) {
  if (strFile.empty()) return ClearResult(e.m_strResultName);
  return Store(e.m_strResultName, NameOf(strFile));
}

const char16_t* GetFileExtensionFromFile(CImagingEngine& e, std::u16string_view strFile) {
  if (strFile.empty()) return ClearResult(e.m_strResultExtension);
  // GetFileExtensionFromFile and GetFileExtensionFromFormat share m_strResultExtension.
  return Store(e.m_strResultExtension, ExtensionOf(strFile));
}

const char16_t* GetFileWithoutFolderFromFile(CImagingEngine& e, std::u16string_view strFile) {
  if (strFile.empty()) return ClearResult(e.m_strResultWithoutFolder);
  return Store(e.m_strResultWithoutFolder, WithoutFolderOf(strFile));
}

// --- Path parts of the loaded file ---

const char16_t* FilePath(CImagingEngine& e) { return e.m_strFilePath ? e.m_strFilePath->c_str() : nullptr; }

// With no loaded path, each of these four passes an empty view and so returns the null text.
const char16_t* FileFolder(CImagingEngine& e) { return GetFileFolderFromFile(e, LoadedPath(e)); }
const char16_t* FileName(CImagingEngine& e) { return GetFileNameFromFile(e, LoadedPath(e)); }
const char16_t* FileExtension(CImagingEngine& e) { return GetFileExtensionFromFile(e, LoadedPath(e)); }
const char16_t* FileWithoutFolder(CImagingEngine& e) { return GetFileWithoutFolderFromFile(e, LoadedPath(e)); }

const char16_t* FilePathForWeb(CImagingEngine& e) {
  std::u16string_view path = LoadedPath(e);
  if (path.empty()) return ClearResult(e.m_strResultPathForWeb);
  // Swaps the loaded path's extension for the current format's: "/p/a.png" with format JPEG gives
  // "/p/a.jpg". A path without an extension gets one appended.
  std::u16string result(path.substr(0, ExtensionDot(path)));  // npos keeps the whole path
  result += FormatExtension(e.m_nFormat);
  return SetResult(e.m_strResultPathForWeb, std::move(result));
}

const char16_t* FileWithoutFolderForWeb(CImagingEngine& e) {
  std::u16string_view path = LoadedPath(e);
  // Shares m_strResultFile with GetFileFromFormat.
  if (path.empty()) return ClearResult(e.m_strResultFile);
  std::u16string result(NameOf(path));
  result += FormatExtension(e.m_nFormat);
  return SetResult(e.m_strResultFile, std::move(result));
}

}  // namespace pixavon::ops
