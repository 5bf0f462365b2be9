#pragma once
// The application shell's place until the shell exists: one active OAuth account whose token text the
// program sets after signing in. Installed as the client's shell for the life of the object.
#include <optional>
#include <string>

#include "Classes/api/AppShellServices.h"

namespace veltrin {

class InterimShell : public AppShellServices {
 public:
  InterimShell();
  ~InterimShell() override;
  InterimShell(const InterimShell&) = delete;
  InterimShell& operator=(const InterimShell&) = delete;

  // Makes the account active; an empty token text leaves no active account.
  void setActiveAccount(std::string screenName, std::string tokenText);

  std::optional<ActiveAccount> activeUser() const override;
  std::string activeUsername() const override { return screenName_; }
  // The interim program signs with tokens only and keeps no password.
  std::string activePassword() const override { return {}; }

 private:
  std::string screenName_;
  std::string tokenText_;
};

}  // namespace veltrin
