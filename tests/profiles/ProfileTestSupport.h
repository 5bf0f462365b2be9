#pragma once
// A profile screen's world for each test: a temporary home with real cache files, the virtual clock at the
// real time (the service checks OAuth time stamps), the stand-in service with its first demo account
// signed in by xAuth and active, the recording shell, and a window whose root presents the screen in a
// navigation controller as a form sheet, as the openers do.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "FakeProfileApp.h"
#include "api/FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/DemoSignIn.h"
#include "support/ResetDefaults.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {

class ProfileScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    platform::ui::MailComposeViewController::setCanSendMail(true);
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    ASSERT_GE(service.demoAccounts().size(), 2u);
    address.pointAt(service);
    signIn();
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    root = std::make_shared<platform::ui::ViewController>();
    platform::ui::ViewController::setRootViewController(*window, root);
  }
  void TearDown() override {
    // A sheet or popover a test leaves up would take the next test's first tap as a tap outside it.
    for (auto& sheet : platform::ui::ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
    for (auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
    platform::ui::TestDriver::reset();
    window.reset();
    root.reset();
    address.restore();
    app.db.reset();
    veltrin::testing::followDataHome();
  }

  void signIn() {
    const auto& demo = service.demoAccounts().at(0);
    std::string failure;
    std::string token = demoAccessToken(clock, demo, &failure);
    ASSERT_FALSE(token.empty()) << failure;
    shell.account = AppShellServices::ActiveAccount{true, token};
    shell.username = demo.screenName;
    app.active = demo.screenName;
  }

  const std::string& me() const { return service.demoAccounts().at(0).screenName; }
  const std::string& other() const { return service.demoAccounts().at(1).screenName; }

  // The screen as the root of a navigation controller presented as a form sheet, on screen.
  template <typename Screen>
  std::shared_ptr<platform::ui::NavigationController> present(const std::shared_ptr<Screen>& screen) {
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    root->presentModalViewController(navigation, false);
    return navigation;
  }

  // Taps the control that goes by `name` where a finger would; false when it is covered or missing.
  bool tapNamed(const std::string& name) { return ControlFinder::byAccessibilityLabel(*window, name).tap(); }
  // The content scrolled as far down as it goes, as a finger would.
  static void scrollToTheEnd(platform::ui::ScrollView& content) {
    const double end = content.contentSize().height - content.bounds().size.height;
    ASSERT_GT(end, 0) << "the content fits its sheet: nothing to scroll";
    platform::ui::TestDriver::drag(content, {0, end});
    EXPECT_DOUBLE_EQ(content.contentOffset().y, end);
  }

  // One query of the cache database through the sqlite3 program; rows joined by newlines.
  std::string query(const std::string& sql) {
    std::string command = "sqlite3 '" + platform::foundation::Paths::cachesDirectory() + "/veltrin13.sql' \"" + sql + "\"";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string friendRows() {
    app.dbHandler();  // the cache file exists from the first handler on
    return query("SELECT screenname || ':' || userID FROM friends WHERE account = '" + me() + "' ORDER BY screenname");
  }

  TempHome home;
  VirtualClock clock{static_cast<double>(std::time(nullptr))};
  FakeAppShell shell;
  FakeProfileApp app;
  ServiceFixture service;
  StandInAddress address;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<platform::ui::ViewController> root;
};

}  // namespace veltrin::testing
