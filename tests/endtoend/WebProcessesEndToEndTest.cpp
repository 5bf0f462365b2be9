// The web engine's processes of the program on a real window in landscape, Home's pane beside its list from
// the start: every page the program makes itself (the panes' status pages, a detail page) lies in one web
// process, which the launch starts and no page prepared ahead, status in a pane, tab or detail page adds
// to; the browser, which shows outside pages, gets a process of its own. The memory of each step and the
// first browser's time from the click to its page are printed, for whoever weighs the program. The child says
// what it is doing as it goes, so a walk cut short tells where it stood.
#include <iostream>

#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using WebProcessesEndToEndTest = WindowedEndToEndFixture;

TEST_F(WebProcessesEndToEndTest, TheProgramsOwnPagesShareOneWebProcessAndTheBrowserHasItsOwn) {
  // A status that starts with a link to a page of the stand-in, for the browser.
  post(1, "http://" + service_.host() + "/pages/1");
  firstRun();
  auto child = startChild("web-processes", std::string(kPagesOf50) + ",split=1", windowedChild());
  // The launch's figures come once the window is done preparing its pages: the pane's page is up already.
  const std::string launch = expectLine(*child, "launch: ");
  if (launch != "no page prepared") {
    EXPECT_EQ(launch, "web 1, network 1");
    std::cout << "launch memory: " << expectLine(*child, "launch memory: ") << std::endl;
  }
  const struct {
    const char* step;
    const char* processes;
  } steps[] = {
      {"pane", "web 1, network 1"},
      {"tabs", "web 1, network 1"},
      {"detail", "web 1, network 1"},
      {"browser", "web 2, network 1"},
      // Half the day's browsers opened and closed, and at the end every browser and the sign-in page closed:
      // their processes ended with them.
      {"halfway", "web 1, network 1"},
      {"day", "web 1, network 1"},
  };
  for (const auto& step : steps) {
    if (std::string(step.step) == "browser") std::cout << "first browser: " << expectLine(*child, "first browser: ") << std::endl;
    EXPECT_EQ(expectLine(*child, std::string(step.step) + ": "), step.processes) << step.step;
    std::cout << step.step << " memory: " << expectLine(*child, std::string(step.step) + " memory: ") << std::endl;
  }
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
