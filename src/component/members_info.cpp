// Members of file information and EXIF: the record of the last examined file
// (GetInfoFromFile, GetInfoFromURL and the *FromInfo properties), the one-shot
// Get*FromFile questions, and the EXIF texts of the working image, the record
// and files. bWebFilter arguments are inline flags with the default false.
#include "component/frame.h"
#include "component/member_args.h"
#include "io/exif.h"
#include "io/image_info.h"

namespace pixavon {

// --- The record ---

PX_ADAPTER(GetInfoFromFile) {
  // bWebFilter is passed on to the op along with the file; the *FromInfo properties below read the
  // record.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::GetInfoFromFile(e, View(a.strFile), a.bWebFilter); });
}

PX_ADAPTER(GetInfoFromURL) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::GetInfoFromURL(e, View(a.strURL), a.bWebFilter); });
}

// Each *FromInfo getter hands an ops accessor to the helper that matches its type: GetValue for
// integers, GetR4 for the megapixel float, GetBool for flags and GetText for strings.
HRESULT CPixavonImaging::get_FormatFromInfo(int* p) { return GetValue(*this, p, ops::FormatFromInfo); }
HRESULT CPixavonImaging::get_WidthFromInfo(unsigned int* p) { return GetValue(*this, p, ops::WidthFromInfo); }
HRESULT CPixavonImaging::get_HeightFromInfo(unsigned int* p) { return GetValue(*this, p, ops::HeightFromInfo); }
HRESULT CPixavonImaging::get_BitsPerPixelFromInfo(unsigned int* p) {
  return GetValue(*this, p, ops::BitsPerPixelFromInfo);
}
HRESULT CPixavonImaging::get_FramesFromInfo(unsigned int* p) { return GetValue(*this, p, ops::FramesFromInfo); }
// Megapixels come back as a single-precision float in a VARIANT.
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

#define PX_FROM_FILE(Name, Do)                                                                        \
  PX_ADAPTER(Name) {                                                                                  \
    return Do(o, pReturn, [&](CImagingEngine&) { return ops::Name(View(a.strFile), a.bWebFilter); }); \
  }
// Each line expands to an adapter named after its op, which calls ops::Name with the file and
// bWebFilter but not the engine. The second argument picks the result kind, so
// GetMegaPixelsFromFile returns a float through DoR4 and GetIsCMYKFromFile returns a bool through
// DoBool.
PX_FROM_FILE(GetWidthFromFile, DoValue)
PX_FROM_FILE(GetHeightFromFile, DoValue)
PX_FROM_FILE(GetBitsPerPixelFromFile, DoValue)
PX_FROM_FILE(GetFramesFromFile, DoValue)
PX_FROM_FILE(GetMegaPixelsFromFile, DoR4)
PX_FROM_FILE(GetIsCMYKFromFile, DoBool)
PX_FROM_FILE(GetIsAnimatedFromFile, DoBool)
PX_FROM_FILE(GetHasMultipleFramesFromFile, DoBool)
#undef PX_FROM_FILE

PX_ADAPTER(GetIsSupportedFromFile) {
  // Written out instead of using PX_FROM_FILE because this op also takes the engine.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::GetIsSupportedFromFile(e, View(a.strFile), a.bWebFilter); });
}

// --- EXIF ---

PX_ADAPTER(GetExif) {
  // The tag is passed as a view of strTag, the same form the record and file variants below use.
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetExif(e, View(a.strTag)); });
}

PX_ADAPTER(GetExifFromInfo) {
  // Reads the tag from the stored record instead of from the working image.
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetExifFromInfo(e, View(a.strTag)); });
}

PX_ADAPTER(GetExifFromFile) {
  return DoText(o, pReturn, [&](CImagingEngine& e) {
    // The file variant takes the file, the tag and bWebFilter, in that order.
    return ops::GetExifFromFile(e, View(a.strFile), View(a.strTag), a.bWebFilter);
  });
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

#define PX_EXIF_MEMBERS(F)                                                                          \
  HRESULT CPixavonImaging::get_Exif##F(BSTR* p) {                                                   \
    return GetText(*this, p, [](CImagingEngine& e) { return ops::Exif(e, ExifField::F); });         \
  }                                                                                                 \
  HRESULT CPixavonImaging::get_Exif##F##FromInfo(BSTR* p) {                                         \
    return GetText(*this, p, [](CImagingEngine& e) { return ops::ExifFromInfo(e, ExifField::F); }); \
  }                                                                                                 \
  PX_ADAPTER(GetExif##F##FromFile) {                                                                \
    return DoText(o, pReturn, [&](CImagingEngine& e) {                                              \
      return ops::GetExifFieldFromFile(e, View(a.strFile), ExifField::F, a.bWebFilter);             \
    });                                                                                             \
  }
// Expands three members per field, 69 in all. For DateTaken that gives get_ExifDateTaken,
// get_ExifDateTakenFromInfo and GetExifDateTakenFromFile, which pass ExifField::DateTaken to
// ops::Exif, ops::ExifFromInfo and ops::GetExifFieldFromFile respectively. Every name in
// PX_EXIF_FIELDS therefore needs an ExifField enumerator of the same name.
PX_EXIF_FIELDS(PX_EXIF_MEMBERS)
#undef PX_EXIF_MEMBERS

#undef PX_EXIF_FIELDS

}  // namespace pixavon
