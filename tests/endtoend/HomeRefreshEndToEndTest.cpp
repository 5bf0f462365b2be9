// Home refreshing on a real window while the service is away. A start with the service down says why the
// list did not refresh, however late the window draws its first frame (the word read from the X window, and
// gone again once its second is over), and once the service is back Home's
// new rows come with the refresh timer, nothing touched. A pull whose answer is held while the person turns
// to another tab leaves the header closed when Home shows again, whether the person comes back before the
// answer or after it.
#include <fstream>

#include "EndToEndFixture.h"
#include "support/BoundedWait.h"

namespace veltrin::endtoend {
namespace {

// How soon the window shows its first frame after the launch: at once, or only after the launch's failed
// refreshes have landed and their notices' second has run out, as on a slow first start.
struct WindowCase {
  const char* name;
  bool slow;
};

class StartWhileDownEndToEndTest : public WindowedEndToEndFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(StartWhileDownEndToEndTest, TheWindowSaysWhyAndTheRowsComeOnceTheServiceIsBack) {
  ASSERT_EQ(firstRun().size(), 50u);
  service_.kill();
  const std::string backFile = childHome_.path() + "/service-back";
  auto more = windowedChild();
  more.emplace_back("VELTRIN_E2E_SERVICE_BACK_FILE", backFile);
  if (GetParam().slow) more.emplace_back("VELTRIN_E2E_SLOW_WINDOW", "1");
  // The refresh timer's shortest period, which is also the default.
  auto child = startChild("start-while-down", "tweetsToLoad=50,refreshMode=1", more);
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "word "), "Could not connect to the server.");
  EXPECT_EQ(expectLine(*child, "notice "), "gone");
  EXPECT_EQ(expectLine(*child, "ready"), "");
  std::string error;
  ASSERT_TRUE(service_.restart(&error)) << error;
  EXPECT_EQ(post(3, "while away").size(), 3u);
  { std::ofstream(backFile) << "back\n"; }
  EXPECT_EQ(expectLine(*child, "rows came by themselves, "), "drawn");
  expectCleanExit(*child);
}

INSTANTIATE_TEST_SUITE_P(Window, StartWhileDownEndToEndTest,
                         ::testing::Values(WindowCase{"AtOnce", false}, WindowCase{"SlowerThanANotice", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PullCase {
  const char* name;
  const char* back;  // when the person comes back to Home
};

class PullAcrossTabChangeEndToEndTest : public WindowedEndToEndFixture,
                                        public ::testing::WithParamInterface<PullCase> {};

TEST_P(PullAcrossTabChangeEndToEndTest, HomeShowsAgainWithItsHeaderClosed) {
  const std::string heldFile = childHome_.path() + "/held", releasedFile = childHome_.path() + "/released";
  auto more = windowedChild();
  more.emplace_back("VELTRIN_E2E_HELD_FILE", heldFile);
  more.emplace_back("VELTRIN_E2E_RELEASED_FILE", releasedFile);
  more.emplace_back("VELTRIN_E2E_BACK", GetParam().back);
  auto child = startChild("pull-across-tab-change", kPagesOf50, more);
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "ready to hold"), "");
  std::string error;
  ASSERT_TRUE(service_.restart(&error, {"--slow", "/1/statuses/home_timeline.json=600000"})) << error;
  post(2, "held");
  { std::ofstream(heldFile) << "held\n"; }
  EXPECT_EQ(expectLine(*child, "pulled"), "");
  EXPECT_EQ(expectLine(*child, "away"), "");
  ASSERT_TRUE(testing::waitUntil([&] { return service_.printed("HOLDING /1/statuses/home_timeline.json"); }, 60))
      << "the pull never reached the service";
  service_.releaseHeld();
  { std::ofstream(releasedFile) << "released\n"; }
  EXPECT_EQ(expectLine(*child, "header "), "closed, drawn");
  expectCleanExit(*child);
}

INSTANTIATE_TEST_SUITE_P(Back, PullAcrossTabChangeEndToEndTest,
                         ::testing::Values(PullCase{"AfterTheAnswer", "after the answer"},
                                           PullCase{"BeforeTheAnswer", "before the answer"},
                                           PullCase{"AwayDuringTheGlide", "away during the glide"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::endtoend
