// The pane on a real window in landscape with the split view: after an account change through the accounts
// button on Home, Favourites and Mentions it names the new list's first status in its page, header and
// avatar, and Home's delete button deletes that status; started again on Mentions, its page shows too; a web
// address nothing answers at brings the browser's notice; after a resize through portrait it is whole and
// its Reply replies to the status it names.
#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "EndToEndFixture.h"
#include "support/LoopbackServer.h"

namespace veltrin::endtoend {
namespace {

using PaneEndToEndTest = WindowedEndToEndFixture;

TEST_F(PaneEndToEndTest, AfterAnAccountChangeAndARestartThePaneNamesOneStatus) {
  // The other demo account's web address is one nothing answers at; its newest status is its own: after the
  // switch Home's pane shows it, deletable.
  int closedPort = 0;
  {
    testing::LoopbackServer server;
    server.start();
    closedPort = server.port();
  }
  std::string error;
  ASSERT_TRUE(accounts_->setWebAddress(1, "http://127.0.0.1:" + std::to_string(closedPort) + "/", &error)) << error;
  const auto posted = post(2, "the friend's own");
  ASSERT_EQ(posted.size(), 2u);
  refreshAs(1);

  const std::string settings = std::string(kPagesOf50) + ",split=1";
  auto child = startChild("pane-switch-on-each-tab", settings, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "home "), "agrees " + std::to_string(posted.back()));
  EXPECT_EQ(expectLine(*child, "home delete "), "the status shown");
  EXPECT_EQ(expectLine(*child, "favourites "), "agrees");
  EXPECT_EQ(expectLine(*child, "mentions "), "agrees");
  expectCleanExit(*child);
  const auto friendHome = accounts_->homeTimeline(1, 20, &error);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(std::count(friendHome.begin(), friendHome.end(), posted.back()), 0) << "the service still has it";
  EXPECT_EQ(std::count(friendHome.begin(), friendHome.end(), posted.front()), 1);

  // Started again where it was left: Mentions.
  auto again = startChild("pane-after-restart", settings, windowedChild());
  EXPECT_EQ(expectLine(*again, "window"), "");
  EXPECT_EQ(expectLine(*again, "restarted on "), "mentions");
  EXPECT_EQ(expectLine(*again, "pane "), "agrees");
  // Its web address in the browser, with no server there: the notice shows over the blank page.
  EXPECT_EQ(expectLine(*again, "browser "), "notice Failed loading page! drawn");
  expectCleanExit(*again);
}

// Landscape with the split view, the window dragged through portrait (400 by 560) and back: the pane comes
// back beside the list naming the list's first status whole, and its Reply replies to that status.
TEST_F(PaneEndToEndTest, AfterAResizeThroughPortraitThePaneIsWholeAndItsReplyAnswersItsStatus) {
  auto child = startChild("pane-after-resize", std::string(kPagesOf50) + ",split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "pane "), "agrees");
  EXPECT_EQ(expectLine(*child, "reply "), "to the status shown");
  expectCleanExit(*child);
}

// The program itself started again on Mentions, where it was left, in landscape with the split view: the
// pane's page was made during the launch, before the window took web pages; it loads in the engine once the
// web module has opened after the first frame, with no tap.
TEST_F(PaneEndToEndTest, TheProgramStartedAgainOnMentionsLoadsThePanesPageByItself) {
#ifndef VELTRIN_WEB_MODULE
  GTEST_SKIP() << "this build links WebKit into the program (sanitized builds do)";
#endif
  const std::string settings = std::string(kPagesOf50) + ",split=1,lastTabBarVisited=1";
  auto first = startChild("mentions-kept", settings);
  EXPECT_EQ(expectLine(*first, "kept "), "mentions");
  expectCleanExit(*first);
  ChildProcess program;
  std::string error;
  ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {"--report-pages"},
                                   programEnvironment(), &error))
      << error;
  expectLine(program, "web module opened", 120);
  std::string shown;
  EXPECT_TRUE(program.awaitLine("page shown", &shown, 60)) << program.transcript();
  ASSERT_TRUE(program.signal(SIGTERM)) << program.transcript();
  EXPECT_EQ(program.wait(), 0) << program.transcript();
}

}  // namespace
}  // namespace veltrin::endtoend
