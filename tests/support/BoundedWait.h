#pragma once
// Waiting for another process's effect (a log line, a file, a port): poll until it shows or a deadline of
// real time passes. Servers write their logs after they have answered, so a single look races them.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace veltrin::testing {

// Polls `done` every few milliseconds; true as soon as it holds, false once `seconds` have passed.
bool waitUntil(const std::function<bool()>& done, double seconds = 10);

// Reads `read` until `marker` shows in the text `count` times or the deadline passes; the last reading.
std::string waitForOccurrences(const std::function<std::string()>& read, const std::string& marker, int count,
                               double seconds = 10);

// Reads `read` until it gives at least `count` entries or the deadline passes; the last reading.
template <class Entry>
std::vector<Entry> waitForEntries(const std::function<std::vector<Entry>()>& read, std::size_t count,
                                  double seconds = 10) {
  std::vector<Entry> entries;
  waitUntil(
      [&] {
        entries = read();
        return entries.size() >= count;
      },
      seconds);
  return entries;
}

}  // namespace veltrin::testing
