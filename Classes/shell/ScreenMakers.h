#pragma once
// Fills the shell's makers with the screens that exist: the tab screens, the screens they open, and of
// Classes/services the in-app browser, the photo viewer, the read-later login forms and the read-later
// clients behind the shell's port. Makers of screens still to come keep their placeholders.
#include "Classes/shell/ShellScreens.h"

namespace veltrin {

void installScreenMakers(ShellScreens& screens);

}  // namespace veltrin
