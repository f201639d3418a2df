/*
 * Checks and runs scripts against a single imaging object. Check goes through the statements once,
 * in order, before anything runs. It tracks which names are variables (known names, Params,
 * assignments to non-members) and validates member names, argument counts and file permissions,
 * throwing ScriptError at the first fault. Run creates the object with pxCreateInstance and hands
 * each statement to Execute. Value turns expressions into Variants, reading variables or calling
 * members through Call. Note keeps only the first failure, and Report writes messages to the
 * report hook or stderr. DescribeParam and ParamValue describe script parameters and validate
 * values supplied as text.
 */
#include "interpreter.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files.h"

namespace pixavon::script {

namespace {

// `fail` is expected to throw, as every caller's does. Example: with parameters a (required), b
// (optional) and c (required VARIANT), the arguments [x, empty] fail with "needs 2 arguments (c is
// missing)", because c's position lies past the arguments given.
template <typename F>
void CheckCount(const MemberRow& row, const std::vector<Expr>& args, F&& fail) {
  size_t required = 0;
  for (auto& p : row.params)
    if (p.second != PX_PARAM_OPTIONAL) ++required;
  if (args.size() > row.params.size())
    fail(row.name + " takes at most " + std::to_string(row.params.size()) + " arguments, " +
         std::to_string(args.size()) + " given");
  for (size_t i = 0; i < row.params.size(); ++i) {
    // An empty position leaves a required VARIANT to its default; a typed
    // parameter needs a value.
    bool given = i < args.size() && (args[i].kind != Expr::kMissing || row.params[i].second == PX_PARAM_VARIANT);
    if (row.params[i].second != PX_PARAM_OPTIONAL && !given)
      fail(row.name + " needs " + std::to_string(required) + " arguments (" + row.params[i].first + " is missing)");
  }
}

// A method that does something, whose False means it failed (a question
// such as IsSupported or GetIsCMYKFromFile answers False as a fact).
bool IsAction(const MemberRow& row) {
  // Properties never count as actions. A method name counts as a question only when a prefix is
  // followed by a capital letter: "IsSupported" is a question, while "Isolate" and a bare "Is"
  // count as actions.
  if (row.kind != PX_KIND_METHOD) return false;
  for (const char* question : {"Is", "Has", "GetIs", "GetHas"}) {
    size_t n = std::strlen(question);
    if (row.name.compare(0, n, question) == 0 && row.name.size() > n && std::isupper(uint8_t(row.name[n])))
      return false;
  }
  return true;
}

double Number(const Expr& e) { return e.kind == Expr::kReal ? e.real : double(e.integer); }

Variant Literal(const Expr& e) {
  switch (e.kind) {
    case Expr::kInt:
    case Expr::kHex:
      // Decimal and hex literals alike are judged here by the signed 32-bit range; for example,
      // 3000000000 becomes a 64-bit I8.
      if (e.integer >= INT32_MIN && e.integer <= INT32_MAX) return Variant(int32_t(e.integer));
      return Variant::Typed(PX_VT_I8, e.integer);
    case Expr::kReal: return Variant(e.real);
    case Expr::kText: return Variant(e.text.c_str());
    case Expr::kBool: return Variant(e.boolean);
    // Names, calls and empty positions have no literal value and become Missing.
    default: return pixavon::Missing();
  }
}

}  // namespace

ParamDecl DescribeParam(const Stmt& st) {
  auto fail = [&](const std::string& reason) { throw ScriptError{st.line, st.source, reason}; };
  ParamDecl decl;
  decl.name = st.target;
  // The only accepted forms are one argument (a default) or three (a default, a smallest and a
  // largest value).
  if (st.args.empty() || st.args.size() == 2 || st.args.size() > 3)
    fail("Param takes a default, or a default, a smallest and a largest value");
  // The kind of the default fixes the Param's type. The default branch throws, so the type is
  // always set past the switch.
  decl.def = st.args[0];
  switch (decl.def.kind) {
    case Expr::kInt:
    case Expr::kHex: decl.type = ParamDecl::kInt; break;
    case Expr::kReal: decl.type = ParamDecl::kReal; break;
    case Expr::kText: decl.type = ParamDecl::kText; break;
    case Expr::kBool: decl.type = ParamDecl::kBool; break;
    default: fail("the default of a Param is a literal");
  }
  if (st.args.size() == 3) {
    if (decl.type == ParamDecl::kBool) fail("a True/False Param has no bounds");
    for (size_t i = 1; i < 3; ++i) {
      const Expr& b = st.args[i];
      // Int and text Params take integer bounds only; a real Param takes integer or real bounds.
      bool number =
          b.kind == Expr::kInt || b.kind == Expr::kHex || (b.kind == Expr::kReal && decl.type == ParamDecl::kReal);
      if (!number)
        fail(decl.type == ParamDecl::kText ? "the bounds of a text Param are lengths (integers)"
                                           : "the bounds of a Param are numbers of its default's type");
    }
    decl.min = Number(st.args[1]);
    decl.max = Number(st.args[2]);
    decl.bounded = true;
    // A text default is measured by its length: Param Name = "abc", 1, 10 checks 3 against 1..10.
    double d = decl.type == ParamDecl::kText ? double(decl.def.text.size()) : Number(decl.def);
    if (decl.min > decl.max || d < decl.min || d > decl.max) fail("the default of a Param lies within its bounds");
  } else if (decl.type == ParamDecl::kText) {
    decl.min = 0;
    decl.max = 256;  // a text without bounds is still short
    decl.bounded = true;
  }
  return decl;
}

// Converts a caller-supplied string into a Variant of the Param's type and applies its bounds. It
// returns false with a message in `why`, leaving `out` untouched.
bool ParamValue(const ParamDecl& decl, const std::string& text, Variant& out, std::string& why) {
  auto range = [&] {
    char buf[96];
    std::snprintf(buf, sizeof buf, "from %.15g to %.15g", decl.min, decl.max);
    return std::string(buf);
  };
  switch (decl.type) {
    case ParamDecl::kBool: {
      // Accepts true, false, 1 and 0 in any letter case.
      std::string v = Lower(text);
      if (v == "true" || v == "1") {
        out = Variant(true);
      } else if (v == "false" || v == "0") {
        out = Variant(false);
      } else {
        why = decl.name + " is true or false, not \"" + text + "\"";
        return false;
      }
      return true;
    }
    case ParamDecl::kInt: {
      char* end = nullptr;
      errno = 0;
      // Empty text is rejected separately because strtoll would leave `end` at the terminator and
      // pass the check. errno is cleared first since strtoll sets it only on overflow. "12x" fails
      // on *end, and "3000000000" fails the 32-bit range.
      long long n = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end || errno || n < INT32_MIN || n > INT32_MAX) {
        why = decl.name + " is a whole number, not \"" + text + "\"";
        return false;
      }
      if (decl.bounded && (double(n) < decl.min || double(n) > decl.max)) {
        why = decl.name + " = " + text + " is out of bounds (" + range() + ")";
        return false;
      }
      out = Variant(int32_t(n));
      return true;
    }
    case ParamDecl::kReal: {
      char* end = nullptr;
      errno = 0;
      double d = text.empty() ? 0 : std::strtod(text.c_str(), &end);
      // strtod accepts "inf" and "nan", which isfinite turns away.
      if (text.empty() || *end || errno || !std::isfinite(d)) {
        why = decl.name + " is a number, not \"" + text + "\"";
        return false;
      }
      if (decl.bounded && (d < decl.min || d > decl.max)) {
        why = decl.name + " = " + text + " is out of bounds (" + range() + ")";
        return false;
      }
      out = Variant(d);
      return true;
    }
    case ParamDecl::kText:
      // Text bounds are byte lengths, 0 to 256 when the Param had none.
      if (double(text.size()) < decl.min || double(text.size()) > decl.max) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " is %zu bytes long; it may have %.0f to %.0f", text.size(), decl.min, decl.max);
        why = decl.name + buf;
        return false;
      }
      out = Variant(text.c_str());
      return true;
  }
  return false;
}

