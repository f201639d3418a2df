#include "batch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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

// A batch: every input in a process of its own, up to o.jobs at a time, so
// that an input that brings a process down fails alone. A process's messages
// go to a scratch file that is shown, in one piece, when it ends: the
// messages of inputs running side by side never interleave, nor run into the
// progress line.
int RunBatch(const Options& o, const std::vector<script::Stmt>& script) {
  std::error_code ec;
  std::filesystem::create_directories(o.outputDir, ec);
  if (ec) {
    std::fprintf(stderr, "pixavon: cannot make the output folder %s: %s\n", o.outputDir.c_str(), ec.message().c_str());
    return 1;
  }
  struct Job {
    size_t input;
    std::FILE* messages;  // the process's standard error (null: shared)
  };
  const bool progress = isatty(STDERR_FILENO);
  const size_t total = o.inputs.size();
  std::map<pid_t, Job> running;
  std::vector<std::string> failed;
  size_t next = 0, done = 0;
  auto showProgress = [&] {
    if (progress)
      std::fprintf(stderr, "\r\033[K%zu of %zu done, %zu failed, %zu running", done, total, failed.size(),
                   running.size());
  };
  while (next < total || !running.empty()) {
    while (next < total && running.size() < o.jobs) {
      std::fflush(stdout);
      std::fflush(stderr);
      std::FILE* messages = std::tmpfile();
      pid_t pid = fork();
      if (pid == 0) {
        if (messages) dup2(fileno(messages), STDERR_FILENO);
        int status = RunOne(o, script, o.inputs[next]);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
      }
      if (pid < 0) {
        if (messages) std::fclose(messages);
        std::fprintf(stderr, "pixavon: cannot start a process for %s\n", o.inputs[next].c_str());
        failed.push_back(o.inputs[next++]);
        ++done;
        continue;
      }
      running[pid] = Job{next++, messages};
    }
    showProgress();
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto it = running.find(pid);
    if (it == running.end()) continue;
    const Job job = it->second;
    const std::string& input = o.inputs[job.input];
    running.erase(it);
    ++done;
    if (progress) std::fprintf(stderr, "\r\033[K");
    if (job.messages) {
      std::rewind(job.messages);
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, job.messages)) > 0;) std::fwrite(buffer, 1, n, stderr);
      std::fclose(job.messages);
    }
    if (WIFSIGNALED(status))
      std::fprintf(stderr, "pixavon: %s: the run ended by signal %d\n", input.c_str(), WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(input);
  }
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
