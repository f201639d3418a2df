/*
 * Removes metadata from output images according to the policy's metadata level, either from a
 * FreeImage bitmap before it is written or from a JPEG file already on disk through exiv2. The
 * private level filters out identifying Exif tags, IPTC place datasets and XMP keys and keeps the
 * rest; the strip levels remove every metadata model and the thumbnail, and StripAll removes the
 * ICC profile too. Both entry points call InitialiseExiv2 before any exiv2 parsing.
 */
#include "io/metadata.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <mutex>
#include <string_view>

#include "io/orientation.h"

namespace pixavon {

namespace {

// Runs once per process even when several threads write at once: it mutes exiv2's log and sets up
// the XMP parser, which XmpParser::decode and encode need first.
void InitialiseExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

// Exif tags that identify a person, a place or one camera or picture.
bool PrivateExifTag(uint16_t id) {
  switch (id) {
    case 0x8825:  // GPS directory
    case 0x927C:  // maker note
    case 0xA420:  // ImageUniqueID
    case 0xA430:  // CameraOwnerName
    case 0xA431:  // BodySerialNumber
    case 0xA435:  // LensSerialNumber
    case 0xC62F:  // CameraSerialNumber (DNG)
      return true;
    default: return false;
  }
}

// IPTC datasets of record 2 that name a place: city, sub-location,
// province or state, country code and name.
bool PrivateIptcTag(uint16_t id) {
  // Each id holds the record in its high byte and the dataset in its low byte; the JPEG path
  // builds the same form as 0x0200 | dataset.
  return id == 0x025A || id == 0x025C || id == 0x025F || id == 0x0264 || id == 0x0265;
}

bool PrivateXmpKey(std::string_view key) {
  static constexpr std::string_view kPrefixes[] = {
      "Xmp.exif.GPS",
      "Xmp.exifEX.BodySerialNumber",
      "Xmp.exifEX.LensSerialNumber",
      "Xmp.exifEX.CameraOwnerName",
      "Xmp.exif.ImageUniqueID",
      "Xmp.aux.SerialNumber",
      "Xmp.aux.LensSerialNumber",
      "Xmp.aux.OwnerName",
      "Xmp.photoshop.City",
      "Xmp.photoshop.State",
      "Xmp.photoshop.Country",
      "Xmp.iptc.Location",
      "Xmp.iptc.CountryCode",
      "Xmp.iptcExt.LocationCreated",
      "Xmp.iptcExt.LocationShown",
      "Xmp.xmpMM.DocumentID",
      "Xmp.xmpMM.InstanceID",
      "Xmp.xmpMM.OriginalDocumentID",
      "Xmp.xmpMM.DerivedFrom",
      "Xmp.xmpMM.History",
      "Xmp.MicrosoftPhoto.LastKeywordXMP",
  };
  // A prefix match, so "Xmp.exif.GPS" also catches GPSLatitude and every other GPS key; substr
  // clamps, so a key shorter than a prefix just fails to match.
  for (std::string_view p : kPrefixes)
    if (key.substr(0, p.size()) == p) return true;
  return false;
}

// Exif keys (exiv2's names) that private removes: the GPS and maker-note
// groups and the identifying tags.
bool PrivateExifKey(const Exiv2::Exifdatum& d) {
  // Only the IFD groups listed here are filtered tag by tag; every other group is removed whole.
  const std::string group = d.groupName();
  if (group == "Image" || group == "Photo" || group == "Iop" || group == "Thumbnail" || group == "Image2" ||
      group == "Image3")
    return PrivateExifTag(d.tag());
  return true;  // GPSInfo, the maker notes' groups, anything else
}

// The Exif block (TIFF header first) without the private tags; empty when
// it cannot be read.
std::vector<uint8_t> PrivateExifBlock(const uint8_t* tiff, size_t size) {
  // Eight bytes is the smallest TIFF header, and the upper bound keeps the uint32_t cast below
  // from truncating.
  if (!tiff || size < 8 || size > 0xFFFF0000u) return {};
  try {
    Exiv2::ExifData exif;
    const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, tiff, uint32_t(size));
    // erase returns the following iterator, so only kept entries advance with std::next.
    for (auto it = exif.begin(); it != exif.end();) it = PrivateExifKey(*it) ? exif.erase(it) : std::next(it);
    Exiv2::Blob blob;
    // A block whose byte order could not be read is written back little-endian.
    Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, exif);
    return std::vector<uint8_t>(blob.begin(), blob.end());
  } catch (...) {
    // Any exiv2 exception gives an empty block, and MakePrivate then drops the raw Exif block
    // entirely.
    return {};
  }
}