Interpreter::Interpreter(bool strict, std::string where, Hooks hooks)
    : m_strict(strict), m_where(std::move(where)), m_hooks(std::move(hooks)) {}

Interpreter::~Interpreter() {
  // m_obj is set only by a successful Run.
  if (m_obj) pxRelease(m_obj);
}

// Variable names are case-insensitive. A value set before Run takes the place of a Param's
// default.
void Interpreter::SetVariable(const std::string& name, Variant value) { m_vars[Lower(name)] = std::move(value); }

void Interpreter::Check(const std::vector<Stmt>& script, const CheckRules& rules) {
  std::map<std::string, bool> vars;
  // Maps lower-cased variable names as they become visible, so a variable is known only to
  // statements after the one that defines it.
  for (const std::string& name : rules.known) vars[Lower(name)] = true;
  for (const Stmt& st : script) {
    auto fail = [&](const std::string& reason) { throw ScriptError{st.line, st.source, reason}; };
    auto checkExpr = [&](const Expr& e, auto& self) -> void {
      if (e.kind == Expr::kName) {
        // A variable hides a member of the same name.
        if (vars.count(Lower(e.text))) return;
        const MemberRow* row = FindRow(e.text);
        if (!row) fail("unknown member or variable '" + e.text + "'");
        // A bare method name is called with no arguments, so it must have no required parameter.
        if (row->kind == PX_KIND_METHOD) CheckCount(*row, {}, fail);
      } else if (e.kind == Expr::kCall) {
        for (const Expr& a : e.args) self(a, self);
        // ReadFile and Len are built-ins, checked before member lookup, and each takes exactly one
        // value.
        if (Lower(e.text) == "readfile" || Lower(e.text) == "len") {
          if (e.args.size() != 1) fail(e.text + " takes one value");
          if (!rules.allowFiles && Lower(e.text) == "readfile") fail("ReadFile is not allowed here");
          return;
        }
        const MemberRow* row = FindRow(e.text);
        if (!row) fail("unknown member '" + e.text + "'");
        if (row->kind != PX_KIND_METHOD) {
          if (!e.args.empty()) fail(row->name + " is a property and takes no arguments");
          return;
        }
        CheckCount(*row, e.args, fail);
      }
    };
    switch (st.kind) {
      case StmtKind::kPrint:
        for (const Expr& a : st.args) checkExpr(a, checkExpr);
        break;
      case StmtKind::kWriteFile:
        for (const Expr& a : st.args) checkExpr(a, checkExpr);
        if (st.args.size() != 2) fail("WriteFile takes a path and a byte array");
        if (!rules.allowFiles) fail("WriteFile is not allowed here");
        break;
      case StmtKind::kMakeFolder:
        for (const Expr& a : st.args) checkExpr(a, checkExpr);
        if (st.args.size() != 1) fail("MakeFolder takes a path");
        if (!rules.allowFiles) fail("MakeFolder is not allowed here");
        break;
      case StmtKind::kDraft:
        for (const Expr& a : st.args) checkExpr(a, checkExpr);
        if (st.args.size() != 2) fail("Draft takes a width and a height (0: any)");
        break;
      case StmtKind::kAutoOrient:
        if (!st.args.empty()) fail("AutoOrient takes no arguments");
        break;
      case StmtKind::kLoadInput:
        if (!st.args.empty()) fail("LoadInput takes no arguments");
        if (!rules.haveInput) fail("LoadInput needs an input (a FILE of a batch, or the service's request)");
        break;
      case StmtKind::kParam:
        // Called only for its throw on a malformed Param.
        DescribeParam(st);
        if (FindRow(st.target)) fail("a Param cannot be named after the member " + st.target);
        vars[Lower(st.target)] = true;
        break;
      case StmtKind::kAssign: {
        checkExpr(st.value, checkExpr);
        const MemberRow* row = FindRow(st.target);
        // Only GETPUT members can be assigned; any other unknown name becomes a variable.
        if (row && row->kind != PX_KIND_GETPUT) fail(row->name + " cannot be set");
        if (!row) vars[Lower(st.target)] = true;
        break;
      }
      case StmtKind::kCall: {
        for (const Expr& a : st.args) checkExpr(a, checkExpr);
        const MemberRow* row = FindRow(st.target);
        if (!row) fail("unknown member '" + st.target + "'");
        if (row->kind != PX_KIND_METHOD) {
          if (!st.args.empty()) fail(row->name + " is a property; set it with " + row->name + " = value");
          break;
        }
        CheckCount(*row, st.args, fail);
        break;
      }
    }
  }
}

