#include "batch.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>

#include "interpreter.h"

namespace pixavon::runner {

using script::Interpreter;

std::string OutputPathFor(const Options& o, const std::string& input) {
  std::filesystem::path name = std::filesystem::path(input).filename();
  if (o.outputExt) name.replace_extension(*o.outputExt);
  return (std::filesystem::path(o.outputDir) / name).string();
}

namespace {

// Whether a script argument is the text `path`.
bool IsText(const std::vector<Variant>& args, const std::string& path) {
  if (args.empty() || args[0].vt != PX_VT_BSTR || !args[0].u.bstrVal) return false;
  const uint32_t n = PxSysStringLen(args[0].u.bstrVal);
  if (n != path.size()) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (char16_t(args[0].u.bstrVal[i]) != char16_t(uint8_t(path[i]))) return false;
  return true;
}

// --frames all: the script once per frame of the input's animation, each
// run on a fresh object; LoadFromFile InputFile takes the frame,
// SaveToFile OutputFile keeps what became of it, and the frames are
// written to OutputFile as one animated GIF (a WebP when OutputFile ends
// in .webp). -1 when the input is no animation (the caller runs the script
// once, as usual); when the policy refused the animation, the runner says so.
int RunFrames(const Options& o, const std::vector<script::Stmt>& script, const std::string& input) {
  PxAnimation* animation = pxAnimationLoadFile(input.c_str());
  if (!animation) {
    const char* why = nullptr;
    if (pxAnimationLastError(nullptr, &why) == PX_ERR_POLICY)
      std::fprintf(stderr, "pixavon: %s: warning: the frames are not loaded: %s; the script runs once\n", input.c_str(),
                   why ? why : "");
    return -1;
  }
  const std::string output = OutputPathFor(o, input);
  const uint32_t frames = pxAnimationFrames(animation);
  int status = 0;
  for (uint32_t k = 0; k < frames && status == 0; ++k) {
    Interpreter::Hooks hooks;
    hooks.loadInput = [&](PxObject* obj) { return pxAnimationGetFrame(animation, k, obj) == PX_S_OK; };
    hooks.call = [&](PxObject* obj, const std::string& member, const std::vector<Variant>& args, bool& answer) {
      if (member == "LoadFromFile" && IsText(args, input)) {
        answer = pxAnimationGetFrame(animation, k, obj) == PX_S_OK;
        return true;
      }
      if (member == "SaveToFile" && IsText(args, output)) {
        answer = pxAnimationSetFrame(animation, k, obj) == PX_S_OK;
        return true;
      }
      return false;
    };
    Interpreter runner(o.strict, input + " (frame " + std::to_string(k + 1) + "): ", std::move(hooks));
    runner.SetVariable("InputFile", Variant(input.c_str()));
    runner.SetVariable("InputName", Variant(std::filesystem::path(input).filename().string().c_str()));
    runner.SetVariable("OutputFile", Variant(output.c_str()));
    status = runner.Run(script);
  }
  std::string extension = std::filesystem::path(output).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  const int32_t format = extension == ".webp" ? 30 : 4;
  if (status == 0 && pxAnimationSave(animation, output.c_str(), format) != PX_S_OK) {
    const char* why = nullptr;
    pxAnimationLastError(animation, &why);
    std::fprintf(stderr, "pixavon: %s: the frames could not be written to %s: %s\n", input.c_str(), output.c_str(),
                 why ? why : "failed");
    status = 1;
  }
  pxAnimationFree(animation);
  return status;
}

}  // namespace

int RunOne(const Options& o, const std::vector<script::Stmt>& script, const std::string& input) {
  if (o.allFrames && !input.empty()) {
    const int status = RunFrames(o, script, input);
    if (status >= 0) return status;
  }
  Interpreter::Hooks hooks;
  if (!input.empty()) {
    // LoadInput in a batch loads the input file.
    hooks.loadInput = [input](PxObject* obj) {
      Variant path(input.c_str()), ok;
      int32_t id = 0;
      return pxGetIDsOfNames("LoadFromFile", &id) == PX_S_OK &&
             pxInvoke(obj, id, PX_DISPATCH_METHOD, &path, 1, nullptr, 0, &ok) == PX_S_OK && ok.vt == PX_VT_BOOL &&
             ok.u.boolVal != 0;
    };
  }
  Interpreter runner(o.strict, input.empty() ? std::string() : input + ": ", std::move(hooks));
  if (!input.empty()) {
    runner.SetVariable("InputFile", Variant(input.c_str()));
    runner.SetVariable("InputName", Variant(std::filesystem::path(input).filename().string().c_str()));
    runner.SetVariable("OutputFile", Variant(OutputPathFor(o, input).c_str()));
  }
  return runner.Run(script);
}

namespace {

// Reads or writes exactly n bytes; false at end of file or on an error.
bool ReadAll(int fd, void* data, size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= size_t(put);
  }
  return true;
}

// A worker process of a batch: it takes input numbers from `tasks`, runs the
// script on each (a fresh object every time, since RunOne makes its own
// interpreter), and answers each with its status on `answers`. Its standard
// error is `messages`, emptied before every input, so the parent can show
// one input's messages in one piece.
[[noreturn]] void Work(const Options& o, const std::vector<script::Stmt>& script, int tasks, int answers,
                       int messages) {
  std::signal(SIGPIPE, SIG_DFL);
  dup2(messages, STDERR_FILENO);
  for (uint32_t input; ReadAll(tasks, &input, sizeof input);) {
    std::fflush(stderr);
    if (ftruncate(STDERR_FILENO, 0) != 0 || lseek(STDERR_FILENO, 0, SEEK_SET) != 0) _exit(3);
    const int32_t status = input < o.inputs.size() ? RunOne(o, script, o.inputs[input]) : 1;
    std::fflush(stdout);
    std::fflush(stderr);
    if (!WriteAll(answers, &status, sizeof status)) break;
  }
  _exit(0);
}

// Copies a worker's messages (the whole scratch file) to our standard error.
void ShowMessages(int messages) {
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n; (n = pread(messages, buffer, sizeof buffer, at)) > 0; at += n)
    std::fwrite(buffer, 1, size_t(n), stderr);
}

}  // namespace

