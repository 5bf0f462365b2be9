/*
 * Polls a condition every five milliseconds against a steady-clock deadline, and builds the wait
 * for a repeated marker on that loop.
 */
#include "BoundedWait.h"

#include <chrono>
#include <thread>

namespace veltrin::testing {

bool waitUntil(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Asked before the deadline is checked, so even a wait of zero seconds looks once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string waitForOccurrences(const std::function<std::string()>& read, const std::string& marker, int count,
                               double seconds) {
  std::string text;
  waitUntil(
      [&] {
        text = read();
        int seen = 0;
        // Moves on by one byte, so overlapping appearances count: "aa" shows twice in "aaa".
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) ++seen;
        return seen >= count;
      },
      seconds);
  return text;
}

}  // namespace veltrin::testing
