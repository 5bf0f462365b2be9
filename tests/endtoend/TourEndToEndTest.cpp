// A new user's tour of the real window on a private X server: a home row's status shows in the pane, the
// pane closes, the device turns to the split view, the settings open and close, the composer takes typed
// words and saves them as a draft from its close sheet, the own profile and a message conversation open;
// after each step the window shows what the program's own renderer draws for the same moment.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using TourEndToEndTest = WindowedEndToEndFixture;

TEST_F(TourEndToEndTest, ANewUsersTourShowsEveryScreenAsTheProgramDrawsIt) {
  firstRun(20, "tweetsToLoad=20,refreshMode=5");
  auto child = startChild("tour-by-hand", "tweetsToLoad=20,refreshMode=5,split=1,rotateMode=0",
                          {{"VELTRIN_E2E_WINDOWED", "1"},
                           // The engine's own sandbox needs namespaces a test machine may not give.
                           {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(expectLine(*child, "window"), "");
  // Each step, then the window against the rendering of the same moment.
  const std::pair<const char*, const char*> steps[] = {
      {"row shown", "home-chosen"},       {"pane closed", "home"},
      {"landscape split", "home-landscape"}, {"settings open", "settings"},
      {"composer typed", "composer"},     {nullptr, "composer-close-sheet"},
      {"profile open", "own-profile"},    {"conversation open", "conversation"},
  };
  for (const auto& [step, screen] : steps) {
    SCOPED_TRACE(screen);
    if (step) {
      EXPECT_EQ(expectLine(*child, step), "");
    }
    std::string compared = expectLine(*child, std::string("screen ") + screen + " ");
    EXPECT_EQ(compared.rfind("same", 0), 0u) << compared;
    // The steps that close what they opened.
    const std::string name = screen;
    if (name == "settings") {
      EXPECT_EQ(expectLine(*child, "settings closed"), "");
    } else if (name == "composer-close-sheet") {
      EXPECT_EQ(expectLine(*child, "draft saved "), "1");
    } else if (name == "own-profile") {
      EXPECT_EQ(expectLine(*child, "profile closed"), "");
    }
  }
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
