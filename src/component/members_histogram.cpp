// Members of the histogram family: statistics over a range of byte values and
// the bar chart of the counts.
#include "adjust/histogram.h"
#include "component/frame.h"
#include "component/invoker.h"

namespace pixavon {

namespace {

HistogramChart ChartArgs(const VARIANT& nWidth, const VARIANT& nHeight, const VARIANT& nBackgroundColor,
                         const VARIANT& nGraphColor, const VARIANT& nBackgroundOpacity, const VARIANT& nGraphOpacity,
                         const VARIANT& nChannel) {
  HistogramChart c;
  c.nWidth = conv::UInt(nWidth, 256);
  c.nHeight = conv::UInt(nHeight, 100);
  c.nBackgroundColor = uint32_t(conv::Color(nBackgroundColor, 0));
  c.nGraphColor = uint32_t(conv::Color(nGraphColor, 0));
  c.nBackgroundOpacity = conv::Int(nBackgroundOpacity, 0);
  c.nGraphOpacity = conv::Int(nGraphOpacity, 100);
  c.nChannel = unsigned(conv::Lookup(nChannel, conv::kChannel, 7));
  return c;
}

}  // namespace

#define PX_CHART_PARAMS                                                                                       \
  const VARIANT &nWidth, const VARIANT &nHeight, const VARIANT &nBackgroundColor, const VARIANT &nGraphColor, \
      const VARIANT &nBackgroundOpacity, const VARIANT &nGraphOpacity, const VARIANT &nChannel
#define PX_CHART ChartArgs(nWidth, nHeight, nBackgroundColor, nGraphColor, nBackgroundOpacity, nGraphOpacity, nChannel)

// --- Statistics ---

HRESULT CPixavonImaging::GetHistogramAverage(const VARIANT& nRangeFrom, const VARIANT& nRangeTo,
                                             const VARIANT& nChannel, VARIANT* pReturn) {
  uint32_t from = conv::UInt(nRangeFrom, 0), to = conv::UInt(nRangeTo, 255);
  unsigned channel = unsigned(conv::Lookup(nChannel, conv::kChannel, 7));
  return DoR4(*this, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramAverage(e, from, to, channel); });
}

HRESULT CPixavonImaging::GetHistogramCount(const VARIANT& nRangeFrom, const VARIANT& nRangeTo, const VARIANT& nChannel,
                                           unsigned int* pReturn) {
  uint32_t from = conv::UInt(nRangeFrom, 0), to = conv::UInt(nRangeTo, 255);
  unsigned channel = unsigned(conv::Lookup(nChannel, conv::kChannel, 7));
  return DoValue(*this, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramCount(e, from, to, channel); });
}

HRESULT CPixavonImaging::GetHistogramMean(const VARIANT& nRangeFrom, const VARIANT& nRangeTo, VARIANT* pReturn) {
  uint32_t from = conv::UInt(nRangeFrom, 0), to = conv::UInt(nRangeTo, 255);
  return DoR4(*this, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramMean(e, from, to); });
}

HRESULT CPixavonImaging::GetHistogramPercentile(const VARIANT& nRangeFrom, const VARIANT& nRangeTo,
                                                const VARIANT& nChannel, VARIANT* pReturn) {
  uint32_t from = conv::UInt(nRangeFrom, 0), to = conv::UInt(nRangeTo, 255);
  unsigned channel = unsigned(conv::Lookup(nChannel, conv::kChannel, 7));
  return DoR4(*this, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramPercentile(e, from, to, channel); });
}

HRESULT CPixavonImaging::GetHistogramPixels(const VARIANT& nRangeFrom, const VARIANT& nRangeTo, unsigned int* pReturn) {
  return DoValue(*this, pReturn, [&](CImagingEngine& e) { return ops::GetHistogramPixels(e); });
}

// --- Charts ---

HRESULT CPixavonImaging::SaveHistogramToImage(PX_CHART_PARAMS, VARIANT_BOOL* pReturn) {
  HistogramChart chart = PX_CHART;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::SaveHistogramToImage(e, chart); });
}

