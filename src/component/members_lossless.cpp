// Members of the lossless JPEG transforms. strSaveAs counts only when it is a
// text; any other or missing value means the source file is replaced.
#include "component/frame.h"
#include "component/invoker.h"
#include "geometry/lossless.h"

namespace pixavon {

namespace {
HRESULT Lossless(CPixavonImaging& o, BSTR strFile, const VARIANT& strSaveAs, LosslessOp op, VARIANT_BOOL* pReturn) {
  std::optional<std::u16string> saveAs = conv::Text(strSaveAs);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::LosslessTransform(e, View(strFile), saveAs, op); });
}
}  // namespace

HRESULT CPixavonImaging::LosslessFlipHorizontal(BSTR strFile, const VARIANT& strSaveAs, VARIANT_BOOL* pReturn) {
  return Lossless(*this, strFile, strSaveAs, LosslessOp::FlipHorizontal, pReturn);
}

HRESULT CPixavonImaging::LosslessFlipVertical(BSTR strFile, const VARIANT& strSaveAs, VARIANT_BOOL* pReturn) {
  return Lossless(*this, strFile, strSaveAs, LosslessOp::FlipVertical, pReturn);
}

HRESULT CPixavonImaging::LosslessRotate(BSTR strFile, const VARIANT& strSaveAs, VARIANT_BOOL* pReturn) {
  return Lossless(*this, strFile, strSaveAs, LosslessOp::Rotate180, pReturn);
}

HRESULT CPixavonImaging::LosslessRotateLeft(BSTR strFile, const VARIANT& strSaveAs, VARIANT_BOOL* pReturn) {
  return Lossless(*this, strFile, strSaveAs, LosslessOp::Rotate270, pReturn);
}

HRESULT CPixavonImaging::LosslessRotateRight(BSTR strFile, const VARIANT& strSaveAs, VARIANT_BOOL* pReturn) {
  return Lossless(*this, strFile, strSaveAs, LosslessOp::Rotate90, pReturn);
}

HRESULT CPixavonImaging::LosslessCrop(BSTR strFile, unsigned int nLeft, unsigned int nTop, const VARIANT& nWidth,
                                      const VARIANT& nHeight, const VARIANT& strSaveAs, VARIANT_BOOL* pReturn) {
  uint32_t width = conv::UInt(nWidth, 0);
  uint32_t height = conv::UInt(nHeight, 0);
  std::optional<std::u16string> saveAs = conv::Text(strSaveAs);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::LosslessCrop(e, View(strFile), nLeft, nTop, width, height, saveAs);
  });
}

static const BindingRegistrar kRegistrar{PX_BIND(LosslessCrop),         PX_BIND(LosslessFlipHorizontal),
                                         PX_BIND(LosslessFlipVertical), PX_BIND(LosslessRotate),
                                         PX_BIND(LosslessRotateLeft),   PX_BIND(LosslessRotateRight)};

}  // namespace pixavon
