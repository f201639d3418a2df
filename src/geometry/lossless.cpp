#include "geometry/lossless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/formats.h"
#include "io/guards.h"
#include "io/metadata.h"
#include "io/orientation.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pixavon {

namespace {

// Owner of a TurboJPEG handle and of a buffer it allocated.
struct TjHandle {
  tjhandle h = tjInitTransform();
  ~TjHandle() {
    if (h) tjDestroy(h);
  }
};
struct TjBuffer {
  unsigned char* p = nullptr;
  unsigned long size = 0;
  ~TjBuffer() {
    if (p) tjFree(p);
  }
};

// Runs one TurboJPEG transform over the JPEG in `source`. A warning from the
// decoder (for example a file that ends early) still gives a complete result,
// as the transformer of the JPEG library does.
bool Transform(tjhandle h, std::vector<unsigned char>& source, tjtransform& t, TjBuffer& out) {
  int rc = tjTransform(h, source.data(), (unsigned long)source.size(), 1, &out.p, &out.size, &t, 0);
  if (rc != 0 && tjGetErrorCode(h) != TJERR_WARNING) return false;
  return out.p && out.size > 0;
}

int TjOp(LosslessOp op) {
  switch (op) {
    case LosslessOp::FlipHorizontal: return TJXOP_HFLIP;
    case LosslessOp::FlipVertical: return TJXOP_VFLIP;
    case LosslessOp::Rotate90: return TJXOP_ROT90;
    case LosslessOp::Rotate180: return TJXOP_ROT180;
    case LosslessOp::Rotate270: return TJXOP_ROT270;
    case LosslessOp::Transpose: return TJXOP_TRANSPOSE;
    case LosslessOp::Transverse: return TJXOP_TRANSVERSE;
  }
  return TJXOP_NONE;
}

// Steps shared by the members: source and destination paths, and a source
// that is a JPEG by its signature (or, without a known signature, its name).
bool PreparePaths(std::u16string_view strFile, const std::optional<std::u16string>& strSaveAs, std::string& source,
                  std::string& destination) {
  if (strFile.empty() || !ToSystemPath(strFile, source) || source.empty()) return false;
  if (strSaveAs) {
    if (!ToSystemPath(*strSaveAs, destination)) return false;
  } else {
    destination = source;
  }
  return ops::DetectFileFormat(strFile) == ops::kFormatJPEG;
}

}  // namespace

bool AlignCropRect(uint32_t width, uint32_t height, uint32_t mcuWidth, uint32_t mcuHeight, uint64_t left, uint64_t top,
                   uint64_t right, uint64_t bottom, CropRect& out) {
  if (mcuWidth == 0 || mcuHeight == 0) return false;
  left = std::min<uint64_t>(left, width);
  top = std::min<uint64_t>(top, height);
  right = std::min<uint64_t>(right, width);
  bottom = std::min<uint64_t>(bottom, height);
  if (right <= left || bottom <= top) return false;
  out.x = uint32_t(left - left % mcuWidth);
  out.y = uint32_t(top - top % mcuHeight);
  out.w = uint32_t(right - out.x);
  out.h = uint32_t(bottom - out.y);
  return true;
}

namespace {
// The decoder guards of every load: TurboJPEG's transforms allocate the
// coefficients of the size the frame header declares.
bool GuardedJpeg(const std::vector<unsigned char>& bytes) {
  LastError why;
  return GuardDecoderInput(ops::kFormatJPEG, FIF_JPEG, 0, bytes.data(), bytes.size(), why);
}
}  // namespace

bool JpegTransformFile(const std::string& source, const std::string& destination, LosslessOp op) {
  std::vector<unsigned char> bytes;
  if (!ReadRegularFile(source, bytes) || !GuardedJpeg(bytes)) return false;
  TjHandle h;
  if (!h.h) return false;
  tjtransform t{};
  t.op = TjOp(op);
  t.options = TJXOPT_TRIM;
  TjBuffer out;
  if (!Transform(h.h, bytes, t, out)) return false;
  return ReplaceFile(destination, out.p, out.size, WriteDurability::kSynced);
}

namespace {
// Whether two paths name one file (a missing destination is another file).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (a == b) return true;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
}  // namespace

