// Member of the thumbnails: Thumbnail.
#include "component/frame.h"
#include "component/invoker.h"
#include "compose/thumbnail.h"

namespace pixavon {

HRESULT CPixavonImaging::Thumbnail(unsigned int nWidth, const VARIANT& nHeight, const VARIANT& nEffect,
                                   const VARIANT& nResample, const VARIANT& nFactor, VARIANT_BOOL* pReturn) {
  uint32_t height = conv::UInt(nHeight, 0);
  int32_t effect = conv::Lookup(nEffect, conv::kThumbnailEffect, 0);
  int32_t resample = conv::Lookup(nResample, conv::kInterpolation, 0);
  int32_t factor = conv::Int(nFactor, 50);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::Thumbnail(e, nWidth, height, effect, resample, factor); });
}

static const BindingRegistrar kRegistrar{PX_BIND(Thumbnail)};

}  // namespace pixavon
