// Members of the whole-file operations (File*). Each takes, after its own
// arguments, bWebFilter (flag, default false), strSaveAs (used only when it
// holds a text; an empty text means the source file) and nFormat (format
// table, default 0: the format strSaveAs's extension names).
#include "component/frame.h"
#include "component/invoker.h"
#include "compose/file_ops.h"

namespace pixavon {

namespace {

FileTarget Target(BSTR strFile, const VARIANT& bWebFilter, const VARIANT& strSaveAs, const VARIANT& nFormat) {
  FileTarget t;
  t.strFile = View(strFile);
  t.bWebFilter = conv::Flag(bWebFilter, false);
  t.strSaveAs = conv::Text(strSaveAs);
  t.nFormat = conv::Lookup(nFormat, conv::kFormat, 0);
  return t;
}

// Colour arguments whose default (-1) means that no colour was given.
int32_t ColorArg(const VARIANT& v) { return conv::Color(v, -1); }

}  // namespace

HRESULT CPixavonImaging::FileConvert(BSTR strFile, const VARIANT& bWebFilter, const VARIANT& strSaveAs,
                                     const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileConvert(e, t); });
}

HRESULT CPixavonImaging::FileCrop(BSTR strFile, unsigned int nLeft, unsigned int nTop, unsigned int nWidth,
                                  unsigned int nHeight, const VARIANT& bWebFilter, const VARIANT& strSaveAs,
                                  const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileCrop(e, t, nLeft, nTop, nWidth, nHeight); });
}

HRESULT CPixavonImaging::FileExpand(BSTR strFile, unsigned int nWidth, unsigned int nHeight, const VARIANT& nAnchor,
                                    const VARIANT& nBackgroundColor, const VARIANT& bWebFilter,
                                    const VARIANT& strSaveAs, const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  int32_t anchor = conv::Lookup(nAnchor, conv::kAnchor, 0);
  int32_t color = ColorArg(nBackgroundColor);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FileExpand(e, t, nWidth, nHeight, anchor, color); });
}

HRESULT CPixavonImaging::FileFlipHorizontal(BSTR strFile, const VARIANT& bDisableLossless, const VARIANT& bWebFilter,
                                            const VARIANT& strSaveAs, const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  bool disable = conv::Flag(bDisableLossless, false);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileFlipHorizontal(e, t, disable); });
}

HRESULT CPixavonImaging::FileFlipVertical(BSTR strFile, const VARIANT& bDisableLossless, const VARIANT& bWebFilter,
                                          const VARIANT& strSaveAs, const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  bool disable = conv::Flag(bDisableLossless, false);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileFlipVertical(e, t, disable); });
}

HRESULT CPixavonImaging::FileResize(BSTR strFile, unsigned int nWidth, unsigned int nHeight, const VARIANT& bWebFilter,
                                    const VARIANT& strSaveAs, const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileResize(e, t, nWidth, nHeight); });
}

HRESULT CPixavonImaging::FileRotate(BSTR strFile, const VARIANT& nDegrees, const VARIANT& nBackgroundColor,
                                    const VARIANT& bWebFilter, const VARIANT& strSaveAs, const VARIANT& nFormat,
                                    VARIANT_BOOL* pReturn) {
  // Degrees are carried in single precision; anything but a number counts as 0.
  float degrees = float(conv::ReadNumber(nDegrees).value_or(0.0));
  int32_t color = ColorArg(nBackgroundColor);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileRotate(e, t, degrees, color); });
}

HRESULT CPixavonImaging::FileRotateLeft(BSTR strFile, const VARIANT& bDisableLossless, const VARIANT& bWebFilter,
                                        const VARIANT& strSaveAs, const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  bool disable = conv::Flag(bDisableLossless, false);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileRotateLeft(e, t, disable); });
}

HRESULT CPixavonImaging::FileRotateRight(BSTR strFile, const VARIANT& bDisableLossless, const VARIANT& bWebFilter,
                                         const VARIANT& strSaveAs, const VARIANT& nFormat, VARIANT_BOOL* pReturn) {
  bool disable = conv::Flag(bDisableLossless, false);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileRotateRight(e, t, disable); });
}

HRESULT CPixavonImaging::FileShrink(BSTR strFile, unsigned int nWidth, unsigned int nHeight, const VARIANT& nAnchor,
                                    const VARIANT& bWebFilter, const VARIANT& strSaveAs, const VARIANT& nFormat,
                                    VARIANT_BOOL* pReturn) {
  int32_t anchor = conv::Lookup(nAnchor, conv::kAnchor, 0);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FileShrink(e, t, nWidth, nHeight, anchor); });
}

HRESULT CPixavonImaging::FileThumbnail(BSTR strFile, unsigned int nWidth, const VARIANT& nHeight,
                                       const VARIANT& nEffect, const VARIANT& nBackgroundColor,
                                       const VARIANT& bWebFilter, const VARIANT& strSaveAs, const VARIANT& nFormat,
                                       VARIANT_BOOL* pReturn) {
  uint32_t height = conv::UInt(nHeight, 0);
  int32_t effect = conv::Lookup(nEffect, conv::kThumbnailEffect, 0);
  int32_t color = ColorArg(nBackgroundColor);
  FileTarget t = Target(strFile, bWebFilter, strSaveAs, nFormat);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::FileThumbnail(e, t, nWidth, height, effect, color); });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(FileConvert),      PX_BIND(FileCrop),   PX_BIND(FileExpand),   PX_BIND(FileFlipHorizontal),
    PX_BIND(FileFlipVertical), PX_BIND(FileResize), PX_BIND(FileRotate),   PX_BIND(FileRotateLeft),
    PX_BIND(FileRotateRight),  PX_BIND(FileShrink), PX_BIND(FileThumbnail)};

}  // namespace pixavon
