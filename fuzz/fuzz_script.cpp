// The runner's script parser and checker (nothing is run): the runner's own
// parser and interpreter sources are compiled here, so the fuzzer calls the
// very code the runner and the service use.
#include <sstream>

#include "../tools/runner/files.cpp"
#include "../tools/runner/interpreter.cpp"
#include "../tools/runner/script_parser.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixavon::script;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  try {
    Interpreter::Check(ParseScript(lines), {});
  } catch (const ScriptError&) {}
  return 0;
}
