// Esc closes each of the program's sheets through the item its screen declares as its cancel, as a tap
// on it does, and keeps nothing: a form's typed values are not stored, an empty composer leaves no draft.
// A screen pushed in a sheet goes back as its back button does: the profile editor one screen at a time,
// with nothing typed kept.
#include <functional>

#include "Classes/profiles/EditProfileViewController.h"
#include "Classes/profiles/ShowEditProfileViewController.h"
#include "Classes/shell/BitLyApiKeyViewController.h"
#include "DemoShellTest.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "support/ResetDefaults.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::display::KeyboardRouter;
using platform::ui::ViewController;
using Query = ControlFinder::Query;

class SheetEscWiringTest : public DemoShellTest {
 protected:
  // `screen` in a navigation controller, presented over the tabs as a form sheet, as the screens that push
  // present their profiles, statuses and lists.
  void presentWrapped(const std::shared_ptr<ViewController>& screen) {
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    navigation->setModalPresentationStyle(ViewController::FormSheet);
    tabs().presentModalViewController(navigation, false);
  }
  void settle() {
    realTime.advance(1);
    platform::ui::TestDriver::layoutAndDisplayWindows();
  }
  // The topmost presented screen, from the tabs or from a tab's screen; null when none.
  static std::shared_ptr<ViewController> presented() {
    for (const auto& controller : ViewController::allControllers())
      if (controller->presentingViewController() && !controller->modalViewController()) return controller;
    return nullptr;
  }
  std::string stored(const char* key) {
    veltrin::testing::resetStandardUserDefaults();
    return defaults().stringForKey(key);
  }
};

TEST_F(SheetEscWiringTest, EscClosesEverySheetThroughItsCancelItemKeepingNothing) {
  launchAsDemo();
  auto& screens = ShellScreens::current();
  auto status = delegate->statuses().front();
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<void()> type;  // what a person types into the sheet before Esc
  };
  const Case cases[] = {
      {"the composer, from its button", [&] { ASSERT_TRUE(ControlFinder::find(*delegate->window(), Query::accessibilityLabel("Compose")).tap()); }, {}},
      {"the own profile, from its button", [&] { ASSERT_TRUE(ControlFinder::find(*delegate->window(), Query::image("profileicon.png")).tap()); }, {}},
      {"the shortener's key form", [&] { delegate->showBitLyView(); },
       [&] {
         auto form = std::dynamic_pointer_cast<BitLyApiKeyViewController>(presented());
         ASSERT_NE(form, nullptr);
         form->usernameValue()->setText("typed name");
         form->passwordValue()->setText("typed key");
       }},
      {"the first read-later login", [&] { delegate->showInstaPaper(); }, {}},
      {"the second read-later login", [&] { delegate->showReadLater(); }, {}},
      {"a status", [&] { presentWrapped(screens.makeTweetDetail(status)); }, {}},
      {"a profile", [&] { presentWrapped(screens.makeProfileLarge(status->screenname().text())); }, {}},
      {"search results", [&] { presentWrapped(screens.makeSearchResults("coffee")); }, {}},
      {"a nearby map", [&] { presentWrapped(screens.makeNearbyMap("Berlin")); }, {}},
      {"a photo", [&] { presentWrapped(screens.makeMiddleImagePreviewer("http://example.com/photo.jpg", delegate)); }, {}},
  };
  const std::string account = service.demoAccounts().at(0).screenName;
  const auto draftsBefore = delegate->dbHandler()->getDraftsForAccount(account).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    settle();
    auto sheet = presented();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(ViewController::isSheetView(*sheet->view()));
    if (c.type) c.type();
    EXPECT_TRUE(KeyboardRouter::closeSheet());
    settle();
    EXPECT_EQ(presented(), nullptr);
    if (auto left = presented()) left->dismissModalViewControllerAnimated(false);
  }
  EXPECT_EQ(stored(BitLyApiKeyViewController::kLoginKey), "");
  EXPECT_EQ(stored(BitLyApiKeyViewController::kAPIKeyKey), "");
  EXPECT_EQ(delegate->dbHandler()->getDraftsForAccount(account).size(), draftsBefore);
}

TEST_F(SheetEscWiringTest, EscLeavesTheProfileEditorAScreenAtATimeKeepingNothing) {
  launchAsDemo();
  const std::string account = service.demoAccounts().at(0).screenName;
  auto storedName = [&] {
    for (const auto& stored : delegate->dbHandler()->loadAccounts())
      if (stored->username().text() == account) return stored->name().text();
    return std::string("(no account)");
  };
  const std::string nameBefore = storedName();
  ASSERT_TRUE(ControlFinder::find(*delegate->window(), Query::image("profileicon.png")).tap());
  settle();
  auto sheet = presented();
  ASSERT_NE(sheet, nullptr);
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(sheet);
  ASSERT_NE(navigation, nullptr);
  ASSERT_TRUE(ControlFinder::find(*delegate->window(), Query::title("Edit Profile")).tap());
  settle();
  auto editor = std::dynamic_pointer_cast<ShowEditProfileViewController>(navigation->topViewController());
  ASSERT_NE(editor, nullptr);
  const std::string tempNameBefore = editor->tempName();
  // The Name row, a new name typed, then Esc on each screen in turn.
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*editor->tableView, platform::ui::IndexPath::forRow(0, 1)));
  settle();
  auto field = std::dynamic_pointer_cast<EditProfileViewController>(navigation->topViewController());
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->field(), nullptr);
  platform::ui::TestDriver::type(*field->field(), " typed and left");
  struct Step {
    const char* what;
    std::function<bool()> onTop;  // what shows once Esc was pressed
  };
  const Step steps[] = {
      {"Esc on the Name screen goes back to Update Profile",
       [&] { return navigation->topViewController() == editor && presented() == navigation; }},
      {"Esc on Update Profile goes back to the profile",
       [&] { return navigation->viewControllers().size() == 1 && presented() == navigation; }},
      {"Esc on the profile closes it", [&] { return presented() == nullptr; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_TRUE(KeyboardRouter::closeSheet());
    settle();
    EXPECT_TRUE(step.onTop());
  }
  EXPECT_EQ(editor->tempName(), tempNameBefore);
  EXPECT_EQ(storedName(), nameBefore);
  if (auto left = presented()) left->dismissModalViewControllerAnimated(false);
}

}  // namespace
}  // namespace veltrin::testing
