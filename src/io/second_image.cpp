/*
 * Turns one of five kinds of source into a bitmap of its own: file paths go to the file loader,
 * raw bytes and the bytes of decoded Base64 or of a download go to the memory loader, and
 * serialized streams go to ReadSerializedBitmap. Every loader gets false as its flag. Missing or
 * empty input gives null before any loader runs.
 */
#include "io/second_image.h"

#include <vector>

#include "engine/base64.h"
#include "io/guards.h"
#include "io/load.h"
#include "io/serialized.h"
#include "platform/http.h"
#include "platform/text.h"

namespace pixavon {

BitmapPtr LoadSecondImage(const SecondImageSource& s) {
  switch (s.kind) {
    case SecondImageSource::File:
      // An empty path is the only case this function itself records, as BadArgument.
      if (s.text.empty()) {
        NoteFailure(ErrorCode::BadArgument, "strFile is empty");
        return nullptr;
      }
      return LoadBitmapFromFile(s.text, false);
    case SecondImageSource::Stream:
      if (!s.data || s.size == 0) return nullptr;
      return LoadBitmapFromMemory(s.data, s.size, false);
    case SecondImageSource::SerializedStream:
      if (!s.data || s.size == 0) return nullptr;
      return ReadSerializedBitmap(s.data, s.size);
    case SecondImageSource::Base64: {
      std::vector<uint8_t> bytes;
      // Text that fails to decode and text that decodes to no bytes both give null.
      if (!DecodeBase64(s.text, bytes) || bytes.empty()) return nullptr;
      return LoadBitmapFromMemory(bytes.data(), bytes.size(), false);
    }
    case SecondImageSource::URL: {
      std::vector<uint8_t> body;
      if (!DownloadNoted(s.text, body)) return nullptr;
      return LoadBitmapFromMemory(body.data(), body.size(), false);
    }
  }
  // Reached only for a kind value outside the enum.
  return nullptr;
}

}  // namespace pixavon
