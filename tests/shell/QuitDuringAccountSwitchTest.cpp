// The program's end while an account switch made by hand waits on a hung host: the accounts screen's other
// account is tapped while the service accepts and never answers, so once the switch's loader has read the
// account's stored rows the new account's first fetches hold threads on that host. The end then runs as the
// program's does (the application terminates and lets go of its screens, then the exit waits for the
// program's threads): every thread has ended within the exit's bound, none left running under the statics.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/AccountsViewController.h"
#include "DemoShellTest.h"
#include "app/ProgramExit.h"
#include "platform/foundation/ProgramEnd.h"
#include "support/ScriptedSocketServer.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::foundation::ProgramEnd;

// The promise of the whole end, from the quit to the process's end.
constexpr double kQuitSeconds = 2;

// Points the program's service at another host for the rest of the test.
class ServiceMovedTo {
 public:
  explicit ServiceMovedTo(const std::string& host) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      before_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::setenv(name, host.c_str(), 1);
    }
  }
  ~ServiceMovedTo() {
    for (std::size_t index = 0; index < std::size(kNames); ++index) {
      if (before_[index]) ::setenv(kNames[index], before_[index]->c_str(), 1);
      else ::unsetenv(kNames[index]);
    }
  }

 private:
  static constexpr const char* kNames[] = {"VELTRIN_SERVICE_HOST", "VELTRIN_SERVICE_TLS_HOST"};
  std::vector<std::optional<std::string>> before_;
};

class QuitDuringAccountSwitchTest : public DemoShellTest {};

TEST_F(QuitDuringAccountSwitchTest, EveryThreadHasEndedWithinTheExitsWaitWhenTheSwitchWaitsOnAHungHost) {
  // Both accounts verified, as their sign-ins left them: a tap on a row switches at once.
  platform::foundation::Dictionary verified;
  for (const auto& demo : service.demoAccounts()) verified.set(demo.screenName, 1);
  defaults().setObject(platform::foundation::Value(std::move(verified)), SettingsKeys::accUnver);
  launchAsDemo(2);
  ASSERT_TRUE(realTime.runUntil([] { return !platform::net::NetworkActivity::isActive(); }, 30));
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  auto& window = *delegate->window();
  ASSERT_TRUE(ControlFinder::find(window, ControlFinder::Query::image("accountsicon.png")).tap());
  auto accounts = std::dynamic_pointer_cast<AccountsViewController>(home->modalViewController());
  ASSERT_NE(accounts, nullptr);
  const std::string second = service.demoAccounts().at(1).screenName;
  ASSERT_NE(delegate->activeUsername(), second);

  ScriptedSocketServer hung({ScriptedSocketServer::Step::hold()});
  ServiceMovedTo moved("127.0.0.1:" + std::to_string(hung.port()));
  // A finger's tap on the other account's row, found in the window as drawn.
  realTime.advance(1);
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(ControlFinder::byTag(window, AccountsViewController::kAvatarTagBase + 1).tap());
  ASSERT_TRUE(realTime.runUntil([&] { return delegate->activeUsername() == second; }, 30)) << "the tap switched nothing";
  // The switch's loader has read the account and its first fetches wait on the host.
  ASSERT_TRUE(realTime.runUntil([&] { return !accounts->isSwitching() && hung.connectionsAccepted() > 0; }, 30))
      << "the switch never reached the host";
  ASSERT_TRUE(platform::net::NetworkActivity::isActive()) << "nothing of the switch waits on the host";

  // The program's end: the application terminates and lets go of its delegate and screens, then the exit.
  const auto quit = std::chrono::steady_clock::now();
  platform::ui::Application::shared().terminate();
  platform::ui::Application::shared().reset();
  accounts.reset();
  home.reset();
  delegate.reset();
  const bool ended = ProgramEnd::waitForThreads(ProgramExit::kWaitSeconds);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - quit).count();
  EXPECT_TRUE(ended) << ProgramEnd::threadsRunning() << " of the program's threads still ran after the exit's wait";
  EXPECT_LT(took, kQuitSeconds);
  // Left running, a thread would outlive the test: it is let go here so the next test starts clean.
  if (!ended) ProgramEnd::breakOffAll();
  EXPECT_TRUE(ProgramEnd::waitForThreads(30));
}

}  // namespace
}  // namespace veltrin::testing
