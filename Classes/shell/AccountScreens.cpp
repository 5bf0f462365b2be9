/*
 * Stores three factories in the shell's makers. No screen is built here: each call of a factory
 * makes a new controller with its default arguments.
 */
#include "AccountScreens.h"

#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/BitLyApiKeyViewController.h"
#include "Classes/shell/SettingsViewController.h"

namespace veltrin {

void AccountScreens::install(ShellScreens& screens) {
  screens.accounts = [] { return std::make_shared<AccountsViewController>(); };
  screens.bitLyApiKey = [] { return std::make_shared<BitLyApiKeyViewController>(); };
  screens.settings = [] { return std::make_shared<SettingsViewController>(); };
}

}  // namespace veltrin
