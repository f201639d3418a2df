// Members of file information and EXIF: the record of the last examined file
// (GetInfoFromFile, GetInfoFromURL and the *FromInfo properties), the one-shot
// Get*FromFile questions, and the EXIF texts of the working image, the record
// and files. bWebFilter arguments are inline flags with the default false.
#include "component/frame.h"
#include "component/invoker.h"
#include "io/exif.h"
#include "io/image_info.h"

namespace pixavon {

namespace {
bool WebFilterArg(const VARIANT& v) { return conv::Flag(v, false); }
}  // namespace

// --- The record ---

HRESULT CPixavonImaging::GetInfoFromFile(BSTR strFile, const VARIANT& bWebFilter, VARIANT_BOOL* pReturn) {
  bool web = WebFilterArg(bWebFilter);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::GetInfoFromFile(e, View(strFile), web); });
}

HRESULT CPixavonImaging::GetInfoFromURL(BSTR strURL, const VARIANT& bWebFilter, VARIANT_BOOL* pReturn) {
  bool web = WebFilterArg(bWebFilter);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::GetInfoFromURL(e, View(strURL), web); });
}

HRESULT CPixavonImaging::get_FormatFromInfo(int* p) { return GetValue(*this, p, ops::FormatFromInfo); }
HRESULT CPixavonImaging::get_WidthFromInfo(unsigned int* p) { return GetValue(*this, p, ops::WidthFromInfo); }
HRESULT CPixavonImaging::get_HeightFromInfo(unsigned int* p) { return GetValue(*this, p, ops::HeightFromInfo); }
HRESULT CPixavonImaging::get_BitsPerPixelFromInfo(unsigned int* p) {
  return GetValue(*this, p, ops::BitsPerPixelFromInfo);
}
HRESULT CPixavonImaging::get_FramesFromInfo(unsigned int* p) { return GetValue(*this, p, ops::FramesFromInfo); }
HRESULT CPixavonImaging::get_MegaPixelsFromInfo(VARIANT* p) { return GetR4(*this, p, ops::MegaPixelsFromInfo); }
HRESULT CPixavonImaging::get_IsCMYKFromInfo(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsCMYKFromInfo); }
HRESULT CPixavonImaging::get_IsAnimatedFromInfo(VARIANT_BOOL* p) { return GetBool(*this, p, ops::IsAnimatedFromInfo); }
HRESULT CPixavonImaging::get_HasMultipleFramesFromInfo(VARIANT_BOOL* p) {
  return GetBool(*this, p, ops::HasMultipleFramesFromInfo);
}
HRESULT CPixavonImaging::get_IsSupportedFromInfo(VARIANT_BOOL* p) {
  return GetBool(*this, p, ops::IsSupportedFromInfo);
}
HRESULT CPixavonImaging::get_FormatAsStringFromInfo(BSTR* p) { return GetText(*this, p, ops::FormatAsStringFromInfo); }
HRESULT CPixavonImaging::get_MIMEFromInfo(BSTR* p) { return GetText(*this, p, ops::MIMEFromInfo); }
HRESULT CPixavonImaging::get_FilePathFromInfo(BSTR* p) { return GetText(*this, p, ops::FilePathFromInfo); }
HRESULT CPixavonImaging::get_FileFolderFromInfo(BSTR* p) { return GetText(*this, p, ops::FileFolderFromInfo); }
HRESULT CPixavonImaging::get_FileNameFromInfo(BSTR* p) { return GetText(*this, p, ops::FileNameFromInfo); }
HRESULT CPixavonImaging::get_FileExtensionFromInfo(BSTR* p) { return GetText(*this, p, ops::FileExtensionFromInfo); }
HRESULT CPixavonImaging::get_FileWithoutFolderFromInfo(BSTR* p) {
  return GetText(*this, p, ops::FileWithoutFolderFromInfo);
}

// --- One-shot questions about a file ---

#define PX_FROM_FILE(Name, Out, Do)                                                            \
  HRESULT CPixavonImaging::Name(BSTR strFile, const VARIANT& bWebFilter, Out pReturn) {        \
    bool web = WebFilterArg(bWebFilter);                                                       \
    return Do(*this, pReturn, [&](CImagingEngine&) { return ops::Name(View(strFile), web); }); \
  }
PX_FROM_FILE(GetWidthFromFile, unsigned int*, DoValue)
PX_FROM_FILE(GetHeightFromFile, unsigned int*, DoValue)
PX_FROM_FILE(GetBitsPerPixelFromFile, unsigned int*, DoValue)
PX_FROM_FILE(GetFramesFromFile, unsigned int*, DoValue)
PX_FROM_FILE(GetMegaPixelsFromFile, VARIANT*, DoR4)
PX_FROM_FILE(GetIsCMYKFromFile, VARIANT_BOOL*, DoBool)
PX_FROM_FILE(GetIsAnimatedFromFile, VARIANT_BOOL*, DoBool)
PX_FROM_FILE(GetHasMultipleFramesFromFile, VARIANT_BOOL*, DoBool)
#undef PX_FROM_FILE

