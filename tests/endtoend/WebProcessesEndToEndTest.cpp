// The web engine's processes of the program on a real window in landscape: every page the program makes
// itself (the panes' status pages, a detail page) lies in one web process, which the launch starts (with
// the page it prepares) and no status in a pane, tab or detail page adds to; the browser, which shows outside pages, gets a process
// of its own. The memory of each step is printed, for whoever weighs the program.
#include <iostream>

#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using WebProcessesEndToEndTest = WindowedEndToEndFixture;

TEST_F(WebProcessesEndToEndTest, TheProgramsOwnPagesShareOneWebProcessAndTheBrowserHasItsOwn) {
  // An own status on top, so that the pane shows the account's web address button: a page of the stand-in.
  std::string error;
  ASSERT_TRUE(accounts_->setWebAddress(0, "http://" + service_.host() + "/pages/1", &error)) << error;
  ASSERT_EQ(accounts_->post(0, 1, "the account's own", &error).size(), 1u) << error;
  firstRun();
  auto child = startChild("web-processes", kPagesOf50, windowedChild());
  const struct {
    const char* step;
    const char* processes;
  } steps[] = {
      {"launch", "web 1, network 1"},
      {"pane", "web 1, network 1"},
      {"tabs", "web 1, network 1"},
      {"detail", "web 1, network 1"},
      {"browser", "web 2, network 1"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(expectLine(*child, std::string(step.step) + ": "), step.processes) << step.step;
    std::cout << step.step << " memory: " << expectLine(*child, std::string(step.step) + " memory: ") << std::endl;
  }
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