bool JpegAutoOrientFile(const std::string& source, const std::string& destination, int& orientation) {
  orientation = 0;
  std::vector<unsigned char> bytes;
  if (!ReadRegularFile(source, bytes) || !GuardedJpeg(bytes)) return false;
  size_t at = 0, length = 0;
  if (FindJpegExif(bytes.data(), bytes.size(), at, length))
    orientation = ReadExifOrientation(bytes.data() + at, length);
  // The view of each orientation: 2 mirrored, 3 turned half, 4 upside down,
  // 5 transposed, 6 turned left (so turn right), 7 transversed, 8 turned right.
  static constexpr LosslessOp kUpright[9] = {
      LosslessOp::FlipHorizontal, LosslessOp::FlipHorizontal, LosslessOp::FlipHorizontal,
      LosslessOp::Rotate180,      LosslessOp::FlipVertical,   LosslessOp::Transpose,
      LosslessOp::Rotate90,       LosslessOp::Transverse,     LosslessOp::Rotate270};
  if (orientation <= 1) {
    if (SameFile(source, destination)) return true;
    return ReplaceFile(destination, bytes.data(), bytes.size(), WriteDurability::kSynced);
  }
  TjHandle h;
  if (!h.h) return false;
  tjtransform t{};
  t.op = TjOp(kUpright[orientation]);
  t.options = TJXOPT_TRIM;
  TjBuffer out;
  if (!Transform(h.h, bytes, t, out)) return false;
  // The markers are copied as they were: the tag in the copy becomes 1.
  if (FindJpegExif(out.p, out.size, at, length)) PatchExifOrientation(out.p + at, length, 1);
  return ReplaceFile(destination, out.p, out.size, WriteDurability::kSynced);
}

bool JpegCropFile(const std::string& source, const std::string& destination, uint64_t left, uint64_t top,
                  uint64_t right, uint64_t bottom) {
  std::vector<unsigned char> bytes;
  if (!ReadRegularFile(source, bytes) || !GuardedJpeg(bytes)) return false;
  TjHandle h;
  if (!h.h) return false;
  int width = 0, height = 0, subsamp = -1, colorspace = 0;
  if (tjDecompressHeader3(h.h, bytes.data(), (unsigned long)bytes.size(), &width, &height, &subsamp, &colorspace) !=
          0 ||
      width <= 0 || height <= 0 || subsamp < 0 || subsamp >= TJ_NUMSAMP)
    return false;
  CropRect r;
  if (!AlignCropRect(uint32_t(width), uint32_t(height), uint32_t(tjMCUWidth[subsamp]), uint32_t(tjMCUHeight[subsamp]),
                     left, top, right, bottom, r))
    return false;
  tjtransform t{};
  t.op = TJXOP_NONE;
  t.options = TJXOPT_TRIM;
  if (r.x != 0 || r.y != 0 || r.w != uint32_t(width) || r.h != uint32_t(height)) {
    t.options |= TJXOPT_CROP;
    t.r.x = int(r.x);
    t.r.y = int(r.y);
    t.r.w = int(r.w);
    t.r.h = int(r.h);
  }
  TjBuffer out;
  if (!Transform(h.h, bytes, t, out)) return false;
  return ReplaceFile(destination, out.p, out.size, WriteDurability::kSynced);
}

namespace ops {

bool LosslessTransform(CImagingEngine&, std::u16string_view strFile, const std::optional<std::u16string>& strSaveAs,
                       LosslessOp op) {
  std::string source, destination;
  if (!PreparePaths(strFile, strSaveAs, source, destination)) return false;
  // Written without decoding: the metadata option applies to the file, as
  // for the File* members' lossless turns.
  return JpegTransformFile(source, destination, op) &&
         ApplyOutputMetadataToJpegFile(destination, OutputMetadataLevel());
}

bool LosslessCrop(CImagingEngine&, std::u16string_view strFile, uint32_t nLeft, uint32_t nTop, uint32_t nWidth,
                  uint32_t nHeight, const std::optional<std::u16string>& strSaveAs) {
  std::string source, destination;
  if (!PreparePaths(strFile, strSaveAs, source, destination)) return false;
  // A zero size reaches the image's right or bottom edge; the crop clamps to the image.
  uint64_t right = nWidth ? uint64_t(nLeft) + nWidth : UINT64_MAX;
  uint64_t bottom = nHeight ? uint64_t(nTop) + nHeight : UINT64_MAX;
  return JpegCropFile(source, destination, nLeft, nTop, right, bottom) &&
         ApplyOutputMetadataToJpegFile(destination, OutputMetadataLevel());
}

}  // namespace ops
}  // namespace pixavon
