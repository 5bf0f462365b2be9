// The own profile against the stand-in service: the stored record at once, the service's values after
// the refresh without storing them, and the kept retweet lists and the editor's user.
#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/NarrowTimelineList.h"
#include "Classes/profiles/ShowEditProfileViewController.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ProfileTestSupport.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Value;

// Checks the own profile screen, which shows a stored account first and the service's values once
// its refresh ends. Each test saves an account with made-up counts, loads it back from the
// database and opens the screen on that object; opening starts the refresh, and settling runs the
// clock until it is over. What is read before settling therefore comes from the store, and what is
// read after it comes from the service. The account object and its database row serve as witnesses
// that the refresh writes nothing back.
class MyProfileLargeTest : public ProfileScreenTest {
 protected:
  // The active account as a sign-in stored it, with counts the service no longer has.
  std::shared_ptr<UserAccount> storedAccount() {
    DBHandlerUpdate& db = app.dbHandler();
    // Returns no picture, so saving the account needs no download and does not depend on the
    // network.
    db.setAvatarFetcher([](const std::string&) { return std::nullopt; });
    // The four counts are 1, 2, 3 and 4, so each label can be traced to its own field.
    db.saveAccount(Value(Dictionary{{"id", Decimal{"7"}}, {"screen_name", me()}, {"name", "Stored Name"},
                                    {"profile_image_url", ""}, {"description", "stored bio"}, {"url", ""},
                                    {"location", ""}, {"friends_count", 1}, {"followers_count", 2},
                                    {"statuses_count", 3}, {"favourites_count", 4},
                                    {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}}),
                   "", 1);
    auto accounts = db.loadAccounts();
    // Holds on repeated calls as well: a test that saves this account several times still finds a
    // single record.
    EXPECT_EQ(accounts.size(), 1u);
    return accounts.empty() ? nullptr : accounts.front();
  }
  // Reads the file with the sqlite3 command line tool and not through DBHandlerUpdate, so the text
  // compared is what lies on disk. If the tool cannot run, the result is empty, which the caller
  // has to rule out before comparing.
  std::string accountsRow() {
    std::string command = "sqlite3 '" + DBHandlerUpdate::accountsFilePath() + "' \"SELECT * FROM accounts\"";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  std::shared_ptr<MyProfileLarge> open(const std::shared_ptr<UserAccount>& account) {
    auto screen = MyProfileLarge::createWithUserObject(account);
    // Comes before the screen is presented; the title already has to be the screen name at that
    // point.
    screen->setProfileWithUser();
    EXPECT_EQ(screen->navigationItem()->title(), me());
    present(screen);
    return screen;
  }
  void settle(MyProfileLarge& screen) {
    EXPECT_TRUE(clock.runUntil([&] { return !screen.isBusy(); }, 30)) << "a request did not end";
  }
};

TEST_F(MyProfileLargeTest, StoredRecordFirstThenTheServicesValuesUnstored) {
  auto account = storedAccount();
  ASSERT_NE(account, nullptr);
  const std::string rowBefore = accountsRow();
  ASSERT_FALSE(rowBefore.empty());
  // Both rounds use the same account object. Had the first refresh written into it, the second
  // opening would no longer show "Stored Name" and 1.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    auto screen = open(account);
    // Each view load refreshes; the stored values show meanwhile.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->hiddenView->isHidden());
    EXPECT_EQ(screen->name->text(), "Stored Name");
    EXPECT_EQ(screen->followingNumber->text(), "1");
    EXPECT_EQ(screen->bio->text(), "stored bio");
    EXPECT_EQ(screen->l1->text(), me() + "'s Lists");
    settle(*screen);
    const UserAccount& fetched = *screen->thisUser();
    // Compares addresses: the refresh has to put a new user object in place of the stored one, not
    // change it.
    EXPECT_NE(&fetched, account.get());
    EXPECT_EQ(screen->followingNumber->text(), std::to_string(fetched.friends()));
    EXPECT_EQ(screen->followerNumer->text(), std::to_string(fetched.followers()));
    EXPECT_EQ(screen->name->text(), fetched.name().text());
    EXPECT_EQ(screen->hiddenView->layer().animationForKey("reveal"), nullptr);
    // Shown only: the record and its row keep the stored values.
    EXPECT_EQ(account->friends(), 1);
    EXPECT_EQ(account->name().text(), "Stored Name");
    EXPECT_EQ(accountsRow(), rowBefore);
    root->dismissModalViewControllerAnimated(false);
  }
}

