// pixavon: runs scripts of member calls on one Pixavon Imaging object.
//
//   pixavon SCRIPT                 run a script file ("-" reads standard input)
//   pixavon SCRIPT FILE...         run it once per input file (InputFile, OutputFile, InputName)
//   pixavon -e LINE [-e LINE ...]  run the given lines
//   pixavon serve [OPTIONS]        the image service (the program pixavon-serve beside this one)
//   pixavon --members | --policy | --help | --version
//
// The pieces: script_parser.cpp reads statements (script.h), interpreter.cpp
// checks and runs them on an object, batch.cpp runs a script per input file in
// processes of their own, options.cpp reads the command line.
//
// The whole script is checked before anything runs: a syntax error, an unknown
// member or variable, or a wrong number of arguments stops with the line
// number, the statement and the reason on standard error and exit status 2,
// so nothing is half done. A member that fails with an error status stops the
// run (of that input) with exit status 1. A member that answers False is
// reported with its line and reason (pxLastError) and the run goes on, ending
// with exit status 1; with --strict it stops the run there.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch.h"
#include "interpreter.h"
#include "options.h"

namespace {

// `pixavon serve ...` runs pixavon-serve from the runner's own folder.
int ExecServe(int argc, char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
  dir = dir.substr(0, dir.rfind('/') + 1);
  std::string program = dir + "pixavon-serve";
  std::vector<char*> args{program.data()};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(program.c_str(), args.data());
  std::fprintf(stderr, "pixavon: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pixavon;
  if (argc >= 2 && std::string(argv[1]) == "serve") return ExecServe(argc, argv);
  // A write past RLIMIT_FSIZE fails with EFBIG and is reported like any other
  // failed write, instead of the signal ending the process mid-write.
  std::signal(SIGXFSZ, SIG_IGN);

  runner::Options o;
  if (int status = runner::ParseArguments(argc, argv, o); status >= 0) return status;
  if (!runner::ReadScript(o)) return 2;

  std::vector<script::Stmt> program;
  try {
    program = script::ParseScript(o.lines);
    script::Interpreter::CheckRules rules;
    if (!o.inputs.empty()) {
      rules.known.assign(std::begin(runner::kBatchVariables), std::end(runner::kBatchVariables));
      rules.haveInput = true;
    }
    script::Interpreter::Check(program, rules);
  } catch (const script::ScriptError& e) {
    std::fprintf(stderr, "pixavon: line %d: %s\n  %s\n", e.line, e.source.c_str(), e.reason.c_str());
    return 2;
  }
  if (o.inputs.empty()) return runner::RunOne(o, program, std::string());
  if (!runner::CheckOutputs(o)) return 2;
  return runner::RunBatch(o, program);
}
