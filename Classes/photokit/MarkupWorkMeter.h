#pragma once
// Counts the steps the markup parser takes (chunks delivered, tag-stack and parent-link steps, matcher
// visits, elements released), so tests can check that work grows linearly with the input without timing it.
#include <cstdint>

namespace veltrin {

struct MarkupWorkMeter {
  static thread_local std::uint64_t steps;
  static void step() { ++steps; }
};

}  // namespace veltrin