HRESULT CPixavonImaging::GetIsSupportedFromFile(BSTR strFile, const VARIANT& bWebFilter, VARIANT_BOOL* pReturn) {
  bool web = WebFilterArg(bWebFilter);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::GetIsSupportedFromFile(e, View(strFile), web); });
}

// --- EXIF ---

HRESULT CPixavonImaging::GetExif(BSTR strTag, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetExif(e, View(strTag)); });
}

HRESULT CPixavonImaging::GetExifFromInfo(BSTR strTag, BSTR* pReturn) {
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::GetExifFromInfo(e, View(strTag)); });
}

HRESULT CPixavonImaging::GetExifFromFile(BSTR strFile, BSTR strTag, const VARIANT& bWebFilter, BSTR* pReturn) {
  bool web = WebFilterArg(bWebFilter);
  return DoText(*this, pReturn,
                [&](CImagingEngine& e) { return ops::GetExifFromFile(e, View(strFile), View(strTag), web); });
}

// The 23 named EXIF members, each in three forms: the working image, the
// record and a file.
// clang-format off
#define PX_EXIF_FIELDS(X)                                                                                   \
  X(DateTaken) X(Copyright) X(HorizontalResolution) X(VerticalResolution) X(Compression) X(ResolutionUnit)   \
  X(CompressedBitsPerPixel) X(Orientation) X(CameraMaker) X(CameraModel) X(FStop) X(ExposureTime)            \
  X(ExposureBias) X(ISOSpeed) X(FocalLength) X(MaxAperture) X(MeteringMode) X(SubjectDistance) X(FlashMode) \
  X(FlashEnergy) X(LightSource) X(ProgramMode) X(Version)
// clang-format on

#define PX_EXIF_MEMBERS(F)                                                                                            \
  HRESULT CPixavonImaging::get_Exif##F(BSTR* p) {                                                                     \
    return GetText(*this, p, [](CImagingEngine& e) { return ops::Exif(e, ExifField::F); });                           \
  }                                                                                                                   \
  HRESULT CPixavonImaging::get_Exif##F##FromInfo(BSTR* p) {                                                           \
    return GetText(*this, p, [](CImagingEngine& e) { return ops::ExifFromInfo(e, ExifField::F); });                   \
  }                                                                                                                   \
  HRESULT CPixavonImaging::GetExif##F##FromFile(BSTR strFile, const VARIANT& bWebFilter, BSTR* pReturn) {             \
    bool web = WebFilterArg(bWebFilter);                                                                              \
    return DoText(*this, pReturn,                                                                                     \
                  [&](CImagingEngine& e) { return ops::GetExifFieldFromFile(e, View(strFile), ExifField::F, web); }); \
  }
PX_EXIF_FIELDS(PX_EXIF_MEMBERS)
#undef PX_EXIF_MEMBERS

#define PX_EXIF_BINDINGS(F) PX_BIND_GET(Exif##F), PX_BIND_GET(Exif##F##FromInfo), PX_BIND(GetExif##F##FromFile),

static const BindingRegistrar kRegistrar{PX_BIND(GetInfoFromFile),
                                         PX_BIND(GetInfoFromURL),
                                         PX_BIND_GET(FormatFromInfo),
                                         PX_BIND_GET(WidthFromInfo),
                                         PX_BIND_GET(HeightFromInfo),
                                         PX_BIND_GET(BitsPerPixelFromInfo),
                                         PX_BIND_GET(FramesFromInfo),
                                         PX_BIND_GET(MegaPixelsFromInfo),
                                         PX_BIND_GET(IsCMYKFromInfo),
                                         PX_BIND_GET(IsAnimatedFromInfo),
                                         PX_BIND_GET(HasMultipleFramesFromInfo),
                                         PX_BIND_GET(IsSupportedFromInfo),
                                         PX_BIND_GET(FormatAsStringFromInfo),
                                         PX_BIND_GET(MIMEFromInfo),
                                         PX_BIND_GET(FilePathFromInfo),
                                         PX_BIND_GET(FileFolderFromInfo),
                                         PX_BIND_GET(FileNameFromInfo),
                                         PX_BIND_GET(FileExtensionFromInfo),
                                         PX_BIND_GET(FileWithoutFolderFromInfo),
                                         PX_BIND(GetWidthFromFile),
                                         PX_BIND(GetHeightFromFile),
                                         PX_BIND(GetBitsPerPixelFromFile),
                                         PX_BIND(GetFramesFromFile),
                                         PX_BIND(GetMegaPixelsFromFile),
                                         PX_BIND(GetIsCMYKFromFile),
                                         PX_BIND(GetIsAnimatedFromFile),
                                         PX_BIND(GetHasMultipleFramesFromFile),
                                         PX_BIND(GetIsSupportedFromFile),
                                         PX_BIND(GetExif),
                                         PX_BIND(GetExifFromInfo),
                                         PX_BIND(GetExifFromFile),
                                         PX_EXIF_FIELDS(PX_EXIF_BINDINGS)};

#undef PX_EXIF_BINDINGS
#undef PX_EXIF_FIELDS

}  // namespace pixavon
