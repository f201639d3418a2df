#include "platform/isolate.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/options.h"

// Where the installed helper lives, relative to the installed library
// (CMakeLists.txt computes it from the install folders).
#ifndef PIXAVON_LIBEXEC_FROM_LIB
#define PIXAVON_LIBEXEC_FROM_LIB "../libexec/pixavon"
#endif

namespace pixavon {

namespace {

// A descriptor we own.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  void Reset(int fd = -1) {
    if (m_fd >= 0) close(m_fd);
    m_fd = fd;
  }
  int get() const { return m_fd; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  explicit operator bool() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Moves a descriptor to 10 or above (close-on-exec), so that the helper's
// dup2 to 3, 4 and 5 never overwrites another of its channels.
bool Raise(Fd& fd) {
  if (fd.get() >= 10) return true;
  const int high = fcntl(fd.get(), F_DUPFD_CLOEXEC, 10);
  if (high < 0) return false;
  fd.Reset(high);
  return true;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

int MemfdCreate(const char* name, unsigned flags) { return int(syscall(SYS_memfd_create, name, flags)); }

// The sealed input: the helper can read it, nobody can change it any more.
bool MakeInput(const uint8_t* data, size_t size, Fd& fd, std::string& why) {
  fd.Reset(MemfdCreate("pixavon-decode-in", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return why = Errno("memfd_create"), false;
  if (!WriteAll(fd.get(), data, size)) return why = Errno("writing the input"), false;
  if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return why = Errno("sealing the input"), false;
  return true;
}

int PidfdOpen(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

// Milliseconds left until `end` (rounded up), at least 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
  const auto left = end - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : int(ms);
}

void ReadStatus(int fd, std::string& out) {
  char buffer[1024];
  while (out.size() < 4096) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  if (out.size() > 4096) out.resize(4096);
}

// Waits until the helper ends or the deadline passes: true when it ended.
// A pidfd tells when the process ends; without one (an old kernel), the end
// of the status pipe does (the helper cannot start another process that
// would hold it open), and what arrives before is read on the way.
bool WaitForEnd(pid_t pid, int statusRead, const std::optional<std::chrono::steady_clock::time_point>& deadline,
                std::string& status) {
  Fd pidfd(PidfdOpen(pid));
  for (;;) {
    pollfd p{};
    p.fd = pidfd ? pidfd.get() : statusRead;
    p.events = POLLIN;
    const int timeout = deadline ? MillisecondsLeft(*deadline) : -1;
    const int n = poll(&p, 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // nothing to wait with: waitpid blocks instead
    if (n == 0) return false;
    if (pidfd || (p.revents & (POLLHUP | POLLERR))) return true;
    const size_t before = status.size();
    ReadStatus(statusRead, status);
    if (status.size() == before) return true;  // end of file
  }
}

// The file holding this code (the library, or the program linked with its
// objects), as an absolute path; empty when unknown.
std::string ThisFile() {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&FindHelperProgram), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      !info.dli_fname)
    return {};
  std::string file = info.dli_fname;
  // The main program's entry has no name of its own (dladdr gives argv[0]).
  if (!map || !map->l_name || map->l_name[0] == '\0') file = "/proc/self/exe";
  char resolved[PATH_MAX];
  if (!realpath(file.c_str(), resolved)) return {};
  return resolved;
}

bool Executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// --- The system-call filter -------------------------------------------------

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kAuditArch = 0;  // no filter known for this machine: the sandbox refuses to start
#endif

// What decoding needs: reading the mapped input, writing the reply and the
// status, memory, the clock, locks, and ending (abort included).
const long kAllowed[] = {
    SYS_read,      SYS_write,     SYS_pread64,       SYS_pwrite64,     SYS_readv,
    SYS_writev,    SYS_lseek,     SYS_fstat,         SYS_close,        SYS_mmap,
    SYS_munmap,    SYS_mremap,    SYS_brk,           SYS_madvise,      SYS_mprotect,
    SYS_futex,     SYS_ftruncate, SYS_clock_gettime, SYS_gettimeofday, SYS_sched_yield,
    SYS_getrandom, SYS_exit,      SYS_exit_group,    SYS_rt_sigreturn, SYS_rt_sigprocmask,
    SYS_getpid,    SYS_gettid,    SYS_tgkill,        SYS_sysinfo,
};

bool InstallFilter(std::string& why) {
  if (kAuditArch == 0) return why = "no system-call filter for this machine", false;
  std::vector<sock_filter> f;
  auto stmt = [&](uint16_t code, uint32_t k) { f.push_back(BPF_STMT(code, k)); };
  auto jump = [&](uint16_t code, uint32_t k, uint8_t jt, uint8_t jf) { f.push_back(BPF_JUMP(code, k, jt, jf)); };
  const uint32_t kill = SECCOMP_RET_KILL_PROCESS, allow = SECCOMP_RET_ALLOW;
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  jump(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0);
  stmt(BPF_RET | BPF_K, kill);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
#if defined(__x86_64__)
  // The x32 numbers reach the same calls under other numbers.
  jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1);
  stmt(BPF_RET | BPF_K, kill);
#endif
  for (long nr : kAllowed) {
    jump(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(nr), 0, 1);
    stmt(BPF_RET | BPF_K, allow);
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own exit path takes down its signal stack.
  jump(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(SYS_sigaltstack), 0, 1);
  stmt(BPF_RET | BPF_K, allow);
#endif
  // fstat is newfstatat(fd, "", buf, AT_EMPTY_PATH) in the C library: that
  // form only (a path would reach the file system).
  jump(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(SYS_newfstatat), 0, 3);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 3 * sizeof(uint64_t));
  jump(BPF_JMP | BPF_JEQ | BPF_K, AT_EMPTY_PATH, 0, 1);
  stmt(BPF_RET | BPF_K, allow);
  stmt(BPF_RET | BPF_K, kill);
  sock_fprog program{};
  program.len = uint16_t(f.size());
  program.filter = f.data();
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return why = Errno("no_new_privs"), false;
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) return why = Errno("seccomp"), false;
  return true;
}

bool Limit(int resource, uint64_t soft, uint64_t hard, const char* name, std::string& why) {
  rlimit r{};
  r.rlim_cur = rlim_t(soft);
  r.rlim_max = rlim_t(hard);
  if (setrlimit(resource, &r) != 0) return why = Errno(name), false;
  return true;
}

}  // namespace

ReplyMapping& ReplyMapping::operator=(ReplyMapping&& o) noexcept {
  if (this != &o) {
    Reset();
    m_data = o.m_data;
    m_size = o.m_size;
    m_fd = o.m_fd;
    o.m_data = nullptr;
    o.m_size = 0;
    o.m_fd = -1;
  }
  return *this;
}

void ReplyMapping::Reset() {
  if (m_data && m_size) munmap(const_cast<uint8_t*>(m_data), size_t(m_size));
  m_data = nullptr;
  m_size = 0;
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

bool ReplyMapping::Map(int fd) {
  Reset();
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) return false;
  if (uint64_t(st.st_size) > uint64_t(SIZE_MAX)) return false;
  // Not populated: the facts take a few pages, the pixel rows are read
  // through the descriptor (no mapping of theirs is ever touched).
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) {
    close(copy);
    return false;
  }
  m_data = static_cast<const uint8_t*>(p);
  m_size = uint64_t(st.st_size);
  m_fd = copy;
  return true;
}