HRESULT CPixavonImaging::InsertHistogram(int nLeft, int nTop, PX_CHART_PARAMS, VARIANT_BOOL* pReturn) {
  HistogramChart chart = PX_CHART;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::InsertHistogram(e, nLeft, nTop, chart); });
}

HRESULT CPixavonImaging::SaveHistogramToFile(BSTR strFile, PX_CHART_PARAMS, const VARIANT& nFormat, const VARIANT& nBPP,
                                             VARIANT_BOOL* pReturn) {
  HistogramChart chart = PX_CHART;
  int32_t format = conv::Lookup(nFormat, conv::kFormat, 0);
  int32_t bpp = conv::Int(nBPP, 0);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::SaveHistogramToFile(e, View(strFile), chart, format, bpp); });
}

HRESULT CPixavonImaging::SaveHistogramToStream(PX_CHART_PARAMS, const VARIANT& nFormat, const VARIANT& nBPP,
                                               VARIANT* pReturn) {
  HistogramChart chart = PX_CHART;
  int32_t format = conv::Lookup(nFormat, conv::kFormat, 3);
  int32_t bpp = conv::Int(nBPP, 0);
  return DoStream(*this, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::SaveHistogramToStream(e, chart, format, bpp, bytes);
  });
}

HRESULT CPixavonImaging::SaveHistogramToSerializedStream(PX_CHART_PARAMS, VARIANT* pReturn) {
  HistogramChart chart = PX_CHART;
  return DoStream(*this, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::SaveHistogramToSerializedStream(e, chart, bytes);
  });
}

HRESULT CPixavonImaging::LoadHistogramFromFile(BSTR strFile, PX_CHART_PARAMS, VARIANT_BOOL* pReturn) {
  HistogramChart chart = PX_CHART;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::LoadHistogramFromFile(e, View(strFile), chart); });
}

HRESULT CPixavonImaging::LoadHistogramFromStream(const VARIANT& pStream, PX_CHART_PARAMS, VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& bytes) {
    HistogramChart chart = PX_CHART;
    return ops::LoadHistogramFromStream(e, bytes.data, bytes.size, chart);
  });
}

HRESULT CPixavonImaging::LoadHistogramFromSerializedStream(const VARIANT& pStream, PX_CHART_PARAMS,
                                                           VARIANT_BOOL* pReturn) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& bytes) {
    HistogramChart chart = PX_CHART;
    return ops::LoadHistogramFromSerializedStream(e, bytes.data, bytes.size, chart);
  });
}

HRESULT CPixavonImaging::LoadHistogramFromBase64(BSTR strBase64, PX_CHART_PARAMS, VARIANT_BOOL* pReturn) {
  HistogramChart chart = PX_CHART;
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::LoadHistogramFromBase64(e, View(strBase64), chart); });
}

HRESULT CPixavonImaging::LoadHistogramFromURL(BSTR strURL, PX_CHART_PARAMS, VARIANT_BOOL* pReturn) {
  HistogramChart chart = PX_CHART;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::LoadHistogramFromURL(e, View(strURL), chart); });
}

#undef PX_CHART_PARAMS
#undef PX_CHART

static const BindingRegistrar kRegistrar{
    PX_BIND(GetHistogramAverage),
    PX_BIND(GetHistogramCount),
    PX_BIND(GetHistogramMean),
    PX_BIND(GetHistogramPercentile),
    PX_BIND(GetHistogramPixels),
    PX_BIND(SaveHistogramToImage),
    PX_BIND(InsertHistogram),
    PX_BIND(SaveHistogramToFile),
    PX_BIND(SaveHistogramToStream),
    PX_BIND(SaveHistogramToSerializedStream),
    PX_BIND(LoadHistogramFromFile),
    PX_BIND(LoadHistogramFromStream),
    PX_BIND(LoadHistogramFromSerializedStream),
    PX_BIND(LoadHistogramFromBase64),
    PX_BIND(LoadHistogramFromURL),
};

}  // namespace pixavon
