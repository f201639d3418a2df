// Cases of the geometry family. Resize and Rotate run on the 12-megapixel
// input, Skew (exact and slow by design) on a 400 x 300 picture; the same
// work done by ImageMagick is timed by scripts/bench-peers (resize-fit-*,
// rotate-30, skew-400x300), where Resize and Rotate are expected to be no
// slower than ImageMagick's.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "geometry/rotate.h"
#include "geometry/shear.h"
#include "geometry/skew.h"
#include "geometry/transforms.h"

namespace {

using pixavon::CImagingEngine;
namespace ops = pixavon::ops;

template <class Body>
void Member(benchmark::State& state, const pxbench::BenchInput& input, Body&& body) {
  pxbench::OnEngine(state, input, [&](CImagingEngine& e) {
    if (!body(e)) state.SkipWithError("the member failed");
  });
}

// Resize to fit 800 x 600 with each interpolation (Bicubic 0 ... NearestNeighbor 4).
void BM_ResizeFit800x600(benchmark::State& state) {
  const int32_t resample = int32_t(state.range(0));
  Member(state, pxbench::kPhoto12MP, [&](CImagingEngine& e) { return ops::Resize(e, 800, 600, 1, resample); });
}
BENCHMARK(BM_ResizeFit800x600)->ArgName("resample")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_Rotate30(benchmark::State& state) {
  Member(state, pxbench::kPhoto12MP, [](CImagingEngine& e) { return ops::Rotate(e, 30, 2, -1, -1); });
}
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);

void BM_Shear(benchmark::State& state) {
  const bool highQuality = state.range(0) != 0;
  Member(state, pxbench::kPhoto08MP, [&](CImagingEngine& e) { return ops::Shear(e, 40, 20, highQuality, -1, -1, {}); });
}
BENCHMARK(BM_Shear)->ArgName("hq")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The perspective of the peer comparison: left-bottom pulled in by 40, the
// right edge 30 down at the top and 30 up at the bottom.
void BM_Skew400x300(benchmark::State& state) {
  FIBITMAP* photo = pxbench::Decoded(pxbench::kPhoto08MP);
  static const pixavon::BitmapPtr small(photo ? FreeImage_Rescale(photo, 400, 300, FILTER_CATMULLROM) : nullptr);
  if (!small) {
    state.SkipWithError("the input cannot be made");
    return;
  }
  pixavon::SkewCorners corners;
  corners.leftBottomX = 40, corners.leftBottomY = 300;
  corners.rightTopX = 400, corners.rightTopY = 30;
  corners.rightBottomX = 360, corners.rightBottomY = 270;
  CImagingEngine e;
  for (auto _ : state) {
    state.PauseTiming();
    e.m_pImage.reset(FreeImage_Clone(small.get()));
    state.ResumeTiming();
    if (!ops::Skew(e, corners, -1, -1)) {
      state.SkipWithError("the member failed");
      break;
    }
  }
  state.counters["px/s"] = benchmark::Counter(400.0 * 300.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Skew400x300)->Unit(benchmark::kMillisecond);

}  // namespace
