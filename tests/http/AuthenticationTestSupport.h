#pragma once
// Helpers of the credential tests: the parts of the login dialog a person sees (its fields, its buttons,
// its texts), a delegate that answers credential questions from a script, and waiting on the main loop.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Classes/http/HTTPAuthenticationDialog.h"
#include "Classes/http/HTTPRequest.h"
#include "RequestTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace veltrin::testing {

// The login dialog on screen, as the test driver reaches it.
struct LoginDialogView {
  std::shared_ptr<HTTPAuthenticationDialog> dialog;
  platform::ui::TableView* table = nullptr;
  platform::ui::Label* title = nullptr;
  platform::ui::Label* host = nullptr;
  platform::ui::BarButtonItem* cancel = nullptr;
  platform::ui::BarButtonItem* login = nullptr;

  platform::ui::TextField* field(int section) const {
    auto cell = table->cellForRow(platform::ui::IndexPath::forRow(0, section));
    if (!cell || cell->contentView()->subviews().empty()) return nullptr;
    return dynamic_cast<platform::ui::TextField*>(cell->contentView()->subviews().front().get());
  }
};

// Runs the main loop until `done`: in short slices, since other threads change what it reads.
inline bool pollMainLoop(const std::function<bool()>& done, double seconds = 30) {
  for (double waited = 0; waited < seconds; waited += 0.01) {
    if (platform::foundation::RunLoop::main().runUntil(done, 0.01)) return true;
  }
  return done();
}

// The dialog presented since `previous` (the shared dialog before the request ran), once it shows.
inline std::optional<LoginDialogView> waitForLoginDialog(const std::shared_ptr<HTTPAuthenticationDialog>& previous,
                                                         double seconds = 30) {
  bool shown = pollMainLoop(
      [&] {
        auto current = HTTPAuthenticationDialog::sharedDialog();
        return current && current != previous && current->loginDialog() && current->loginDialog()->isVisible();
      },
      seconds);
  if (!shown) return std::nullopt;
  LoginDialogView view;
  view.dialog = HTTPAuthenticationDialog::sharedDialog();
  for (const auto& subview : view.dialog->loginDialog()->subviews()) {
    if (auto* table = dynamic_cast<platform::ui::TableView*>(subview.get())) view.table = table;
    if (auto* bar = dynamic_cast<platform::ui::Toolbar*>(subview.get())) {
      if (bar->items().empty()) {
        if (!bar->subviews().empty()) view.title = dynamic_cast<platform::ui::Label*>(bar->subviews().front().get());
      } else if (bar->items().size() == 3) {
        view.cancel = bar->items()[0].get();
        view.host = dynamic_cast<platform::ui::Label*>(bar->items()[1]->customView().get());
        view.login = bar->items()[2].get();
      }
    }
  }
  if (!view.table || !view.title || !view.host || !view.cancel || !view.login) return std::nullopt;
  return view;
}

// Answers credential questions with the next pair of its script (on the main thread, as asked); with
// the script spent it gives up (cancelAuthentication).
class ScriptedCredentialsDelegate : public RecordingDelegate {
 public:
  bool respondsToAuthenticationNeeded() const override { return true; }
  bool respondsToProxyAuthenticationNeeded() const override { return true; }
  void authenticationNeededForRequest(HTTPRequest& request) override { answer(request, false); }
  void proxyAuthenticationNeededForRequest(HTTPRequest& request) override { answer(request, true); }

  std::deque<std::pair<std::string, std::string>> script;
  int questions = 0;
  int proxyQuestions = 0;
  bool onMainThread = true;

 private:
  void answer(HTTPRequest& request, bool proxy) {
    ++(proxy ? proxyQuestions : questions);
    onMainThread = onMainThread && platform::foundation::RunLoop::isMainThread();
    if (script.empty()) {
      request.cancelAuthentication();
      return;
    }
    auto [user, password] = script.front();
    script.pop_front();
    if (proxy) {
      request.setProxyUsername(user);
      request.setProxyPassword(password);
    } else {
      request.setUsername(user);
      request.setPassword(password);
    }
    request.retryUsingSuppliedCredentials();
  }
};

}  // namespace veltrin::testing
