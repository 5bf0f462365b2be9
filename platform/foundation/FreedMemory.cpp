#include "FreedMemory.h"

// Present where the program links its own allocator: hands what the calling thread freed back to the system.
extern "C" void veltrin_release_freed_memory() __attribute__((weak));

namespace platform::foundation {

void FreedMemory::handBack() {
  if (veltrin_release_freed_memory) veltrin_release_freed_memory();
}

bool FreedMemoryHandBack::turn(double now, bool busy) {
  if (busy) {
    if (!workSince_) lastHandBack_ = now;  // the stretch starts: the longest wait counts from here
    workSince_ = true;
    lastBusy_ = now;
    return false;
  }
  if (!workSince_) return false;
  if (now - lastBusy_ < kQuietSeconds && now - lastHandBack_ < kMostSeconds) return false;
  workSince_ = false;
  lastHandBack_ = now;
  return true;
}

}  // namespace platform::foundation
