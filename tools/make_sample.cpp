// pixavon-make-sample: writes the bundled sample photo, a 1600 x 1200 JPEG of a
// photo-like scene made by our own generator (the same one the benchmarks use).
//   pixavon-make-sample OUT.jpg
#include <FreeImage.h>

#include <cstdio>

#include "inputs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pixavon-make-sample OUT.jpg\n");
    return 2;
  }
  FreeImage_Initialise(TRUE);
  FIBITMAP* photo = pxbench::RenderPhoto(1600, 1200);
  bool ok = photo && FreeImage_Save(FIF_JPEG, photo, argv[1], pxbench::kInputJpegFlags);
  if (photo) FreeImage_Unload(photo);
  FreeImage_DeInitialise();
  if (!ok) std::fprintf(stderr, "pixavon-make-sample: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
