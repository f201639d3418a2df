/*
 * Reads metadata tags as text from FreeImage bitmaps. A key comes from ExifKey or from the caller
 * and goes through ReadExifText, which searches kModels in order and renders the first match under
 * g_renderLock. Store then puts the text into the engine buffer the ops function names, or clears
 * that buffer when there is no text. The three ops entry points differ only in where the bitmap
 * comes from: the working image, the examined file's record, or a file loaded just for the lookup.
 */
#include "io/exif.h"

#include <mutex>

#include "engine/properties.h"
#include "io/image_info.h"
#include "io/load.h"
#include "platform/text.h"

namespace pixavon {

namespace {

// FreeImage renders a tag into one buffer shared by the whole process, so the
// rendering and the copy of its text happen under one lock.
std::mutex g_renderLock;

// The search order for ReadExifText: a key held by two models is read from the earlier one.
constexpr FREE_IMAGE_MDMODEL kModels[] = {
    FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS,  FIMD_EXIF_MAKERNOTE, FIMD_EXIF_INTEROP,
    FIMD_IPTC,     FIMD_XMP,       FIMD_GEOTIFF,   FIMD_ANIMATION, FIMD_CUSTOM,
};

// An empty optional clears the buffer, and any text is moved in; the pointer returned is whatever
// the buffer call gives back.
const char16_t* Store(ResultText& buffer, std::optional<std::u16string> text) {
  if (!text) return ClearResult(buffer);
  return SetResult(buffer, std::move(*text));
}

}  // namespace

std::u16string_view ExifKey(ExifField field) {
  switch (field) {
    case ExifField::DateTaken: return u"DateTime";
    case ExifField::Copyright: return u"Copyright";
    case ExifField::HorizontalResolution: return u"XResolution";
    case ExifField::VerticalResolution: return u"YResolution";
    case ExifField::Compression: return u"Compression";
    case ExifField::ResolutionUnit: return u"ResolutionUnit";
    case ExifField::CompressedBitsPerPixel: return u"CompressedBitsPerPixel";
    case ExifField::Orientation: return u"Orientation";
    case ExifField::CameraMaker: return u"Make";
    case ExifField::CameraModel: return u"Model";
    case ExifField::FStop: return u"FNumber";
    case ExifField::ExposureTime: return u"ExposureTime";
    case ExifField::ExposureBias: return u"ExposureBiasValue";
    case ExifField::ISOSpeed: return u"ISOSpeedRatings";
    case ExifField::FocalLength: return u"FocalLength";
    case ExifField::MaxAperture: return u"MaxApertureValue";
    case ExifField::MeteringMode: return u"MeteringMode";
    case ExifField::SubjectDistance: return u"SubjectDistance";
    case ExifField::FlashMode: return u"Flash";
    case ExifField::FlashEnergy: return u"FlashEnergy";
    case ExifField::LightSource: return u"LightSource";
    case ExifField::ProgramMode: return u"ExposureProgram";
    case ExifField::Version: return u"ExifVersion";
  }
  // Reached only for a value outside the enumerators; its empty key makes ReadExifText give
  // nothing.
  return {};
}

std::optional<std::u16string> ReadExifText(FIBITMAP* bitmap, std::u16string_view key) {
  if (!bitmap || key.empty()) return std::nullopt;
  // A key with an embedded null would name another tag.
  if (key.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  std::string name = ToUtf8(key);
  for (FREE_IMAGE_MDMODEL model : kModels) {
    FITAG* tag = nullptr;
    // A model without the key is skipped, so the first model that holds it decides.
    if (!FreeImage_GetMetadata(model, bitmap, name.c_str(), &tag) || !tag) continue;
    std::lock_guard<std::mutex> lock(g_renderLock);
    // The lock is held through the conversion in the return below, because the rendered text lives
    // in the shared buffer. A tag that renders to null ends the search instead of trying later
    // models.
    const char* text = FreeImage_TagToString(model, tag, nullptr);
    if (!text) return std::nullopt;
    return ToUtf16(text);
  }
  return std::nullopt;
}

namespace ops {

const char16_t* GetExif(CImagingEngine& e, std::u16string_view strTag) {
  if (!IsLoaded(e)) return ClearResult(e.m_strResultExif);
  return Store(e.m_strResultExif, ReadExifText(e.m_pImage.get(), strTag));
}

const char16_t* GetExifFromInfo(CImagingEngine& e, std::u16string_view strTag) {
  // With no record the result is a null pointer and m_strExif is left as it was; a record without
  // an image has m_strExif cleared through Store.
  if (!e.m_pInfo) return nullptr;
  return Store(e.m_pInfo->m_strExif, ReadExifText(e.m_pInfo->m_pImage.get(), strTag));
}

const char16_t* GetExifFromFile(CImagingEngine& e, std::u16string_view strFile, std::u16string_view strTag,
                                bool bWebFilter) {
  // Empty arguments clear the result without loading the file; a failed load gives a null image
  // and so a cleared result.
  if (strFile.empty() || strTag.empty()) return ClearResult(e.m_strResultExif);
  BitmapPtr image = LoadImageOnly(LoadSource::File(strFile), bWebFilter);
  return Store(e.m_strResultExif, ReadExifText(image.get(), strTag));
}

}  // namespace ops
}  // namespace pixavon
