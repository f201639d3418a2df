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

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// The whole content of a regular file. Anything else (a folder, a pipe, a
// device) is refused without reading, so that a read can neither block nor
// run forever.
bool ReadRegularFile(const std::string& path, std::vector<unsigned char>& out) {
  Fd f;
  f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f.fd < 0) return false;
  struct stat st;
  if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
  uint64_t size = uint64_t(st.st_size);
  if (size > uint64_t(ULONG_MAX) || size > SIZE_MAX) return false;
  out.resize(size_t(size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = read(f.fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank while being read
    done += size_t(n);
  }
  return true;
}

// The permission bits a new file gets from this process's umask (read from
// /proc, since umask() itself can only be read by changing it).
mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned m;
      if (std::sscanf(line, "Umask: %o", &m) == 1) {
        mask = mode_t(m);
        break;
      }
    }
    std::fclose(f);
  }
  return 0666 & ~mask;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Replaces the destination with the bytes: they go to a temporary file in the
// destination's folder, which is renamed over the destination once complete.
// An existing destination keeps its permissions (and owner where allowed); a
// symbolic link keeps pointing where it did and the file it names is replaced.
bool ReplaceFile(const std::string& destination, const unsigned char* data, size_t size) {
  if (destination.empty()) return false;
  std::string target = destination;
  struct stat lst;
  if (lstat(destination.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = realpath(destination.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  // Only a regular file is replaced, and only one this process may write to.
  if (exists && (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)) return false;

  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string temp = folder + (folder.back() == '/' ? "" : "/") + ".pixavon-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  Fd f;
  f.fd = mkostemp(name.data(), O_CLOEXEC);
  if (f.fd < 0) return false;

  bool ok = WriteAll(f.fd, data, size);
  if (ok) {
    mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
    ok = fchmod(f.fd, mode) == 0;
    if (ok && exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
      // Keeping the owner is best effort: only a privileged process may give a file away.
      [[maybe_unused]] int rc = fchown(f.fd, st.st_uid, st.st_gid);
    }
  }
  ok = ok && fsync(f.fd) == 0;
  ok = (close(f.fd) == 0) && ok;
  f.fd = -1;
  ok = ok && rename(name.data(), target.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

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
    case LosslessOp::FlipHorizontal:
      return TJXOP_HFLIP;
    case LosslessOp::FlipVertical:
      return TJXOP_VFLIP;
    case LosslessOp::Rotate90:
      return TJXOP_ROT90;
    case LosslessOp::Rotate180:
      return TJXOP_ROT180;
    case LosslessOp::Rotate270:
      return TJXOP_ROT270;
  }
  return TJXOP_NONE;
}

// A path as the operating system takes it: UTF-8, without an embedded NUL
// (which would name another file) or a lone surrogate (which has no UTF-8 form).
bool ToSystemPath(std::u16string_view path, std::string& out) {
  for (size_t i = 0; i < path.size(); ++i) {
    char16_t c = path[i];
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  out = ToUtf8(path);
  return true;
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

bool JpegTransformFile(const std::string& source, const std::string& destination, LosslessOp op) {
  std::vector<unsigned char> bytes;
  if (!ReadRegularFile(source, bytes)) return false;
  TjHandle h;
  if (!h.h) return false;
  tjtransform t{};
  t.op = TjOp(op);
  t.options = TJXOPT_TRIM;
  TjBuffer out;
  if (!Transform(h.h, bytes, t, out)) return false;
  return ReplaceFile(destination, out.p, out.size);
}

bool JpegCropFile(const std::string& source, const std::string& destination, uint64_t left, uint64_t top,
                  uint64_t right, uint64_t bottom) {
  std::vector<unsigned char> bytes;
  if (!ReadRegularFile(source, bytes)) return false;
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
  return ReplaceFile(destination, out.p, out.size);
}

namespace ops {

bool LosslessTransform(CImagingEngine&, std::u16string_view strFile, const std::optional<std::u16string>& strSaveAs,
                       LosslessOp op) {
  std::string source, destination;
  if (!PreparePaths(strFile, strSaveAs, source, destination)) return false;
  return JpegTransformFile(source, destination, op);
}

bool LosslessCrop(CImagingEngine&, std::u16string_view strFile, uint32_t nLeft, uint32_t nTop, uint32_t nWidth,
                  uint32_t nHeight, const std::optional<std::u16string>& strSaveAs) {
  std::string source, destination;
  if (!PreparePaths(strFile, strSaveAs, source, destination)) return false;
  // A zero size reaches the image's right or bottom edge; the crop clamps to the image.
  uint64_t right = nWidth ? uint64_t(nLeft) + nWidth : UINT64_MAX;
  uint64_t bottom = nHeight ? uint64_t(nTop) + nHeight : UINT64_MAX;
  return JpegCropFile(source, destination, nLeft, nTop, right, bottom);
}

}  // namespace ops
}  // namespace pixavon