int Interpreter::Run(const std::vector<Stmt>& script) {
  // Without the object nothing can run, so the script fails before its first statement.
  if (pxCreateInstance("Pixavon.Imaging", nullptr, &m_obj) != PX_S_OK) {
    m_obj = nullptr;
    Note("", "the object could not be made", 0, 0);
    std::string message = "pixavon: " + m_where + "the object could not be made\n";
    if (m_hooks.report)
      m_hooks.report(message);
    else
      std::fputs(message.c_str(), stderr);
    return 1;
  }
  for (const Stmt& st : script) {
    try {
      // The time limit is checked before every statement, so a long member call is not interrupted
      // midway.
      if (m_hooks.expired && m_hooks.expired()) {
        Note("", "the request's time limit ran out", PX_ERR_TIME_LIMIT, st.line);
        throw ScriptError{st.line, st.source, "the request's time limit ran out"};
      }
      Execute(st);
    } catch (const ScriptError& e) {
      // Note keeps an earlier failure already noted by Call, so this records the error only when
      // none was noted.
      Note("", e.reason, 0, e.line);
      Report(e);
      return 1;
    }
  }
  // Non-strict False answers let the script finish but still make the result 1.
  return m_failed ? 1 : 0;
}

void Interpreter::Note(const std::string& member, const std::string& reason, int32_t code, int line) {
  if (!m_failure) m_failure = Failure{member, reason, code, line};
}

