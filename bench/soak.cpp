// Soak: load -> adjust -> resize -> text -> save, 10 000 times on one object,
// printing the resident memory every 1 000 iterations. Memory that grows
// from one print to the next is a leak (or a cache without a bound).
//
//   pixavon_soak [ITERATIONS] [INPUT.jpg]
//
// Without an input, a 1032 x 774 photo-like JPEG from the benchmark inputs'
// generator is used. The figures of a run are in bench/README.md.
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inputs.h"
#include "pixavon/imaging.hpp"

namespace {

using pixavon::CPixavonImaging;
using pixavon::Variant;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

bool Call(CPixavonImaging& o, const char16_t* name, std::vector<Variant> args, Variant* result = nullptr) {
  int32_t id = 0;
  if (CPixavonImaging::GetIDsOfNames(name, &id) != PX_S_OK) return false;
  Variant r;
  if (o.Invoke(id, pixavon::DISPATCH_METHOD, args.data(), uint32_t(args.size()), nullptr, 0, &r) != PX_S_OK)
    return false;
  if (result) *result = std::move(r);
  return r.vt != PX_VT_BOOL || r.u.boolVal != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::atol(argv[1]) : 10000;
  std::vector<unsigned char> input;
  if (argc > 2) {
    std::ifstream f(argv[2], std::ios::binary);
    input.assign(std::istreambuf_iterator<char>(f), {});
  } else {
    FreeImage_Initialise(FALSE);
    FIBITMAP* photo = pxbench::RenderPhoto(1032, 774);
    FIMEMORY* m = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, photo, m, 90);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(m, &data, &size);
    input.assign(data, data + size);
    FreeImage_CloseMemory(m);
    FreeImage_Unload(photo);
  }
  if (input.empty()) {
    std::fprintf(stderr, "pixavon_soak: no input\n");
    return 2;
  }
  const Variant stream = Variant::Bytes(input.data(), input.size());
  CPixavonImaging* o = new CPixavonImaging();
  std::printf("iteration\tresident KiB\n0\t%ld\n", ResidentKiB());
  long failures = 0;
  for (long i = 1; i <= iterations; ++i) {
    Variant saved;
    const bool ok = Call(*o, u"LoadFromStream", {stream}) && Call(*o, u"AdjustBrightness", {Variant(int32_t(10))}) &&
                    Call(*o, u"AdjustContrast", {Variant(int32_t(15))}) &&
                    Call(*o, u"Resize", {Variant(uint32_t(640)), Variant(uint32_t(480))}) &&
                    Call(*o, u"DrawTextNormal",
                         {Variant(u"Soak 123"), Variant(int32_t(20)), Variant(int32_t(30)), pixavon::Missing(),
                          pixavon::Missing(), pixavon::Missing(), Variant(u"DejaVu Sans"), Variant(int32_t(24))}) &&
                    Call(*o, u"SaveToStream", {Variant(int32_t(2))}, &saved) && saved.ByteString().size() > 100;
    if (!ok) ++failures;
    if (i % 1000 == 0) {
      std::printf("%ld\t%ld\n", i, ResidentKiB());
      std::fflush(stdout);
    }
  }
  o->Release();
  std::printf("failures\t%ld\n", failures);
  return failures ? 1 : 0;
}
