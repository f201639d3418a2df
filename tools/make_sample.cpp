// pixavon-make-sample: writes the bundled sample photo, a 1600 x 1200 JPEG of a
// photo-like scene made by our own generator (the same one the benchmarks use),
// or the same scene at another size (the demo's 12 MP run of Draft).
//   pixavon-make-sample OUT.jpg [WIDTH HEIGHT]
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>

#include "inputs.h"

int main(int argc, char** argv) {
  unsigned long width = 1600, height = 1200;
  if (argc == 4) {
    char *endW = nullptr, *endH = nullptr;
    width = std::strtoul(argv[2], &endW, 10);
    height = std::strtoul(argv[3], &endH, 10);
    if (*endW || *endH) width = height = 0;
  }
  if ((argc != 2 && argc != 4) || width < 1 || height < 1 || width > 20000 || height > 20000) {
    std::fprintf(stderr, "usage: pixavon-make-sample OUT.jpg [WIDTH HEIGHT] (1 to 20000 pixels each)\n");
    return 2;
  }
  FreeImage_Initialise(TRUE);
  FIBITMAP* photo = pxbench::RenderPhoto(unsigned(width), unsigned(height));
  bool ok = photo && FreeImage_Save(FIF_JPEG, photo, argv[1], pxbench::kInputJpegFlags);
  if (photo) FreeImage_Unload(photo);
  FreeImage_DeInitialise();
  if (!ok) std::fprintf(stderr, "pixavon-make-sample: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
