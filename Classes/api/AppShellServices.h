#pragma once
// What the service client needs of the application shell's shared state. The shell implements it and
// installs itself at launch; tests install a fake. Used on the main thread only.
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class View;
}

namespace veltrin {

class AppShellServices {
 public:
  // The parts of the active account that signing reads before every signed send.
  struct ActiveAccount {
    bool oauthEnabled = false;
    std::string token_info;  // the stored token text ("oauth_token=…&oauth_token_secret=…")
  };

  virtual ~AppShellServices() = default;

  // The one installed delegate, or nullptr before the shell installed itself.
  static AppShellServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(AppShellServices* delegate);

  // The active account; nullopt before an account is active.
  virtual std::optional<ActiveAccount> activeUser() const = 0;
  // The active account's screen name and password, for Basic authorization; empty when none.
  virtual std::string activeUsername() const = 0;
  virtual std::string activePassword() const = 0;

  // The notice panel over a screen's view (nullptr: the key window's), for a request's own error alert.
  // A shell without a panel ignores them.
  virtual void showNotification(const std::string& /*message*/, const std::shared_ptr<platform::ui::View>& /*host*/) {}
  virtual void hideNotification(const std::shared_ptr<platform::ui::View>& /*host*/) {}
};

}  // namespace veltrin
