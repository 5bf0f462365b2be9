#pragma once
// A process environment as its "NAME=value" entries, by name. An entry without '=' (execve allows one)
// reads as a name with an empty value.
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace veltrin::testing {

// An entry's name and value.
std::pair<std::string, std::string> splitEnvironmentEntry(std::string_view entry);

// This process's environment by name.
std::map<std::string, std::string> environmentEntries();

// An environment written as entries each ended by a NUL (as `env -0` writes it), by name.
std::map<std::string, std::string> environmentEntries(std::string_view nulEnded);

}  // namespace veltrin::testing
