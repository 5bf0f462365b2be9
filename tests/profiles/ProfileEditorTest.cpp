// The profile editor against the stand-in service: the length rules with their alerts, one update per
// Save, the accounts row rewritten, and the avatar's size rule and upload.
#include "Classes/profiles/EditProfileViewController.h"
#include "Classes/profiles/ShowEditProfileViewController.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ProfileTestSupport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TestDriver.h"
#include "store/FakeAppDelegate.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Data;
using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::AlertView;
using platform::ui::ControllerTestDriver;

// Drives the profile editor on one seeded account and checks what it refuses, what it sends and
// what it leaves in the accounts file. SetUp writes the account through the database handler and
// loads it back, and open() pushes an editor for it. A test then changes the editor's values,
// starts a save or an upload, lets the clock run until the editor is idle, and reads the alert,
// the notice or the stored row. An alert has to be read after settle(), because a save ends
// asynchronously, and reading it also dismisses it.
class ProfileEditorTest : public ProfileScreenTest {
 protected:
  void SetUp() override {
    ProfileScreenTest::SetUp();
    // The delegate is registered as a plain pointer to a member of this fixture, so it must be
    // cleared again before the fixture goes.
    StoreAppServices::setDelegate(&store);
    store.active = me();
    DBHandlerUpdate& db = app.dbHandler();
    // Installed before the account is saved, so that a request for avatar bytes gets nothing back
    // instead of going out to fetch them.
    db.setAvatarFetcher([](const std::string&) { return std::nullopt; });
    // The web address and location are null on purpose: the account then passes through the store
    // with absent texts, which the first test expects to open as empty strings.
    db.saveAccount(Value(Dictionary{{"id", Decimal{"7"}}, {"screen_name", me()}, {"name", "Old Name"},
                                    {"profile_image_url", ""}, {"description", "old bio"}, {"url", nullptr},
                                    {"location", nullptr}, {"friends_count", 1}, {"followers_count", 2},
                                    {"statuses_count", 3}, {"favourites_count", 4},
                                    {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}}),
                   "", 1);
    auto accounts = db.loadAccounts();
    // Stops here when the row was not stored, since front() on an empty list is undefined. A fatal
    // failure in SetUp also keeps the test body from running with a null account.
    ASSERT_EQ(accounts.size(), 1u);
    account = accounts.front();
  }
  void TearDown() override {
    // Unhooked first, while the store member still exists and before the base class takes its own
    // parts down.
    StoreAppServices::setDelegate(nullptr);
    ProfileScreenTest::TearDown();
  }
  std::shared_ptr<ShowEditProfileViewController> open() {
    // A plain screen lies underneath because a successful save pops the editor, which needs
    // something to return to.
    auto navigation = present(std::make_shared<platform::ui::ViewController>());
    auto editor = ShowEditProfileViewController::create(account);
    navigation->pushViewController(editor, false);
    return editor;
  }
  void settle(ShowEditProfileViewController& editor) {
    // Gives up after 30 seconds of the fixture's clock and records a failure without ending the
    // test, so the checks after it still report.
    EXPECT_TRUE(clock.runUntil([&] { return !editor.isBusy(); }, 30)) << "a request did not end";
  }
  // Returns the visible alert's title and answers it with OK, or returns an empty string when
  // there is none. Two calls in a row therefore look at two different alerts.
  std::string alertTitle() {
    auto alert = ControllerTestDriver::visibleAlert();
    if (!alert) return "";
    std::string title = alert->title();
    ControllerTestDriver::answerAlert("OK");
    return title;
  }
  // Reads the row with the sqlite3 command-line tool, so the check does not lean on the handler
  // that wrote it. In SQL, joining with a null gives null, so one null column would blank the
  // whole line: a result such as "a|b||d" shows that the third column holds an empty text and not
  // a null.
  std::string accountsRow() {
    std::string command = "sqlite3 '" + DBHandlerUpdate::accountsFilePath() +
                          "' \"SELECT name || '|' || bio || '|' || website || '|' || location FROM accounts\"";
    std::string out;
    // If the pipe cannot be opened the result stays empty, and the caller's comparison then fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Destroyed after TearDown has run, so the registered pointer does not outlive it.
  FakeAppDelegate store;
  // The object handed to the editor. The save test looks at it again afterwards to see that
  // editing did not change it.
  std::shared_ptr<UserAccount> account;
};

TEST_F(ProfileEditorTest, NullTextsOpenEmpty) {
  auto editor = open();
  EXPECT_EQ(editor->title(), "Update Profile");
  EXPECT_EQ(editor->tempName(), "Old Name");
  EXPECT_EQ(editor->tempUrl(), "");
  EXPECT_EQ(editor->tempLocation(), "");
  // These are the rows that open the one-field editors; row 1 leads to the bio in the save test.
  EXPECT_EQ(editor->tableView->numberOfRowsInSection(1), 4);
}

// One editor serves every case, and each case sets all four texts, so nothing carries over from
// the one before. The limits pinned are 20 for the name, 160 for the bio, 100 for the web address
// and 30 for the location.
TEST_F(ProfileEditorTest, LengthRulesCountUTF16Units) {
  auto editor = open();
  // The two emoji names tell the ways of counting apart. Ten emoji are 40 bytes, 10 code points
  // and 20 UTF-16 units, and pass, so bytes are not counted. Eleven are 11 code points but 22
  // units, and are refused, so code points are not counted either.
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  std::string tenEmoji;
  for (int i = 0; i < 10; ++i) tenEmoji += emoji;
  struct Case {
    const char* label;
    std::string name, bio, url, location;
    std::string alert;  // empty: sent
  };
  // The first case breaks two rules at once and expects the alert for the empty name, which fixes
  // the order of the checks. For the web address the scheme takes 7 characters: 7 + 94 = 101 is
  // refused and 7 + 93 = 100 is sent.
  const Case cases[] = {
      {"empty name before a long bio", "", std::string(161, 'b'), "", "", "Name Empty"},
      {"name 21", std::string(21, 'n'), "", "", "", "Input Error"},
      {"name of emoji at 20 units", tenEmoji, "", "", "", ""},
      {"name of emoji at 22 units", tenEmoji + emoji, "", "", "", "Input Error"},
      {"bio 161", "N", std::string(161, 'b'), "", "", "Input Error"},
      {"location 31", "N", "", "", std::string(31, 'l'), "Input Error"},
      {"url 101", "N", "", "http://" + std::string(94, 'u'), "", "Input Error"},
      {"all at their limits", std::string(20, 'n'), std::string(160, 'b'), "http://" + std::string(93, 'u'),
       std::string(30, 'l'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    editor->setTempName(c.name);
    editor->setTempBio(c.bio);
    editor->setTempUrl(c.url);
    editor->setTempLocation(c.location);
    editor->updateProfile();
    if (c.alert.empty()) {
      // Busy state and notice are read before the clock moves, while the request is still under
      // way.
      EXPECT_TRUE(editor->isBusy());
      EXPECT_EQ(app.notice, "Updating...");
      settle(*editor);
      EXPECT_EQ(alertTitle(), "Profile Update");
      // Popped after the save: push it back for the next case.
      auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(root->modalViewController());
      ASSERT_NE(navigation, nullptr);
      navigation->pushViewController(editor, false);
    } else {
      // A refusal happens within the call itself, so there is nothing to wait for. Reading the
      // title also clears the alert for the next case.
      EXPECT_FALSE(editor->isBusy());
      EXPECT_EQ(alertTitle(), c.alert);
    }
  }
}

// Follows an edit from the one-field editor through the profile editor to the stored row. Two
// different screens offer a Save button: the first tap only hands the text back, the second sends
// the update.
TEST_F(ProfileEditorTest, SaveSendsOnceAndRewritesTheAccountsRow) {
  auto editor = open();
  auto* navigation = editor->navigationController();
  // The one-field editor hands its text back; its back button would keep the old value.
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*editor->tableView, platform::ui::IndexPath::forRow(1, 1)));
  auto field = std::dynamic_pointer_cast<EditProfileViewController>(navigation->topViewController());
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->field(), nullptr);
  EXPECT_EQ(field->field()->text(), "old bio");
  field->field()->setText("new bio & more");
  ASSERT_TRUE(testing::ControlFinder::byTitle(*window, "Save").tap());
  // The field editor has popped itself, so from here on a lookup of "Save" finds the profile
  // editor's button.
  EXPECT_EQ(navigation->topViewController(), editor);
  EXPECT_EQ(editor->tempBio(), "new bio & more");
  editor->setTempLocation("Lisbon");

