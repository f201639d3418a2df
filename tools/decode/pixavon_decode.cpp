// pixavon-decode: the helper program that decodes outside bytes in a process
// of its own (src/io/decode.h, src/platform/isolate.h). The library starts
// it; it is not meant to be run by hand.
//
// Built a second time as pixavon-decode-test with PIXAVON_DECODE_TEST_MODES:
// that build misbehaves on purpose once it is inside its sandbox, chosen by
// the name it is started under (the tests start it through a link named
// after the mode), so that the tests can show what the host makes of it:
//   crash     writes through a null pointer (SIGSEGV)
//   hang      loops without end (the call's time limit)
//   allocate  takes and touches memory beyond its address-space limit
//   socket    opens a socket (the system-call filter)
//   openat    opens a file (the system-call filter)
//   garbage   answers "ok" with a reply that is not one
// Any other name decodes normally. A name that starts with "no-pidfd" (alone,
// or before one of the modes above: "no-pidfd-crash") runs the server as on a
// kernel without pidfd.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "io/decode.h"
#include "platform/isolate.h"

namespace {

#ifdef PIXAVON_DECODE_TEST_MODES
// A name that starts with this runs the server as on a kernel without pidfd
// (the rest of the name, after a dash, is the child's mode).
constexpr const char* kNoPidfd = "no-pidfd";

std::string Mode(const char* program) {
  std::string mode = program ? program : "";
  const size_t slash = mode.rfind('/');
  if (slash != std::string::npos) mode = mode.substr(slash + 1);
  return mode;
}

void Misbehave(const char* program) {
  std::string mode = Mode(program);
  if (mode.rfind(kNoPidfd, 0) == 0) mode = mode.substr(std::min(mode.size(), std::strlen(kNoPidfd) + 1));
  if (mode == "crash") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (mode == "hang") {
    volatile uint64_t spins = 0;
    while (true) spins = spins + 1;
  } else if (mode == "allocate") {
    // 4 GiB in 1 GiB blocks, every page touched: the address-space limit
    // stops it at the first block it cannot hold.
    std::vector<char*> blocks;
    for (int i = 0; i < 4; ++i) {
      char* block = new char[size_t(1) << 30];
      std::memset(block, 1, size_t(1) << 30);
      blocks.push_back(block);
    }
  } else if (mode == "socket") {
    socket(AF_INET, SOCK_STREAM, 0);
  } else if (mode == "openat") {
    open("/etc/passwd", O_RDONLY);
  } else if (mode == "garbage") {
    const char reply[] = "PXDR but not a reply";
    if (pwrite(pixavon::kHelperOutputFd, reply, sizeof reply, 0) < 0) _exit(5);
    if (write(pixavon::kHelperStatusFd, "ok", 2) < 0) _exit(5);
    _exit(0);
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef PIXAVON_DECODE_TEST_MODES
  if (argc > 0 && Mode(argv[0]).rfind(kNoPidfd, 0) == 0) pixavon::SetServerWaitsWithoutPidfd(true);
  return pixavon::DecodeHelperMain(argc, argv, Misbehave);
#else
  return pixavon::DecodeHelperMain(argc, argv);
#endif
}
