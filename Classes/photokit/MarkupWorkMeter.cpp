/*
 * Gives each thread its own step count, starting from zero.
 */
#include "MarkupWorkMeter.h"

namespace veltrin {

thread_local std::uint64_t MarkupWorkMeter::steps = 0;

}  // namespace veltrin
