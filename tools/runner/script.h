// The runner's script language: the member table as the runner sees it, the
// parsed statements, and the parser. Shared by the runner and the service.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pixavon::script {

struct MemberRow {
  int32_t dispid;
  std::string name;
  int32_t kind;    // PX_KIND_*
  int32_t result;  // PX_RESULT_*
  std::vector<std::pair<std::string, int32_t>> params;
};

std::string Lower(std::string s);
const std::vector<MemberRow>& Rows();
const MemberRow* FindRow(const std::string& name);

// Expressions: a literal, a variable, a member call or property, or a builtin.
struct Expr {
  enum Kind { kMissing, kInt, kHex, kReal, kText, kBool, kName, kCall } kind = kMissing;
  std::string text;  // literal text, or the name
  int64_t integer = 0;
  double real = 0;
  bool boolean = false;
  std::vector<Expr> args;  // for calls
};

enum class StmtKind { kCall, kAssign, kPrint, kWriteFile, kDraft, kAutoOrient, kMakeFolder, kLoadInput, kParam };
struct Stmt {
  int line = 0;
  std::string source;
  StmtKind kind = StmtKind::kCall;
  std::string target;  // assignment target, called name or parameter name
  std::vector<Expr> args;
  Expr value;
};

struct ScriptError {
  int line;
  std::string source;
  std::string reason;
};

// Parses the lines of a script (blank and comment lines skipped); throws
// ScriptError at the first line that does not parse.
std::vector<Stmt> ParseScript(const std::vector<std::string>& lines);

// One line without its comment, trimmed.
std::string StripComment(const std::string& s);
std::string Trim(const std::string& s);

}  // namespace pixavon::script
