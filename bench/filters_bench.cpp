// Benchmark cases of the filter families.
//
// - The Gaussian blur on the 12 MP photo at radius 2, 9 (sigma about 3) and
//   100: the recursive filter costs the same for every radius.
// - The Gaussian blur of a 32-bit image (premultiplied alpha).
// - FilterMedian(5) and FilterOilPaint(2), the neighbourhood filters that
//   scripts/bench-peers compares with ImageMagick's -median and -paint.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/gaussian_blur.h"
#include "filters/convolution.h"
#include "filters/neighbourhood.h"

namespace {

using pxbench::BenchInput;

void BM_GaussianBlur(benchmark::State& state, const BenchInput* input) {
  const uint32_t radius = uint32_t(state.range(0));
  pxbench::OnClone(state, *input, [&](FIBITMAP* dib) {
    if (!pixavon::CGaussianBlur(dib, radius, radius).Apply()) state.SkipWithError("the blur failed");
  });
}
BENCHMARK_CAPTURE(BM_GaussianBlur, 12MP, &pxbench::kPhoto12MP)->Arg(2)->Arg(9)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_GaussianBlur32(benchmark::State& state, const BenchInput* input) {
  FIBITMAP* source = pxbench::Decoded(*input);
  if (!source) {
    state.SkipWithError("the input cannot be loaded");
    return;
  }
  const pixavon::BitmapPtr rgba(FreeImage_ConvertTo32Bits(source));
  for (auto _ : state) {
    state.PauseTiming();
    pixavon::BitmapPtr dib(FreeImage_Clone(rgba.get()));
    state.ResumeTiming();
    pixavon::CGaussianBlur(dib.get(), 9, 9).Apply();
  }
  pxbench::CountPixels(state, *input);
}
BENCHMARK_CAPTURE(BM_GaussianBlur32, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);

void BM_FilterBlurGaussianMember(benchmark::State& state, const BenchInput* input) {
  pxbench::OnEngine(state, *input, [](pixavon::CImagingEngine& e) { pixavon::ops::FilterBlurGaussian(e, 9, 9, {}); });
}
BENCHMARK_CAPTURE(BM_FilterBlurGaussianMember, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);

void BM_FilterMedian5(benchmark::State& state, const BenchInput* input) {
  pxbench::OnEngine(state, *input, [](pixavon::CImagingEngine& e) { pixavon::ops::FilterMedian(e, 5, {}); });
}
BENCHMARK_CAPTURE(BM_FilterMedian5, 0.8MP, &pxbench::kPhoto08MP)->Unit(benchmark::kMillisecond);

void BM_FilterOilPaint2(benchmark::State& state, const BenchInput* input) {
  pxbench::OnEngine(state, *input, [](pixavon::CImagingEngine& e) { pixavon::ops::FilterOilPaint(e, 2, {}); });
}
BENCHMARK_CAPTURE(BM_FilterOilPaint2, 0.8MP, &pxbench::kPhoto08MP)->Unit(benchmark::kMillisecond);

void BM_FilterSharpen(benchmark::State& state, const BenchInput* input) {
  pxbench::OnEngine(state, *input, [](pixavon::CImagingEngine& e) { pixavon::ops::FilterSharpen(e, {}); });
}
BENCHMARK_CAPTURE(BM_FilterSharpen, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);

}  // namespace
