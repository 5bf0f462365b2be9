// Linked only into programs (never into a library), so that the allocator replaces malloc for the whole
// process. Freed memory is kept a moment for the work that freed it (a parse frees and reallocates its
// working blocks within milliseconds), then goes back to the system. Kept for seconds instead, it stayed with
// threads that had gone idle (the window's workers, the text engine's short-lived font threads): about 8 MB
// of a launched window, while parsing a 20 MB reply took no less time.
#include <mimalloc.h>

namespace {

struct AllocatorSettings {
  AllocatorSettings() {
    constexpr long kKeepFreedMilliseconds = 25;
    mi_option_set(mi_option_decommit_delay, kKeepFreedMilliseconds);
    mi_option_set(mi_option_segment_decommit_delay, kKeepFreedMilliseconds);
  }
};

const AllocatorSettings settings;

}  // namespace

// The allocator hands kept memory back only as the thread that freed it allocates or frees again: a worker
// that has gone idle calls this to give back what it kept, or it would keep it for as long as it idles.
extern "C" void veltrin_release_freed_memory() { mi_collect(true); }