std::string PrivateXmpPacket(const std::string& packet) {
  try {
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, packet) != 0) return {};
    for (auto it = xmp.begin(); it != xmp.end();) it = PrivateXmpKey(it->key()) ? xmp.erase(it) : std::next(it);
    // An empty result makes SetXmpPacket leave the bitmap with no XMP at all.
    if (xmp.empty()) return {};
    std::string out;
    if (Exiv2::XmpParser::encode(out, xmp, Exiv2::XmpParser::useCompactFormat) != 0) return {};
    return out;
  } catch (...) {
    return {};
  }
}

// The keys of one model's tags that `drop` picks.
template <typename F>
std::vector<std::string> KeysOf(FIBITMAP* b, FREE_IMAGE_MDMODEL model, F&& drop) {
  std::vector<std::string> keys;
  FITAG* tag = nullptr;
  FIMETADATA* find = FreeImage_FindFirstMetadata(model, b, &tag);
  if (!find) return keys;
  // Keys are only collected here and removed later by DropTags, so the model is not changed while
  // FreeImage_FindNextMetadata walks it.
  do {
    if (tag && FreeImage_GetTagKey(tag) && drop(tag)) keys.emplace_back(FreeImage_GetTagKey(tag));
  } while (FreeImage_FindNextMetadata(find, &tag));
  FreeImage_FindCloseMetadata(find);
  return keys;
}

void DropTags(FIBITMAP* b, FREE_IMAGE_MDMODEL model, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) FreeImage_SetMetadata(model, b, k.c_str(), nullptr);
}

void SetXmpPacket(FIBITMAP* b, const std::string& packet) {
  // Clears the whole XMP model first, so an empty packet removes it.
  FreeImage_SetMetadata(FIMD_XMP, b, nullptr, nullptr);
  if (packet.empty()) return;
  if (FITAG* tag = FreeImage_CreateTag()) {
    FreeImage_SetTagKey(tag, "XMLPacket");
    FreeImage_SetTagType(tag, FIDT_ASCII);
    // Count and length both include the terminating NUL.
    FreeImage_SetTagCount(tag, DWORD(packet.size() + 1));
    FreeImage_SetTagLength(tag, DWORD(packet.size() + 1));
    FreeImage_SetTagValue(tag, packet.c_str());
    FreeImage_SetMetadata(FIMD_XMP, b, "XMLPacket", tag);
    FreeImage_DeleteTag(tag);
  }
}

