#pragma once
// A stand-in for the application shell: an active account whose OAuth flag and token text a test sets,
// installed for the life of the object.
#include <optional>
#include <string>

#include "Classes/api/AppShellServices.h"

namespace veltrin::testing {

class FakeAppShell : public AppShellServices {
 public:
  FakeAppShell() { AppShellServices::setDelegate(this); }
  ~FakeAppShell() override { AppShellServices::setDelegate(nullptr); }
  FakeAppShell(const FakeAppShell&) = delete;
  FakeAppShell& operator=(const FakeAppShell&) = delete;

  std::optional<ActiveAccount> activeUser() const override { return account; }
  std::string activeUsername() const override { return username; }
  std::string activePassword() const override { return password; }

  std::optional<ActiveAccount> account =
      ActiveAccount{true, "oauth_token=14253617-accesstoken&oauth_token_secret=tokensecret&oauth_verifier=v1"};
  std::string username = "alice";
  std::string password = "wonder land";
};

}  // namespace veltrin::testing
