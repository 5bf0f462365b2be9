// The URL-shortener key form and the link-saving ID form: what is typed is stored as typed, Cancel stores
// nothing, and the settings file stays readable.
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/BitLyApiKeyViewController.h"
#include "Classes/shell/WacchenView.h"
#include "ShellTestSupport.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "support/ResetDefaults.h"
#include "support/controls/ControlFinder.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::ui::TestDriver;

// Signs in one account before each test, opens the shortener form the way the program does, and
// reads settings back from their file. Tests move time on with the virtual clock instead of
// waiting, which lets them look at a notice just before and just after it closes.
class ServiceKeyFormsTest : public ShellTest {
 protected:
  // The base set-up runs first, and the account screens are installed before the signed-in launch,
  // so that launch already finds them in place.
  void SetUp() override {
    ShellTest::SetUp();
    AccountScreens::install(ShellScreens::current());
    launchSignedIn({"ann"});
  }
  // Yields null when no modal view is up or when it is of another type, so a test should assert on
  // the result before using it. The appearance call is made by hand here; the first test expects
  // the login field to have the focus after it.
  std::shared_ptr<BitLyApiKeyViewController> openBitLy() {
    delegate->showBitLyView();
    auto form = std::dynamic_pointer_cast<BitLyApiKeyViewController>(tabs().modalViewController());
    if (form) form->viewDidAppear(false);
    return form;
  }
  // The settings as a fresh read of the file sees them.
  std::string storedText(const char* key) {
    // Dropping the defaults held in memory first makes the next read come from the file, so a
    // value that was set but never written would fail the test. An absent key and a stored empty
    // string both read as "" here.
    veltrin::testing::resetStandardUserDefaults();
    return defaults().stringForKey(key);
  }
  VirtualClock clock;
};

// The login and key serve twice: as the text put into the fields and as the text expected back
// from the settings file.
struct BitLyCase {
  const char* label;
  std::string login;
  std::string key;
};

// The cases share one settings store and run in order, each overwriting the one before. The empty
// case therefore shows that clearing both fields replaces the earlier texts rather than keeping
// them.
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
    // Return in the login field only moves the focus to the key field; Return in the key field is
    // what saves.
    EXPECT_TRUE(form->textFieldShouldReturn(*form->usernameValue()));
    EXPECT_TRUE(form->passwordValue()->isFirstResponder());
    form->passwordValue()->setText(c.key);
    form->textFieldShouldReturn(*form->passwordValue());
    EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
    // Saving leaves the form up under its notice. Both go together once the clock has moved by the
    // notice's full time, so closing the form at the moment of saving would fail here.
    EXPECT_EQ(tabs().modalViewController(), form);
    clock.advance(BitLyApiKeyViewController::kSavedNoticeSeconds);
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    EXPECT_EQ(tabs().modalViewController(), nullptr);
    EXPECT_EQ(storedText(BitLyApiKeyViewController::kLoginKey), c.login);
    EXPECT_EQ(storedText(BitLyApiKeyViewController::kAPIKeyKey), c.key);
  }
  // The next opening shows what is stored.
  auto form = openBitLy();
  // These are the 10 * 1024 = 10240 letters of the last case, so reordering the cases or adding
  // one at the end changes what this line must expect.
  EXPECT_EQ(form->usernameValue()->text(), std::string(10 * 1024, 'k'));
}

TEST_F(ServiceKeyFormsTest, CancellingTheShortenerFormStoresNothing) {
  auto form = openBitLy();
  ASSERT_NE(form, nullptr);
  // The empty field shows that no login was stored beforehand, which the checks after the cancel
  // rely on.
  EXPECT_EQ(form->usernameValue()->text(), "");
  form->usernameValue()->setText("typed");
  form->dismissView();
  EXPECT_EQ(tabs().modalViewController(), nullptr);
  EXPECT_EQ(storedText(BitLyApiKeyViewController::kLoginKey), "");
  // The text read above is "" for a missing key too, so the key itself is looked up to prove that
  // cancelling did not write an empty login.
  EXPECT_FALSE(defaults().dictionaryRepresentation().contains(BitLyApiKeyViewController::kLoginKey));
}

