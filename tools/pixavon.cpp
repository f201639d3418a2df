// pixavon: runs scripts of member calls on one Pixavon Imaging object.
//
//   pixavon SCRIPT                 run a script file ("-" reads standard input)
//   pixavon SCRIPT FILE...         run it once per input file (InputFile, OutputFile, InputName)
//   pixavon -e LINE [-e LINE ...]  run the given lines
//   pixavon --members              list the members: DISPID, name, kind, parameters
//   pixavon --policy               print the resource and network policy in force
//   pixavon --help, --version
//   --strict                       also stop at the first member that answers false
//   --jobs N                       run the inputs of a batch in N processes at a time
//   --output-dir DIR, --output-ext .EXT   where OutputFile points
//   --formats extended             also load and save WebP, AVIF, HEIC, JPEG 2000, ... (set before any load)
//
// A script has one statement per line:
//   LoadFromFile "in.jpg"          call a member; arguments separated by commas,
//   Resize 800, 600, "Fit"         an empty position leaves an optional one out
//   Resize(800, , , "Bilinear")    parentheses are allowed too
//   JPEGQuality = 90               set a property
//   data = SaveToStream(3)         keep a result in a variable
//   LoadFromStream data            pass a variable on
//   Print Width, Height            print values (byte arrays print as their length)
//   WriteFile "out.png", data      write a byte array to a file
//   data = ReadFile("in.png")      read a file into a byte array
//   Print Len(text)                the length of a text or byte array
//   Draft 800, 600                 the next load decodes a JPEG at 1/2, 1/4 or 1/8 while it stays at least that big
//   AutoOrient                     turn the image upright as its EXIF orientation says
//   ' a comment
// Literals: integers, &H hexadecimal, decimals, "text" ("" inside for a quote),
// True, False. Names are matched in any letter case.
//
// The whole script is checked before anything runs: a syntax error, an unknown
// member or variable, or a wrong number of arguments stops with the line
// number, the statement and the reason on standard error and exit status 2,
// so nothing is half done. A member that fails with an error status stops the
// run (of that input) with exit status 1. A member that answers False is
// reported with its line and reason (pxLastError) and the run goes on, ending
// with exit status 1; with --strict it stops the run there.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

namespace {

using pixavon::Variant;

struct MemberRow {
  int32_t dispid;
  std::string name;
  int32_t kind;    // PX_KIND_*
  int32_t result;  // PX_RESULT_*
  std::vector<std::pair<std::string, int32_t>> params;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

const std::vector<MemberRow>& Rows() {
  static std::vector<MemberRow> rows = [] {
    std::vector<MemberRow> out;
    for (uint32_t i = 0; i < pxMemberCount(); ++i) {
      MemberRow row;
      const char *name, *help;
      uint32_t n;
      pxMemberInfo(i, &row.dispid, &name, &row.kind, &row.result, &help, &n);
      row.name = name;
      for (uint32_t p = 0; p < n; ++p) {
        const char* pname;
        int32_t type;
        pxMemberParam(i, p, &pname, &type);
        row.params.emplace_back(pname, type);
      }
      out.push_back(std::move(row));
    }
    return out;
  }();
  return rows;
}

const MemberRow* FindRow(const std::string& name) {
  static std::map<std::string, const MemberRow*> byName = [] {
    std::map<std::string, const MemberRow*> m;
    for (const MemberRow& r : Rows()) m[Lower(r.name)] = &r;
    return m;
  }();
  auto it = byName.find(Lower(name));
  return it == byName.end() ? nullptr : it->second;
}

// Expressions: a literal, a variable, a member call or property, or a builtin.
struct Expr {
  enum Kind { kMissing, kInt, kHex, kReal, kText, kBool, kName, kCall } kind = kMissing;
  std::string text;  // literal text, or the name
  int64_t integer = 0;
  double real = 0;
  bool boolean = false;
  std::vector<Expr> args;  // for calls
};

enum class StmtKind { kCall, kAssign, kPrint, kWriteFile, kDraft, kAutoOrient };
struct Stmt {
  int line = 0;
  std::string source;
  StmtKind kind = StmtKind::kCall;
  std::string target;  // assignment target or called name
  std::vector<Expr> args;
  Expr value;
};

struct ScriptError {
  int line;
  std::string source;
  std::string reason;
};

// ReadFile and WriteFile touch regular files only, never block on a pipe,
// and read at most kMaxFileBytes. A write goes to a temporary file created
// exclusively beside the target (never through a link), renamed over it
// once complete, so a failed write leaves the old file whole.
constexpr uint64_t kMaxFileBytes = 1ull << 30;

bool ReadRegular(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFileBytes;
  if (ok) {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < out.size()) {
      ssize_t n = read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += size_t(n);
    }
  }
  close(fd);
  return ok;
}

bool WriteRegular(const std::string& target, const std::string& bytes) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  size_t slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".pixavon-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // O_CREAT | O_EXCL
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  const mode_t mask = umask(0);  // the runner is single-threaded
  umask(mask);
  ok = fchmod(fd, 0666 & ~mask) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

class Parser {
 public:
  Parser(const std::string& text, int line) : m_s(text), m_line(line) {}

