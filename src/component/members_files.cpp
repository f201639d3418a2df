// Members of the whole-file operations (File*). Each takes, after its own
// arguments, bWebFilter (flag, default false), strSaveAs (used only when it
// holds a text; an empty text means the source file) and nFormat (format
// table, default 0: the format strSaveAs's extension names).
#include "component/frame.h"
#include "component/member_args.h"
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

}  // namespace

PX_ADAPTER(FileConvert) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileConvert(e, t); });
}

PX_ADAPTER(FileCrop) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::FileCrop(e, t, a.nLeft, a.nTop, a.nWidth, a.nHeight); });
}

PX_ADAPTER(FileExpand) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FileExpand(e, t, a.nWidth, a.nHeight, a.nAnchor, a.nBackgroundColor);
  });
}

PX_ADAPTER(FileFlipHorizontal) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileFlipHorizontal(e, t, a.bDisableLossless); });
}

PX_ADAPTER(FileFlipVertical) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileFlipVertical(e, t, a.bDisableLossless); });
}

PX_ADAPTER(FileResize) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileResize(e, t, a.nWidth, a.nHeight); });
}

PX_ADAPTER(FileRotate) {
  // Degrees are carried in single precision; anything but a number counts as 0.
  float degrees = float(conv::ReadNumber(a.nDegrees).value_or(0.0));
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileRotate(e, t, degrees, a.nBackgroundColor); });
}

PX_ADAPTER(FileRotateLeft) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileRotateLeft(e, t, a.bDisableLossless); });
}

PX_ADAPTER(FileRotateRight) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileRotateRight(e, t, a.bDisableLossless); });
}

PX_ADAPTER(FileShrink) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FileShrink(e, t, a.nWidth, a.nHeight, a.nAnchor); });
}

PX_ADAPTER(FileThumbnail) {
  FileTarget t = Target(a.strFile, a.bWebFilter, a.strSaveAs, a.nFormat);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::FileThumbnail(e, t, a.nWidth, a.nHeight, a.nEffect, a.nBackgroundColor);
  });
}

}  // namespace pixavon
