// Members of the format table: the working image's formats as names and MIME
// types, writability, translations between formats, names, MIME types and
// extensions, format detection of files, GUID texts and the file-name helpers.
#include "component/frame.h"
#include "component/invoker.h"
#include "engine/formats.h"

namespace pixavon {

namespace {
int FormatArg(const VARIANT& v) { return conv::Lookup(v, conv::kFormat, 0); }
}  // namespace

// --- The working image's formats ---

HRESULT CPixavonImaging::get_FormatAsString(BSTR* p) { return GetText(*this, p, ops::FormatAsString); }
HRESULT CPixavonImaging::get_FormatOriginalAsString(BSTR* p) { return GetText(*this, p, ops::FormatOriginalAsString); }
HRESULT CPixavonImaging::get_MIME(BSTR* p) { return GetText(*this, p, ops::MIME); }
HRESULT CPixavonImaging::get_IsSupported(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsSupported); }
HRESULT CPixavonImaging::get_IsSupportedOriginal(VARIANT_BOOL* p) {
  return GetBool(*this, p, ops::IsSupportedOriginal);
}

HRESULT CPixavonImaging::SetFormat(const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  int format = FormatArg(nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::SetFormat(e, format); });
}

HRESULT CPixavonImaging::SetFormatDefault(const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  int format = FormatArg(nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::SetFormatDefault(e, format); });
}

// --- Translations ---

HRESULT CPixavonImaging::GetFormatFromString(BSTR strFormat, int* pReturn) {
  return DoValue(*this, pReturn, [&](CImagingEngine&) { return ops::GetFormatFromString(View(strFormat)); });
}

HRESULT CPixavonImaging::GetFileExtensionFromFormat(const VARIANT& nFormat, BSTR* pReturn) {
  int format = FormatArg(nFormat);
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFileExtensionFromFormat(e, format); });
}

HRESULT CPixavonImaging::GetMIMEFromFormat(const VARIANT& nFormat, BSTR* pReturn) {
  int format = FormatArg(nFormat);
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetMIMEFromFormat(e, format); });
}

// --- Detection by path ---

HRESULT CPixavonImaging::GetFormatFromFile(BSTR strFile, int* pReturn) {
  return DoValue(*this, pReturn, [&](CImagingEngine&) { return ops::GetFormatFromFile(View(strFile)); });
}

HRESULT CPixavonImaging::GetFormatAsStringFromFile(BSTR strFile, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFormatAsStringFromFile(e, View(strFile)); });
}

// bWebFilter is part of the interface but does not change the answer.
HRESULT CPixavonImaging::GetMIMEFromFile(BSTR strFile, const VARIANT& bWebFilter, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetMIMEFromFile(e, View(strFile)); });
}

// --- GUIDs ---

HRESULT CPixavonImaging::GetGUID(const VARIANT& bSeparators, BSTR* pReturn) {
  bool separators = conv::Flag(bSeparators, false);
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetGUID(e, separators); });
}

HRESULT CPixavonImaging::GetFileFromFormat(const VARIANT& nFormat, BSTR* pReturn) {
  int format = FormatArg(nFormat);
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFileFromFormat(e, format); });
}

// --- Path parts of a given path ---

HRESULT CPixavonImaging::GetFileFolderFromFile(BSTR strFile, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFileFolderFromFile(e, View(strFile)); });
}
HRESULT CPixavonImaging::GetFileNameFromFile(BSTR strFile, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFileNameFromFile(e, View(strFile)); });
}
HRESULT CPixavonImaging::GetFileExtensionFromFile(BSTR strFile, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFileExtensionFromFile(e, View(strFile)); });
}
HRESULT CPixavonImaging::GetFileWithoutFolderFromFile(BSTR strFile, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetFileWithoutFolderFromFile(e, View(strFile)); });
}

// --- Path parts of the loaded file ---

HRESULT CPixavonImaging::get_FilePath(BSTR* p) { return GetText(*this, p, ops::FilePath); }
HRESULT CPixavonImaging::get_FileFolder(BSTR* p) { return GetText(*this, p, ops::FileFolder); }
HRESULT CPixavonImaging::get_FileName(BSTR* p) { return GetText(*this, p, ops::FileName); }
HRESULT CPixavonImaging::get_FileExtension(BSTR* p) { return GetText(*this, p, ops::FileExtension); }
HRESULT CPixavonImaging::get_FileWithoutFolder(BSTR* p) { return GetText(*this, p, ops::FileWithoutFolder); }
HRESULT CPixavonImaging::get_FilePathForWeb(BSTR* p) { return GetText(*this, p, ops::FilePathForWeb); }
HRESULT CPixavonImaging::get_FileWithoutFolderForWeb(BSTR* p) {
  return GetText(*this, p, ops::FileWithoutFolderForWeb);
}

static const BindingRegistrar kRegistrar{
    PX_BIND_GET(FormatAsString),
    PX_BIND_GET(FormatOriginalAsString),
    PX_BIND_GET(MIME),
    PX_BIND_GET(IsSupported),
    PX_BIND_GET(IsSupportedOriginal),
    PX_BIND(SetFormat),
    PX_BIND(SetFormatDefault),
    PX_BIND(GetFormatFromString),
    PX_BIND(GetFileExtensionFromFormat),
    PX_BIND(GetMIMEFromFormat),
    PX_BIND(GetFormatFromFile),
    PX_BIND(GetFormatAsStringFromFile),
    PX_BIND(GetMIMEFromFile),
    PX_BIND(GetGUID),
    PX_BIND(GetFileFromFormat),
    PX_BIND(GetFileFolderFromFile),
    PX_BIND(GetFileNameFromFile),
    PX_BIND(GetFileExtensionFromFile),
    PX_BIND(GetFileWithoutFolderFromFile),
    PX_BIND_GET(FilePath),
    PX_BIND_GET(FileFolder),
    PX_BIND_GET(FileName),
    PX_BIND_GET(FileExtension),
    PX_BIND_GET(FileWithoutFolder),
    PX_BIND_GET(FilePathForWeb),
    PX_BIND_GET(FileWithoutFolderForWeb),
};

}  // namespace pixavon
