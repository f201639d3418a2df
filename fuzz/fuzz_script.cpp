// The runner's script parser and checker (nothing is run): the runner's own
// source is compiled here with its main renamed, so the fuzzer calls the very
// parser the runner uses.
#define main pixavon_runner_main
#include "../tools/pixavon.cpp"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<Stmt> script;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  try {
    while (std::getline(in, line)) {
      ++n;
      if (Parser::Trim(Parser::StripComment(line)).empty()) continue;
      script.push_back(Parser(line, n).ParseStatement());
    }
    Runner::Check(script, {});
  } catch (const ScriptError&) {}
  return 0;
}
