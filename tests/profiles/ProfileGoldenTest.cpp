// Pictures of the two fixed-layout profile sheets in both themes against golden images: the counts with
// their captions, every wide button captioned, the web address and the toolbar.
#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/ProfileLarge.h"
#include "ProfileTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "support/GoldenImage.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

// Renders the two fixed-layout profile sheets and compares each with a stored picture, once per
// theme. A test builds a sheet from a ready user object, and expectPicture() presents it, waits
// for its requests, draws the whole navigation view and dismisses it. The theme has to be set
// before the sheet is made.
class ProfileGoldenTest : public ProfileScreenTest {
 protected:
  std::shared_ptr<UserAccount> user() {
    // The four counts differ, so two of them changing places would show in the picture.
    return std::make_shared<UserAccount>(platform::foundation::Value(), other(), "Other Person", "",
                                         "a bio that says things", "http://example.com/me", platform::graphics::Image(),
                                         DecodedText(), 0, DecodedText(), "Lisbon", 11, 12, 13, 14, "", 1);
  }
  template <typename Screen>
  void expectPicture(const std::shared_ptr<Screen>& screen, const std::string& name) {
    auto navigation = present(screen);
    // A picture taken earlier could catch an interim caption and differ from run to run.
    EXPECT_TRUE(clock.runUntil([&] { return !screen->isBusy(); }, 30)) << "a request did not end";
    platform::display::ViewRenderer renderer;
    EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*navigation->view()), veltrin::testing::sourceDir() + "/tests/profiles/golden", name));
    // Clears the root for the next sheet.
    root->dismissModalViewControllerAnimated(false);
  }
};

TEST_F(ProfileGoldenTest, BothSheetsInBothThemes) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    app.theme = theme;
    const std::string look = theme == 1 ? "light" : "dark";
    expectPicture(ProfileLarge::createWithUserObject(user(), {}), "other-profile-" + look);
    expectPicture(MyProfileLarge::createWithUserObject(user()), "own-profile-" + look);
  }
}

}  // namespace
}  // namespace veltrin::testing
