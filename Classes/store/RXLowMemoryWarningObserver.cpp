#include "Classes/store/RXLowMemoryWarningObserver.h"

#include "Classes/store/RegexCache.h"

namespace veltrin::rx {

void RXLowMemoryWarningObserver::lowMemoryWarning() { RegexCache::shared().lowMemoryWarning(); }

}  // namespace veltrin::rx
