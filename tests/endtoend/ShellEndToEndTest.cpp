// The shell as a new user meets it on the real program: a second start hands its URL to the open window,
// which routes it; the account chosen on the accounts screen is the one the next start comes back on
// after a quit by signal; the accounts rows show their counts and footer whole; the font-size notice shows
// all of its lines.
#include <signal.h>

#include "EndToEndFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

using platform::foundation::UserDefaults;

class ShellEndToEndTest : public EndToEndFixture {
 protected:
  const testing::ServiceFixture::DemoAccount& demo(int index) const {
    return service_.demoAccounts().at(static_cast<std::size_t>(index));
  }
  // A child signed in as demo account `index` (the program signs it in when it is not stored yet).
  std::unique_ptr<ChildProcess> startAs(int index, const std::string& scenario,
                                        std::vector<std::pair<std::string, std::string>> more = {}) {
    more.push_back({"VELTRIN_DEMO_SCREEN_NAME", demo(index).screenName});
    more.push_back({"VELTRIN_DEMO_PASSWORD", demo(index).password});
    return startChild(scenario, kPagesOf50, more);
  }
  // SIGTERM, as a desktop ends a program, once the child waits for it (and only to that child).
  void quitBySignal(ChildProcess& child) {
    std::string line;
    ASSERT_TRUE(child.awaitLine("waiting", &line, 120)) << child.transcript();
    ASSERT_TRUE(child.signal(SIGTERM)) << child.transcript();
    expectCleanExit(child);
  }
  UserDefaults childSettings() const { return UserDefaults(childHome_.path() + "/" + UserDefaults::kFileName); }
};

TEST_F(ShellEndToEndTest, AURLHandedToTheOpenProgramOpensTheComposerOrItsTab) {
  startService();
  testing::XvfbFixture display;
  std::string error;
  ASSERT_TRUE(display.start(&error, 60)) << error;
  // The child holds the data home as a program with a window does, so later starts hand over to it.
  auto child = startAs(0, "handed-over-urls", {{"VELTRIN_E2E_WINDOWED", "1"}});
  EXPECT_EQ(expectLine(*child, "ready "), "tab 0 composer -");

  handOver("veltrindm://");
  child->send("state");
  EXPECT_EQ(expectLine(*child, "state "), "tab 2 composer -");

  handOver("veltrincompose://Hello%20world");
  child->send("state");
  EXPECT_EQ(expectLine(*child, "state "), "tab 2 composer Hello world");

  child->send("quit");
  expectCleanExit(*child);
}

TEST_F(ShellEndToEndTest, TheAccountChosenLastIsTheOneTheNextStartComesBackOn) {
  startService();
  // Demo account 1 is stored first (row 0); then the program is started as people start it, with demo
  // account 0 configured, which signs it in as row 1 and makes it active.
  auto first = startAs(1, "refresh");
  expectLine(*first, "rows ");
  expectCleanExit(*first);

  auto second = startAs(0, "switch-and-quit");
  EXPECT_EQ(expectLine(*second, "active "), demo(0).screenName);
  // The rows tell the stored profiles: what a Refresh reads from the service is what they showed before.
  const std::string rows = expectLine(*second, "rows ");
  EXPECT_EQ(rows.find(" 0 0 0 0"), std::string::npos) << rows;
  EXPECT_EQ(expectLine(*second, "footer "), "Tap on the Account you wish to activate. shown");
  EXPECT_EQ(expectLine(*second, "refreshed "), rows);
  EXPECT_EQ(expectLine(*second, "switched "), demo(1).screenName);
  EXPECT_EQ(childSettings().integerForKey("savedAccount"), 0) << "kept when chosen";
  quitBySignal(*second);

  // Started again as before (demo account 0 configured): the account chosen last is the active one.
  auto third = startAs(0, "switch-and-quit");
  EXPECT_EQ(expectLine(*third, "active "), demo(1).screenName);
  EXPECT_EQ(expectLine(*third, "switched "), demo(0).screenName);
  quitBySignal(*third);
  EXPECT_EQ(childSettings().integerForKey("savedAccount"), 1);
  expectFilesWhole();
}

TEST_F(ShellEndToEndTest, TheFontSizeNoticeShowsEveryLineOfItsMessage) {
  startService();
  auto child = startAs(0, "font-size-notice");
  EXPECT_EQ(expectLine(*child, "popover from "), "its button on screen");
  EXPECT_EQ(expectLine(*child, "notice "), "Notice! shows every line");
  child->send("quit");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