  // A second tap while the first save is on its way sends nothing more.
  ASSERT_TRUE(testing::ControlFinder::byTitle(*window, "Save").tap());
  // The tap's own result is left unchecked, because the button may or may not accept it. What
  // matters is that one alert follows, not two.
  testing::ControlFinder::byTitle(*window, "Save").tap();
  settle(*editor);
  EXPECT_EQ(alertTitle(), "Profile Update");
  EXPECT_EQ(ControllerTestDriver::visibleAlert(), nullptr);
  // The untouched name is written back as it was, and the null web address ends up as the empty
  // text between the two bars.
  EXPECT_EQ(accountsRow(), "Old Name|new bio & more||Lisbon");
  // The shown account object is left as it was.
  EXPECT_EQ(account->bio().text(), "old bio");
}

// The limit is 700 × 1024 = 716800 bytes, and that exact size is already refused; one byte less is
// sent.
TEST_F(ProfileEditorTest, AvatarsFromSevenHundredKilobytesAreRefused) {
  auto editor = open();
  struct Case {
    std::size_t bytes;
    bool sent;
  };
  for (const Case& c : {Case{716800, false}, Case{716799, true}}) {
    SCOPED_TRACE(c.bytes);
    // The bytes do not form an image, which shows that the editor's own check looks at the size
    // alone and leaves the content to the service.
    editor->uploadAvatar(Data(c.bytes, 0xFF));
    EXPECT_EQ(editor->isBusy(), c.sent);
    if (!c.sent) {
      EXPECT_EQ(alertTitle(), "Image too large");
      continue;
    }
    EXPECT_EQ(app.notice, "Image Uploading...");
    settle(*editor);
    // Not a picture: the service refuses it and the editor stays with its notice.
    EXPECT_NE(app.notice.find("JPEG"), std::string::npos) << app.notice;
  }
}

