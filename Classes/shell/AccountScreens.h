#pragma once
// Fills the shell's makers for the accounts screen, the settings list and the service key form.
#include "Classes/shell/ShellScreens.h"

namespace veltrin {

class AccountScreens {
 public:
  static void install(ShellScreens& screens);
};

}  // namespace veltrin
