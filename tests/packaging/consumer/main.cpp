// Makes an image through the installed C++ interface and prints its size.
#include <cstdio>

#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

int main() {
  using namespace pixavon;
  CPixavonImaging* img = nullptr;
  if (CreateInstance("Pixavon.Imaging", nullptr, &img) != PX_S_OK) return 1;
  VARIANT_BOOL ok = PX_VARIANT_FALSE;
  Variant none = Missing();
  img->Create(64, 48, none, none, none, none, &ok);
  unsigned int width = 0, height = 0;
  img->get_Width(&width);
  img->get_Height(&height);
  img->Release();
  std::printf("%s %ux%u\n", pxVersion(), width, height);
  return ok == PX_VARIANT_TRUE && width == 64 && height == 48 ? 0 : 1;
}
