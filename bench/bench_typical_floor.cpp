// bench_typical_floor IN.jpg OUT.png: the floor of the typical request, a bare
// FreeImage program doing the same pixel work as the component: load the JPEG,
// apply one 256-entry brightness table (+20), fit into 800 x 600 with the
// Catmull-Rom filter and save as PNG. No text, no checks beyond the calls.
#include <FreeImage.h>

#include <algorithm>
#include <cstdio>

#include "inputs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_typical_floor IN.jpg OUT.png\n");
    return 2;
  }
  FreeImage_Initialise(FALSE);
  int status = 1;
  if (FIBITMAP* dib = FreeImage_Load(FIF_JPEG, argv[1], pxbench::kLoadJpegFlags)) {
    BYTE table[256];
    for (int i = 0; i < 256; ++i) table[i] = BYTE(std::min(255, i + 30 * (255 - i) / 200));
    unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib), step = FreeImage_GetBPP(dib) / 8;
    for (unsigned y = 0; y < h; ++y) {
      BYTE* p = FreeImage_GetScanLine(dib, int(y));
      for (unsigned x = 0; x < w; ++x, p += step) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
      }
    }
    unsigned tw = w, th = h;
    if (tw > 800) th = th * 800 / tw, tw = 800;
    if (th > 600) tw = tw * 600 / th, th = 600;
    if (FIBITMAP* small = FreeImage_Rescale(dib, int(tw), int(th), FILTER_CATMULLROM)) {
      if (FreeImage_Save(FIF_PNG, small, argv[2], 0)) status = 0;
      FreeImage_Unload(small);
    }
    FreeImage_Unload(dib);
  }
  FreeImage_DeInitialise();
  return status;
}
