// Cases of the colour families on the 12-megapixel input: the table-driven
// members are judged against BM_TableLoop (bench_main.cpp) in the same run;
// the members that convert colour spaces per pixel against the peers'
// nearest operations (scripts/bench-peers).
#include <benchmark/benchmark.h>

#include "adjust/color_effects.h"
#include "adjust/histogram.h"
#include "adjust/hue.h"
#include "adjust/tone.h"
#include "bench_support.h"

namespace {

using pixavon::CImagingEngine;
namespace ops = pixavon::ops;

// Each iteration gives the body a fresh clone of the 12 MP input through OnEngine; a false result
// from the body reports the case as failed instead of letting it time normally.
template <class Body>
void Member(benchmark::State& state, Body&& body) {
  pxbench::OnEngine(state, pxbench::kPhoto12MP, [&](CImagingEngine& e) {
    if (!body(e)) state.SkipWithError("the member failed");
  });
}

// The macro defines BM_Name and registers it in milliseconds; Call is an expression over the
// engine e whose value must convert to bool, the member's success flag.
#define PX_ADJUST_CASE(Name, Call)                         \
  void BM_##Name(benchmark::State& state) {                \
    Member(state, [](CImagingEngine& e) { return Call; }); \
  }                                                        \
  BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)

// Table-driven.
PX_ADJUST_CASE(AdjustBrightness, ops::AdjustBrightness(e, 20, 7, {}));
PX_ADJUST_CASE(AdjustContrast, ops::AdjustContrast(e, 20, 7, {}));
PX_ADJUST_CASE(AdjustGamma, ops::AdjustGamma(e, 20, 7, {}));
PX_ADJUST_CASE(AdjustColorLevel, ops::AdjustColorLevel(e, 20, 230, 7, {}));
PX_ADJUST_CASE(Invert, ops::Invert(e, 7, {}));
PX_ADJUST_CASE(Grayscale, ops::Grayscale(e, {}));
PX_ADJUST_CASE(AdjustRGB, ops::AdjustRGB(e, 10, -10, 5, {}));
PX_ADJUST_CASE(Tint, ops::Tint(e, 0x3366CC, {}));
PX_ADJUST_CASE(Sepia, ops::Sepia(e, {}));
PX_ADJUST_CASE(ColorOverlay, ops::ColorOverlay(e, 0x3366CC, 40, {}));
// Unlike its neighbours, this member takes the settings braces before its last argument, a flag
// passed as true here.
PX_ADJUST_CASE(RedEyeCorrection, ops::RedEyeCorrection(e, {}, true));
PX_ADJUST_CASE(Channel, ops::Channel(e, 16, {}));
PX_ADJUST_CASE(AutoColorLevel, ops::AutoColorLevel(e, {}));
PX_ADJUST_CASE(AutoContrast, ops::AutoContrast(e, {}));
// The sixth argument is false here and true in the AdjustColorBalance case below; the two cases
// differ only in that flag, which puts them in different groups.
PX_ADJUST_CASE(AdjustColorBalanceFast, ops::AdjustColorBalance(e, 30, -20, 10, 1, false, {}));

// Colour-space conversions per pixel.
PX_ADJUST_CASE(AdjustHueSaturation, ops::AdjustHueSaturation(e, 30, 20, 10, {}));
PX_ADJUST_CASE(AdjustSaturation, ops::AdjustSaturation(e, 20, {}));
PX_ADJUST_CASE(Desaturate, ops::Desaturate(e, {}));
PX_ADJUST_CASE(AdjustColorBalance, ops::AdjustColorBalance(e, 30, -20, 10, 1, true, {}));
PX_ADJUST_CASE(AutoColorEnhance, ops::AutoColorEnhance(e, {}));

// Others.
PX_ADJUST_CASE(Dither, ops::Dither(e, {}));
// GetHistogramAverage returns a number, not a flag, so a result below zero counts as failure.
PX_ADJUST_CASE(GetHistogramAverage, ops::GetHistogramAverage(e, 0, 255, 7) >= 0);
PX_ADJUST_CASE(SaveHistogramToImage, ops::SaveHistogramToImage(e, pixavon::HistogramChart{}));

}  // namespace
