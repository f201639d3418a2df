// Members of the format table: the working image's formats as names and MIME
// types, writability, translations between formats, names, MIME types and
// extensions, format detection of files, GUID texts and the file-name helpers.
#include "component/frame.h"
#include "component/member_args.h"
#include "engine/formats.h"

namespace pixavon {

namespace {}  // namespace

// --- The working image's formats ---

HRESULT CPixavonImaging::get_FormatAsString(BSTR* p) { return GetText(*this, p, ops::FormatAsString); }
HRESULT CPixavonImaging::get_FormatOriginalAsString(BSTR* p) { return GetText(*this, p, ops::FormatOriginalAsString); }
HRESULT CPixavonImaging::get_MIME(BSTR* p) { return GetText(*this, p, ops::MIME); }
HRESULT CPixavonImaging::get_IsSupported(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsSupported); }
HRESULT CPixavonImaging::get_IsSupportedOriginal(VARIANT_BOOL* p) {
  return GetBool(*this, p, ops::IsSupportedOriginal);
}

PX_ADAPTER(SetFormat) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::SetFormat(e, a.nFormat); });
}

PX_ADAPTER(SetFormatDefault) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::SetFormatDefault(e, a.nFormat); });
}

// --- Translations ---

PX_ADAPTER(GetFormatFromString) {
  return DoValue(o, pReturn, [&](CImagingEngine&) { return ops::GetFormatFromString(View(a.strFormat)); });
}

PX_ADAPTER(GetFileExtensionFromFormat) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFileExtensionFromFormat(e, a.nFormat); });
}

PX_ADAPTER(GetMIMEFromFormat) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetMIMEFromFormat(e, a.nFormat); });
}

// --- Detection by path ---

PX_ADAPTER(GetFormatFromFile) {
  return DoValue(o, pReturn, [&](CImagingEngine&) { return ops::GetFormatFromFile(View(a.strFile)); });
}

PX_ADAPTER(GetFormatAsStringFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFormatAsStringFromFile(e, View(a.strFile)); });
}

// bWebFilter is part of the interface but does not change the answer.
PX_ADAPTER(GetMIMEFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetMIMEFromFile(e, View(a.strFile)); });
}

// --- GUIDs ---

PX_ADAPTER(GetGUID) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetGUID(e, a.bSeparators); });
}

PX_ADAPTER(GetFileFromFormat) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFileFromFormat(e, a.nFormat); });
}

// --- Path parts of a given path ---

PX_ADAPTER(GetFileFolderFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFileFolderFromFile(e, View(a.strFile)); });
}
PX_ADAPTER(GetFileNameFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFileNameFromFile(e, View(a.strFile)); });
}
PX_ADAPTER(GetFileExtensionFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFileExtensionFromFile(e, View(a.strFile)); });
}
PX_ADAPTER(GetFileWithoutFolderFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetFileWithoutFolderFromFile(e, View(a.strFile)); });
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

}  // namespace pixavon
