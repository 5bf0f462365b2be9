#pragma once
// A shell command run to its end (at most 30 s): its standard output without the trailing line break.
// For the small X tools (xdotool, xwininfo) that tests and benchmarks drive the program's window with.
#include <cstdio>
#include <string>

namespace veltrin::testing {

inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(("timeout 30 " + command).c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace veltrin::testing
