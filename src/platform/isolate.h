// Running a decoder in a short-lived helper process of ours.
//
// FreeImage's decoders have memory bugs we cannot fix; guards refuse the known
// ones, but a decoder that still crashes, loops or allocates without end must
// not take the host with it. So, when the policy asks for it, the encoded
// bytes go to a helper program (pixavon-decode) that decodes them and hands
// the result back:
//
//   host                                        helper
//   memfd "in": the bytes, sealed    ───────▶   fd 3, mapped read-only
//   memfd "out": empty               ◀───────   fd 4, the reply written into it
//   pipe: status                     ◀───────   fd 5, "ok" or why not
//
// The helper is started with posix_spawn (never a fork of a possibly
// multithreaded host), an environment of its own (one C library setting, nothing of the host's) and no descriptor but
// those three; usually as a server that forks a child per job (RunHelper). Before it reads a byte it limits itself
// (address space, CPU seconds, file size, descriptors, no core file) and installs a seccomp filter that kills it on any
// system call decoding does not need (no socket, no open, no exec, no fork). The host waits for it with the call's
// deadline (a pidfd and poll) and kills it when the time is up.
//
// This layer knows nothing of images: it moves bytes and reports how the
// helper ended. io/decode.* gives the bytes their meaning.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pixavon {

// Descriptors of the helper's three channels.
inline constexpr int kHelperInputFd = 3;
inline constexpr int kHelperOutputFd = 4;
inline constexpr int kHelperStatusFd = 5;

// A read-only mapping of the helper's reply, and the reply's file (for
// reads that need no mapping: large blocks copied by the kernel); both go
// with it.
class ReplyMapping {
 public:
  ReplyMapping() = default;
  ReplyMapping(const ReplyMapping&) = delete;
  ReplyMapping& operator=(const ReplyMapping&) = delete;
  ReplyMapping(ReplyMapping&& o) noexcept { *this = std::move(o); }
  ReplyMapping& operator=(ReplyMapping&& o) noexcept;
  ~ReplyMapping() { Reset(); }
  void Reset();
  bool Map(int fd);  // maps the whole of fd (size from fstat) and keeps a copy of fd; false on failure
  const uint8_t* data() const { return m_data; }
  uint64_t size() const { return m_size; }
  int fd() const { return m_fd; }

 private:
  const uint8_t* m_data = nullptr;
  uint64_t m_size = 0;
  int m_fd = -1;
};

// How a helper ended.
enum class HelperEnd {
  Done,         // exited with 0 after "ok": the reply is in `reply`
  Refused,      // exited after writing why (status text): a decoder's answer
  OutOfMemory,  // reported that memory ran out (its address-space limit)
  Signalled,    // killed by a signal (a crash, the system-call filter, its CPU limit)
  TimedOut,     // still running at the deadline: killed by us
  Failed,       // could not be started, or ended without a status
};

struct HelperRun {
  std::string helper;              // path of the program
  std::vector<std::string> args;   // its arguments after argv[0]
  const uint8_t* input = nullptr;  // the bytes for fd 3
  size_t inputSize = 0;
  uint64_t memoryLimit = 0;  // RLIMIT_AS the helper sets itself (an argument it is given)
  // The wait ends at this time (none: wait for the helper's end).
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct HelperResult {
  HelperEnd end = HelperEnd::Failed;
  int signal = 0;      // for Signalled
  int exitCode = -1;   // for an exit
  std::string status;  // what the helper wrote on fd 5 (at most 4096 bytes)
  std::string why;     // for Failed: what went wrong on our side
  ReplyMapping reply;  // for Done: the reply
};

// Starts the helper, feeds it, waits and collects. Always fills `result`;
// true only for HelperEnd::Done.
//
// The job goes to a server started ahead of need when one runs (one per
// process and helper program, started on first use with `--server` as its
// argument, with posix_spawn as a one-shot helper): it has loaded the
// helper's libraries once, and forks a child for each job, which enters the
// sandbox, runs the job and exits; the server reports how the child ended.
// The host sends the job (its arguments, the input, reply and status
// descriptors, and a socket of the job's own) over the server's socket, the
// lock held only while sending; it waits on the job's socket with the
// deadline and closes it when the time is up, and the server then kills the
// child. A server that died is replaced by the next job; a child process of
// the host never uses its parent's server (a fork waits while another thread
// holds the lock, so the child finds it free and starts its own). Without a server (the option
// decoder_server = 0, or it cannot be started) the helper runs once per job.
bool RunHelper(const HelperRun& run, HelperResult& result);

// The server's process id (0 when none runs in this process); for the tests.
int DecoderServerPid();

// For the tests: called by every job while it holds the server's lock (null:
// nothing), so that a test can fork while another thread is inside a
// submission.
void SetSubmissionHookForTests(void (*hook)());

// The server's loop (the helper's main() calls it for `--server`, with the
// socket on fd 3). For each job it forks; the child puts the job's
// descriptors on the helper's three channels and returns the job's
// arguments in `argv` (argv[0] is the server's). Returns in the server only
// when the host's socket closes (then 0: the caller exits).
int DecoderServerLoop(std::vector<std::string>& argv);

// The server waits for its children with a pidfd each; without one (a kernel
// before 5.3, or this set for the test build's "no-pidfd" modes) it waits
// with SIGCHLD read from a signalfd.
void SetServerWaitsWithoutPidfd(bool without);

// The helper program: the option decoder_helper (PIXAVON_DECODER_HELPER)
// when set; else `name` beside the file holding this code (the build tree:
// the library, or a test program linked with its objects); else the
// installed libexec folder relative to that file. Never PATH. Empty when no
// executable file is found.
std::string FindHelperProgram(const char* name);

// What the helper does before it touches a byte: closes every descriptor but
// its three channels, sets RLIMIT_AS (memoryLimit; 0 leaves it), RLIMIT_CPU
// (cpuSeconds; 0 leaves it), RLIMIT_FSIZE, RLIMIT_NOFILE and RLIMIT_CORE = 0,
// then installs the seccomp filter. False (with the reason) when a step
// fails; the helper must then stop.
bool EnterDecoderSandbox(uint64_t memoryLimit, uint64_t cpuSeconds, std::string& why);

}  // namespace pixavon
