// Process-wide options of the extensions (policy, extra formats, threads,
// draft loading, ...). A value set with SetOption (pxSetOption,
// pixavon.set_option) wins; otherwise the environment variable PIXAVON_<NAME>
// (the name in capitals) gives it; otherwise the option is empty and its
// owner applies its default. Names are lower-case letters, digits and '_'.
//
// Options are read often and set rarely: Generation() changes on every
// SetOption, so an owner that parses an option may cache the parsed value
// and parse again when the generation moves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pixavon {

// False for a malformed name (the value is not stored).
bool SetOption(std::string_view name, std::string_view value);
// The value set, else the environment's, else nullopt.
std::optional<std::string> GetOption(std::string_view name);
// Drops a value set with SetOption (the environment applies again).
void ClearOption(std::string_view name);
uint64_t OptionsGeneration();

}  // namespace pixavon