  Stmt ParseStatement() {
    Stmt st;
    st.line = m_line;
    st.source = Trim(StripComment(m_s));
    SkipSpace();
    std::string name = Identifier();
    if (name.empty()) Fail("a statement starts with a member name, Print or a variable");
    SkipSpace();
    std::string lower = Lower(name);
    if (lower == "print") {
      st.kind = StmtKind::kPrint;
      st.args = ArgList(false);
    } else if (lower == "writefile") {
      st.kind = StmtKind::kWriteFile;
      st.args = Peek('(') ? ParenArgs() : ArgList(false);
    } else if (lower == "draft" && !Peek('=')) {
      st.kind = StmtKind::kDraft;
      st.args = Peek('(') ? ParenArgs() : ArgList(false);
    } else if (lower == "autoorient" && !Peek('=')) {
      st.kind = StmtKind::kAutoOrient;
      st.args = Peek('(') ? ParenArgs() : ArgList(false);
    } else if (Peek('=')) {
      ++m_pos;
      st.kind = StmtKind::kAssign;
      st.target = name;
      st.value = Expression();
    } else {
      st.kind = StmtKind::kCall;
      st.target = name;
      st.args = Peek('(') ? ParenArgs() : ArgList(true);
    }
    SkipSpace();
    if (m_pos < m_s.size() && m_s[m_pos] != '\'') Fail("unexpected text: " + m_s.substr(m_pos));
    return st;
  }

