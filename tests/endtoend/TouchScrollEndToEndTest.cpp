// Home's list worked with the mouse on a real window as a finger works a tablet's list: a drag or a pull
// that begins on a link in a row moves the list (the pull refreshes it) and opens nothing, while a click
// on a link opens the browser; a click on a gliding list stops it where it stands and selects no row, and
// the to-top and to-bottom buttons clicked during a glide land on the list's ends at once.
#include <fstream>

#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using TouchScrollEndToEndTest = WindowedEndToEndFixture;

constexpr const char* kHomeWithPane = "tweetsToLoad=50,refreshMode=5,split=1";

TEST_F(TouchScrollEndToEndTest, ADragOrPullBegunOnALinkOpensNothingAndAClickOnALinkOpensIt) {
  EXPECT_EQ(post(30, "http://" + service_.host() + "/linked/page").size(), 30u);
  const std::string postedFile = childHome_.path() + "/posted";
  auto more = windowedChild();
  more.emplace_back("VELTRIN_E2E_POSTED_FILE", postedFile);
  auto child = startChild("links-under-drags", kHomeWithPane, more);
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "drag from a link: "), "nothing opened, drawn");
  EXPECT_EQ(expectLine(*child, "ready to pull"), "");
  EXPECT_EQ(post(1, "pulled in").size(), 1u);
  { std::ofstream(postedFile) << "posted\n"; }
  EXPECT_EQ(expectLine(*child, "pull from a link: "), "refreshed with 1 new, nothing opened, drawn");
  EXPECT_EQ(expectLine(*child, "click on a link: "), "opened the browser");
  expectCleanExit(*child);
}

TEST_F(TouchScrollEndToEndTest, AClickDuringAGlideStopsItAndAJumpDuringOneLandsExactly) {
  auto child = startChild("presses-in-glides", kHomeWithPane, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "press in a glide: "), "at rest where it stood, selected nothing, drawn");
  EXPECT_EQ(expectLine(*child, "to the top in a glide: "), "at rest at the top, drawn");
  EXPECT_EQ(expectLine(*child, "to the bottom in a glide: "), "at rest at the bottom, drawn");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
