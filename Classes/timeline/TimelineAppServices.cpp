#include "Classes/timeline/TimelineAppServices.h"

namespace veltrin {

namespace {
TimelineAppServices* installed = nullptr;
}

TimelineAppServices* TimelineAppServices::getDelegate() { return installed; }
void TimelineAppServices::setDelegate(TimelineAppServices* delegate) { installed = delegate; }

}  // namespace veltrin
