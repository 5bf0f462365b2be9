/*
 * Holds the process-wide delegate as a plain, non-owning pointer that is null until a caller
 * installs one.
 */
#include "AppShellServices.h"

namespace veltrin {
namespace {

AppShellServices* installedDelegate = nullptr;

}  // namespace

AppShellServices* AppShellServices::getDelegate() { return installedDelegate; }
void AppShellServices::setDelegate(AppShellServices* delegate) { installedDelegate = delegate; }

}  // namespace veltrin
