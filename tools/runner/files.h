// Reading and writing whole files for scripts (ReadFile, WriteFile).
#pragma once

#include <cstdint>
#include <string>

namespace pixavon::script {

// ReadFile and WriteFile touch regular files only, never block on a pipe,
// and read at most kMaxFileBytes.
constexpr uint64_t kMaxFileBytes = 1ull << 30;

// False with the reason in `why` when the file cannot be read.
bool ReadRegular(const std::string& path, std::string& out, std::string& why);

// Writes `bytes` to a temporary file created exclusively beside the target
// (never through a link), renamed over it once complete, so a failed write
// leaves the old file whole and no temporary file behind. A symbolic link is
// followed to its target, which is replaced (as SaveToFile does). A write past
// the process's file size limit fails with "file too large" (the process must
// ignore SIGXFSZ, as the runner and the service do).
bool WriteRegular(const std::string& target, const std::string& bytes, std::string& why);

}  // namespace pixavon::script
