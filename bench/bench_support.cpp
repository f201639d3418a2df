/*
 * Implements the pxbench helpers: the input folder chosen once from the environment, input paths,
 * a temporary output folder per process, a cache of decoded inputs, the px/s counter and loading a
 * clone into an engine. The folder and cache are function-local statics, built on first use and
 * released at exit. PutImage clones whatever Decoded returned, so it needs a non-null source.
 */
#include "bench_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/text.h"

#ifndef PIXAVON_BENCH_DEFAULT_INPUTS
#define PIXAVON_BENCH_DEFAULT_INPUTS "bench-inputs"
#endif

namespace pxbench {

const std::string& InputFolder() {
  static const std::string folder = [] {
    const char* env = std::getenv("PIXAVON_BENCH_INPUTS");
    // An empty variable counts as unset and falls back to the default folder.
    return std::string(env && *env ? env : PIXAVON_BENCH_DEFAULT_INPUTS);
  }();
  return folder;
}

std::string Input(const BenchInput& input) { return InputPath(InputFolder(), input); }

bool EnsureInputs() { return MakeInputs(InputFolder()); }

namespace {
// The temporary output folder; removed when the program ends.
struct OutputFolder {
  std::filesystem::path path;
  OutputFolder() {
    std::error_code ec;
    // The process id keeps concurrent runs apart; errors are swallowed into ec, so the folder may
    // not exist.
    path = std::filesystem::temp_directory_path(ec) / ("pixavon-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path, ec);
  }
  ~OutputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

std::string OutputPath(const std::string& name) {
  static const OutputFolder folder;
  return (folder.path / name).string();
}

FIBITMAP* Decoded(const BenchInput& input) {
  static std::map<std::string, pixavon::BitmapPtr> cache;
  const std::string path = Input(input);
  auto it = cache.find(path);
  if (it == cache.end()) {
    // A failed load is cached as null too, so it is not retried and every later call returns
    // nullptr.
    FIBITMAP* dib = FreeImage_Load(FIF_JPEG, path.c_str(), kLoadJpegFlags);
    it = cache.emplace(path, pixavon::BitmapPtr(dib)).first;
  }
  return it->second.get();
}

void CountPixels(benchmark::State& state, const BenchInput& input) {
  // For 4000 x 3000 pixels, 10 iterations in 2 seconds gives 60 million px/s, since kIsRate
  // divides by time.
  const double pixels = static_cast<double>(input.width) * static_cast<double>(input.height);
  state.counters["px/s"] =
      benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void PutImage(pixavon::CImagingEngine& engine, const BenchInput& input, FIBITMAP* source) {
  engine.m_pSurface.reset();
  engine.m_pImage.reset(FreeImage_Clone(source));
  engine.m_nFormat = 2;  // JPEG
  engine.m_nFormatOriginal = 2;
  engine.m_nBitsPerPixel = 24;
  engine.m_strFilePath = pixavon::ToUtf16(Input(input));
}

}  // namespace pxbench