// The form's alert is read over the form for two seconds and then closes with the form; dismissError
// closes only the notice.
TEST_F(ServiceKeyFormsTest, TheShortenerFormsAlertClosesWithTheForm) {
  auto form = openBitLy();
  ASSERT_NE(form, nullptr);
  form->showAlert("Invalid login");
  // The panel is searched for inside the form's own view, which shows that the alert lies over the
  // form. The pointer is kept so that its alpha can still be read after the notice has closed.
  auto panel = form->view()->viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
  ASSERT_NE(panel, nullptr);
  // Stays empty if the panel holds no label, so a notice without text fails the comparison below.
  std::string shown;
  for (const auto& part : panel->subviews())
    if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(part)) shown = label->text();
  EXPECT_EQ(shown, "Invalid login");
  // The two steps bracket the two seconds: at 1.9 the notice and form must still be up, and at 1.9
  // + 0.2 = 2.1 both must be gone.
  clock.advance(1.9);
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(tabs().modalViewController(), form);
  clock.advance(0.2);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(panel->alpha(), 0);
  EXPECT_EQ(tabs().modalViewController(), nullptr);

  // A second form tests the early way out: the clock is not moved, so the notice can only have
  // been closed by dismissError, and the form must outlive it.
  form = openBitLy();
  form->showAlert("Invalid login");
  form->dismissError();
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(tabs().modalViewController(), form);
  form->dismissView();
}

TEST_F(ServiceKeyFormsTest, TheShortenerBarFollowsTheOrientation) {
  struct Case {
    int orientation;
    double bar;
  };
  // Orientation 1 gives a bar 32 high and orientation 0 one of 44. The table has to begin exactly
  // where the bar ends, so the same number is checked for both.
  for (const Case& c : {Case{1, 32}, Case{0, 44}}) {
    VeltrinHDAppDelegate::setcurrentOrientation(c.orientation);
    // Each orientation gets a new form that is never presented, so the test itself loads the view
    // and then announces the appearance, after the orientation is set.
    auto form = std::make_shared<BitLyApiKeyViewController>();
    form->view();
    form->viewWillAppear(false);
    EXPECT_EQ(form->navBar()->frame().size.height, c.bar);
    EXPECT_EQ(form->tableView()->frame().origin.y, c.bar);
  }
}

// Both rows' names and fields lie inside the grouped rows' rounded edges in the form's sheet.
TEST_F(ServiceKeyFormsTest, TheShortenerFieldsStayInsideTheirRows) {
  auto form = openBitLy();
  ASSERT_NE(form, nullptr);
  auto& table = *form->tableView();
  ASSERT_LT(table.bounds().size.width, 768);  // shown as a sheet, narrower than the screen
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    auto cell = table.cellForRow(platform::ui::IndexPath::forRow(row, 0));
    ASSERT_NE(cell, nullptr);
    // The grouped row stands in from the table's sides; its content spans it.
    const auto content = cell->contentView()->bounds();
    EXPECT_LT(cell->frame().size.width, table.bounds().size.width);
    EXPECT_EQ(content.size.width, cell->bounds().size.width);
    for (const auto& view : cell->contentView()->subviews()) {
      const auto f = view->frame();
      // Leaves a margin of 10 on both sides: in a content view 300 wide, a label or field may
      // reach from 10 to 290.
      EXPECT_GE(f.origin.x, 10);
      EXPECT_LE(f.origin.x + f.size.width, content.size.width - 10);
    }
  }
}

TEST_F(ServiceKeyFormsTest, TheIdFormStoresOnReturnAndWhenLeft) {
  // An empty root screen lies under the form, so that the form can be popped off the stack later.
  auto settings = std::make_shared<platform::ui::ViewController>();
  auto navigation = std::make_shared<platform::ui::NavigationController>(settings);
  auto form = std::make_shared<WacchenView>();
  navigation->pushViewController(form, false);
  form->view();
  // The returned cell is not needed; the row is asked for so that the ID field exists for the
  // assertion that follows.
  form->cellForRow(*form->tableView(), platform::ui::IndexPath::forRow(0, 0));
  ASSERT_NE(form->wacchenID(), nullptr);
  form->viewDidAppear(false);
  EXPECT_EQ(form->wacchenID()->text(), "");

  form->wacchenID()->setText("id-on-return");
  form->textFieldShouldReturn(*form->wacchenID());
  // Read from the live settings without a reset, unlike the later checks, which go back to the
  // file.
  EXPECT_EQ(defaults().stringForKey(WacchenView::kIDKey), "id-on-return");

  // No Return is sent this time, so leaving the screen is what has to store the text. The local
  // pointer keeps the form alive after the pop.
  form->wacchenID()->setText("left by back");
  navigation->popViewControllerAnimated(false);
  form->viewWillDisappear(false);
  EXPECT_EQ(storedText(WacchenView::kIDKey), "left by back");

  // Emptying the field must replace the stored ID with an empty one, not leave "left by back"
  // behind.
  form->wacchenID()->setText("");
  form->viewWillDisappear(false);
  EXPECT_EQ(storedText(WacchenView::kIDKey), "");
}

