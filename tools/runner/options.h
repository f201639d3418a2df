// The runner's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pixavon::runner {

struct Options {
  bool strict = false;
  unsigned jobs = 1;
  std::string scriptPath;  // "-" reads standard input
  std::vector<std::string> lines;
  bool haveLines = false;
  std::vector<std::string> inputs;
  std::string outputDir = "pixavon-out";
  std::optional<std::string> outputExt;
  bool allFrames = false;  // --frames all: the script runs on every frame of an animated GIF
};

// Parses the command line into `o`; returns -1 to go on, else the exit status.
int ParseArguments(int argc, char** argv, Options& o);

// Reads the script's lines from the options; false (with a message) when the
// file cannot be read.
bool ReadScript(Options& o);

}  // namespace pixavon::runner