namespace {

// Starts `helper` with `args`, the descriptors of `channels` on 3, 4, 5 (as
// many as given), nothing else open, default signals, an environment of its
// own. 0 or the error number.
int Spawn(const std::string& helper, const std::vector<std::string>& args, const std::vector<int>& channels,
          pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (size_t i = 0; i < channels.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, channels[i], kHelperInputFd + int(i));
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kHelperInputFd + int(channels.size()));
  // Default signal handling and nothing blocked, whatever the host set up.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(helper.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Nothing of the host's environment; only the C library's setting that
  // backs the decoder's large blocks with huge pages (a 12 MP picture then
  // takes some 90 page faults instead of 9 000, which halves the cost of the
  // helper's decode and of writing the reply).
  char tunables[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
  char* envp[] = {tunables, nullptr};
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

// How the helper (or the server's child) ended, from its wait status.
bool Classify(int st, int output, HelperResult& result) {
  if (WIFSIGNALED(st)) {
    result.end = HelperEnd::Signalled;
    result.signal = WTERMSIG(st);
    return false;
  }
  result.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (result.exitCode == 0 && result.status.rfind("ok", 0) == 0) {
    if (!result.reply.Map(output)) {
      result.end = HelperEnd::Failed;
      result.why = "the decoder helper left no reply";
      return false;
    }
    result.end = HelperEnd::Done;
    return true;
  }
  if (result.status.rfind("oom", 0) == 0) {
    result.end = HelperEnd::OutOfMemory;
  } else if (result.status.rfind("refused", 0) == 0) {
    result.end = HelperEnd::Refused;
  } else {
    result.end = HelperEnd::Failed;
    result.why = "the decoder helper ended with exit code " + std::to_string(result.exitCode) +
                 (result.status.empty() ? "" : " (" + result.status + ")");
  }
  return false;
}

// The channels of one job.
struct Channels {
  Fd input, output, statusRead, statusWrite;
};

bool MakeChannels(const HelperRun& run, Channels& c, std::string& why) {
  if (!MakeInput(run.input, run.inputSize, c.input, why)) return false;
  c.output.Reset(MemfdCreate("pixavon-decode-out", MFD_CLOEXEC));
  if (!c.output) return why = Errno("memfd_create"), false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return why = Errno("pipe"), false;
  c.statusRead.Reset(pipeFds[0]);
  c.statusWrite.Reset(pipeFds[1]);
  // The helper's end of the pipe blocks as usual (its status is small anyway).
  fcntl(c.statusWrite.get(), F_SETFL, 0);
  if (!Raise(c.input) || !Raise(c.output) || !Raise(c.statusWrite)) return why = Errno("fcntl"), false;
  return true;
}

bool RunOnce(const HelperRun& run, Channels& c, HelperResult& result) {
  auto failed = [&](std::string why) {
    result.end = HelperEnd::Failed;
    result.why = std::move(why);
    return false;
  };
  pid_t pid = -1;
  const int spawned = Spawn(run.helper, run.args, {c.input.get(), c.output.get(), c.statusWrite.get()}, pid);
  if (spawned != 0) return failed("cannot start " + run.helper + ": " + std::strerror(spawned));
  c.input.Reset();
  c.statusWrite.Reset();

  const bool ended = WaitForEnd(pid, c.statusRead.get(), run.deadline, result.status);
  if (!ended) kill(pid, SIGKILL);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return failed(Errno("waitpid"));
  }
  ReadStatus(c.statusRead.get(), result.status);
  if (!ended) {
    result.end = HelperEnd::TimedOut;
    return false;
  }
  return Classify(st, c.output.get(), result);
}

// --- The server ---------------------------------------------------------------

constexpr int kServerFd = kHelperInputFd;

struct Server {
  std::mutex lock;
  pid_t pid = -1;
  pid_t owner = 0;  // the process that started it
  std::string helper;
  Fd control;
};

std::atomic<void (*)()> g_submissionHook{nullptr};
bool g_serverWithoutPidfd = false;

Server& TheServer() {
  static Server* server = [] {
    auto* s = new Server;  // outlives every caller (the server ends with our socket)
    // A host that forks while another thread is inside a submission would
    // leave the lock held in its child, whose first job would wait for ever:
    // fork waits for the submission instead (the lock is held only while a
    // job is sent, or a server started), and both sides go on with it free.
    // The child then starts a server of its own (the owner differs).
    pthread_atfork([] { TheServer().lock.lock(); }, [] { TheServer().lock.unlock(); },
                   [] { TheServer().lock.unlock(); });
    return s;
  }();
  return *server;
}

// With the lock held: forgets the server, ending it when it is ours.
void StopServer(Server& s) {
  s.control.Reset();
  if (s.pid > 0 && s.owner == getpid()) {
    kill(s.pid, SIGKILL);
    while (waitpid(s.pid, nullptr, 0) < 0 && errno == EINTR) {}
  }
  s.pid = -1;
}

// With the lock held: a running server of ours for `helper`, started when
// there is none (or it died, or belongs to our parent).
bool EnsureServer(Server& s, const std::string& helper) {
  if (s.pid > 0 && s.owner != getpid()) {
    s.control.Reset();  // our parent's: only our copy of its socket goes
    s.pid = -1;
  }
  if (s.pid > 0) {
    int st = 0;
    const pid_t r = waitpid(s.pid, &st, WNOHANG);
    // (ECHILD: a host that ignores SIGCHLD has its children reaped for it.)
    if (r == s.pid || (r < 0 && errno == ECHILD && kill(s.pid, 0) != 0)) {
      s.control.Reset();
      s.pid = -1;
    }
  }
  if (s.pid > 0 && s.helper != helper) StopServer(s);
  if (s.pid > 0) return true;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
  Fd host(pair[0]), theirs(pair[1]);
  if (!Raise(theirs)) return false;
  pid_t pid = -1;
  if (Spawn(helper, {"--server"}, {theirs.get()}, pid) != 0) return false;
  s.control.Reset(host.Release());
  s.pid = pid;
  s.owner = getpid();
  s.helper = helper;
  return true;
}

// Sends the job: its arguments (each ended by NUL) and four descriptors.
bool SendJob(int control, const std::vector<std::string>& args, const int (&fds)[4]) {
  std::string payload;
  for (const std::string& a : args) payload.append(a).push_back('\0');
  iovec io{const_cast<char*>(payload.data()), payload.size()};
  alignas(cmsghdr) char space[CMSG_SPACE(sizeof fds)] = {};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = space;
  m.msg_controllen = sizeof space;
  cmsghdr* c = CMSG_FIRSTHDR(&m);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof fds);
  std::memcpy(CMSG_DATA(c), fds, sizeof fds);
  ssize_t n;
  do {
    n = sendmsg(control, &m, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == ssize_t(payload.size());
}

// Runs the job through the server: 1 done (result filled), 0 no server
// (run it once instead, with new channels: a child of a server that died may
// still hold these).
int RunInServer(const HelperRun& run, Channels& c, HelperResult& result) {
  Fd job;
  pid_t server = -1;
  {
    Server& s = TheServer();
    std::lock_guard<std::mutex> hold(s.lock);
    if (void (*hook)() = g_submissionHook.load()) hook();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    job.Reset(pair[0]);
    Fd theirs(pair[1]);
    const int fds[4] = {c.input.get(), c.output.get(), c.statusWrite.get(), theirs.get()};
    bool sent = false;
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
      if (!EnsureServer(s, run.helper)) return 0;
      sent = SendJob(s.control.get(), run.args, fds);
      if (!sent) StopServer(s);  // it died since: a new one
    }
    if (!sent) return 0;
    server = s.pid;
  }
  // The server answers with the child's wait status when it ends.
  for (;;) {
    pollfd p{job.get(), POLLIN, 0};
    const int timeout = run.deadline ? MillisecondsLeft(*run.deadline) : -1;
    const int n = poll(&p, 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      job.Reset();  // the server kills the child
      result.end = HelperEnd::TimedOut;
      return 1;
    }
    break;
  }
  int st = 0;
  ssize_t got;
  do {
    got = recv(job.get(), &st, sizeof st, 0);
  } while (got < 0 && errno == EINTR);
  if (got != ssize_t(sizeof st)) {
    // The server died (the child's end is always reported): a new one next.
    Server& s = TheServer();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.pid == server) StopServer(s);
    return 0;
  }
  ReadStatus(c.statusRead.get(), result.status);
  Classify(st, c.output.get(), result);
  return 1;
}

}  // namespace

