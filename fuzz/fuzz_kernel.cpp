// Kernel files of FilterCustomFromFile and FilterCustomFromURL.
#include <cstddef>
#include <cstdint>

#include "filters/convolution.h"

// Only a kernel that ParseKernelFile accepts is applied, on a small 9 x 7 24-bit image with a
// default Region.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixavon::Kernel5 kernel;
  int32_t scale = 0, offset = 0;
  if (pixavon::ParseKernelFile(data, size, kernel, scale, offset)) {
    pixavon::CImagingEngine e;
    e.m_pImage.reset(FreeImage_Allocate(9, 7, 24));
    pixavon::ops::FilterCustom(e, kernel, scale, offset, pixavon::Region{});
  }
  return 0;
}
