// Benchmark cases of the drawing family.
//
// - 1000 anti-aliased filled ellipses of 50 x 50 pixels on the 12 MP photo,
//   spread over the whole image (the drawing surface renders each onto a
//   layer of the area it touches).
// - A flood fill of a one-colour 1000 x 1000 image (1 MP) from its centre.
// scripts/bench-peers compares the same work with ImageMagick's -draw
// (comparisons draw-ellipses and flood-fill).
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "draw/pixels.h"
#include "draw/shapes.h"

namespace {

using pxbench::BenchInput;

void BM_DrawEllipses1000(benchmark::State& state, const BenchInput* input) {
  const pixavon::ShapePaint paint = pixavon::ShapePaint::Filled(pixavon::FillArgs{0x3080F0, 100}, true);
  pxbench::OnEngine(state, *input, [&](pixavon::CImagingEngine& e) {
    const int w = int(input->width) - 50, h = int(input->height) - 50;
    for (int i = 0; i < 1000; ++i)
      if (!pixavon::ops::DrawEllipse(e, (i * 997) % w, (i * 613) % h, 50, 50, paint)) {
        state.SkipWithError("an ellipse failed");
        return;
      }
  });
  state.counters["ellipses/s"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_DrawEllipses1000, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);

void BM_FloodFill1MP(benchmark::State& state) {
  pixavon::CImagingEngine e;
  pixavon::FloodFillArgs args;
  args.nFillColor = 0x0000FF;
  for (auto _ : state) {
    state.PauseTiming();
    e.m_pImage.reset(FreeImage_Allocate(1000, 1000, 24));
    e.m_nFormat = 3;
    state.ResumeTiming();
    if (!pixavon::ops::DrawFloodFill(e, 500, 500, args)) state.SkipWithError("the fill failed");
  }
  state.counters["px/s"] = benchmark::Counter(double(state.iterations()) * 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloodFill1MP)->Unit(benchmark::kMillisecond);

}  // namespace