TEST_F(ProfileEditorTest, APickedPictureIsUploadedAfterTheTexts) {
  // With the camera reported as unavailable, the picker is expected to fall back to the photo
  // library.
  platform::ui::ImagePickerController::setSourceTypeAvailable(platform::ui::ImagePickerController::Camera, false);
  auto editor = open();
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*editor->tableView, platform::ui::IndexPath::forRow(0, 0)));
  auto popover = ControllerTestDriver::visiblePopover();
  ASSERT_NE(popover, nullptr);
  auto picker = std::dynamic_pointer_cast<platform::ui::ImagePickerController>(popover->contentViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), platform::ui::ImagePickerController::PhotoLibrary);
  auto picture = platform::graphics::Image::create(120, 90);
  picker->pickImage(picture, picture);
  // Picking only stores the picture in the editor and closes the popover; the upload waits for
  // Save.
  EXPECT_FALSE(editor->tempImage().isNull());
  EXPECT_FALSE(popover->isPopoverVisible());

  ASSERT_TRUE(testing::ControlFinder::byTitle(*window, "Save").tap());
  // Waits for the notice and not for the editor to become idle, since the editor stays busy across
  // both requests. The upload's notice appearing shows that the text update came first and led on
  // to the picture.
  ASSERT_TRUE(clock.runUntil([&] { return app.notice == "Image Uploading..."; }, 30));
  settle(*editor);
  // The closing alert comes once the upload has ended too.
  EXPECT_EQ(alertTitle(), "Profile Update");
}

}  // namespace
}  // namespace veltrin::testing
