// Members of the histogram family: statistics over a range of byte values and
// the bar chart of the counts.
#include "adjust/histogram.h"
#include "component/frame.h"
#include "component/member_args.h"

namespace pixavon {

namespace {

// Builds the settings shared by every chart member. By default the width is 256, the height 100,
// both colours 0, the background opacity 0 and the graph opacity 100, and the channel is looked up
// in conv::kChannel with 7 as the fallback.
HistogramChart ChartArgs(const VARIANT& nWidth, const VARIANT& nHeight, const VARIANT& nBackgroundColor,
                         const VARIANT& nGraphColor, const VARIANT& nBackgroundOpacity, const VARIANT& nGraphOpacity,
                         const VARIANT& nChannel) {
  HistogramChart c;
  c.nWidth = conv::UInt(nWidth, 256);
  c.nHeight = conv::UInt(nHeight, 100);
  // Colours are converted as int32 and then cast to uint32_t, so a negative result keeps its bit
  // pattern; for example, -1 becomes 0xFFFFFFFF.
  c.nBackgroundColor = uint32_t(conv::Color(nBackgroundColor, 0));
  c.nGraphColor = uint32_t(conv::Color(nGraphColor, 0));
  c.nBackgroundOpacity = conv::Int(nBackgroundOpacity, 0);
  c.nGraphOpacity = conv::Int(nGraphOpacity, 100);
  c.nChannel = unsigned(conv::Lookup(nChannel, conv::kChannel, 7));
  return c;
}

}  // namespace

// PX_CHART expands to a ChartArgs call on the member's own fields, so each chart adapter's
// argument type must carry all seven chart fields.
#define PX_CHART \
  ChartArgs(a.nWidth, a.nHeight, a.nBackgroundColor, a.nGraphColor, a.nBackgroundOpacity, a.nGraphOpacity, a.nChannel)

// --- Statistics ---

PX_ADAPTER(GetHistogramAverage) {
  // The channel is cast to unsigned with no table lookup, unlike the chart's channel in ChartArgs.
  unsigned channel = unsigned(a.nChannel);
  // DoR4 returns the float result; Count and Pixels use DoValue instead.
  return DoR4(o, pReturn,
              [&](CImagingEngine& e) { return ops::GetHistogramAverage(e, a.nRangeFrom, a.nRangeTo, channel); });
}

PX_ADAPTER(GetHistogramCount) {
  unsigned channel = unsigned(a.nChannel);
  return DoValue(o, pReturn,
                 [&](CImagingEngine& e) { return ops::GetHistogramCount(e, a.nRangeFrom, a.nRangeTo, channel); });
}

PX_ADAPTER(GetHistogramMean) {
  // The mean takes only the range, with no channel argument.
  return DoR4(o, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramMean(e, a.nRangeFrom, a.nRangeTo); });
}

PX_ADAPTER(GetHistogramPercentile) {
  unsigned channel = unsigned(a.nChannel);
  return DoR4(o, pReturn,
              [&](CImagingEngine& e) { return ops::GetHistogramPercentile(e, a.nRangeFrom, a.nRangeTo, channel); });
}

PX_ADAPTER(GetHistogramPixels) {
  // Takes no range or channel; only the engine is passed.
  return DoValue(o, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramPixels(e); });
}

// --- Charts ---

PX_ADAPTER(SaveHistogramToImage) {
  HistogramChart chart = PX_CHART;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::SaveHistogramToImage(e, chart); });
}

PX_ADAPTER(InsertHistogram) {
  HistogramChart chart = PX_CHART;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::InsertHistogram(e, a.nLeft, a.nTop, chart); });
}

PX_ADAPTER(SaveHistogramToFile) {
  HistogramChart chart = PX_CHART;
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::SaveHistogramToFile(e, View(a.strFile), chart, a.nFormat, a.nBPP);
  });
}

PX_ADAPTER(SaveHistogramToStream) {
  HistogramChart chart = PX_CHART;
  // DoStream hands the op a byte vector to fill with the encoded chart.
  return DoStream(o, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::SaveHistogramToStream(e, chart, a.nFormat, a.nBPP, bytes);
  });
}

PX_ADAPTER(SaveHistogramToSerializedStream) {
  HistogramChart chart = PX_CHART;
  return DoStream(o, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::SaveHistogramToSerializedStream(e, chart, bytes);
  });
}

PX_ADAPTER(LoadHistogramFromFile) {
  HistogramChart chart = PX_CHART;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::LoadHistogramFromFile(e, View(a.strFile), chart); });
}

PX_ADAPTER(LoadHistogramFromStream) {
  // Stream loads build the chart inside the callback, so it is converted only when DoStreamArg
  // calls it with the stream's bytes.
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& bytes) {
    HistogramChart chart = PX_CHART;
    return ops::LoadHistogramFromStream(e, bytes.data, bytes.size, chart);
  });
}

PX_ADAPTER(LoadHistogramFromSerializedStream) {
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& bytes) {
    HistogramChart chart = PX_CHART;
    return ops::LoadHistogramFromSerializedStream(e, bytes.data, bytes.size, chart);
  });
}

PX_ADAPTER(LoadHistogramFromBase64) {
  HistogramChart chart = PX_CHART;
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::LoadHistogramFromBase64(e, View(a.strBase64), chart); });
}

PX_ADAPTER(LoadHistogramFromURL) {
  HistogramChart chart = PX_CHART;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::LoadHistogramFromURL(e, View(a.strURL), chart); });
}

#undef PX_CHART

}  // namespace pixavon
