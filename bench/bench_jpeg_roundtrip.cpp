// bench_jpeg_roundtrip IN OUT: loads the JPEG IN with FreeImage and saves it
// as the JPEG OUT (quality 90, 4:2:0), the settings the peers are given in
// scripts/bench-peers. Exit status 0 on success, 1 on failure.
#include <FreeImage.h>

#include <cstdio>

#include "inputs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_jpeg_roundtrip IN.jpg OUT.jpg\n");
    return 2;
  }
  FreeImage_Initialise(FALSE);
  int status = 1;
  if (FIBITMAP* dib = FreeImage_Load(FIF_JPEG, argv[1], pxbench::kLoadJpegFlags)) {
    if (FreeImage_Save(FIF_JPEG, dib, argv[2], pxbench::kSaveJpegFlags)) status = 0;
    FreeImage_Unload(dib);
  }
  if (status != 0) std::fprintf(stderr, "bench_jpeg_roundtrip: %s -> %s failed\n", argv[1], argv[2]);
  FreeImage_DeInitialise();
  return status;
}
