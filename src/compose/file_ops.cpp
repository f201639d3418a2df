#include "compose/file_ops.h"

#include <FreeImage.h>

#include <algorithm>

#include "compose/thumbnail.h"
#include "core/canvas.h"
#include "core/rescale.h"
#include "core/shear_turn.h"
#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "geometry/lossless.h"
#include "geometry/rotate.h"
#include "io/load.h"
#include "io/metadata.h"
#include "io/orientation.h"
#include "io/save.h"
#include "platform/files.h"
#include "platform/options.h"
#include "platform/text.h"

namespace pixavon {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFileJPEGFlags = 128;
// Thumbnails of files use Bicubic interpolation and a 50 % reflection.
constexpr int32_t kFileThumbnailResample = 0;
constexpr int32_t kFileThumbnailFactor = 50;

// A path the operating system can be given: not empty, and with a UTF-8 form.
bool IsUsablePath(std::u16string_view path) {
  std::string unused;
  return !path.empty() && ToSystemPath(path, unused);
}

// The lossless counterpart of a flip or quarter turn.
bool LosslessOpOf(int32_t code, LosslessOp& op) {
  switch (code) {
    case kFileFlipHorizontal: op = LosslessOp::FlipHorizontal; return true;
    case kFileFlipVertical: op = LosslessOp::FlipVertical; return true;
    case kFileRotateLeft: op = LosslessOp::Rotate270; return true;
    case kFileRotateRight: op = LosslessOp::Rotate90; return true;
    default: return false;
  }
}

// Draft decoding of the shrinking members (option "draft" = 1).
bool DraftOptionOn() {
  std::optional<std::string> v = GetOption("draft");
  return v && *v == "1";
}

// Runs the transform of the code on the decoded image (of a file of
// fileWidth x fileHeight: a draft decode can be smaller than the file).
bool Transform(BitmapPtr& image, const FileTransform& t, uint32_t color, int32_t opacity, uint32_t fileWidth,
               uint32_t fileHeight) {
  switch (t.nCode) {
    case kFileConvert: return true;
    case kFileAutoOrient: return AutoOrientBitmap(image);
    case kFileFlipHorizontal: return FreeImage_FlipHorizontal(image.get());
    case kFileFlipVertical: return FreeImage_FlipVertical(image.get());
    case kFileRotateLeft:
    case kFileRotateRight: {
      BitmapPtr turned = TurnByShears(image.get(), t.nCode == kFileRotateLeft ? 90.0 : -90.0, nullptr);
      if (!turned) return false;
      CopyMetadataForReplacement(image.get(), turned.get());
      image = std::move(turned);
      return true;
    }
    case kFileRotate:
      if (t.nDegrees == 0.0f) return true;
      return RotateBitmap(image, t.nDegrees, kRotateExpand, color, opacity);
    case kFileResize: {
      const uint32_t w = std::min(t.nWidth, kMaxCanvasSide), h = std::min(t.nHeight, kMaxCanvasSide);
      if (w == 0 || h == 0) return false;
      if (w == fileWidth && h == fileHeight) return false;
      BitmapPtr scaled(RescaleBitmap(image.get(), w, h, FILTER_CATMULLROM));
      if (!scaled) return false;
      image = std::move(scaled);
      return true;
    }
    case kFileThumbnail:
      return MakeThumbnail(image, t.nWidth, t.nHeight, t.nEffect, kFileThumbnailResample, kFileThumbnailFactor);
    case kFileCrop:
      if (t.nWidth == 0 || t.nHeight == 0) return false;
      return CropBitmap(image, t.nLeft, t.nTop, t.nWidth, t.nHeight);
    case kFileCanvas:
      if (t.nWidth == 0 || t.nHeight == 0) return false;
      return ResizeCanvas(image, t.nWidth, t.nHeight, t.nAnchor, int32_t(color), opacity, false);
    default: return false;
  }
}

}  // namespace

