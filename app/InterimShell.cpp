/*
 * Registers itself as the delegate through which AppShellServices is reached, and answers with the
 * account last set.
 */
#include "InterimShell.h"

namespace veltrin {

InterimShell::InterimShell() { AppShellServices::setDelegate(this); }

InterimShell::~InterimShell() {
  // Leaves a delegate installed later by someone else in place.
  if (AppShellServices::getDelegate() == this) AppShellServices::setDelegate(nullptr);
}

void InterimShell::setActiveAccount(std::string screenName, std::string tokenText) {
  screenName_ = std::move(screenName);
  tokenText_ = std::move(tokenText);
}

std::optional<AppShellServices::ActiveAccount> InterimShell::activeUser() const {
  if (tokenText_.empty()) return std::nullopt;
  return ActiveAccount{true, tokenText_};
}

}  // namespace veltrin