// The avatar is not in the image cache at first: the profile downloads it and shows it in its picture.
TEST_F(MyProfileLargeTest, AnAvatarNotInTheCacheIsDownloadedAndShown) {
  auto screen = open(storedAccount());
  settle(*screen);
  const std::string url = screen->thisUser()->profileImageURL().text();
  ASSERT_FALSE(url.empty());
  // The picture loads separately from the refresh, so an idle screen may still be waiting for it.
  ASSERT_TRUE(clock.runUntil([&] { return !screen->profileImage->isLoading(); }, 30));
  const platform::graphics::Image shown = screen->profileImage->image();
  ASSERT_FALSE(shown.isNull()) << "nothing shows the downloaded avatar of " << url;
  // This width is in pixels, while the frame checked below is in the view's own coordinates.
  EXPECT_EQ(shown.pixelWidth(), 72);
  EXPECT_FALSE(screen->profileImage->isHidden());
  EXPECT_EQ(screen->profileImage->subviews().front()->frame(), platform::ui::Rect(0, 0, 72, 72));
}

TEST_F(MyProfileLargeTest, KeptRetweetListsAndTheEditorsUser) {
  auto account = storedAccount();
  auto screen = open(account);
  auto* navigation = screen->navigationController();
  // Before the refresh arrives the editor gets the stored record, after it the fetched profile.
  ASSERT_TRUE(ControlFinder::byTitle(*window, "Edit Profile").tap());
  auto editor = std::dynamic_pointer_cast<ShowEditProfileViewController>(navigation->topViewController());
  ASSERT_NE(editor, nullptr);
  // The clock has not moved since the screen opened, so the refresh is still under way and the
  // stored name is the one to expect.
  EXPECT_EQ(editor->tempName(), "Stored Name");
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  settle(*screen);
  ASSERT_TRUE(ControlFinder::byTitle(*window, "Edit Profile").tap());
  editor = std::dynamic_pointer_cast<ShowEditProfileViewController>(navigation->topViewController());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->tempName(), screen->thisUser()->name().text());
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));

  struct Case {
    const char* button;
    std::string made;
  };
  // Each retweet list is made once and pushed again on every tap.
  const Case cases[] = {{"Retweets by Me", "My Retweets"},
                        {"My Tweets, Retweeted", "My Tweets/Retweeted"},
                        {"Retweets by Others", "Others' Retweets"}};
  auto* content = dynamic_cast<platform::ui::ScrollView*>(screen->hiddenView->superview());
  ASSERT_NE(content, nullptr);
  scrollToTheEnd(*content);  // the last buttons lie under the toolbar until scrolled to
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    ASSERT_TRUE(tapNamed(c.button));
    auto first = navigation->topViewController();
    ASSERT_NE(std::dynamic_pointer_cast<NarrowTimelineList>(first), nullptr);
    EXPECT_EQ(first->title(), c.made);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
    ASSERT_TRUE(tapNamed(c.button));
    // Compares pointers, not titles: a newly made list with the same title would fail here.
    EXPECT_EQ(navigation->topViewController(), first);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  }
  app.screensMade.clear();
  ASSERT_TRUE(tapNamed("Create a List"));
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  ASSERT_TRUE(tapNamed("Create a List"));
  // Unlike the retweet lists, this screen is made anew on each tap, so two taps leave two entries.
  EXPECT_EQ(app.screensMade, (std::vector<std::string>{"create list", "create list"}));
}

TEST_F(MyProfileLargeTest, ThemeAndPortraitOnly) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    // Set before the screen is opened, since the colours and images are checked right after that
    // with no further step.
    app.theme = theme;
    auto screen = open(storedAccount());
    EXPECT_EQ(screen->mentionsSymbol->textColor(), platform::graphics::Color::fromWhite(theme == 1 ? 0.4 : 0.9));
    EXPECT_FALSE(screen->ret1->imageForState(0).isNull());
    EXPECT_FALSE(screen->nList->imageForState(0).isNull());
    settle(*screen);
    root->dismissModalViewControllerAnimated(false);
  }
  auto screen = open(storedAccount());
  // With this setting orientation 3 is refused and 1 is still accepted.
  app.rotate = 1;
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(3));
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
  // Opening the screen started a refresh, which is left to finish before the test ends.
  settle(*screen);
}

}  // namespace
}  // namespace veltrin::testing
