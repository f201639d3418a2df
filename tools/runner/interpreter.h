// Runs a parsed script on one fresh Pixavon Imaging object.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"
#include "script.h"

namespace pixavon::script {

// Why a run stopped: the member (empty for a script-level statement), the
// reason, the failure code of pxLastError (PX_ERR_*, 0 when none) and the line.
struct Failure {
  std::string member;
  std::string reason;
  int32_t code = 0;
  int line = 0;
};

// A script's `Param NAME = DEFAULT[, MIN, MAX]`: a typed, bounded argument
// whose value a caller (the service's query) may set. For a text the bounds
// are its length.
struct ParamDecl {
  enum Type { kInt, kReal, kText, kBool } type = kInt;
  std::string name;
  Expr def;
  double min = 0, max = 0;
  bool bounded = false;
};
// Reads a kParam statement; throws ScriptError when its literals disagree.
ParamDecl DescribeParam(const Stmt& st);
// Converts a caller's text to the parameter's value; false with the reason.
bool ParamValue(const ParamDecl& decl, const std::string& text, Variant& out, std::string& why);

class Interpreter {
 public:
  struct Hooks {
    // Where Print lines and reports of failed members go (default: standard
    // output and standard error).
    std::function<void(const std::string&)> print;
    std::function<void(const std::string&)> report;
    // What LoadInput does (null: the script has no input).
    std::function<bool(PxObject*)> loadInput;
    // Asked between statements: true ends the run with "deadline".
    std::function<bool()> expired;
    // Asked before a member runs: true when it answered the call itself
    // (result in `answer`), so the member is not invoked (--frames all
    // answers LoadFromFile InputFile and SaveToFile OutputFile).
    std::function<bool(PxObject*, const std::string& member, const std::vector<Variant>& args, bool& answer)> call;
  };

  // `where` goes in front of every message (the input file of a batch run).
  Interpreter(bool strict, std::string where, Hooks hooks = {});
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // A variable the script finds already set (the batch variables, a Param's value).
  void SetVariable(const std::string& name, Variant value);

  struct CheckRules {
    std::vector<std::string> known;  // variables set before the run
    bool haveInput = false;          // LoadInput has something to load
    bool allowFiles = true;          // ReadFile, WriteFile and MakeFolder may be used
  };
  // Checks the whole script: member and variable names and argument counts.
  static void Check(const std::vector<Stmt>& script, const CheckRules& rules);

  // Runs the script: 0 when every member succeeded, 1 when one failed.
  int Run(const std::vector<Stmt>& script);

  PxObject* Object() const { return m_obj; }
  const std::optional<Failure>& FirstFailure() const { return m_failure; }

 private:
  Variant Value(const Expr& e, const Stmt& st);
  Variant Call(const MemberRow& row, const std::vector<Expr>& args, const Stmt& st);
  void Execute(const Stmt& st);
  void Report(const ScriptError& e);
  void Note(const std::string& member, const std::string& reason, int32_t code, int line);
  static std::string Format(const Variant& v);

  bool m_strict;
  std::string m_where;
  Hooks m_hooks;
  bool m_failed = false;  // a member answered False (without --strict)
  PxObject* m_obj = nullptr;
  std::map<std::string, Variant> m_vars;
  std::optional<Failure> m_failure;
};

}  // namespace pixavon::script