Variant Interpreter::Value(const Expr& e, const Stmt& st) {
  switch (e.kind) {
    case Expr::kMissing: return pixavon::Missing();
    case Expr::kInt: return Literal(e);
    case Expr::kHex:
      // &H numbers of up to 8 digits are 32-bit values (&HFFFFFFFF is -1).
      if (uint64_t(e.integer) <= 0xFFFFFFFFull) return Variant(int32_t(uint32_t(e.integer)));
      return Variant::Typed(PX_VT_I8, e.integer);
    case Expr::kReal:
    case Expr::kText:
    case Expr::kBool: return Literal(e);
    case Expr::kName: {
      auto it = m_vars.find(Lower(e.text));
      if (it != m_vars.end()) return it->second;
      // Names Check accepted that are not variables are members, read with no arguments.
      return Call(*FindRow(e.text), {}, st);
    }
    case Expr::kCall: {
      if (Lower(e.text) == "readfile") {
        Variant path = Value(e.args[0], st);
        std::string bytes, why;
        if (!ReadRegular(path.Text(), bytes, why))
          throw ScriptError{st.line, st.source, "cannot read " + path.Text() + ": " + why};
        // The whole file, at most kMaxFileBytes, becomes a byte array.
        return Variant::Bytes(bytes.data(), bytes.size());
      }
      if (Lower(e.text) == "len") {
        Variant v = Value(e.args[0], st);
        // Text gives its length from PxSysStringLen and a byte array its byte count. Anything else
        // gives the length of its printed form: 12345 gives 5 and True gives 4.
        if (v.vt == PX_VT_BSTR) return Variant(int32_t(PxSysStringLen(v.u.bstrVal)));
        if (v.vt == (PX_VT_ARRAY | PX_VT_UI1)) return Variant(int32_t(v.ByteString().size()));
        return Variant(int32_t(Format(v).size()));
      }
      return Call(*FindRow(e.text), e.args, st);
    }
  }
  return Variant();
}

