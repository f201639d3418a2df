#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace pixavon {

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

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

std::atomic<bool> g_temporaryFault{false};

// Rewrites an existing regular file in place. The new size is reserved
// first, so that a full disk (or a file-size limit) refuses the write while
// the old bytes are still whole; then the bytes are written over the old ones
// and the file is cut to the new size.
bool RewriteInPlace(const std::string& target, const unsigned char* data, size_t size) {
  Fd f;
  f.fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (f.fd < 0) return false;
  struct stat st;
  if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size > 0 && fallocate(f.fd, 0, 0, off_t(size)) != 0) return false;
  bool ok = WriteAll(f.fd, data, size) && ftruncate(f.fd, off_t(size)) == 0;
  ok = (close(f.fd) == 0) && ok;
  f.fd = -1;
  return ok;
}

}  // namespace

bool ToSystemPath(std::u16string_view path, std::string& out) {
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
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

bool ReadRegularFileHead(const std::string& path, size_t max, std::vector<unsigned char>& out) {
  out.clear();
  Fd f;
  f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f.fd < 0) return false;
  struct stat st;
  if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
  out.resize(std::min<uint64_t>(max, uint64_t(st.st_size)));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = read(f.fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank while being read
    done += size_t(n);
  }
  out.resize(done);
  return done > 0;
}

bool IsRegularFile(const std::string& path) {
  Fd f;
  f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  return f.fd >= 0 && fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode);
}

void SetTemporaryFileFaultForTesting(bool fail) { g_temporaryFault = fail; }

bool ReadRegularFile(const std::string& path, std::vector<unsigned char>& out, std::string* error) {
  auto refuse = [&](const char* what, int code) {
    if (error) *error = code ? std::string("cannot read ") + path + ": " + std::strerror(code) : what + path;
    return false;
  };
  Fd f;
  f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f.fd < 0) return errno == ENOENT ? refuse("no such file: ", 0) : refuse("", errno);
  struct stat st;
  if (fstat(f.fd, &st) != 0) return refuse("", errno);
  if (!S_ISREG(st.st_mode)) return refuse("not a regular file: ", 0);
  if (st.st_size <= 0) return refuse("empty file: ", 0);
  uint64_t size = uint64_t(st.st_size);
  if (size > uint64_t(ULONG_MAX) || size > SIZE_MAX) return refuse("file too large: ", 0);
  out.resize(size_t(size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = read(f.fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse("", errno);
    if (n == 0) return refuse("the file shrank while being read: ", 0);
    done += size_t(n);
  }
  return true;
}

bool ReplaceFile(const std::string& destination, const unsigned char* data, size_t size, WriteDurability durability) {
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
  // mkostemp creates with O_CREAT | O_EXCL: never through a link, never an existing file.
  if (g_temporaryFault) {
    errno = EACCES;
  } else {
    f.fd = mkostemp(name.data(), O_CLOEXEC);
  }
  if (f.fd < 0) {
    // A folder that takes no new files still lets a writable file be rewritten.
    return exists && (errno == EACCES || errno == EPERM || errno == EROFS) && RewriteInPlace(target, data, size);
  }

  bool ok = WriteAll(f.fd, data, size);
  if (ok) {
    mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
    ok = fchmod(f.fd, mode) == 0;
    if (ok && exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
      // Keeping the owner is best effort: only a privileged process may give a file away.
      [[maybe_unused]] int rc = fchown(f.fd, st.st_uid, st.st_gid);
    }
  }
  if (durability == WriteDurability::kSynced) ok = ok && fsync(f.fd) == 0;
  ok = (close(f.fd) == 0) && ok;
  f.fd = -1;
  ok = ok && rename(name.data(), target.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

}  // namespace pixavon
