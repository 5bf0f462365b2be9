#include "AccountScreens.h"

#include "Classes/shell/AccountsViewController.h"

namespace veltrin {

void AccountScreens::install(ShellScreens& screens) {
  screens.accounts = [] { return std::make_shared<AccountsViewController>(); };
}

}  // namespace veltrin
