#pragma once
// Empties the regular-expression caches when the platform warns that memory is low. The observer is
// registered once, when the program loads. The handler never waits for the cache lock; if another thread
// holds it, the caches are emptied as that thread releases it.
namespace veltrin::rx {

class RXLowMemoryWarningObserver {
 public:
  // Registers for the platform's memory-warning notification; later calls do nothing.
  static void registerLowMemoryObserver();
  static void lowMemoryWarning();
};

}  // namespace veltrin::rx
