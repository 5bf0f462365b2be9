#include "ComposeAppServices.h"

namespace veltrin {

namespace {
ComposeAppServices* installed = nullptr;
}

ComposeAppServices* ComposeAppServices::getDelegate() { return installed; }

void ComposeAppServices::setDelegate(ComposeAppServices* delegate) { installed = delegate; }

}  // namespace veltrin
