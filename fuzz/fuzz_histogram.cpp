// Histogram loading from a stream and from a serialized stream, with the
// chart drawn from the fuzzer's first bytes.
#include <cstddef>
#include <cstdint>

#include "adjust/histogram.h"
#include "engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  pixavon::HistogramChart chart;
  chart.nWidth = 1 + data[0];
  chart.nHeight = 1 + data[1];
  chart.nChannel = data[2] & 31;
  pixavon::CImagingEngine e;
  if (data[3] & 1)
    pixavon::ops::LoadHistogramFromSerializedStream(e, data + 4, size - 4, chart);
  else
    pixavon::ops::LoadHistogramFromStream(e, data + 4, size - 4, chart);
  return 0;
}
