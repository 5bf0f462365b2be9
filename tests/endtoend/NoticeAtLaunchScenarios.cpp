// The child that starts on the tab the person left last while the service is down, on a real window: the
// word of the failure notice the X window shows over that tab, however late the window draws its first
// frame. Nothing it asks of the program while it looks runs on the program's loop.
#include <cstdlib>
#include <string>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "LaunchFailureWords.h"
#include "LaunchWhileDown.h"
#include "NoticeOnScreen.h"
#include "ScenarioChild.h"
#include "WindowDriver.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {
namespace {

// How long a failure notice stays up.
constexpr double kNoticeSeconds = 1.0;

int noticeAtLaunch(ScenarioChild& child) {
  stageLaunchFailuresBeforeFirstFrame(child, std::getenv("VELTRIN_E2E_SLOW_WINDOW") ? 2 * kNoticeSeconds : 0);
  NoticeOnScreen notice(launchFailureWords());
  WindowDriver driver(child);
  driver.tellWhileWaiting([&child] { child.report("still waiting"); });
  return driver.run([&child, &notice](WindowDriver& hands) {
    if (!hands.findWindow()) {
      child.report("failed: the window did not show");
      return 1;
    }
    int selected = -1;
    hands.askQuietly([&] {
      selected = child.delegate().tabBarController()->selectedIndex();
      return true;
    });
    child.report("tab " + std::to_string(selected));
    // Until the window has shown and the launch's notices have had their time.
    auto over = [&] {
      return hands.askQuietly([&child] {
        auto window = child.delegate().window();
        return window && !window->awaitsFirstFrame() && platform::net::NetworkActivity::count() == 0 &&
               !VeltrinHDAppDelegate::isNoticeShowing();
      });
    };
    notice.holdLooksIn(hands);
    const std::string word = notice.read(over);
    child.report("word " + word);
    if (word != "none") child.report(notice.gone() ? "notice gone" : "notice stays");
    return 0;
  });
}

[[maybe_unused]] const bool noticeAtLaunchScenariosRegistered = [] {
  ScenarioChild::add("notice-at-launch", noticeAtLaunch);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
