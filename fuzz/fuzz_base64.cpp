// Base64 text (as UTF-16, two bytes a character) and the load from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base64.h"
#include "engine/engine.h"
#include "io/load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  std::u16string narrow(data, data + size);  // the same bytes as plain characters
  std::vector<uint8_t> out;
  pixavon::DecodeBase64(text, out);
  pixavon::DecodeBase64(narrow, out);
  pixavon::CImagingEngine e;
  pixavon::ops::LoadFromBase64(e, narrow, 0, false, false);
  return 0;
}
