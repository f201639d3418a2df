/*
 * Builds the preset set from a folder's .pxs files. Each file is read, hashed into a SHA-256 hex
 * digest, split into lines, parsed, and checked as a runner script that has an input and no file
 * access. Its parameter declarations are collected alongside the script. The finished set is
 * handed out as a shared pointer to const only after every file passes, so on any failure the
 * caller keeps the set it already had.
 */
#include "presets.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files.h"

namespace pixavon::serve {

std::string Sha256Hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // EVP_Digest writes the digest length into n (32 for SHA-256), which bounds the loop. Each byte
  // becomes two lowercase hex digits, high nibble first, so 0xA7 gives "a7".
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < n; ++i) {
    hex += digits[md[i] >> 4];
    hex += digits[md[i] & 15];
  }
  return hex;
}

bool LoadPresets(const std::string& folder, std::shared_ptr<const PresetSet>& out, std::string& why) {
  namespace fs = std::filesystem;
  auto set = std::make_shared<PresetSet>();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    why = "cannot read the preset folder " + folder + ": " + ec.message();
    return false;
  }
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    // Files with other extensions are skipped silently. stem() drops only the last extension, so
    // a.b.pxs gives the name a.b, which the name check below refuses.
    if (path.extension() != ".pxs") continue;
    std::string name = path.stem().string();
    bool good = !name.empty();
    for (char c : name) good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    if (!good) {
      why = path.string() + ": a preset's name has letters, digits, - and _ only";
      return false;
    }
    std::string text, readWhy;
    if (!script::ReadRegular(path.string(), text, readWhy)) {
      why = "cannot read " + path.string() + ": " + readWhy;
      return false;
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    Preset p;
    p.name = name;
    // The digest covers the raw text before it is split into lines, so any byte change, line
    // endings included, changes every ETag built from this preset.
    p.digest = Sha256Hex(text);
    try {
      p.script = script::ParseScript(lines);
      script::Interpreter::CheckRules rules;
      rules.haveInput = true;
      rules.allowFiles = false;
      script::Interpreter::Check(p.script, rules);
      for (const script::Stmt& st : p.script)
        if (st.kind == script::StmtKind::kParam) p.params.push_back(script::DescribeParam(st));
    } catch (const script::ScriptError& e) {
      why = path.string() + ": line " + std::to_string(e.line) + ": " + e.source + ": " + e.reason;
      return false;
    }
    (*set)[name] = std::move(p);
  }
  out = std::move(set);
  return true;
}

}  // namespace pixavon::serve
