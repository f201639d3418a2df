// The load routine over bytes in memory: every format, page selection, the
// transparency and web-filter arguments, (for CMYK files) the RGB reload,
// and every frame of a GIF as an animation.
// The last byte picks the arguments; the bytes before it are the file (so a
// plain image file works as a seed: it only loses its last byte).
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "io/animation.h"
#include "io/load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t pick = data[size - 1];
  pixavon::CImagingEngine e;
  pixavon::ops::LoadFromStream(e, data, size - 1, pick & 7, (pick & 8) != 0, (pick & 16) != 0);
  if (pick & 32) pixavon::LoadBitmapFromMemory(data, size - 1, false);
  if (pick & 64) {
    pixavon::Animation animation;
    pixavon::LastError why;
    pixavon::LoadAnimation(data, size - 1, animation, why);
  }
  return 0;
}
