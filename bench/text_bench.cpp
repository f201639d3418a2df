// Benchmark cases of the text family.
//
// - A 40-character line at em size 24 (DejaVu Sans, anti-aliased) drawn on
//   the 12 MP and on the 0.8 MP photo: the plain draw renders only the area
//   the text touches, so both sizes cost about the same.
// - The same line with a border and the default shadow (path mode; the one
//   member with both fills with a gradient, here black to black) on the 12 MP
//   photo.
// - Measuring the line (GetTextWidth).
// scripts/bench-peers compares the drawing with ImageMagick's -annotate
// (comparisons text-plain and text-border-shadow).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "text/font_collection.h"
#include "text/text_render.h"

namespace {

using pxbench::BenchInput;

constexpr char16_t kLine[] = u"Pixavon Imaging draws text on 0123456789";  // 40 characters

void SetBenchFont(pixavon::CImagingEngine& e) {
  pixavon::FontSettingArgs a;
  a.face = u"DejaVu Sans";
  a.size = 24;
  a.antiAliasing = 1;
  pixavon::ops::SetFont(e, a);
}

pixavon::TextRequest Line() {
  pixavon::TextRequest r;
  r.text = kLine;
  r.nX = 100;
  r.nY = 100;
  return r;
}

void DrawLine(benchmark::State& state, const BenchInput* input, const pixavon::TextRequest& request) {
  bool failed = false;
  pxbench::OnEngine(state, *input, [&](pixavon::CImagingEngine& e) {
    if (e.m_nFontSize == 0) SetBenchFont(e);  // settings stay from one iteration to the next
    if (!failed && !pixavon::ops::DrawText(e, request)) {
      failed = true;
      state.SkipWithError("the text was not drawn (is DejaVu Sans installed?)");
    }
  });
}

void BM_DrawTextNormal(benchmark::State& state, const BenchInput* input) { DrawLine(state, input, Line()); }
BENCHMARK_CAPTURE(BM_DrawTextNormal, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawTextNormal, 0.8MP, &pxbench::kPhoto08MP)->Unit(benchmark::kMillisecond);

void BM_DrawTextBorderShadow(benchmark::State& state, const BenchInput* input) {
  pixavon::TextRequest r = Line();
  r.gradient = pixavon::TextGradient{0, 100, 0, 100, 0};
  r.border = pixavon::PenArgs{0x0000FF, 100, 0, 2, -1};
  r.shadow = pixavon::TextShadow{};
  DrawLine(state, input, r);
}
BENCHMARK_CAPTURE(BM_DrawTextBorderShadow, 12MP, &pxbench::kPhoto12MP)->Unit(benchmark::kMillisecond);

void BM_GetTextWidth(benchmark::State& state) {
  pixavon::CImagingEngine e;
  e.m_pImage.reset(FreeImage_Allocate(100, 100, 24));
  e.m_nFormat = 3;
  SetBenchFont(e);
  for (auto _ : state) benchmark::DoNotOptimize(pixavon::ops::GetTextWidth(e, kLine, 0, {}));
}
BENCHMARK(BM_GetTextWidth)->Unit(benchmark::kMicrosecond);

}  // namespace
