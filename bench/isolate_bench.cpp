// What decoding in the isolated helper costs: LoadFromFile of the 12 MP
// photo-like JPEG in this process and with isolate_decoding on (one job in
// a child of the decoder server, input sealed into a memory file, bitmap and
// facts rebuilt from the reply), timed in alternating order in the same run. Prints the mean of
// each and the overhead; the goal is under 15 %. Then the same with one pass
// over every pixel after the load, and the helper's cost per job.
//
//   pixavon_isolate_bench [ITERATIONS] [INPUT_FOLDER]
#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inputs.h"
#include "io/decode.h"
#include "io/load.h"
#include "platform/options.h"
#include "platform/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// One load, and with `touch` one pass writing every pixel in place after it
// (so that a cost the load leaves for later, such as faults on first touch of
// the pixel memory, is counted).
double LoadSeconds(pixavon::CImagingEngine& engine, const std::u16string& path, bool isolated, bool touch = false) {
  pixavon::SetOption("isolate_decoding", isolated ? "1" : "0");
  const auto start = Clock::now();
  bool ok = pixavon::ops::LoadFromFile(engine, path, 0, false, false);
  if (ok && touch) ok = FreeImage_Invert(engine.m_pImage.get()) != FALSE;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "the %s load failed: %s\n", isolated ? "isolated" : "in-process",
                 engine.m_lastError.text.c_str());
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string folder = argc > 2 ? argv[2] : PIXAVON_BENCH_DEFAULT_INPUTS;
  pixavon::EnsureFreeImage();
  if (!pxbench::MakeInputs(folder)) return 1;
  const std::u16string path = pixavon::ToUtf16(pxbench::InputPath(folder, pxbench::kPhoto12MP));
  pixavon::CImagingEngine engine;
  // One of each first: page cache, decoder tables, the helper's libraries.
  LoadSeconds(engine, path, false);
  LoadSeconds(engine, path, true);
  double here = 0, isolated = 0;
  for (int i = 0; i < iterations; ++i) {
    const bool isolatedFirst = i % 2 == 1;
    const double a = LoadSeconds(engine, path, isolatedFirst);
    const double b = LoadSeconds(engine, path, !isolatedFirst);
    (isolatedFirst ? isolated : here) += a;
    (isolatedFirst ? here : isolated) += b;
  }
  here /= iterations;
  isolated /= iterations;
  std::printf("12 MP JPEG LoadFromFile, mean of %d loads each\n", iterations);
  std::printf("  in process  %8.2f ms\n", here * 1000);
  std::printf("  isolated    %8.2f ms\n", isolated * 1000);
  std::printf("  overhead    %8.2f ms (%+.1f %%)\n", (isolated - here) * 1000, (isolated / here - 1) * 100);

  double touchedHere = 0, touchedIsolated = 0;
  for (int i = 0; i < iterations; ++i) {
    const bool isolatedFirst = i % 2 == 1;
    const double a = LoadSeconds(engine, path, isolatedFirst, true);
    const double b = LoadSeconds(engine, path, !isolatedFirst, true);
    (isolatedFirst ? touchedIsolated : touchedHere) += a;
    (isolatedFirst ? touchedHere : touchedIsolated) += b;
  }
  touchedHere /= iterations;
  touchedIsolated /= iterations;
  std::printf("load and invert every pixel in place: in process %.2f ms, isolated %.2f ms (%+.1f %%)\n",
              touchedHere * 1000, touchedIsolated * 1000, (touchedIsolated / touchedHere - 1) * 100);

  // Where the time goes: one helper run for a header-only job (start-up,
  // sandbox, a reply of a few bytes) and for the whole decode.
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(pxbench::InputPath(folder, pxbench::kPhoto12MP).c_str(), "rb")) {
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  for (int flags : {JPEG_ACCURATE | JPEG_CMYK | FIF_LOAD_NOPIXELS, JPEG_ACCURATE | JPEG_CMYK}) {
    pixavon::DecodeJob job;
    job.fif = FIF_JPEG;
    job.flags = flags;
    double sums[2] = {0, 0};
    for (int i = 0; i < iterations; ++i) {
      for (int isolatedRun = 0; isolatedRun < 2; ++isolatedRun) {
        pixavon::SetOption("isolate_decoding", isolatedRun ? "1" : "0");
        pixavon::DecodeOutcome out;
        pixavon::LastError why;
        const auto start = Clock::now();
        pixavon::Decode(job, bytes.data(), bytes.size(), out, why);
        sums[isolatedRun] += std::chrono::duration<double>(Clock::now() - start).count();
      }
    }
    std::printf("%s job: in process %.2f ms, isolated %.2f ms\n",
                (flags & FIF_LOAD_NOPIXELS) ? "header-only" : "whole decode", sums[0] / iterations * 1000,
                sums[1] / iterations * 1000);
  }
  return 0;
}
