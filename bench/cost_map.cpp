// bench_cost_map: the cost of every member that changes pixels, on the 12 MP
// photo, in nanoseconds per pixel, sorted, beside the bare cost of loading
// and saving the same picture.
//
//   bench_cost_map [--runs N] [--filter TEXT] [INPUT.jpg]
//
// Each case is one member call through the C interface, at its defaults or at
// one heavy setting, on a fresh copy of the decoded picture (reloaded from an
// uncompressed copy, outside the timed part). The figure is the fastest of N
// runs (default 3): on a shared machine the minimum is the figure least
// disturbed by other work. The thread count is the pool's (PIXAVON_THREADS).
// Beside the wall time, the process's CPU time of the same call (all threads):
// at one thread it is the figure that other work on the machine disturbs
// least, and against the wall time it shows how well the pool splits.
#include <pixavon/pixavon.h>

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "inputs.h"

namespace {

struct Case {
  const char* line;  // member name, then the arguments
};

// Members that change pixels: defaults first (a typical value for the
// arguments a member requires), then a heavy setting where one argument sets
// the cost. Text arguments are in double quotes.
const char* const kCases[] = {
    // Colour members
    "AdjustBrightness 20",
    "AdjustContrast 30",
    "AdjustGamma 150",
    "AdjustHue 40",
    "AdjustHueSaturation 30, 20, 10",
    "AdjustLightness 20",
    "AdjustSaturation 30",
    "AdjustRGB 10, -10, 20",
    "AdjustColorBalance 20, -10, 5",
    "AutoColorEnhance",
    "AutoColorLevel",
    "AutoContrast",
    "Desaturate",
    "Grayscale",
    "Invert",
    "Sepia",
    "Tint &HFF8000",
    "ColorTone &HFF8000",
    "Dither",
    "FilterPosterize",
    "FilterSolarize",
    "FilterThreshold 128",
    "FilterHalftone",
    "FilterVideo",
    // Kernels and neighbourhoods
    "FilterBlurGaussian 5, 5",
    "FilterBlurGaussian 50, 50",
    "FilterBlurAverage 5",
    "FilterBlurAverage 50",
    "FilterBlurSmooth",
    "FilterSharpen",
    "FilterSharpenMore",
    "FilterSharpenEdges",
    "FilterMeanRemoval",
    "FilterEdgeDetect",
    "FilterEmboss",
    "FilterEmboss 45",
    "FilterUnsharpMask 50, 5",
    "FilterUnsharpMask 100, 20",
    "FilterCustom 0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 2, 4, 2, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 16, 0",
    "FilterCustom 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 4, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 40, 0",
    "FilterMedian",
    "FilterMedian 9",
    "FilterDespeckle",
    "FilterOilPaint",
    "FilterOilPaint 4",
    "FilterSoftGlow 10, 10, 10",
    "FilterBlurZoom 10",
    "FilterBlurZoom 30",
    "FilterBlurRadial 10",
    "FilterBlurRadial 30",
    "FilterTileReflect",
    "FilterTileReflect 30, 20, 5",
    "FilterLensFlare 1000, 800",
    "FilterPixelate 8",
    "FilterPixelate 8, True",
    "FilterBlinds 20, 0, 0, &H000000",
    "FilterCheckerboard",
    "FilterOffset 100, 50",
    // Distortions
    "FilterLens",
    "FilterLens 100",
    "FilterLens 5, False",
    "FilterCylinder",
    "FilterCylinder True",
    "FilterStripe 10, 10",
    "FilterWhirl 45",
    "FilterWhirl 90, True",
    "FilterPinch 30",
    "FilterPinch 50",
    "FilterWhirlPinch 90, 50",
    "FilterFractalTrace 5",
    "FilterRipple 10, 10",
    "FilterWave 10, 10",
    "FilterIllusion 10",
    // Random members
    "FilterNoise",
    "FilterNoise 50, True",
    "FilterSplash",
    "FilterSplash 20",
    "FilterShift 10",
    // Geometry
    "Rotate 30",
    "RotateLeft",
    "Shear 20, 0",
    "Shear 20, 10, True",
    "Skew 0, 0, 100, 2900, 3900, 100, 4000, 3000",
    "FlipHorizontal",
    "FlipVertical",
    "Resize 800, 600",
    "Resize 8000, 6000",
    "Crop 100, 100, 3000, 2000",
    "Expand 4200, 3200",
    "Opacity 50",
    "RoundEdges 100",
    // Effects and drawing
    "EffectSoftenBorder",
    "EffectInnerBevel",
    "EffectInnerGlow",
    "EffectColorOverlay &HFF0000, 50",
    "EffectShadow",
    "EffectOuterGlow",
    "DrawRectangle 10, 10, 3000, 2000, &H3080F0, 50",
    "DrawEllipse 10, 10, 3000, 2000, &H3080F0, 50",
    "DrawBackground &HFFFFFF",
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

PxVariant Text(const std::string& s) {
  PxVariant v;
  PxVariantInit(&v);
  v.vt = PX_VT_BSTR;
  v.u.bstrVal = PxSysAllocStringUtf8(s.data(), s.size());
  return v;
}

// Splits "Name a, b, c" into the name and variants (integers, &H hex,
// True/False, "text"; an empty piece is a missing argument).
bool Parse(const std::string& line, std::string& name, std::vector<PxVariant>& args) {
  const size_t sp = line.find(' ');
  name = line.substr(0, sp);
  if (sp == std::string::npos) return true;
  std::string rest = line.substr(sp + 1);
  size_t at = 0;
  while (at <= rest.size()) {
    size_t comma = rest.find(',', at);
    if (comma == std::string::npos) comma = rest.size();
    std::string piece = rest.substr(at, comma - at);
    piece.erase(0, piece.find_first_not_of(' '));
    piece.erase(piece.find_last_not_of(' ') + 1);
    PxVariant v;
    PxVariantInit(&v);
    if (piece.empty()) {
      v.vt = PX_VT_ERROR;
      v.u.scode = PX_DISP_E_PARAMNOTFOUND;
    } else if (piece == "True" || piece == "False") {
      v.vt = PX_VT_BOOL;
      v.u.boolVal = piece == "True" ? PX_VARIANT_TRUE : 0;
    } else if (piece[0] == '"') {
      v = Text(piece.substr(1, piece.size() - 2));
    } else if (piece.rfind("&H", 0) == 0) {
      v.vt = PX_VT_I4;
      v.u.lVal = int32_t(std::strtol(piece.c_str() + 2, nullptr, 16));
    } else {
      v.vt = PX_VT_I4;
      v.u.lVal = int32_t(std::strtol(piece.c_str(), nullptr, 10));
    }
    args.push_back(v);
    at = comma + 1;
  }
  return true;
}

bool Call(PxObject* img, const std::string& name, std::vector<PxVariant>& args, bool quiet = false) {
  int32_t id = 0;
  if (pxGetIDsOfNames(name.c_str(), &id) != 0) {
    if (!quiet) std::fprintf(stderr, "cost map: no member %s\n", name.c_str());
    return false;
  }
  PxVariant result;
  PxVariantInit(&result);
  const PxHRESULT hr = pxInvoke(img, id, PX_DISPATCH_METHOD, args.data(), uint32_t(args.size()), nullptr, 0, &result);
  const bool ok = hr == 0 && !(result.vt == PX_VT_BOOL && result.u.boolVal == 0);
  PxVariantClear(&result);
  if (!ok && !quiet) {
    const char* why = nullptr;
    pxLastError(img, &why);
    std::fprintf(stderr, "cost map: %s failed (%s)\n", name.c_str(), why ? why : "no reason");
  }
  return ok;
}

bool CallLine(PxObject* img, const std::string& line) {
  std::string name;
  std::vector<PxVariant> args;
  Parse(line, name, args);
  const bool ok = Call(img, name, args);
  for (PxVariant& v : args) PxVariantClear(&v);
  return ok;
}

struct Row {
  std::string what;
  double ms, nsPerPixel, cpuMs;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string filter, input;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--filter") && i + 1 < argc)
      filter = argv[++i];
    else
      input = argv[i];
  }
  if (input.empty()) {
    const char* folder = std::getenv("PIXAVON_BENCH_INPUTS");
    input = std::string(folder ? folder : "bench-inputs") + "/photo-12mp.jpg";
  }
  PxObject* img = nullptr;
  if (pxCreateInstance("Pixavon.Imaging", nullptr, &img) != 0) return 1;
  const std::string dir = std::filesystem::temp_directory_path() / ("cost-map-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string bmp = dir + "/input.bmp", jpg = dir + "/out.jpg";
  const std::string load = "LoadFromFile \"" + input + "\"";
  if (!CallLine(img, load) || !CallLine(img, "SaveToFile \"" + bmp + "\"")) return 1;
  const double pixels = 4000.0 * 3000.0;

  auto best = [&](auto&& body) {
    int64_t m = INT64_MAX;
    for (int r = 0; r < runs; ++r) {
      const int64_t t0 = NowNs();
      if (!body()) return -1.0;
      m = std::min(m, NowNs() - t0);
    }
    return double(m);
  };
  const double loadNs = best([&] { return CallLine(img, load); });
  const double saveNs = best([&] { return CallLine(img, "SaveToFile \"" + jpg + "\""); });
  std::vector<Row> rows;
  for (const char* c : kCases) {
    if (!filter.empty() && std::string(c).find(filter) == std::string::npos) continue;
    int64_t m = INT64_MAX, cpu = INT64_MAX;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
      if (!CallLine(img, "LoadFromFile \"" + bmp + "\"")) return 1;
      const int64_t c0 = CpuNs(), t0 = NowNs();
      ok = CallLine(img, c);
      const int64_t t1 = NowNs(), c1 = CpuNs();
      m = std::min(m, t1 - t0);
      cpu = std::min(cpu, c1 - c0);
    }
    if (ok) rows.push_back({c, double(m) / 1e6, double(m) / pixels, double(cpu) / 1e6});
    std::fprintf(stderr, ".");
  }
  std::fprintf(stderr, "\n");
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.nsPerPixel > b.nsPerPixel; });
  char threads[32] = "";
  if (pxGetOption("threads", threads, sizeof threads) < 0) std::strcpy(threads, "default");
  std::printf("cost map: %s, 4000 x 3000, fastest of %d runs, threads %s\n", input.c_str(), runs, threads);
  std::printf("  %-48s %10s %10s %10s\n", "member", "ms", "ns/pixel", "cpu ms");
  std::printf("  %-48s %10.1f %10.1f\n", "(load the JPEG)", loadNs / 1e6, loadNs / pixels);
  std::printf("  %-48s %10.1f %10.1f\n", "(save as JPEG)", saveNs / 1e6, saveNs / pixels);
  for (const Row& r : rows) std::printf("  %-48s %10.1f %10.1f %10.1f\n", r.what.c_str(), r.ms, r.nsPerPixel, r.cpuMs);
  std::filesystem::remove_all(dir);
  pxRelease(img);
  return 0;
}
