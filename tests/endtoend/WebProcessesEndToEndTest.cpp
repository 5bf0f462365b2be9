// The web engine's processes of the program on a real window in landscape, Home's pane beside its list from
// the start: every page the program makes itself (the panes' status pages, a detail page) lies in one web
// process, which the launch starts and no page prepared ahead, status in a pane, tab or detail page adds
// to; the browser, which shows outside pages, gets a process of its own. Then a person's day, all by
// clicks and keys on the window: a second account switched to and back, a photo in the viewer, a search
// with its result in the pane, a list's and a profile's tweets (the searches and lists answered slowly,
// as a slow network does), then a message conversation, a reply sent, turns and window resizes, the
// sign-in sheet, a draft with a photo and the own profile, with the browser opened and closed between them
// until ten. Halfway and at the day's end, the browser closed, what it closed has left no process behind.
// The memory of each step and the first browser's time from the click to its page are printed, for
// whoever weighs the program. The child says what it is doing as it goes and what a wait that gave up
// waited for and last saw, so a walk cut short tells where it stood.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "BrowserLinks.h"
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using WebProcessesEndToEndTest = WindowedEndToEndFixture;

TEST_F(WebProcessesEndToEndTest, TheProgramsOwnPagesShareOneWebProcessAndTheBrowserHasItsOwn) {
  std::string error;
  ASSERT_TRUE(service_.restart(&error, {"--slow", "/search.json=2000", "--slow", "/1/" + screenName() + "/lists.json=2000"}))
      << error;
  // A status that starts with a link to a page of the stand-in, for the browser, and one with a photo.
  post(1, "http://" + service_.host() + "/pages/1");
  post(1, photoLink());
  // The second account, signed in before the day's own.
  refreshAs(1);
  firstRun();
  auto child = startChild("web-processes", std::string(kPagesOf50) + ",split=1", windowedChild());
  // Each weighing may first wait that long for other copies of the program to end (whoever weighs asks it).
  const char* quiet = std::getenv("VELTRIN_WEIGH_QUIET_SECONDS");
  const double patience = 300 + (quiet ? std::max(0.0, std::atof(quiet)) : 0.0);
  // The launch's figures come once the window is done preparing its pages: the pane's page is up already.
  const std::string launch = expectLine(*child, "launch: ", patience);
  if (launch != "no page prepared") {
    EXPECT_EQ(launch, "web 1, network 1");
    std::cout << "launch memory: " << expectLine(*child, "launch memory: ", patience) << std::endl;
  }
  const struct {
    const char* step;
    const char* processes;
  } steps[] = {
      {"pane", "web 1, network 1"},
      {"tabs", "web 1, network 1"},
      {"detail", "web 1, network 1"},
      {"browser", "web 2, network 1"},
      // Half the day's browsers opened and closed, and at the end every browser, viewer, profile, list,
      // search and the sign-in page closed: their processes ended with them, and the program's own pages
      // still share the one.
      {"halfway", "web 1, network 1"},
      {"day", "web 1, network 1"},
  };
  for (const auto& step : steps) {
    // The day's first half went to the second account and came back to the first.
    if (std::string(step.step) == "halfway") {
      EXPECT_EQ(expectLine(*child, "switched to the first again "), screenName());
    }
    if (std::string(step.step) == "browser") std::cout << "first browser: " << expectLine(*child, "first browser: ") << std::endl;
    EXPECT_EQ(expectLine(*child, std::string(step.step) + ": ", patience), step.processes) << step.step;
    std::cout << step.step << " memory: " << expectLine(*child, std::string(step.step) + " memory: ", patience) << std::endl;
  }
  expectCleanExit(*child);
  // The day's searches and lists went through the slow stretch.
  for (const std::string& held : {std::string("/search.json"), "/1/" + screenName() + "/lists.json"})
    EXPECT_TRUE(service_.printed("HOLDING " + held)) << held;
}

}  // namespace
}  // namespace veltrin::endtoend
