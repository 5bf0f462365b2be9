/*
 * Turns environment entries into a map, from this process or from NUL-ended text, through one
 * shared splitter. When a name comes twice, insert keeps the first value.
 */
#include "EnvironmentEntries.h"

#include <unistd.h>

namespace veltrin::testing {

std::pair<std::string, std::string> splitEnvironmentEntry(std::string_view entry) {
  // Only the first '=' divides, so "A=b=c" gives the name "A" and the value "b=c".
  const std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) return {std::string(entry), ""};
  return {std::string(entry.substr(0, equals)), std::string(entry.substr(equals + 1))};
}

std::map<std::string, std::string> environmentEntries() {
  std::map<std::string, std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.insert(splitEnvironmentEntry(*entry));
  return entries;
}

std::map<std::string, std::string> environmentEntries(std::string_view nulEnded) {
  std::map<std::string, std::string> entries;
  // Text after the last NUL is not an entry: "A=1\0B=2" gives only A.
  for (std::size_t start = 0, end; (end = nulEnded.find('\0', start)) != std::string_view::npos; start = end + 1)
    entries.insert(splitEnvironmentEntry(nulEnded.substr(start, end - start)));
  return entries;
}

}  // namespace veltrin::testing