bool RunHelper(const HelperRun& run, HelperResult& result) {
  result = HelperResult();
  auto failed = [&](std::string why) {
    result.end = HelperEnd::Failed;
    result.why = std::move(why);
    return false;
  };
  if (run.helper.empty()) return failed("no decoder helper program");
  Channels c;
  std::string why;
  if (!MakeChannels(run, c, why)) return failed(why);
  const auto choice = GetOption("decoder_server");
  if (!(choice && *choice == "0")) {
    if (RunInServer(run, c, result)) return result.end == HelperEnd::Done;
    result = HelperResult();
    if (!MakeChannels(run, c, why)) return failed(why);
  }
  return RunOnce(run, c, result);
}

void SetSubmissionHookForTests(void (*hook)()) { g_submissionHook.store(hook); }

int DecoderServerPid() {
  Server& s = TheServer();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.pid > 0 && s.owner == getpid() ? int(s.pid) : 0;
}

void SetServerWaitsWithoutPidfd(bool without) { g_serverWithoutPidfd = without; }

int DecoderServerLoop(std::vector<std::string>& argv) {
  signal(SIGPIPE, SIG_IGN);
  struct Child {
    pid_t pid;
    int pidfd;  // -1: its end comes through SIGCHLD (a kernel without pidfd)
    int job;
    bool killed;
  };
  std::vector<Child> children;
  auto finish = [&](Child& ch, bool report, int st) {
    if (report) send(ch.job, &st, sizeof st, MSG_NOSIGNAL);
    if (ch.pidfd >= 0) close(ch.pidfd);
    close(ch.job);
  };
  auto reap = [&](Child& ch) {
    int st = 0;
    while (waitpid(ch.pid, &st, 0) < 0 && errno == EINTR) {}
    return st;
  };
  // Before Linux 5.3 there is no pidfd: SIGCHLD, blocked and read from a
  // signalfd, wakes the loop instead, and the children without a pidfd are
  // asked whether they ended. Made when first needed.
  Fd sigchld;
  sigset_t chld, before;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  auto needSigchld = [&] {
    if (sigchld) return true;
    if (sigprocmask(SIG_BLOCK, &chld, &before) != 0) return false;
    sigchld.Reset(signalfd(-1, &chld, SFD_CLOEXEC | SFD_NONBLOCK));
    return bool(sigchld);
  };
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::vector<pollfd> p;
    p.push_back({kServerFd, POLLIN, 0});
    p.push_back({sigchld.get(), POLLIN, 0});  // (-1 is skipped by poll)
    for (const Child& ch : children) {
      p.push_back({ch.pidfd, POLLIN, 0});
      p.push_back({ch.job, short(ch.killed ? 0 : POLLIN), 0});
    }
    if (poll(p.data(), p.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (p[1].revents) {
      signalfd_siginfo info[8];
      while (read(sigchld.get(), info, sizeof info) > 0) {}
    }
    for (size_t i = children.size(); i-- > 0;) {
      Child& ch = children[i];
      int st = 0;
      if (ch.pidfd >= 0 ? p[2 + 2 * i].revents != 0 : (p[1].revents && waitpid(ch.pid, &st, WNOHANG) == ch.pid)) {
        if (ch.pidfd >= 0) st = reap(ch);
        finish(ch, true, st);
        children.erase(children.begin() + long(i));
      } else if (p[3 + 2 * i].revents) {
        kill(ch.pid, SIGKILL);  // the host gave up on it (its deadline)
        ch.killed = true;
      }
    }
    if (!p[0].revents) continue;
    int fds[4] = {-1, -1, -1, -1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof fds)] = {};
    iovec io{buffer.data(), buffer.size()};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = space;
    m.msg_controllen = sizeof space;
    const ssize_t n = recvmsg(kServerFd, &m, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The host is gone: so are its jobs.
      for (Child& ch : children) {
        kill(ch.pid, SIGKILL);
        finish(ch, false, reap(ch));
      }
      return 0;
    }
    size_t count = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
        count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        std::memcpy(fds, CMSG_DATA(c), std::min(count, size_t(4)) * sizeof(int));
      }
    }
    Fd owned[4] = {Fd(fds[0]), Fd(fds[1]), Fd(fds[2]), Fd(fds[3])};
    bool ok = count == 4 && (m.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
    for (Fd& f : owned) ok = ok && f && Raise(f);
    if (!ok) continue;
    const bool withPidfd = !g_serverWithoutPidfd;
    // Without a pidfd the child's end must wake the loop: SIGCHLD is blocked
    // before the fork, so that it cannot be lost.
    if (!withPidfd && !needSigchld()) continue;
    const pid_t pid = fork();
    if (pid == 0) {
      // The child: the job's channels on 3, 4, 5 (the server's socket goes;
      // the sandbox closes the rest), its arguments for the caller.
      dup2(owned[0].get(), kHelperInputFd);
      dup2(owned[1].get(), kHelperOutputFd);
      dup2(owned[2].get(), kHelperStatusFd);
      signal(SIGPIPE, SIG_DFL);
      if (sigchld) sigprocmask(SIG_SETMASK, &before, nullptr);
      std::vector<std::string> args{argv.empty() ? std::string() : argv[0]};
      for (size_t at = 0; at < size_t(n);) {
        const size_t end = std::string_view(buffer.data() + at, size_t(n) - at).find('\0');
        if (end == std::string_view::npos) break;
        args.emplace_back(buffer.data() + at, end);
        at += end + 1;
      }
      argv = std::move(args);
      return 1;
    }
    if (pid < 0) continue;  // the job's socket closes: the host sees the end
    int pidfd = withPidfd ? PidfdOpen(pid) : -1;
    if (pidfd < 0 && withPidfd) g_serverWithoutPidfd = true;  // the next forks block SIGCHLD first
    if (pidfd < 0 && !needSigchld()) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      continue;
    }
    if (pidfd < 0) {
      // It may have ended before SIGCHLD was blocked (the child of a fork
      // whose pidfd_open then failed): reported at once.
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        send(owned[3].get(), &st, sizeof st, MSG_NOSIGNAL);
        continue;
      }
    }
    const int job = owned[3].Release();
    children.push_back({pid, pidfd, job, false});
  }
}

