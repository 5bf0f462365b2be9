// Linked only into programs (never into a library), so that the allocator replaces malloc for the whole
// process. Freed memory is kept for ten seconds before it goes back to the system: a reply is read, its
// tree freed and the next reply read moments later, and giving pages back only to fault them in again
// costs more than the reading itself (a 20 MB reply took twice as long per byte as a 5 MB one).
#include <mimalloc.h>

namespace {

struct AllocatorSettings {
  AllocatorSettings() {
    constexpr long kKeepFreedMilliseconds = 10000;
    mi_option_set(mi_option_decommit_delay, kKeepFreedMilliseconds);
    mi_option_set(mi_option_segment_decommit_delay, kKeepFreedMilliseconds);
  }
};

const AllocatorSettings settings;

}  // namespace

// The allocator hands kept memory back only as the thread that freed it allocates or frees again: a worker
// that has gone idle calls this to give back what it kept, or it would keep it for as long as it idles.
extern "C" void veltrin_release_freed_memory() { mi_collect(true); }