bool RunFileOperation(const FileTarget& target, const FileTransform& t) {
  if (!IsUsablePath(target.strFile)) return false;
  const bool hasSaveAs = target.strSaveAs && !target.strSaveAs->empty();
  if (hasSaveAs && !IsUsablePath(*target.strSaveAs)) return false;

  // 1. Load.
  LoadResult loaded;
  const bool draft = (t.nCode == kFileThumbnail || t.nCode == kFileResize) && DraftOptionOn();
  const bool ok = draft ? LoadFileReducedDraft(LoadSource::File(target.strFile), target.bWebFilter, t.nWidth, t.nHeight,
                                               t.nCode == kFileThumbnail, loaded)
                        : LoadFileReduced(LoadSource::File(target.strFile), target.bWebFilter, loaded);
  if (!ok || !loaded.image) return false;

  // 2. Destination path and format (web filter off here; the write applies it).
  int32_t format = loaded.nFormat;
  std::u16string_view path = target.strFile;
  if (hasSaveAs) {
    format = target.nFormat != ops::kFormatUnknown ? target.nFormat : FormatFromFileName(*target.strSaveAs);
    if (!ops::IsWritableFormat(format, false)) return false;
    path = *target.strSaveAs;
  } else {
    if (loaded.nFormat != loaded.nFormatOriginal || !ops::IsWritableFormat(loaded.nFormat, false)) return false;
    // A conversion to another format needs somewhere to go.
    if (t.nCode == kFileConvert && target.nFormat != ops::kFormatUnknown && target.nFormat != loaded.nFormat)
      return false;
  }

  // 3. Lossless flips and quarter turns of a JPEG that stays a JPEG.
  LosslessOp op;
  if (loaded.nFormatOriginal == ops::kFormatJPEG && format == ops::kFormatJPEG && !t.bDisableLossless &&
      LosslessOpOf(t.nCode, op)) {
    loaded.image.reset();
    // Written without decoding: the metadata option applies to the file.
    return JpegTransformFile(ToUtf8(target.strFile), ToUtf8(path), op) &&
           ApplyOutputMetadataToJpegFile(ToUtf8(path), OutputMetadataLevel());
  }

  // The same for turning a JPEG upright by its orientation tag. The load
  // may have turned the decoded copy already (option auto_orient): the tag
  // is read from the file.
  if (t.nCode == kFileAutoOrient && loaded.nFormatOriginal == ops::kFormatJPEG && format == ops::kFormatJPEG &&
      !t.bDisableLossless) {
    loaded.image.reset();
    int orientation = 0;
    return JpegAutoOrientFile(ToUtf8(target.strFile), ToUtf8(path), orientation) &&
           ApplyOutputMetadataToJpegFile(ToUtf8(path), OutputMetadataLevel());
  }

  // 4. Transform. No colour given: white at opacity 0; a colour given is
  // used as it is, fully opaque.
  const bool colorGiven = t.nBackgroundColor != -1;
  const uint32_t color = colorGiven ? uint32_t(t.nBackgroundColor) : kWhite;
  const int32_t opacity = colorGiven ? 255 : 0;
  if (!Transform(loaded.image, t, color, opacity, loaded.nFileWidth, loaded.nFileHeight)) return false;

  // 5. Write at the image's own depth.
  WriteSettings s;
  s.nFormat = format;
  s.nDepth = 0;
  s.bExplicitDepth = false;
  s.nBackgroundColor = color;
  s.bTransparent = loaded.bTransparent;
  s.nTransparencyColor = loaded.nTransparencyColor;
  s.bWebFilter = target.bWebFilter;
  s.nJPEGFlags = kFileJPEGFlags;
  return WriteBitmapToFile(loaded.image.get(), s, path);
}

namespace ops {

namespace {
FileTransform Code(int32_t code, bool bDisableLossless = false) {
  FileTransform t;
  t.nCode = code;
  t.bDisableLossless = bDisableLossless;
  return t;
}
}  // namespace

bool FileConvert(CImagingEngine&, const FileTarget& t) { return RunFileOperation(t, Code(kFileConvert)); }

bool FileFlipHorizontal(CImagingEngine&, const FileTarget& t, bool bDisableLossless) {
  return RunFileOperation(t, Code(kFileFlipHorizontal, bDisableLossless));
}

bool FileFlipVertical(CImagingEngine&, const FileTarget& t, bool bDisableLossless) {
  return RunFileOperation(t, Code(kFileFlipVertical, bDisableLossless));
}

bool FileRotateLeft(CImagingEngine&, const FileTarget& t, bool bDisableLossless) {
  return RunFileOperation(t, Code(kFileRotateLeft, bDisableLossless));
}

bool FileRotateRight(CImagingEngine&, const FileTarget& t, bool bDisableLossless) {
  return RunFileOperation(t, Code(kFileRotateRight, bDisableLossless));
}

bool FileAutoOrient(const FileTarget& t, bool bDisableLossless) {
  return RunFileOperation(t, Code(kFileAutoOrient, bDisableLossless));
}

bool FileRotate(CImagingEngine&, const FileTarget& t, float nDegrees, int32_t nBackgroundColor) {
  FileTransform x = Code(kFileRotate);
  x.nDegrees = nDegrees;
  x.nBackgroundColor = nBackgroundColor;
  return RunFileOperation(t, x);
}

bool FileResize(CImagingEngine&, const FileTarget& t, uint32_t nWidth, uint32_t nHeight) {
  FileTransform x = Code(kFileResize);
  x.nWidth = nWidth;
  x.nHeight = nHeight;
  return RunFileOperation(t, x);
}

bool FileThumbnail(CImagingEngine&, const FileTarget& t, uint32_t nWidth, uint32_t nHeight, int32_t nEffect,
                   int32_t nBackgroundColor) {
  FileTransform x = Code(kFileThumbnail);
  x.nWidth = nWidth;
  x.nHeight = nHeight;
  x.nEffect = nEffect;
  x.nBackgroundColor = nBackgroundColor;
  return RunFileOperation(t, x);
}

bool FileCrop(CImagingEngine&, const FileTarget& t, uint32_t nLeft, uint32_t nTop, uint32_t nWidth, uint32_t nHeight) {
  FileTransform x = Code(kFileCrop);
  x.nLeft = nLeft;
  x.nTop = nTop;
  x.nWidth = nWidth;
  x.nHeight = nHeight;
  return RunFileOperation(t, x);
}

bool FileShrink(CImagingEngine&, const FileTarget& t, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor) {
  FileTransform x = Code(kFileCanvas);
  x.nWidth = nWidth;
  x.nHeight = nHeight;
  x.nAnchor = nAnchor;
  return RunFileOperation(t, x);
}

bool FileExpand(CImagingEngine&, const FileTarget& t, uint32_t nWidth, uint32_t nHeight, int32_t nAnchor,
                int32_t nBackgroundColor) {
  FileTransform x = Code(kFileCanvas);
  x.nWidth = nWidth;
  x.nHeight = nHeight;
  x.nAnchor = nAnchor;
  x.nBackgroundColor = nBackgroundColor;
  return RunFileOperation(t, x);
}

}  // namespace ops
}  // namespace pixavon
