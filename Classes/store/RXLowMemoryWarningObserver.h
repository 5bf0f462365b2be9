#pragma once
// The application shell calls this when the system warns that memory is low: the regular-expression
// caches are emptied. It never waits for the cache lock; if another thread holds it, the caches are
// emptied as that thread releases it.
namespace veltrin::rx {

class RXLowMemoryWarningObserver {
 public:
  static void lowMemoryWarning();
};

}  // namespace veltrin::rx