  static std::string StripComment(const std::string& s) {
    bool inText = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '"')
        inText = !inText;
      else if (s[i] == '\'' && !inText)
        return s.substr(0, i);
    }
    return s;
  }
  static std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) { throw ScriptError{m_line, Trim(StripComment(m_s)), reason}; }

  void SkipSpace() {
    while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t' || m_s[m_pos] == '\r')) ++m_pos;
  }
  bool Peek(char c) {
    SkipSpace();
    return m_pos < m_s.size() && m_s[m_pos] == c;
  }
  bool AtEnd() {
    SkipSpace();
    return m_pos >= m_s.size() || m_s[m_pos] == '\'';
  }
  std::string Identifier() {
    size_t start = m_pos;
    if (m_pos < m_s.size() && (std::isalpha(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_')) {
      while (m_pos < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_')) ++m_pos;
    }
    return m_s.substr(start, m_pos - start);
  }

  // Arguments without parentheses, up to the end of the line.
  std::vector<Expr> ArgList(bool allowMissing) {
    std::vector<Expr> args;
    if (AtEnd()) return args;
    while (true) {
      if (Peek(',') || AtEnd()) {
        if (!allowMissing) Fail("an argument is missing");
        args.push_back(Expr{});
      } else {
        args.push_back(Expression());
      }
      if (Peek(',')) {
        ++m_pos;
        continue;
      }
      break;
    }
    return args;
  }

  std::vector<Expr> ParenArgs() {
    // A nesting limit keeps a hostile line from exhausting the stack.
    if (++m_depth > kMaxDepth) Fail("calls are nested deeper than " + std::to_string(kMaxDepth));
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{m_depth};
    ++m_pos;  // (
    std::vector<Expr> args;
    if (Peek(')')) {
      ++m_pos;
      return args;
    }
    while (true) {
      if (Peek(',') || Peek(')'))
        args.push_back(Expr{});
      else
        args.push_back(Expression());
      if (Peek(',')) {
        ++m_pos;
        continue;
      }
      if (Peek(')')) {
        ++m_pos;
        break;
      }
      Fail("expected , or ) in the argument list");
    }
    return args;
  }

  Expr Expression() {
    SkipSpace();
    if (m_pos >= m_s.size()) Fail("a value is missing");
    char c = m_s[m_pos];
    Expr e;
    if (c == '"') {
      ++m_pos;
      std::string text;
      while (true) {
        if (m_pos >= m_s.size()) Fail("a text is not closed with \"");
        if (m_s[m_pos] == '"') {
          if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '"') {
            text += '"';
            m_pos += 2;
            continue;
          }
          ++m_pos;
          break;
        }
        text += m_s[m_pos++];
      }
      e.kind = Expr::kText;
      e.text = text;
      return e;
    }
    if (c == '&' && m_pos + 1 < m_s.size() && (m_s[m_pos + 1] == 'H' || m_s[m_pos + 1] == 'h')) {
      m_pos += 2;
      size_t start = m_pos;
      while (m_pos < m_s.size() && std::isxdigit(static_cast<unsigned char>(m_s[m_pos]))) ++m_pos;
      if (start == m_pos || m_pos - start > 16) Fail("a hexadecimal number needs 1 to 16 digits after &H");
      e.kind = Expr::kHex;
      e.integer = int64_t(std::strtoull(m_s.substr(start, m_pos - start).c_str(), nullptr, 16));
      return e;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      size_t start = m_pos;
      if (c == '-' || c == '+') ++m_pos;
      bool real = false;
      while (m_pos < m_s.size() &&
             (std::isdigit(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '.' || m_s[m_pos] == 'e' ||
              m_s[m_pos] == 'E' ||
              ((m_s[m_pos] == '-' || m_s[m_pos] == '+') && (m_s[m_pos - 1] == 'e' || m_s[m_pos - 1] == 'E')))) {
        if (!std::isdigit(static_cast<unsigned char>(m_s[m_pos]))) real = true;
        ++m_pos;
      }
      std::string num = m_s.substr(start, m_pos - start);
      char* end = nullptr;
      errno = 0;
      if (real) {
        e.kind = Expr::kReal;
        e.real = std::strtod(num.c_str(), &end);
      } else {
        e.kind = Expr::kInt;
        e.integer = std::strtoll(num.c_str(), &end, 10);
      }
      if (num == "-" || num == "+" || !end || *end || errno) Fail("not a number: " + num);
      return e;
    }
    std::string name = Identifier();
    if (name.empty()) Fail(std::string("unexpected character '") + c + "'");
    std::string lower = Lower(name);
    if (lower == "true" || lower == "false") {
      e.kind = Expr::kBool;
      e.boolean = lower == "true";
      return e;
    }
    e.text = name;
    if (Peek('(')) {
      e.kind = Expr::kCall;
      e.args = ParenArgs();
    } else {
      e.kind = Expr::kName;
    }
    return e;
  }

  static constexpr int kMaxDepth = 32;
  std::string m_s;
  size_t m_pos = 0;
  int m_line;
  int m_depth = 0;
};

// The variables a batch run gives every script (see kHelp).
const char* const kBatchVariables[] = {"InputFile", "OutputFile", "InputName"};

class Runner {
 public:
  // `where` goes in front of every message (the input file of a batch run).
  Runner(bool strict, std::string where) : m_strict(strict), m_where(std::move(where)) {}
  ~Runner() {
    if (m_obj) pxRelease(m_obj);
  }

  // A variable the script finds already set (the batch variables).
  void SetVariable(const std::string& name, const std::string& value) { m_vars[Lower(name)] = Variant(value.c_str()); }

  // Checks the whole script: member and variable names and argument counts.
  // `known` names the variables set before the run.
  static void Check(const std::vector<Stmt>& script, const std::vector<std::string>& known) {
    std::map<std::string, bool> vars;
    for (const std::string& name : known) vars[Lower(name)] = true;
    for (const Stmt& st : script) {
      auto fail = [&](const std::string& reason) { throw ScriptError{st.line, st.source, reason}; };
      auto checkExpr = [&](const Expr& e, auto& self) -> void {
        if (e.kind == Expr::kName) {
          if (vars.count(Lower(e.text))) return;
          const MemberRow* row = FindRow(e.text);
          if (!row) fail("unknown member or variable '" + e.text + "'");
          if (row->kind == PX_KIND_METHOD) CheckCount(*row, {}, fail);
        } else if (e.kind == Expr::kCall) {
          for (const Expr& a : e.args) self(a, self);
          if (Lower(e.text) == "readfile" || Lower(e.text) == "len") {
            if (e.args.size() != 1) fail(e.text + " takes one value");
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
          break;
        case StmtKind::kDraft:
          for (const Expr& a : st.args) checkExpr(a, checkExpr);
          if (st.args.size() != 2) fail("Draft takes a width and a height (0: any)");
          break;
        case StmtKind::kAutoOrient:
          if (!st.args.empty()) fail("AutoOrient takes no arguments");
          break;
        case StmtKind::kAssign: {
          checkExpr(st.value, checkExpr);
          const MemberRow* row = FindRow(st.target);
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

  // Runs the script: 0 when every member succeeded, 1 when one failed.
  int Run(const std::vector<Stmt>& script) {
    if (pxCreateInstance("Pixavon.Imaging", nullptr, &m_obj) != PX_S_OK) {
      std::fprintf(stderr, "pixavon: %sthe object could not be made\n", m_where.c_str());
      return 1;
    }
    for (const Stmt& st : script) {
      try {
        Execute(st);
      } catch (const ScriptError& e) {
        Report(e);
        return 1;
      }
    }
    return m_failed ? 1 : 0;
  }

 private:
  template <typename F>
  static void CheckCount(const MemberRow& row, const std::vector<Expr>& args, F&& fail) {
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

  Variant Value(const Expr& e, const Stmt& st) {
    switch (e.kind) {
      case Expr::kMissing: return pixavon::Missing();
      case Expr::kInt:
        if (e.integer >= INT32_MIN && e.integer <= INT32_MAX) return Variant(int32_t(e.integer));
        return Variant::Typed(PX_VT_I8, e.integer);
      case Expr::kHex:
        // &H numbers of up to 8 digits are 32-bit values (&HFFFFFFFF is -1).
        if (uint64_t(e.integer) <= 0xFFFFFFFFull) return Variant(int32_t(uint32_t(e.integer)));
        return Variant::Typed(PX_VT_I8, e.integer);
      case Expr::kReal: return Variant(e.real);
      case Expr::kText: return Variant(e.text.c_str());
      case Expr::kBool: return Variant(e.boolean);
      case Expr::kName: {
        auto it = m_vars.find(Lower(e.text));
        if (it != m_vars.end()) return it->second;
        return Call(*FindRow(e.text), {}, st);
      }
      case Expr::kCall: {
        if (Lower(e.text) == "readfile") {
          Variant path = Value(e.args[0], st);
          std::string bytes;
          if (!ReadRegular(path.Text(), bytes)) throw ScriptError{st.line, st.source, "cannot read " + path.Text()};
          return Variant::Bytes(bytes.data(), bytes.size());
        }
        if (Lower(e.text) == "len") {
          Variant v = Value(e.args[0], st);
          if (v.vt == PX_VT_BSTR) return Variant(int32_t(PxSysStringLen(v.u.bstrVal)));
          if (v.vt == (PX_VT_ARRAY | PX_VT_UI1)) return Variant(int32_t(v.ByteString().size()));
          return Variant(int32_t(Format(v).size()));
        }
        return Call(*FindRow(e.text), e.args, st);
      }
    }
    return Variant();
  }

  Variant Call(const MemberRow& row, const std::vector<Expr>& args, const Stmt& st) {
    std::vector<Variant> values;
    for (const Expr& a : args) values.push_back(Value(a, st));
    // Trailing empty positions of optional parameters are left out; a
    // required VARIANT keeps its empty position (its member applies the default).
    while (!values.empty() && values.back().vt == PX_VT_ERROR &&
           row.params[values.size() - 1].second == PX_PARAM_OPTIONAL)
      values.pop_back();
    Variant result;
    uint16_t flags = row.kind == PX_KIND_METHOD ? PX_DISPATCH_METHOD : PX_DISPATCH_PROPERTYGET;
    PxHRESULT hr = pxInvoke(m_obj, row.dispid, flags, values.data(), uint32_t(values.size()), nullptr, 0, &result);
    if (hr != PX_S_OK) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%s failed with status 0x%08X", row.name.c_str(), unsigned(hr));
      throw ScriptError{st.line, st.source, buf};
    }
    if (result.vt == PX_VT_BOOL && result.u.boolVal == 0 && (m_strict || IsAction(row))) {
      const char* why = nullptr;
      pxLastError(m_obj, &why);
      ScriptError failure{st.line, st.source,
                          row.name + " answered False" + (why && *why ? ": " + std::string(why) : "")};
      if (m_strict) throw failure;
      Report(failure);
      m_failed = true;
    }
    return result;
  }

  // A method that does something, whose False means it failed (a question
  // such as IsSupported or GetIsCMYKFromFile answers False as a fact).
  static bool IsAction(const MemberRow& row) {
    if (row.kind != PX_KIND_METHOD) return false;
    for (const char* question : {"Is", "Has", "GetIs", "GetHas"}) {
      size_t n = std::strlen(question);
      if (row.name.compare(0, n, question) == 0 && row.name.size() > n && std::isupper(uint8_t(row.name[n])))
        return false;
    }
    return true;
  }

  void Report(const ScriptError& e) const {
    std::fprintf(stderr, "pixavon: %sline %d: %s\n  %s\n", m_where.c_str(), e.line, e.source.c_str(), e.reason.c_str());
  }

  static std::string Format(const Variant& v) {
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
      case PX_VT_ARRAY | PX_VT_UI1: return std::to_string(v.u.parray ? v.u.parray->rgsabound[0].cElements : 0);
      default: return "?";
    }
  }

  void Execute(const Stmt& st) {
    switch (st.kind) {
      case StmtKind::kPrint: {
        std::string line;
        for (size_t i = 0; i < st.args.size(); ++i) line += (i ? " " : "") + Format(Value(st.args[i], st));
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        break;
      }
      case StmtKind::kWriteFile: {
        Variant path = Value(st.args[0], st), data = Value(st.args[1], st);
        if (data.vt != (PX_VT_ARRAY | PX_VT_UI1)) throw ScriptError{st.line, st.source, "WriteFile needs a byte array"};
        std::string bytes = data.ByteString();
        std::string target = path.Text();
        if (!WriteRegular(target, bytes)) throw ScriptError{st.line, st.source, "cannot write " + target};
        break;
      }
      case StmtKind::kAssign: {
        Variant value = Value(st.value, st);
        const MemberRow* row = FindRow(st.target);
        if (row) {
          PxHRESULT hr = pxInvoke(m_obj, row->dispid, PX_DISPATCH_PROPERTYPUT, &value, 1, nullptr, 0, nullptr);
          if (hr != PX_S_OK) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "setting %s failed with status 0x%08X", row->name.c_str(), unsigned(hr));
            throw ScriptError{st.line, st.source, buf};
          }
        } else {
          m_vars[Lower(st.target)] = std::move(value);
        }
        break;
      }
      case StmtKind::kCall: {
        const MemberRow& row = *FindRow(st.target);
        Call(row, st.args, st);
        break;
      }
      case StmtKind::kDraft: {
        uint32_t size[2];
        for (int i = 0; i < 2; ++i) {
          Variant v = Value(st.args[size_t(i)], st);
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
        if (!pxAutoOrient(m_obj)) {
          const char* why = nullptr;
          pxLastError(m_obj, &why);
          ScriptError failure{st.line, st.source,
                              std::string("AutoOrient failed") + (why && *why ? ": " + std::string(why) : "")};
          if (m_strict) throw failure;
          Report(failure);
          m_failed = true;
        }
        break;
    }
  }

  bool m_strict;
  std::string m_where;
  bool m_failed = false;  // a member answered False (without --strict)
  PxObject* m_obj = nullptr;
  std::map<std::string, Variant> m_vars;
};

void PrintMembers() {
  static const char* kinds[] = {"method", "get", "get/put"};
  for (const MemberRow& r : Rows()) {
    std::string params;
    for (size_t i = 0; i < r.params.size(); ++i) {
      if (i) params += ", ";
      params += r.params[i].first;
      if (r.kind == PX_KIND_METHOD && r.params[i].second == PX_PARAM_OPTIONAL) params += "?";
    }
    std::printf("%d\t%s\t%s\t%s\n", r.dispid, r.name.c_str(), kinds[r.kind], params.c_str());
  }
}

const char* kHelp =
    "usage: pixavon [OPTIONS] SCRIPT [FILE...]\n"
    "       pixavon [OPTIONS] -e LINE [-e LINE ...] [-- FILE...]\n"
    "       pixavon --members | --help | --version\n"
    "       pixavon --policy\n"
    "\n"
    "Runs a script of member calls on one Pixavon Imaging object, one statement a line.\n"
    "SCRIPT is a file, or - to read the script from standard input.\n"
    "  LoadFromFile \"in.jpg\"         call a member (an empty position leaves an optional argument out)\n"
    "  Resize 800, 600, \"Fit\"\n"
    "  JPEGQuality = 90              set a property\n"
    "  data = SaveToStream(3)        keep a result in a variable\n"
    "  LoadFromStream data           pass it on\n"
    "  Print Width, Height           print values (byte arrays print as their length)\n"
    "  WriteFile \"out.png\", data     write a byte array; ReadFile(\"in.png\") reads one\n"
    "  Print Len(text)               the length of a text or byte array\n"
    "  Draft 800, 600                the next load decodes a JPEG at 1/2, 1/4 or 1/8 of its size, the smallest\n"
    "                                that is still at least 800 x 600 (0: any); faster, pixels differ slightly\n"
    "  AutoOrient                    turn and mirror the image upright as its EXIF orientation says (tag set to 1)\n"
    "  ' comment\n"
    "Literals: 12, -3, &HFF8800, 1.5, \"text\" (\"\" for a quote), True, False.\n"
    "\n"
    "Batches: with FILE arguments the script runs once per file, on a fresh object, with the variables\n"
    "  InputFile    the file's path as given\n"
    "  InputName    its name without folder\n"
    "  OutputFile   OUTDIR/NAME: the input's name with its extension replaced by --output-ext\n"
    "e.g. a script of LoadFromFile InputFile / Resize 800, 600, \"Fit\" / SaveToFile OutputFile.\n"
    "\n"
    "Options:\n"
    "  --strict              stop (that input) at the first member that answers False\n"
    "  --jobs N              run up to N inputs at a time, each in its own process (default 1)\n"
    "  --output-dir DIR      the folder of OutputFile (default pixavon-out; made when missing)\n"
    "  --output-ext .EXT     the extension of OutputFile (default: the input's own)\n"
    "  --formats extended    also load and save WebP, AVIF, HEIC, JPEG 2000, OpenEXR, JPEG XR and read camera RAW\n"
    "                        (as PIXAVON_FORMATS=extended does; --formats default: only the usual table)\n"
    "  --members             list DISPID, name, kind and parameters (? marks optional ones)\n"
    "  --version             print the version\n"
    "  --policy              print the resource and network policy in force (PIXAVON_POLICY and friends)\n"
    "Without --strict a member that answers False is reported (line, member, reason) and the run goes on.\n"
    "A batch shows a progress line when standard error is a terminal and names every input that failed.\n"
    "Exit status: 0 done, 1 a member failed (in any input), 2 the script or the command line is wrong\n"
    "(nothing was run).\n";

struct Options {
  bool strict = false;
  unsigned jobs = 1;
  std::string scriptPath;  // "-" reads standard input
  std::vector<std::string> lines;
  bool haveLines = false;
  std::vector<std::string> inputs;
  std::string outputDir = "pixavon-out";
  std::optional<std::string> outputExt;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "pixavon: %s\n(pixavon --help explains the command line)\n", problem.c_str());
  return 2;
}

// Reads the script's lines from the options; false (with the message given)
// when the file cannot be read.
bool ReadScript(Options& o) {
  if (o.haveLines) return true;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (o.scriptPath != "-") {
    file.open(o.scriptPath);
    if (!file) {
      std::fprintf(stderr, "pixavon: cannot read %s\n", o.scriptPath.c_str());
      return false;
    }
    in = &file;
  }
  std::string line;
  while (std::getline(*in, line)) o.lines.push_back(line);
  return true;
}

std::string OutputPathFor(const Options& o, const std::string& input) {
  std::filesystem::path name = std::filesystem::path(input).filename();
  if (o.outputExt) name.replace_extension(*o.outputExt);
  return (std::filesystem::path(o.outputDir) / name).string();
}

// Runs the script on one input (or with no input when `input` is empty).
int RunOne(const Options& o, const std::vector<Stmt>& script, const std::string& input) {
  Runner runner(o.strict, input.empty() ? std::string() : input + ": ");
  if (!input.empty()) {
    runner.SetVariable("InputFile", input);
    runner.SetVariable("InputName", std::filesystem::path(input).filename().string());
    runner.SetVariable("OutputFile", OutputPathFor(o, input));
  }
  return runner.Run(script);
}

// A batch: every input in a process of its own, up to o.jobs at a time, so
// that an input that brings a process down fails alone. A process's messages
// go to a scratch file that is shown, in one piece, when it ends: the
// messages of inputs running side by side never interleave, nor run into the
// progress line.
int RunBatch(const Options& o, const std::vector<Stmt>& script) {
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

// Refuses a batch in which an input would be written over, or two inputs
// would write the same OutputFile.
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

// Parses the command line into `o`; returns -1 to go on, else the exit status.
int ParseArguments(int argc, char** argv, Options& o) {
  bool filesOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (filesOnly || a.empty() || a[0] != '-') {  // the script, then the inputs
      if (!o.haveLines && o.scriptPath.empty())
        o.scriptPath = a;
      else
        o.inputs.push_back(a);
      continue;
    }
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("pixavon %s\n", pxVersion());
      return 0;
    }
    if (a == "--members") {
      PrintMembers();
      return 0;
    }
    if (a == "--policy") {
      std::vector<char> text(size_t(std::max(pxGetOption("policy_in_force", nullptr, 0), 0)) + 1);
      pxGetOption("policy_in_force", text.data(), uint32_t(text.size()));
      std::fputs(text.data(), stdout);
      // A policy that does not read in full is no policy: every call refuses.
      if (std::strstr(text.data(), "# error: ")) {
        std::fputs("pixavon: the policy does not read; every call will fail\n", stderr);
        return 2;
      }
      return 0;
    }
    if (a == "--") {
      filesOnly = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "-e") {
      auto line = value();
      if (!line) return Usage("-e needs a line");
      if (!o.scriptPath.empty()) return Usage("-e and a script file cannot be mixed");
      o.lines.push_back(*line);
      o.haveLines = true;
    } else if (a == "--jobs" || a == "-j") {
      auto n = value();
      char* end = nullptr;
      long jobs = n ? std::strtol(n->c_str(), &end, 10) : 0;
      if (!n || *end || jobs < 1 || jobs > 256) return Usage("--jobs needs a number from 1 to 256");
      o.jobs = unsigned(jobs);
    } else if (a == "--output-dir") {
      auto dir = value();
      if (!dir || dir->empty()) return Usage("--output-dir needs a folder");
      o.outputDir = *dir;
    } else if (a == "--formats") {
      // Process-wide, set before the script runs, so that every load sees it
      // (the processes of a batch inherit it). "default" switches off what
      // PIXAVON_FORMATS switched on.
      auto v = value();
      if (!v || (*v != "extended" && *v != "default") || pxSetOption("formats", v->c_str()) != PX_S_OK)
        return Usage("--formats takes extended or default");
    } else if (a == "--output-ext") {
      auto ext = value();
      if (!ext) return Usage("--output-ext needs an extension such as .png");
      o.outputExt = ext->empty() || (*ext)[0] == '.' ? *ext : "." + *ext;
    } else if (a == "-") {
      if (!o.haveLines && o.scriptPath.empty())
        o.scriptPath = a;
      else
        return Usage("- (the script from standard input) can only be the script");
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (!o.haveLines && o.scriptPath.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int status = ParseArguments(argc, argv, o); status >= 0) return status;
  if (!ReadScript(o)) return 2;

  std::vector<Stmt> script;
  try {
    for (size_t i = 0; i < o.lines.size(); ++i) {
      if (Parser::Trim(Parser::StripComment(o.lines[i])).empty()) continue;
      script.push_back(Parser(o.lines[i], int(i + 1)).ParseStatement());
    }
    std::vector<std::string> known;
    if (!o.inputs.empty()) known.assign(std::begin(kBatchVariables), std::end(kBatchVariables));
    Runner::Check(script, known);
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "pixavon: line %d: %s\n  %s\n", e.line, e.source.c_str(), e.reason.c_str());
    return 2;
  }
  if (o.inputs.empty()) return RunOne(o, script, std::string());
  if (!CheckOutputs(o)) return 2;
  return RunBatch(o, script);
}
