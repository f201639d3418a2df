// Helpers for the Google Benchmark cases of pixavon_bench.
//
// Adding a case: write a function over benchmark::State in bench_main.cpp or
// in a family file bench/<family>_bench.cpp (picked up by CMake), and register
// it with BENCHMARK(...). The inputs are decoded once per process; a case that
// changes pixels works on a fresh clone per iteration, for example:
//
//   static void BM_AdjustBrightness(benchmark::State& state) {
//     pxbench::OnEngine(state, pxbench::kPhoto12MP, [](pixavon::CImagingEngine& e) {
//       pixavon::ops::AdjustBrightness(e, 20, 7, {});
//     });
//   }
//   BENCHMARK(BM_AdjustBrightness)->Unit(benchmark::kMillisecond);
//
// OnClone does the same with a bare FIBITMAP* for algorithm-level cases.
// Both report the pixel rate as the counter px/s. Cloning and unloading are
// outside the timed part; only the body is measured.
#pragma once

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "inputs.h"

namespace pxbench {

// The input folder: $PIXAVON_BENCH_INPUTS, else bench-inputs in the build folder.
const std::string& InputFolder();

// The path of an input in the input folder.
std::string Input(const BenchInput& input);

// Makes the inputs that are missing from the input folder (see inputs.h).
bool EnsureInputs();

// A path for a case's output file in a private temporary folder, made on
// first use and removed with everything in it when the program ends.
std::string OutputPath(const std::string& name);

// The decoded input, loaded on first use and kept for the life of the
// process (nullptr if it cannot be loaded). Read only: clone it to change it.
FIBITMAP* Decoded(const BenchInput& input);

// Reports the input's pixels per second over the iterations run (px/s).
void CountPixels(benchmark::State& state, const BenchInput& input);

// Runs body(FIBITMAP*) once per iteration on a fresh clone of the decoded
// input. The clone is unloaded after the body; the body must not unload it.
template <class Body>
void OnClone(benchmark::State& state, const BenchInput& input, Body&& body) {
  FIBITMAP* source = Decoded(input);
  if (!source) {
    state.SkipWithError("the input cannot be loaded");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    FIBITMAP* dib = FreeImage_Clone(source);
    state.ResumeTiming();
    body(dib);
    state.PauseTiming();
    FreeImage_Unload(dib);
    state.ResumeTiming();
  }
  CountPixels(state, input);
}

// Gives the engine a fresh clone of the decoded input as its working image,
// recorded as loading the JPEG records it (JPEG as the original and output
// format, 24 bits to write, the file's path). Other settings are left alone.
void PutImage(pixavon::CImagingEngine& engine, const BenchInput& input, FIBITMAP* source);

// Runs body(CImagingEngine&) once per iteration on an engine whose working
// image is a fresh clone of the decoded input. Settings that the body makes
// stay in the engine from one iteration to the next.
template <class Body>
void OnEngine(benchmark::State& state, const BenchInput& input, Body&& body) {
  FIBITMAP* source = Decoded(input);
  if (!source) {
    state.SkipWithError("the input cannot be loaded");
    return;
  }
  pixavon::CImagingEngine engine;
  for (auto _ : state) {
    state.PauseTiming();
    PutImage(engine, input, source);
    state.ResumeTiming();
    body(engine);
  }
  CountPixels(state, input);
}

}  // namespace pxbench