Variant Interpreter::Call(const MemberRow& row, const std::vector<Expr>& args, const Stmt& st) {
  std::vector<Variant> values;
  for (const Expr& a : args) values.push_back(Value(a, st));
  // Trailing empty positions of optional parameters are left out; a
  // required VARIANT keeps its empty position (its member applies the default).
  while (!values.empty() && values.back().vt == PX_VT_ERROR &&
         row.params[values.size() - 1].second == PX_PARAM_OPTIONAL)
    values.pop_back();
  Variant result;
  uint16_t flags = row.kind == PX_KIND_METHOD ? PX_DISPATCH_METHOD : PX_DISPATCH_PROPERTYGET;
  bool answer = false;
  PxHRESULT hr = PX_S_OK;
  // A call hook that handles the member supplies a boolean answer in place of pxInvoke, and the
  // status stays PX_S_OK.
  if (m_hooks.call && m_hooks.call(m_obj, row.name, values, answer))
    result = Variant(answer);
  else
    hr = pxInvoke(m_obj, row.dispid, flags, values.data(), uint32_t(values.size()), nullptr, 0, &result);
  if (hr != PX_S_OK) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed with status 0x%08X", row.name.c_str(), unsigned(hr));
    Note(row.name, buf, 0, st.line);
    throw ScriptError{st.line, st.source, buf};
  }
  // False from an action is always a failure; in strict mode False from any member is. pxLastError
  // supplies the object's reason and code.
  if (result.vt == PX_VT_BOOL && result.u.boolVal == 0 && (m_strict || IsAction(row))) {
    const char* why = nullptr;
    int32_t code = pxLastError(m_obj, &why);
    Note(row.name, why && *why ? why : row.name + " answered False", code, st.line);
    ScriptError failure{st.line, st.source,
                        row.name + " answered False" + (why && *why ? ": " + std::string(why) : "")};
    // Strict mode stops the run through Run's catch. Otherwise the failure is reported, the run
    // goes on, and Run later returns 1.
    if (m_strict) throw failure;
    Report(failure);
    m_failed = true;
  }
  // A load that succeeded on data the decoder warned about (truncated,
  // corrupt segments) says so; the input still counts as done.
  const char* warning = nullptr;
  // Only a successful member whose name begins with "Load" is asked for a warning.
  if (result.vt == PX_VT_BOOL && result.u.boolVal != 0 && row.name.compare(0, 4, "Load") == 0 &&
      pxLastWarning(m_obj, &warning) && warning && *warning) {
    const std::string message =
        "pixavon: " + m_where + "line " + std::to_string(st.line) + ": warning: " + row.name + ": " + warning + "\n";
    if (m_hooks.report)
      m_hooks.report(message);
    else
      std::fputs(message.c_str(), stderr);
  }
  return result;
}

void Interpreter::Report(const ScriptError& e) {
  std::string message =
      "pixavon: " + m_where + "line " + std::to_string(e.line) + ": " + e.source + "\n  " + e.reason + "\n";
  if (m_hooks.report)
    m_hooks.report(message);
  else
    std::fputs(message.c_str(), stderr);
}

std::string Interpreter::Format(const Variant& v) {
  char buf[64];
  switch (v.vt) {
    case PX_VT_EMPTY: return "";
    case PX_VT_BOOL: return v.u.boolVal ? "True" : "False";
    case PX_VT_BSTR: return v.Text();
    case PX_VT_I4:
    case PX_VT_INT: return std::to_string(v.u.lVal);
    case PX_VT_UI4:
    case PX_VT_UINT: return std::to_string(v.u.ulVal);
    case PX_VT_I8: return std::to_string(v.u.llVal);
    case PX_VT_R4: std::snprintf(buf, sizeof buf, "%.7g", double(v.u.fltVal)); return buf;
    case PX_VT_R8: std::snprintf(buf, sizeof buf, "%.15g", v.u.dblVal); return buf;
    // A byte array prints as its element count, not its contents.
    case PX_VT_ARRAY | PX_VT_UI1: return std::to_string(v.u.parray ? v.u.parray->rgsabound[0].cElements : 0);
    default: return "?";
  }
}

