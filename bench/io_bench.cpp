// Loading and saving: LoadFromFile followed by SaveToFile of a camera-sized
// JPEG, against the bare FreeImage load and save of the same file (the floor
// BM_FreeImageJpegRoundTrip), measured side by side in the same iterations.
// The goal: the ratio counter stays at or below 1.1.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_support.h"
#include "engine/properties.h"
#include "io/load.h"
#include "io/save.h"
#include "platform/text.h"

namespace {

using Clock = std::chrono::steady_clock;
using pxbench::BenchInput;

// The component's round trip: load, JPEG quality 90 (after the load, which
// resets it), save under a .jpg name.
bool ComponentRoundTrip(pixavon::CImagingEngine& engine, const std::u16string& in, const std::u16string& out) {
  if (!pixavon::ops::LoadFromFile(engine, in, 0, false, false)) return false;
  pixavon::ops::SetJPEGQuality(engine, 90);
  return pixavon::ops::SaveToFile(engine, std::u16string_view(out), 0, 0, {});
}

bool BareRoundTrip(const std::string& in, const std::string& out) {
  FIBITMAP* dib = FreeImage_Load(FIF_JPEG, in.c_str(), pxbench::kLoadJpegFlags);
  if (!dib) return false;
  const BOOL saved = FreeImage_Save(FIF_JPEG, dib, out.c_str(), pxbench::kSaveJpegFlags);
  FreeImage_Unload(dib);
  return saved;
}

// Iteration time is the component's round trip; "bare_ms" is the FreeImage
// floor timed in the same iterations, "ratio" the quotient of the two. The
// order alternates so that neither side always finds the file in a warmer cache.
void BM_LoadSaveJpeg(benchmark::State& state, const BenchInput* input) {
  const std::string in = pxbench::Input(*input);
  const std::string outOurs = pxbench::OutputPath(std::string("io-ours-") + input->name);
  const std::string outBare = pxbench::OutputPath(std::string("io-bare-") + input->name);
  const std::u16string in16 = pixavon::ToUtf16(in), out16 = pixavon::ToUtf16(outOurs);
  pixavon::CImagingEngine engine;
  double ours = 0, bare = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tBare = 0;
    for (int side = 0; side < 2; ++side) {
      const bool runOurs = (side == 0) == oursFirst;
      const Clock::time_point start = Clock::now();
      const bool ok = runOurs ? ComponentRoundTrip(engine, in16, out16) : BareRoundTrip(in, outBare);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!ok) {
        state.SkipWithError(runOurs ? "LoadFromFile or SaveToFile failed" : "the FreeImage round trip failed");
        return;
      }
      (runOurs ? tOurs : tBare) = seconds;
    }
    oursFirst = !oursFirst;
    ours += tOurs;
    bare += tBare;
    state.SetIterationTime(tOurs);
  }
  if (state.iterations() > 0 && bare > 0) {
    state.counters["bare_ms"] = bare * 1000.0 / double(state.iterations());
    state.counters["ratio"] = ours / bare;
  }
  pxbench::CountPixels(state, *input);
}
BENCHMARK_CAPTURE(BM_LoadSaveJpeg, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
