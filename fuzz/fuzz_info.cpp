// File examination and EXIF texts: the bytes become a file (GetInfoFromFile
// and the EXIF members read paths), then the record and its tags are read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "io/exif.h"
#include "io/image_info.h"
#include "platform/text.h"

namespace {
std::string FilePath() {
  static std::string path = "/tmp/pixavon-fuzz-info-" + std::to_string(getpid());
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FilePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::u16string file = pixavon::ToUtf16(path);
  pixavon::CImagingEngine e;
  if (pixavon::ops::GetInfoFromFile(e, file, false)) {
    pixavon::ops::WidthFromInfo(e);
    for (const char16_t* tag : {u"DateTime", u"Make", u"GPSLatitude", u"Comment", u"MakerNote"})
      pixavon::ops::GetExifFromInfo(e, tag);
  }
  pixavon::ops::GetExifFromFile(e, file, u"Model", false);
  return 0;
}