TEST_F(ServiceKeyFormsTest, TheShortenerFormsBarCancelsOrSavesWhatWasTyped) {
  auto window = delegate->window();
  auto form = openBitLy();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->dimmedBackground()->isHidden());
  EXPECT_NE(form->checkingAccount(), nullptr);
  // The window is laid out before the finder looks for controls, and again after the second
  // opening, because that brings up a new form.
  TestDriver::layoutAndDisplayWindows();
  // Tag 1 is the login field and tag 2 the key field, as the values stored after Save confirm.
  EXPECT_TRUE(ControlFinder::byTag(*window, 1).type("typed"));
  EXPECT_TRUE(ControlFinder::byTitle(*window, "Cancel").tap());
  EXPECT_EQ(tabs().modalViewController(), nullptr);
  EXPECT_EQ(storedText(BitLyApiKeyViewController::kLoginKey), "");

  form = openBitLy();
  TestDriver::layoutAndDisplayWindows();
  EXPECT_TRUE(ControlFinder::byTag(*window, 1).type("me"));
  EXPECT_TRUE(ControlFinder::byTag(*window, 2).type("R_key"));
  EXPECT_TRUE(ControlFinder::byTitle(*window, "Save").tap());
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  clock.advance(BitLyApiKeyViewController::kSavedNoticeSeconds);
  EXPECT_EQ(tabs().modalViewController(), nullptr);
  EXPECT_EQ(storedText(BitLyApiKeyViewController::kLoginKey), "me");
  EXPECT_EQ(storedText(BitLyApiKeyViewController::kAPIKeyKey), "R_key");
}

TEST_F(ServiceKeyFormsTest, TheIdFieldTakesAnIdAsTypedAndItsRowDoesNotHighlight) {
  auto form = std::make_shared<WacchenView>();
  form->view();
  // The row is requested before the field is fetched, and the cell is kept to check its selection
  // style.
  auto cell = form->cellForRow(*form->tableView(), platform::ui::IndexPath::forRow(0, 0));
  auto field = form->wacchenID();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->traits().autocorrectionType, 1);
  EXPECT_EQ(field->traits().autocapitalizationType, 0);
  EXPECT_EQ(field->returnKeyType(), platform::ui::TextInputTraits::Done);
  EXPECT_EQ(field->borderStyle(), platform::ui::TextField::BorderStyle::None);
  EXPECT_EQ(field->clearButtonMode(), platform::ui::TextField::ViewMode::Always);
  EXPECT_EQ(cell->selectionStyle(), platform::ui::TableViewCell::SelectionStyle::None);
  // The form follows the popover's size.
  form->view()->setFrame(platform::ui::Rect(0, 0, 320, 600));
  EXPECT_EQ(form->tableView()->frame().size.height, 600);
}

// Every form and screen of the shell turns to upright portrait only while rotation is off, records the
// orientation, and under memory pressure lets go of the avatars nothing else holds.
TEST_F(ServiceKeyFormsTest, ShellScreensTurnByTheRotationSettingAndLetGoOfUnusedAvatars) {
  using platform::ui::Device;
  // Holds makers rather than finished screens, so each is built within its own pass and under its
  // own trace label.
  const std::vector<std::pair<const char*, std::function<std::shared_ptr<platform::ui::ViewController>()>>> screens = {
      {"shortener form", [] { return std::make_shared<BitLyApiKeyViewController>(); }},
      {"link-saving form", [] { return std::make_shared<WacchenView>(); }},
      {"accounts screen", [] { return ShellScreens::current().makeAccounts(); }},
  };
  for (const auto& [name, make] : screens) {
    SCOPED_TRACE(name);
    auto screen = make();
    // Mode 0 leaves rotation on and mode 1 turns it off; upside-down portrait is then refused as
    // well as landscape.
    delegate->rotateMode = 0;
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(Device::LandscapeLeft));
    delegate->rotateMode = 1;
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(Device::LandscapeLeft));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(Device::PortraitUpsideDown));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(Device::Portrait));
    // Rotation is still off here, yet the orientation is recorded: landscape as 1, either portrait
    // as 0.
    screen->willAnimateRotationToInterfaceOrientation(Device::LandscapeRight, 0.3);
    EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 1);
    screen->willAnimateRotationToInterfaceOrientation(Device::PortraitUpsideDown, 0.3);
    EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 0);

    // This local pointer is a second owner beside the store, so the image survives the memory
    // warning. The "unused" one belongs to the store alone and is dropped.
    auto shown = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(72, 72));
    delegate->imageStore()["shown"] = shown;
    delegate->imageStore()["unused"] = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(72, 72));
    platform::ui::TestDriver::memoryWarning();
    EXPECT_TRUE(delegate->imageStore().contains("shown"));
    EXPECT_FALSE(delegate->imageStore().contains("unused"));
  }
}

}  // namespace
}  // namespace veltrin::testing
