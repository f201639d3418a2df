// Calls per second of a cheap member (Width) through late binding and the C
// interface, on 1, 2 and 8 threads, each thread with its own object. Dispatch
// takes no lock shared between objects, so the rate per thread stays flat
// until the threads outnumber the cores.
#include <benchmark/benchmark.h>

#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

namespace {

using namespace pixavon;

void BM_WidthByInvoke(benchmark::State& state) {
  CPixavonImaging* img = nullptr;
  if (CreateInstance("Pixavon.Imaging", nullptr, &img) != PX_S_OK) {
    state.SkipWithError("no object");
    return;
  }
  Variant none = Missing();
  VARIANT_BOOL ok;
  img->Create(64, 48, none, none, none, none, &ok);
  int32_t id = -1;
  pxGetIDsOfNames("Width", &id);
  for (auto _ : state) {
    PxVariant result{};
    img->Invoke(id, PX_DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &result);
    benchmark::DoNotOptimize(result.u.lVal);
  }
  state.SetItemsProcessed(state.iterations());
  img->Release();
}
BENCHMARK(BM_WidthByInvoke)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

void BM_WidthByCInterface(benchmark::State& state) {
  PxObject* img = nullptr;
  if (pxCreateInstance("Pixavon.Imaging", nullptr, &img) != PX_S_OK) {
    state.SkipWithError("no object");
    return;
  }
  int32_t create = -1, width = -1;
  pxGetIDsOfNames("Create", &create);
  pxGetIDsOfNames("Width", &width);
  PxVariant args[2]{};
  args[0].vt = PX_VT_I4;
  args[0].u.lVal = 64;
  args[1].vt = PX_VT_I4;
  args[1].u.lVal = 48;
  PxVariant made{};
  pxInvoke(img, create, PX_DISPATCH_METHOD, args, 2, nullptr, 0, &made);
  for (auto _ : state) {
    PxVariant result{};
    pxInvoke(img, width, PX_DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &result);
    benchmark::DoNotOptimize(result.u.lVal);
  }
  state.SetItemsProcessed(state.iterations());
  pxRelease(img);
}
BENCHMARK(BM_WidthByCInterface)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

}  // namespace
