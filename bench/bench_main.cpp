// pixavon_bench: Google Benchmark cases for Pixavon Imaging.
//
// The cases here are the floors the members are judged against: what the
// bare image library costs for a JPEG round trip, and what one pass of a
// 256-entry table over a 12-megapixel image costs. Family cases live in
// bench/<family>_bench.cpp and use the helpers of bench_support.h.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_support.h"
#include "engine/engine.h"

namespace {

using pxbench::BenchInput;

// Bare FreeImage: load the JPEG as the component loads it, save it at
// quality 90. The floor of LoadFromFile followed by SaveToFile.
void BM_FreeImageJpegRoundTrip(benchmark::State& state, const BenchInput* input) {
  const std::string in = pxbench::Input(*input);
  const std::string out = pxbench::OutputPath(std::string("roundtrip-") + input->name);
  for (auto _ : state) {
    FIBITMAP* dib = FreeImage_Load(FIF_JPEG, in.c_str(), pxbench::kLoadJpegFlags);
    if (!dib) {
      state.SkipWithError("the input cannot be loaded");
      break;
    }
    const BOOL saved = FreeImage_Save(FIF_JPEG, dib, out.c_str(), pxbench::kSaveJpegFlags);
    FreeImage_Unload(dib);
    if (!saved) {
      state.SkipWithError("the output cannot be written");
      break;
    }
  }
  pxbench::CountPixels(state, *input);
}
BENCHMARK_CAPTURE(BM_FreeImageJpegRoundTrip, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FreeImageJpegRoundTrip, 0.8MP, &pxbench::kPhoto08MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 256-entry table applied to every byte of a 24-bit 12 MP bitmap, row
// pointer taken once per row: the floor of the table-driven adjustments
// (brightness, contrast, gamma, levels, invert). The cost does not depend on
// the table's values, so the same bitmap is used for every iteration.
void BM_TableLoop(benchmark::State& state, const BenchInput* input) {
  FIBITMAP* source = pxbench::Decoded(*input);
  if (!source) {
    state.SkipWithError("the input cannot be loaded");
    return;
  }
  const pixavon::BitmapPtr dib(FreeImage_Clone(source));
  if (!dib) {
    state.SkipWithError("the input cannot be cloned");
    return;
  }
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i + i * 20 / 100 > 255 ? 255 : i + i * 20 / 100);
  benchmark::DoNotOptimize(table);
  const unsigned height = FreeImage_GetHeight(dib.get());
  const unsigned rowBytes = FreeImage_GetWidth(dib.get()) * 3;
  for (auto _ : state) {
    for (unsigned y = 0; y < height; ++y) {
      BYTE* p = FreeImage_GetScanLine(dib.get(), static_cast<int>(y));
      for (unsigned i = 0; i < rowBytes; ++i) p[i] = table[p[i]];
    }
    benchmark::ClobberMemory();
  }
  pxbench::CountPixels(state, *input);
}
BENCHMARK_CAPTURE(BM_TableLoop, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pixavon::EnsureFreeImage();
  if (!pxbench::EnsureInputs()) {
    std::fprintf(stderr, "pixavon_bench: the inputs cannot be made in %s\n", pxbench::InputFolder().c_str());
    return 1;
  }
  benchmark::AddCustomContext("inputs", pxbench::InputFolder());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
