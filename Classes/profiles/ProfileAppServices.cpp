/*
 * Holds the one program-wide delegate pointer without owning it, and supplies a plain view of the
 * given frame as the default pull header.
 */
#include "ProfileAppServices.h"

#include "platform/ui/View.h"

namespace veltrin {

namespace {
ProfileAppServices* installed = nullptr;
}

ProfileAppServices* ProfileAppServices::getDelegate() { return installed; }

void ProfileAppServices::setDelegate(ProfileAppServices* delegate) { installed = delegate; }

std::shared_ptr<platform::ui::View> ProfileAppServices::makePullRefreshHeader(const platform::ui::Rect& frame) {
  return std::make_shared<platform::ui::View>(frame);
}

}  // namespace veltrin