void MakePrivate(FIBITMAP* b) {
  // The Exif block the writers copy.
  FITAG* raw = nullptr;
  if (FreeImage_GetMetadata(FIMD_EXIF_RAW, b, "ExifRaw", &raw) && raw && FreeImage_GetTagValue(raw)) {
    const auto* data = static_cast<const uint8_t*>(FreeImage_GetTagValue(raw));
    size_t size = FreeImage_GetTagLength(raw);
    // FreeImage may keep the JPEG APP1 "Exif\0\0" prefix; it is skipped so the parser starts at
    // the TIFF header.
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) data += 6, size -= 6;
    const std::vector<uint8_t> block = PrivateExifBlock(data, size);
    // The old block is removed before the filtered one is attached, so a block that failed to
    // parse does not survive.
    FreeImage_SetMetadata(FIMD_EXIF_RAW, b, nullptr, nullptr);
    if (!block.empty()) AttachExifBlock(b, block.data(), block.size());
  }
  // The parsed tags (the TIFF writer and the EXIF members read them).
  FreeImage_SetMetadata(FIMD_EXIF_GPS, b, nullptr, nullptr);
  FreeImage_SetMetadata(FIMD_EXIF_MAKERNOTE, b, nullptr, nullptr);
  for (FREE_IMAGE_MDMODEL model : {FIMD_EXIF_MAIN, FIMD_EXIF_EXIF})
    DropTags(b, model, KeysOf(b, model, [](FITAG* t) { return PrivateExifTag(FreeImage_GetTagID(t)); }));
  DropTags(b, FIMD_IPTC, KeysOf(b, FIMD_IPTC, [](FITAG* t) { return PrivateIptcTag(FreeImage_GetTagID(t)); }));
  FITAG* xmp = nullptr;
  if (FreeImage_GetMetadata(FIMD_XMP, b, "XMLPacket", &xmp) && xmp && FreeImage_GetTagValue(xmp)) {
    const char* text = static_cast<const char*>(FreeImage_GetTagValue(xmp));
    // strnlen bounds the text by the tag length, in case the value has no NUL within it.
    SetXmpPacket(b, PrivateXmpPacket(std::string(text, strnlen(text, FreeImage_GetTagLength(xmp)))));
  }
}

void Strip(FIBITMAP* b, bool profileToo) {
  // Walks the models by their enum values from comments to raw Exif, which takes in every model in
  // between.
  for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
    FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(model), b, nullptr, nullptr);
  FreeImage_SetThumbnail(b, nullptr);
  if (profileToo) FreeImage_DestroyICCProfile(b);
}

}  // namespace

Policy::Metadata OutputMetadataLevel() { return CurrentPolicy()->metadata; }

void ApplyOutputMetadata(FIBITMAP* bitmap, Policy::Metadata level) {
  // Keep, or a null bitmap, leaves everything untouched.
  if (!bitmap || level == Policy::Metadata::Keep) return;
  InitialiseExiv2();
  if (level == Policy::Metadata::Private)
    MakePrivate(bitmap);
  else
    Strip(bitmap, level == Policy::Metadata::StripAll);
}

// Rewrites the file's metadata in place; Keep returns true without opening the file.
bool ApplyOutputMetadataToJpegFile(const std::string& path, Policy::Metadata level) {
  if (level == Policy::Metadata::Keep) return true;
  InitialiseExiv2();
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    // A file exiv2 cannot open gives false, as does any exception during reading or writing.
    if (!image.get()) return false;
    image->readMetadata();
    if (level == Policy::Metadata::Private) {
      Exiv2::ExifData& exif = image->exifData();
      for (auto it = exif.begin(); it != exif.end();) it = PrivateExifKey(*it) ? exif.erase(it) : std::next(it);
      Exiv2::XmpData& xmp = image->xmpData();
      for (auto it = xmp.begin(); it != xmp.end();) it = PrivateXmpKey(it->key()) ? xmp.erase(it) : std::next(it);
      Exiv2::IptcData& iptc = image->iptcData();
      for (auto it = iptc.begin(); it != iptc.end();)
        it = (it->record() == 2 && PrivateIptcTag(uint16_t(0x0200 | it->tag()))) ? iptc.erase(it) : std::next(it);
    } else {
      image->clearExifData();
      image->clearXmpData();
      image->clearXmpPacket();
      image->clearIptcData();
      image->clearComment();
      if (level == Policy::Metadata::StripAll) image->clearIccProfile();
    }
    // Nothing reaches the file until this call, so an exception earlier leaves it unchanged.
    image->writeMetadata();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace pixavon
