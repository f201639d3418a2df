// The second image of the texture and mask-overlay members: read from a file,
// a byte stream, a serialized bitmap stream, Base64 text or a URL into a
// bitmap of its own with the image-only load (page 0, no web filter, no
// forced transparency), so that no engine field changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

struct SecondImageSource {
  enum Kind { File, Stream, SerializedStream, Base64, URL };
  Kind kind = File;
  std::u16string_view text;       // File, Base64, URL
  const uint8_t* data = nullptr;  // Stream, SerializedStream
  size_t size = 0;

  static SecondImageSource FromFile(std::u16string_view path) { return {File, path, nullptr, 0}; }
  static SecondImageSource FromStream(const uint8_t* d, size_t n) { return {Stream, {}, d, n}; }
  static SecondImageSource FromSerializedStream(const uint8_t* d, size_t n) { return {SerializedStream, {}, d, n}; }
  static SecondImageSource FromBase64(std::u16string_view text) { return {Base64, text, nullptr, 0}; }
  static SecondImageSource FromURL(std::u16string_view url) { return {URL, url, nullptr, 0}; }
};

// A 24-bit or 32-bit bitmap, or null when the source cannot be read or decoded.
BitmapPtr LoadSecondImage(const SecondImageSource& source);

}  // namespace pixavon
