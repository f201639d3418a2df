// The points parser of the polygon and curve members.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i < size; ++i) text += char16_t(data[i] < 0x80 ? data[i] : 0x2000 + data[i]);
  pixavon::ParsePoints(text);
  return 0;
}
