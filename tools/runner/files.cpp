/*
 * Reads and writes whole regular files for scripts. ReadRegular opens the path without blocking,
 * checks through fstat that it is a regular file of at most kMaxFileBytes, and reads it fully into
 * `out`. WriteRegular resolves a symbolic link to its real path, writes the bytes to an
 * exclusively created temporary file in the same folder, gives it the right mode, and renames it
 * over the target only after every step succeeded. Both return false and put a readable reason in
 * `why`.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pixavon::script {

bool ReadRegular(const std::string& path, std::string& out, std::string& why) {
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the S_ISREG test after fstat
  // then turns it away.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFileBytes;
  if (!ok) why = S_ISREG(st.st_mode) ? "larger than 1 GiB" : "not a regular file";
  if (ok) {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    // Reads until the size seen by fstat is filled; a read of 0 before that means the file got
    // shorter.
    while (ok && done < out.size()) {
      ssize_t n = read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = n < 0 ? std::strerror(errno) : "the file shrank while being read";
        ok = false;
      } else {
        done += size_t(n);
      }
    }
  }
  close(fd);
  return ok;
}

bool WriteRegular(const std::string& path, const std::string& bytes, std::string& why) {
  std::string target = path;
  struct stat st;
  // The link is resolved so that the rename replaces the file it points to, not the link; realpath
  // fails for a dangling link.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    } else {
      why = "the link points nowhere it can write";
      return false;
    }
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return false;
  }
  size_t slash = target.rfind('/');
  // The temporary name sits in the target's folder so that the rename stays on one filesystem:
  // "/out/a.png" gives "/out/.pixavon-XXXXXX", and a bare "a.png" gives ".pixavon-XXXXXX" in the
  // working folder.
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".pixavon-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // O_CREAT | O_EXCL
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  int error = 0;
  for (size_t done = 0; !error && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : EIO;
    else
      done += size_t(n);
  }
  // An existing file keeps its permission bits; a new one gets 0666 less the umask, so umask 022
  // gives 0644.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it: read once, put back at once.
    static const mode_t mask = [] {
      mode_t m = umask(0);
      umask(m);
      return m;
    }();
    mode = 0666 & ~mask;
  }
  if (!error && fchmod(fd, mode) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  // The target is replaced only after the write, fchmod and close have all succeeded.
  if (!error && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(temp.c_str());
    why = error == EFBIG ? "file too large (the process's file size limit)" : std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace pixavon::script
