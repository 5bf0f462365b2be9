// The shell opens the real profile screens: a tapped name gives another user's profile, the active
// account's own name its own profile with the stored record, and the profiles find the shell's services.
#include "Classes/detail/DetailAppServices.h"
#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/ProfileAppServices.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/search/SearchAppServices.h"
#include "Classes/shell/ScreenMakers.h"
#include "ShellTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin::testing {
namespace {

using platform::ui::NavigationController;
using platform::ui::ViewController;

class ProfileWiringTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    seedAccounts({"ann", "bob"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(1, SettingsKeys::savedAccount);
    // Nothing answers here: the profiles' own requests fail at once.
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:1", 1);
    installScreenMakers(ShellScreens::current());
    // The tabs stay placeholders; only the profile makers matter here.
    ShellScreens::current().tabs = {};
  }
  void TearDown() override {
    unsetenv("VELTRIN_SERVICE_HOST");
    ShellTest::TearDown();
  }
  // The root of the navigation controller presented over the tab bar.
  template <typename Screen>
  Screen* presentedProfile() {
    auto* navigation = dynamic_cast<NavigationController*>(tabs().modalViewController().get());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    EXPECT_EQ(navigation->modalPresentationStyle(), ViewController::FormSheet);
    return dynamic_cast<Screen*>(navigation->viewControllers().front().get());
  }
};

TEST_F(ProfileWiringTest, NamesOpenTheProfileScreens) {
  launch();
  EXPECT_NE(ProfileAppServices::getDelegate(), nullptr);

  delegate->showURL("@carol", 1);
  auto* other = presentedProfile<ProfileLarge>();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->theUserName(), "carol");
  tabs().dismissModalViewControllerAnimated(false);

  delegate->showURL("@bob", 1);
  auto* own = presentedProfile<MyProfileLarge>();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->thisUser(), nullptr);
  EXPECT_EQ(own->thisUser()->username().text(), "bob");
  EXPECT_EQ(own->navigationItem()->title(), "bob");
  tabs().dismissModalViewControllerAnimated(false);

  // The friends and followers lists open the own profile through the shell with the stored account.
  auto fromList = ProfileAppServices::getDelegate()->makeMyProfileLarge();
  auto* ownAgain = dynamic_cast<MyProfileLarge*>(fromList.get());
  ASSERT_NE(ownAgain, nullptr);
  EXPECT_EQ(ownAgain->thisUser()->username().text(), "bob");
}

// A status's author opens from what the status says of them, with nothing asked by name; the active
// account's own status still opens its own profile.
TEST_F(ProfileWiringTest, AStatusAuthorOpensFromTheUserObject) {
  launch();
  DetailAppServices* services = DetailAppServices::getDelegate();
  ASSERT_NE(services, nullptr);
  auto carol = std::make_shared<UserAccount>();
  carol->setUsername(DecodedText("carol"));
  carol->setBio(DecodedText("Said in the status"));
  auto opener = std::make_shared<int>(0);
  auto screen = services->makeProfileOfUser(carol, opener);
  auto* other = dynamic_cast<ProfileLarge*>(screen.get());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->thisUser(), carol);
  EXPECT_EQ(other->delegate(), opener.get());

  // The search tab's fetched user opens the same way, without a second fetch.
  ASSERT_NE(SearchAppServices::getDelegate(), nullptr);
  auto searchTab = std::make_shared<ViewController>();
  tabs().presentModalViewController(searchTab, false);
  SearchAppServices::getDelegate()->openUserProfile(*searchTab, carol);
  auto* sheet = dynamic_cast<NavigationController*>(searchTab->modalViewController().get());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->modalPresentationStyle(), ViewController::FormSheet);
  auto* fetched = dynamic_cast<ProfileLarge*>(sheet->topViewController().get());
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(fetched->thisUser(), carol);
  tabs().dismissModalViewControllerAnimated(false);

  auto bob = std::make_shared<UserAccount>();
  bob->setUsername(DecodedText("bob"));
  auto own = services->makeProfileOfUser(bob, opener);
  auto* mine = dynamic_cast<MyProfileLarge*>(own.get());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->thisUser()->username().text(), "bob");
}

TEST_F(ProfileWiringTest, TheServicesLeaveWithTheDelegate) {
  launch();
  ASSERT_NE(ProfileAppServices::getDelegate(), nullptr);
  EXPECT_EQ(ProfileAppServices::getDelegate()->activeUsername(), std::optional<std::string>("bob"));
  Application::shared().terminate();
  Application::shared().reset();
  delegate.reset();
  EXPECT_EQ(ProfileAppServices::getDelegate(), nullptr);
}

}  // namespace
}  // namespace veltrin::testing