void Interpreter::Execute(const Stmt& st) {
  switch (st.kind) {
    case StmtKind::kPrint: {
      std::string line;
      for (size_t i = 0; i < st.args.size(); ++i) {
        // Values are joined with single spaces.
        if (i) line += ' ';
        line += Format(Value(st.args[i], st));
      }
      if (m_hooks.print) {
        m_hooks.print(line);
      } else {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      }
      break;
    }
    case StmtKind::kWriteFile: {
      Variant path = Value(st.args[0], st), data = Value(st.args[1], st);
      // Only byte arrays, as from ReadFile or a member, can be written.
      if (data.vt != (PX_VT_ARRAY | PX_VT_UI1)) throw ScriptError{st.line, st.source, "WriteFile needs a byte array"};
      std::string bytes = data.ByteString();
      std::string target = path.Text(), why;
      if (!WriteRegular(target, bytes, why))
        throw ScriptError{st.line, st.source, "cannot write " + target + ": " + why};
      break;
    }
    case StmtKind::kMakeFolder: {
      std::string path = Value(st.args[0], st).Text();
      std::error_code ec;
      std::filesystem::create_directories(path, ec);
      // Because is_directory is checked after create_directories, a path that exists as something
      // other than a folder is reported as "a file has its name".
      if (ec || !std::filesystem::is_directory(path, ec))
        throw ScriptError{st.line, st.source,
                          "cannot make the folder " + path + (ec ? ": " + ec.message() : ": a file has its name")};
      break;
    }
    case StmtKind::kParam:
      // A value set by the caller wins over the default.
      if (!m_vars.count(Lower(st.target))) m_vars[Lower(st.target)] = Literal(st.args[0]);
      break;
    case StmtKind::kLoadInput:
      // A missing loadInput hook fails the same way as a failed load.
      if (!m_hooks.loadInput || !m_hooks.loadInput(m_obj)) {
        const char* why = nullptr;
        int32_t code = pxLastError(m_obj, &why);
        std::string reason = why && *why ? why : "the input could not be loaded";
        Note("LoadInput", reason, code, st.line);
        throw ScriptError{st.line, st.source, "LoadInput failed: " + reason};
      }
      break;
    case StmtKind::kAssign: {
      Variant value = Value(st.value, st);
      const MemberRow* row = FindRow(st.target);
      if (row) {
        PxHRESULT hr = pxInvoke(m_obj, row->dispid, PX_DISPATCH_PROPERTYPUT, &value, 1, nullptr, 0, nullptr);
        if (hr != PX_S_OK) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "setting %s failed with status 0x%08X", row->name.c_str(), unsigned(hr));
          Note(row->name, buf, 0, st.line);
          throw ScriptError{st.line, st.source, buf};
        }
      } else {
        m_vars[Lower(st.target)] = std::move(value);
      }
      break;
    }
    case StmtKind::kCall: {
      // Check has already rejected unknown members for this statement.
      const MemberRow& row = *FindRow(st.target);
      Call(row, st.args, st);
      break;
    }
    case StmtKind::kDraft: {
      uint32_t size[2];
      for (int i = 0; i < 2; ++i) {
        Variant v = Value(st.args[size_t(i)], st);
        // Only I4 or I8 values are accepted; any other type becomes -1 and fails. The accepted
        // range is 0 to 4294967295, where 0 means any size.
        int64_t n = v.vt == PX_VT_I4 ? v.u.lVal : v.vt == PX_VT_I8 ? v.u.llVal : -1;
        if (n < 0 || n > int64_t(UINT32_MAX))
          throw ScriptError{st.line, st.source, "Draft needs a width and a height from 0 to 4294967295"};
        size[i] = uint32_t(n);
      }
      PxHRESULT hr = pxDraft(m_obj, size[0], size[1]);
      if (hr != PX_S_OK) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Draft failed with status 0x%08X", unsigned(hr));
        throw ScriptError{st.line, st.source, buf};
      }
      break;
    }
    case StmtKind::kAutoOrient:
      // A False answer follows the same strict and non-strict rule as a False from an action in
      // Call.
      if (!pxAutoOrient(m_obj)) {
        const char* why = nullptr;
        int32_t code = pxLastError(m_obj, &why);
        Note("AutoOrient", why && *why ? why : "failed", code, st.line);
        ScriptError failure{st.line, st.source,
                            std::string("AutoOrient failed") + (why && *why ? ": " + std::string(why) : "")};
        if (m_strict) throw failure;
        Report(failure);
        m_failed = true;
      }
      break;
  }
}

}  // namespace pixavon::script
