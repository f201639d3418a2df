// The parser of the runner's script language (script.h).
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "pixavon/pixavon.h"
#include "script.h"

namespace pixavon::script {

// Only ASCII A to Z are folded, so name and keyword matching does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// Built once on first use from the library's member table and never changed afterwards, so the
// pointers FindRow hands out stay valid for the life of the process.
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

// Lookups ignore case because both the keys and the query are lowered; if two members lowered to
// the same name, the later row would win.
const MemberRow* FindRow(const std::string& name) {
  static std::map<std::string, const MemberRow*> byName = [] {
    std::map<std::string, const MemberRow*> m;
    for (const MemberRow& r : Rows()) m[Lower(r.name)] = &r;
    return m;
  }();
  auto it = byName.find(Lower(name));
  return it == byName.end() ? nullptr : it->second;
}

// A double quote toggles the in-text state, so an apostrophe inside a text is kept and a doubled
// quote toggles twice. For example, Print "a'b" ' note becomes Print "a'b" followed by the
// trailing space.
std::string StripComment(const std::string& s) {
  bool inText = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"')
      inText = !inText;
    else if (s[i] == '\'' && !inText)
      return s.substr(0, i);
  }
  return s;
}

// Only spaces, tabs and carriage returns are trimmed; a line made of nothing else gives an empty
// string, which ParseScript skips as blank.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

namespace {

// One Parser reads one line, with m_pos moving left to right. Every failure throws ScriptError
// carrying the line number and the trimmed line without its comment.
class Parser {
 public:
  Parser(const std::string& text, int line) : m_s(text), m_line(line) {}

  // Keywords are tried before the assignment and call forms. The !Peek('=') guard lets a property
  // or variable named Draft, AutoOrient, MakeFolder, LoadInput or Param still be assigned, e.g.
  // Draft = 5, while Print and WriteFile are always statements.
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
    } else if (lower == "makefolder" && !Peek('=')) {
      st.kind = StmtKind::kMakeFolder;
      st.args = Peek('(') ? ParenArgs() : ArgList(false);
    } else if (lower == "loadinput" && !Peek('=')) {
      st.kind = StmtKind::kLoadInput;
      st.args = Peek('(') ? ParenArgs() : ArgList(false);
    } else if (lower == "param" && !Peek('=')) {
      // Param NAME = DEFAULT[, MIN, MAX]
      st.kind = StmtKind::kParam;
      st.target = Identifier();
      if (st.target.empty()) Fail("Param needs a name: Param width = 800, 1, 4000");
      if (!Peek('=')) Fail("Param needs a default: Param width = 800, 1, 4000");
      ++m_pos;
      st.args = ArgList(false);
      // Only literals are allowed, so the default and bounds are known before anything runs; a
      // variable or a call is refused.
      for (const Expr& a : st.args)
        if (a.kind == Expr::kName || a.kind == Expr::kCall || a.kind == Expr::kMissing)
          Fail("the default and bounds of a Param are literals");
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
    // Anything but a comment after the statement is an error; for example, Resize 800 600 fails on
    // 600.
    if (m_pos < m_s.size() && m_s[m_pos] != '\'') Fail("unexpected text: " + m_s.substr(m_pos));
    return st;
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
    SkipSpace();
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

  // The Leave guard undoes the depth count on every exit, including a throw from Fail.
  std::vector<Expr> ParenArgs() {
    // A nesting limit keeps a hostile line from exhausting the stack.
    if (++m_depth > kMaxDepth) Fail("calls are nested deeper than " + std::to_string(kMaxDepth));
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{m_depth};
    ++m_pos;  // (
    std::vector<Expr> args;
    // f() has no arguments, while f(,) has two missing ones, because an empty position inside
    // parentheses becomes a kMissing argument.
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
    // Inside a text, a doubled quote stands for one quote: "say ""hi""" reads as say "hi".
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
      // At most 16 digits fit in 64 bits. The unsigned value is converted to int64_t, so &H10 is
      // 16, and sixteen F digits become -1 on a two's-complement target.
      if (start == m_pos || m_pos - start > 16) Fail("a hexadecimal number needs 1 to 16 digits after &H");
      e.kind = Expr::kHex;
      e.integer = int64_t(std::strtoull(m_s.substr(start, m_pos - start).c_str(), nullptr, 16));
      return e;
    }
    // A sign, digit or dot starts a number, and an e or E may be followed by a sign. Any non-digit
    // marks it real, so 12 is kInt while 1.5, 2e3 and .5 are kReal.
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
      // The whole token must convert: a lone sign, 1.2.3, or an integer beyond the int64 range
      // (errno set) fails. Text right after the token, as in 12px, is left for the caller and
      // fails there as unexpected text.
      if (num == "-" || num == "+" || !end || *end || errno) Fail("not a number: " + num);
      return e;
    }
    std::string name = Identifier();
    if (name.empty()) Fail(std::string("unexpected character '") + c + "'");
    std::string lower = Lower(name);
    // True and False are recognised in any case. Any other identifier becomes a call when (
    // follows it, or else a variable or property name.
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

}  // namespace

// Line numbers are 1-based positions in the original list and count skipped blank and comment
// lines, so errors point at the file's own line.
std::vector<Stmt> ParseScript(const std::vector<std::string>& lines) {
  std::vector<Stmt> script;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Trim(StripComment(lines[i])).empty()) continue;
    script.push_back(Parser(lines[i], int(i + 1)).ParseStatement());
  }
  return script;
}

}  // namespace pixavon::script