// A batch: up to o.jobs worker processes, kept for the whole batch, each
// running one input at a time on a fresh object. An input that brings its
// worker down fails alone: it is named with the signal, and a new worker
// takes the remaining inputs. A worker's messages go to a scratch file that
// is shown, in one piece, when its input ends: the messages of inputs running
// side by side never interleave, nor run into the progress line. Keeping the
// workers spares every input the process's first-use costs (fonts, decoders,
// the pool's threads).
int RunBatch(const Options& o, const std::vector<script::Stmt>& script) {
  std::error_code ec;
  std::filesystem::create_directories(o.outputDir, ec);
  if (ec) {
    std::fprintf(stderr, "pixavon: cannot make the output folder %s: %s\n", o.outputDir.c_str(), ec.message().c_str());
    return 1;
  }
  struct Worker {
    pid_t pid = -1;
    int tasks = -1;    // our end of the pipe it reads input numbers from
    int answers = -1;  // our end of the pipe it writes statuses to
    std::FILE* messages = nullptr;
    long input = -1;  // the input it runs, or -1 when idle
  };
  // A worker that is gone shows as a failed write to its pipe, not as a
  // signal that would end the batch.
  struct KeepSigpipe {
    void (*was)(int) = std::signal(SIGPIPE, SIG_IGN);
    ~KeepSigpipe() { std::signal(SIGPIPE, was); }
  } keepSigpipe;
  const bool progress = isatty(STDERR_FILENO);
  const size_t total = o.inputs.size();
  const size_t slots = std::max<size_t>(1, std::min<size_t>(o.jobs, total));
  std::vector<Worker> workers(slots);
  std::vector<std::string> failed;
  size_t next = 0, done = 0, running = 0;
  auto showProgress = [&] {
    if (progress)
      std::fprintf(stderr, "\r\033[K%zu of %zu done, %zu failed, %zu running", done, total, failed.size(), running);
  };
  auto stop = [](Worker& w) {
    if (w.tasks >= 0) close(w.tasks);
    if (w.answers >= 0) close(w.answers);
    if (w.messages) std::fclose(w.messages);
    w.tasks = w.answers = -1;
    w.messages = nullptr;
    w.pid = -1;
  };
  auto start = [&](Worker& w) {
    int tasks[2], answers[2];
    if (pipe(tasks) != 0) return false;
    if (pipe(answers) != 0) {
      close(tasks[0]);
      close(tasks[1]);
      return false;
    }
    std::FILE* messages = std::tmpfile();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = messages ? fork() : -1;
    if (pid == 0) {
      close(tasks[1]);
      close(answers[0]);
      // Only this worker's own pipe ends stay open, so each worker sees the
      // end of its tasks when the parent closes them.
      for (const Worker& other : workers) {
        if (other.tasks >= 0) close(other.tasks);
        if (other.answers >= 0) close(other.answers);
      }
      Work(o, script, tasks[0], answers[1], fileno(messages));
    }
    close(tasks[0]);
    close(answers[1]);
    w.tasks = tasks[1];
    w.answers = answers[0];
    w.messages = messages;
    w.pid = pid;
    if (pid < 0) {
      stop(w);
      return false;
    }
    return true;
  };
  // Under a CPU time limit, which a process counts over its whole life, each
  // input keeps a process of its own, as the limit means one input's time.
  rlimit cpu{};
  const bool cpuLimited = getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_cur != RLIM_INFINITY;
  auto retire = [&](Worker& w) {
    const pid_t pid = w.pid;
    stop(w);
    if (pid > 0)
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  };
  // Ends the input a worker ran: its messages, then its status (or the signal
  // that ended the worker).
  auto finish = [&](Worker& w, bool answered, int32_t status, int wait) {
    const std::string& input = o.inputs[size_t(w.input)];
    ++done;
    --running;
    w.input = -1;
    if (progress) std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    ShowMessages(fileno(w.messages));
    if (!answered) {
      if (WIFSIGNALED(wait))
        std::fprintf(stderr, "pixavon: %s: the run ended by signal %d\n", input.c_str(), WTERMSIG(wait));
      status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 1;
      if (status == 0) status = 1;
    }
    if (status != 0) failed.push_back(input);
  };
  while (next < total || running > 0) {
    for (Worker& w : workers) {
      if (next >= total || w.input >= 0) continue;
      if (w.pid < 0 && !start(w)) {
        std::fprintf(stderr, "pixavon: cannot start a process for %s\n", o.inputs[next].c_str());
        failed.push_back(o.inputs[next++]);
        ++done;
        continue;
      }
      const uint32_t input = uint32_t(next);
      w.input = long(next++);
      ++running;
      if (!WriteAll(w.tasks, &input, sizeof input)) {
        // The worker is gone before taking the input: the input is its loss.
        int wait = 0;
        while (waitpid(w.pid, &wait, 0) < 0 && errno == EINTR) {}
        finish(w, false, 1, wait);
        stop(w);
      }
    }
    if (running == 0) continue;
    showProgress();
    std::vector<pollfd> polls;
    std::vector<Worker*> busy;
    for (Worker& w : workers)
      if (w.input >= 0) {
        polls.push_back(pollfd{w.answers, POLLIN, 0});
        busy.push_back(&w);
      }
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < polls.size(); ++k) {
      if (!polls[k].revents) continue;
      Worker& w = *busy[k];
      int32_t status = 0;
      if (ReadAll(w.answers, &status, sizeof status)) {
        finish(w, true, status, 0);
        if (cpuLimited) retire(w);
        continue;
      }
      // The worker ended during its input: name the input, start another.
      int wait = 0;
      while (waitpid(w.pid, &wait, 0) < 0 && errno == EINTR) {}
      finish(w, false, 1, wait);
      stop(w);
    }
  }
  // Closing the task pipes ends the workers.
  for (Worker& w : workers) retire(w);
  if (progress) std::fprintf(stderr, "\r\033[K");
  if (!failed.empty()) {
    std::fprintf(stderr, "pixavon: %zu of %zu inputs failed:\n", failed.size(), total);
    for (const std::string& f : failed) std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
  }
  return 0;
}

bool CheckOutputs(const Options& o) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> writer;  // output -> input
  for (const std::string& input : o.inputs) {
    std::error_code ec;
    std::string out = fs::weakly_canonical(OutputPathFor(o, input), ec).string();
    std::string in = fs::weakly_canonical(input, ec).string();
    if (out == in) {
      std::fprintf(stderr, "pixavon: %s: OutputFile would be the input itself (choose --output-dir or --output-ext)\n",
                   input.c_str());
      return false;
    }
    auto [it, fresh] = writer.emplace(out, input);
    if (!fresh) {
      std::fprintf(stderr, "pixavon: %s and %s would both write %s\n", it->second.c_str(), input.c_str(), out.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace pixavon::runner
