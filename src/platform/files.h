// Whole-file reads and writes on regular files.
//
// Reads and replacements touch regular files only: a folder, a pipe or a
// device is refused without reading or writing, so that a call can neither
// block nor run forever. A replacement never leaves a half-written file
// behind: the bytes go to a temporary file in the destination's folder,
// which is renamed over the destination once complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixavon {

// A path as the operating system takes it: UTF-8. False for a path with an
// embedded NUL (which would name another file) or an unpaired surrogate
// (which has no UTF-8 form).
bool ToSystemPath(std::u16string_view path, std::string& out);

// The whole content of a regular file (at least one byte). False for
// anything else, an empty file, or a read error; `error` (when given) then
// receives why: "no such file: PATH", "not a regular file: PATH", "empty
// file: PATH" or "cannot read PATH: <the system's error text>".
bool ReadRegularFile(const std::string& path, std::vector<unsigned char>& out, std::string* error = nullptr);

// Whether a replacement waits until the bytes are on the disk (fsync) before
// the rename: files rewritten in place from their own content need it, so
// that a crash cannot lose both the old and the new version.
enum class WriteDurability { kRenameOnly, kSynced };

// Writes `size` bytes to `destination`, replacing it when it exists. An
// existing destination keeps its permissions (and its owner where allowed);
// a symbolic link keeps pointing where it did and the file it names is
// replaced; a new file gets the permissions of the process's umask. False
// (and the destination untouched) when the destination is not a regular
// file, cannot be written, or a write fails. When the destination's folder
// does not allow a temporary file next to it, a writable existing file is
// rewritten in place instead.
bool ReplaceFile(const std::string& destination, const unsigned char* data, size_t size, WriteDurability durability);

}  // namespace pixavon
