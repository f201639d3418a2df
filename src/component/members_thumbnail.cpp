// Member of the thumbnails: Thumbnail.
#include "component/frame.h"
#include "component/member_args.h"
#include "compose/thumbnail.h"

namespace pixavon {

PX_ADAPTER(Thumbnail) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Thumbnail(e, a.nWidth, a.nHeight, a.nEffect, a.nResample, a.nFactor);
  });
}

}  // namespace pixavon
