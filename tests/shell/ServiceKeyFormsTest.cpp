// The URL-shortener key form and the link-saving ID form: what is typed is stored as typed, Cancel stores
// nothing, and the settings file stays readable.
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/BitLyApiKeyViewController.h"
#include "Classes/shell/WacchenView.h"
#include "ShellTestSupport.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace veltrin::testing {
namespace {

using platform::ui::TestDriver;

class ServiceKeyFormsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AccountScreens::install(ShellScreens::current());
    launchSignedIn({"ann"});
  }
  std::shared_ptr<BitLyApiKeyViewController> openBitLy() {
    delegate->showBitLyView();
    auto form = std::dynamic_pointer_cast<BitLyApiKeyViewController>(tabs().modalViewController());
    if (form) form->viewDidAppear(false);
    return form;
  }
  // The settings as a fresh read of the file sees them.
  std::string storedText(const char* key) {
    UserDefaults::resetStandardUserDefaults();
    return defaults().stringForKey(key);
  }
  VirtualClock clock;
};

struct BitLyCase {
  const char* label;
  std::string login;
  std::string key;
};

TEST_F(ServiceKeyFormsTest, TheShortenerFormStoresWhatWasTypedAndCloses) {
  const std::vector<BitLyCase> cases = {
      {"plain", "myname", "R_0123abcd"},
      {"quotes, right-to-left and emoji", "\"me\" שלום", "key 🎉 &<>"},
      {"empty", "", ""},
      {"ten kilobytes", std::string(10 * 1024, 'k'), std::string(10 * 1024, 'z')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto form = openBitLy();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->usernameValue()->isFirstResponder());
    form->usernameValue()->setText(c.login);
    EXPECT_TRUE(form->textFieldShouldReturn(*form->usernameValue()));
    EXPECT_TRUE(form->passwordValue()->isFirstResponder());
    form->passwordValue()->setText(c.key);
    form->textFieldShouldReturn(*form->passwordValue());
    EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
    EXPECT_EQ(tabs().modalViewController(), form);
    clock.advance(BitLyApiKeyViewController::kSavedNoticeSeconds);
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    EXPECT_EQ(tabs().modalViewController(), nullptr);
    EXPECT_EQ(storedText(BitLyApiKeyViewController::kLoginKey), c.login);
    EXPECT_EQ(storedText(BitLyApiKeyViewController::kAPIKeyKey), c.key);
  }
  // The next opening shows what is stored.
  auto form = openBitLy();
  EXPECT_EQ(form->usernameValue()->text(), std::string(10 * 1024, 'k'));
}

TEST_F(ServiceKeyFormsTest, CancellingTheShortenerFormStoresNothing) {
  auto form = openBitLy();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->usernameValue()->text(), "");
  form->usernameValue()->setText("typed");
  form->dismissView();
  EXPECT_EQ(tabs().modalViewController(), nullptr);
  EXPECT_EQ(storedText(BitLyApiKeyViewController::kLoginKey), "");
  EXPECT_FALSE(defaults().dictionaryRepresentation().contains(BitLyApiKeyViewController::kLoginKey));
}

TEST_F(ServiceKeyFormsTest, TheShortenerBarFollowsTheOrientation) {
  struct Case {
    int orientation;
    double bar;
  };
  for (const Case& c : {Case{1, 32}, Case{0, 44}}) {
    VeltrinHDAppDelegate::setcurrentOrientation(c.orientation);
    auto form = std::make_shared<BitLyApiKeyViewController>();
    form->view();
    form->viewWillAppear(false);
    EXPECT_EQ(form->navBar()->frame().size.height, c.bar);
    EXPECT_EQ(form->tableView()->frame().origin.y, c.bar);
  }
}

TEST_F(ServiceKeyFormsTest, TheIdFormStoresOnReturnAndWhenLeft) {
  auto settings = std::make_shared<platform::ui::ViewController>();
  auto navigation = std::make_shared<platform::ui::NavigationController>(settings);
  auto form = std::make_shared<WacchenView>();
  navigation->pushViewController(form, false);
  form->view();
  form->cellForRow(*form->tableView(), platform::ui::IndexPath::forRow(0, 0));
  ASSERT_NE(form->wacchenID(), nullptr);
  form->viewDidAppear(false);
  EXPECT_EQ(form->wacchenID()->text(), "");

  form->wacchenID()->setText("id-on-return");
  form->textFieldShouldReturn(*form->wacchenID());
  EXPECT_EQ(defaults().stringForKey(WacchenView::kIDKey), "id-on-return");

  form->wacchenID()->setText("left by back");
  navigation->popViewControllerAnimated(false);
  form->viewWillDisappear(false);
  EXPECT_EQ(storedText(WacchenView::kIDKey), "left by back");

  form->wacchenID()->setText("");
  form->viewWillDisappear(false);
  EXPECT_EQ(storedText(WacchenView::kIDKey), "");
}

}  // namespace
}  // namespace veltrin::testing