std::string FindHelperProgram(const char* name) {
  if (auto chosen = GetOption("decoder_helper"); chosen && !chosen->empty()) return *chosen;
  const std::string self = ThisFile();
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string folder = self.substr(0, slash + 1);
  for (const std::string& candidate : {folder + name, folder + PIXAVON_LIBEXEC_FROM_LIB + "/" + name}) {
    if (Executable(candidate)) return candidate;
  }
  return {};
}

bool EnterDecoderSandbox(uint64_t memoryLimit, uint64_t cpuSeconds, std::string& why) {
  // Only the three channels stay open.
  for (int fd = 0; fd < 3; ++fd) close(fd);
  if (syscall(SYS_close_range, kHelperStatusFd + 1, ~0u, 0) != 0) {
    for (int fd = kHelperStatusFd + 1; fd < 1024; ++fd) close(fd);
  }
  if (!Limit(RLIMIT_CORE, 0, 0, "RLIMIT_CORE", why)) return false;
  if (!Limit(RLIMIT_NOFILE, kHelperStatusFd + 1, kHelperStatusFd + 1, "RLIMIT_NOFILE", why)) return false;
  if (memoryLimit > 0) {
    // The reply is written to a memory file, not mapped: its size is held by
    // the file size limit, the decoder's own memory by the address space.
    if (!Limit(RLIMIT_FSIZE, memoryLimit, memoryLimit, "RLIMIT_FSIZE", why)) return false;
#if !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer build maps terabytes of shadow memory before main.)
    if (!Limit(RLIMIT_AS, memoryLimit, memoryLimit, "RLIMIT_AS", why)) return false;
#endif
  }
  // Past the soft limit SIGXCPU, a second later SIGKILL.
  if (cpuSeconds > 0 && !Limit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1, "RLIMIT_CPU", why)) return false;
  return InstallFilter(why);
}

}  // namespace pixavon
