// The presets the service runs: runner scripts of a folder, checked at load.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interpreter.h"
#include "script.h"

namespace pixavon::serve {

struct Preset {
  std::string name;
  std::vector<script::Stmt> script;
  std::vector<script::ParamDecl> params;
  std::string digest;  // SHA-256 of the file, hex: part of every ETag
};

using PresetSet = std::map<std::string, Preset>;

// Loads every NAME.pxs of `folder` (NAME of letters, digits, - and _). A
// preset must check as a runner script with an input and without file
// statements (ReadFile, WriteFile, MakeFolder). False with the reason of the
// first preset that does not.
bool LoadPresets(const std::string& folder, std::shared_ptr<const PresetSet>& out, std::string& why);

std::string Sha256Hex(const std::string& bytes);

}  // namespace pixavon::serve
