#include "ProfileAppServices.h"

namespace veltrin {

namespace {
ProfileAppServices* installed = nullptr;
}

ProfileAppServices* ProfileAppServices::getDelegate() { return installed; }

void ProfileAppServices::setDelegate(ProfileAppServices* delegate) { installed = delegate; }

}  // namespace veltrin
