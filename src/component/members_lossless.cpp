// Members of the lossless JPEG transforms. strSaveAs counts only when it is a
// text; any other or missing value means the source file is replaced.
#include "component/frame.h"
#include "component/member_args.h"
#include "geometry/lossless.h"

namespace pixavon {

namespace {
HRESULT Lossless(CPixavonImaging& o, BSTR strFile, const VARIANT& strSaveAs, LosslessOp op, VARIANT_BOOL* pReturn) {
  std::optional<std::u16string> saveAs = conv::Text(strSaveAs);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::LosslessTransform(e, View(strFile), saveAs, op); });
}
}  // namespace

PX_ADAPTER(LosslessFlipHorizontal) { return Lossless(o, a.strFile, a.strSaveAs, LosslessOp::FlipHorizontal, pReturn); }

PX_ADAPTER(LosslessFlipVertical) { return Lossless(o, a.strFile, a.strSaveAs, LosslessOp::FlipVertical, pReturn); }

PX_ADAPTER(LosslessRotate) { return Lossless(o, a.strFile, a.strSaveAs, LosslessOp::Rotate180, pReturn); }

PX_ADAPTER(LosslessRotateLeft) { return Lossless(o, a.strFile, a.strSaveAs, LosslessOp::Rotate270, pReturn); }

PX_ADAPTER(LosslessRotateRight) { return Lossless(o, a.strFile, a.strSaveAs, LosslessOp::Rotate90, pReturn); }

PX_ADAPTER(LosslessCrop) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::LosslessCrop(e, View(a.strFile), a.nLeft, a.nTop, a.nWidth, a.nHeight, a.strSaveAs);
  });
}

}  // namespace pixavon
