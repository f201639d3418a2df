// The serialized bitmap stream reader.
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "io/serialized.h"

// The same bytes go through the plain stream reader and through the engine's load member.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixavon::ReadSerializedBitmap(data, size);
  pixavon::CImagingEngine e;
  pixavon::ops::LoadFromSerializedStream(e, data, size);
  return 0;
}
