// The lossless JPEG transforms and crop over a file of the fuzzer's bytes.
// The first byte picks the operation and the crop rectangle.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "geometry/lossless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const std::string in = "/tmp/pixavon-fuzz-lossless-in-" + std::to_string(getpid()) + ".jpg";
  static const std::string out = "/tmp/pixavon-fuzz-lossless-out-" + std::to_string(getpid()) + ".jpg";
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  const uint8_t pick = data[0];
  if (pick & 0x80) {
    pixavon::JpegCropFile(in, out, pick & 7, (pick >> 3) & 7, 9 + (pick & 15), 9 + (pick & 15));
  } else {
    pixavon::JpegTransformFile(in, out, pixavon::LosslessOp(pick % 5));
  }
  std::remove(out.c_str());
  return 0;
}
