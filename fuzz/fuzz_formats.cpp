// The decoders reached less often than the common ones, each chosen outright
// (no detection from the content): OpenEXR, JPEG 2000 (both wrappings),
// JPEG-XR, WebP, camera RAW, MNG and JNG, SGI, Koala, DDS, Photoshop, Targa,
// PCX, HDR, Fax G3, and AVIF/HEIC through libheif. The first byte picks the
// decoder; the rest is the file. The guards run first, as on every path, and
// a refused input goes no further. (PICT is left out: no path reads it, and
// its reader loops for ever on an 83-byte file the first minute found; the
// guards refuse it outright.)
#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "engine/formats.h"
#include "io/decode.h"
#include "io/guards.h"
#include "io/load.h"

namespace {

constexpr FREE_IMAGE_FORMAT kFormats[] = {
    FIF_EXR, FIF_J2K,   FIF_JP2, FIF_JXR, FIF_WEBP,  FIF_RAW, FIF_MNG, FIF_JNG,
    FIF_SGI, FIF_KOALA, FIF_DDS, FIF_PSD, FIF_TARGA, FIF_PCX, FIF_HDR, FIF_FAXG3,
};
constexpr size_t kCount = sizeof kFormats / sizeof kFormats[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FreeImage_Initialise(FALSE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t pick = data[0];
  const uint8_t* file = data + 1;
  const size_t n = size - 1;
  if (pick % (kCount + 1) == kCount) {  // AVIF and HEIC
    pixavon::DecodeHeifBitmap(file, n);
    return 0;
  }
  const FREE_IMAGE_FORMAT fif = kFormats[pick % (kCount + 1)];
  pixavon::LastError why;
  if (!pixavon::GuardDecoderInput(pixavon::ops::FormatFromFIF(fif), fif, 0, file, n, why)) return 0;
  pixavon::DecodeJob job;
  job.fif = fif;
  pixavon::DecodeOutcome out;
  pixavon::DecodeHere(job, file, n, out);
  return 0;
}
