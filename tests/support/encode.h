// A bitmap encoded in memory by FreeImage's own writer: the reference the
// loading, guard and writer tests build their files from.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace pixavon::test {

// The bytes FreeImage writes for `b` in format `fif` with `flags`; empty when
// the writer refuses.
inline std::vector<uint8_t> EncodeToMemory(FIBITMAP* b, FREE_IMAGE_FORMAT fif, int flags = 0) {
  std::vector<uint8_t> out;
  FIMEMORY* m = FreeImage_OpenMemory();
  if (FreeImage_SaveToMemory(fif, b, m, flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(m, &data, &size);
    out.assign(data, data + size);
  }
  FreeImage_CloseMemory(m);
  return out;
}

}  // namespace pixavon::test
