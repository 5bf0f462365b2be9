// The table forms of the two profiles in the real program against the stand-in service: an avatar not in
// the image cache is downloaded, shown in the screen's picture and drawn in the window.
#include "Classes/profiles/MyProfileViewController.h"
#include "Classes/profiles/ProfileViewController.h"
#include "DemoShellTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace veltrin::testing {
namespace {

class ProfileTableAvatarTest : public DemoShellTest {
 protected:
  // Lets the rows' avatar downloads end, then empties the image cache.
  void forgetAvatars() {
    ASSERT_TRUE(realTime.runUntil([] { return !platform::net::NetworkActivity::isActive(); }, 30));
    delegate->imageStore().clear();
  }
  // The screen as the openers of profiles show one: the root of a form sheet over the tabs.
  void present(const std::shared_ptr<ProfileTableScreen>& screen) {
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    tabs().presentModalViewController(navigation, false);
  }
  // Waits for the profile fetch and the avatar's download to end; the avatar shown then.
  void expectAvatarShown(ProfileTableScreen& screen) {
    ASSERT_TRUE(realTime.runUntil([&] { return !screen.isBusy() && screen.thisUser(); }, 30));
    const std::string url = screen.thisUser()->profileImageURL().text();
    ASSERT_FALSE(url.empty());
    ASSERT_TRUE(realTime.runUntil([&] { return !screen.profileImage->isLoading(); }, 30));
    const platform::graphics::Image shown = screen.profileImage->image();
    ASSERT_FALSE(shown.isNull()) << "nothing shows the downloaded avatar of " << url;
    EXPECT_EQ(shown.pixelWidth(), 72);
    EXPECT_TRUE(delegate->imageStore().count(url)) << "the download joins the cache";

    // Drawn in the window: the picture's middle is the avatar's, not the sheet behind it.
    platform::ui::TestDriver::layoutAndDisplayWindows();
    platform::display::ViewRenderer renderer;
    const platform::graphics::Image window = renderer.renderToImage(*delegate->window());
    const auto middle = screen.profileImage->convertPointToWindow({36, 36});
    const auto drawn = window.pixel(static_cast<int>(middle.x), static_cast<int>(middle.y));
    const auto expected = shown.pixel(36, 36);
    EXPECT_NEAR(drawn.r, expected.r, 8);
    EXPECT_NEAR(drawn.g, expected.g, 8);
    EXPECT_NEAR(drawn.b, expected.b, 8);
  }
};

TEST_F(ProfileTableAvatarTest, AnotherUsersAvatarNotInTheCacheIsDownloadedAndShown) {
  launchAsDemo();
  forgetAvatars();
  auto screen = ProfileViewController::createWithUserName(service.demoAccounts().at(1).screenName);
  present(screen);
  expectAvatarShown(*screen);
}

TEST_F(ProfileTableAvatarTest, TheOwnAvatarNotInTheCacheIsDownloadedAndShown) {
  launchAsDemo();
  forgetAvatars();
  const auto& accounts = delegate->accountsInfo();
  ASSERT_FALSE(accounts.empty());
  auto screen = MyProfileViewController::createWithUserObject(accounts.front());
  present(screen);
  expectAvatarShown(*screen);
}

}  // namespace
}  // namespace veltrin::testing
