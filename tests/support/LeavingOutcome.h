#pragma once
// What came of a page's setting out: the addresses handed to the desktop's opener (a stand-in for the one
// the display installs, which records them from construction to destruction) and the alerts shown. Header
// only: the page tests on the real web engine read it the same way.
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace veltrin::testing {

class LeavingOutcome {
 public:
  LeavingOutcome() {
    platform::ui::Application::shared().setURLOpener(
        [this](const platform::foundation::URL& url) {
          desktop.push_back(url.absoluteString());
          return true;
        },
        [](const platform::foundation::URL&) { return true; });
  }
  ~LeavingOutcome() { platform::ui::Application::shared().setURLOpener({}, {}); }
  LeavingOutcome(const LeavingOutcome&) = delete;
  LeavingOutcome& operator=(const LeavingOutcome&) = delete;

  // The alerts shown, each closed with its first button ("Cancel" where one asks), then "desktop ADDRESS"
  // for each address handed over; "; " between them. Both are forgotten.
  std::string taken() {
    std::string seen;
    auto add = [&](const std::string& what) { seen += (seen.empty() ? "" : "; ") + what; };
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) {
      add(alert->message());
      alert->dismissWithClickedButtonIndex(0, false);
    }
    for (const std::string& address : desktop) add("desktop " + address);
    desktop.clear();
    return seen;
  }

  std::vector<std::string> desktop;
};

}  // namespace veltrin::testing
