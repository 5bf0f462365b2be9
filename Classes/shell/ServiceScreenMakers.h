#pragma once
// Fills the shell's makers with the screens and clients of Classes/services: the in-app browser, the
// photo viewer, the read-later login forms and the read-later clients behind the shell's port.
#include "Classes/shell/ShellScreens.h"

namespace veltrin {

void installServiceScreenMakers(ShellScreens& screens);

}  // namespace veltrin
