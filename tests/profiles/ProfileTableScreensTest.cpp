// The table forms of the two profiles against the stand-in service: the sections filled from the fetched
// user, the follow, block and spam rows with their busy looks and refusals, the links sheet of the
// biography, and the own profile that stores its refresh and takes the stored record back after an unload.
#include "Classes/profiles/FriendFollowerViewController.h"
#include "Classes/profiles/MyProfileViewController.h"
#include "Classes/profiles/NarrowTimelineList.h"
#include "Classes/profiles/ProfileViewController.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ProfileTestSupport.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::TableViewCell;

// Builds a user with no ID and an empty avatar address, so a test sets only the biography, site
// and location it needs.
std::shared_ptr<UserAccount> userWithBio(const std::string& name, const std::string& bio, const std::string& site,
                                         const std::string& location) {
  return std::make_shared<UserAccount>(Value(), name, name + " Person", "", bio, site, platform::graphics::Image(),
                                       DecodedText(), 0, DecodedText(), location, 1, 2, 3, 4, "", 0);
}

std::string centredText(const std::shared_ptr<TableViewCell>& cell) {
  auto label = cell ? cell->contentView()->viewWithTagAs<Label>(ProfileTableScreen::kActionLabelTag) : nullptr;
  return label ? label->text() : "<none>";
}

class ProfileTableScreensTest : public ProfileScreenTest {
 protected:
  // A template, so the same wait serves both the other user's screen and the own profile.
  template <typename Screen>
  void settle(Screen& screen) {
    EXPECT_TRUE(clock.runUntil([&] { return !screen.isBusy(); }, 30)) << "a request did not end";
  }
  // Opening by name makes two requests in turn, and the follow flag is known only after the
  // second. Tests that need the state between the two do not use this helper.
  std::shared_ptr<ProfileViewController> openOther() {
    auto screen = ProfileViewController::createWithUserName(other());
    present(screen);
    settle(*screen);  // users/show
    settle(*screen);  // the friendship check
    return screen;
  }
  // Takes the section first, while IndexPath::forRow takes the row first: cell(screen, 4, 0) is
  // forRow(0, 4).
  std::shared_ptr<TableViewCell> cell(ProfileTableScreen& screen, int section, int row) {
    // The screen's own cell, on screen or not.
    return screen.cellForRow(*screen.tableView, IndexPath::forRow(row, section));
  }
};

TEST_F(ProfileTableScreensTest, AnotherUsersTableFillsAfterTheFetch) {
  auto screen = ProfileViewController::createWithUserName(other());
  present(screen);
  EXPECT_EQ(screen->name->text(), "Loading...");
  // Without a user there is nothing to fill the rows from, so the table gets its data source only
  // once the fetch has answered.
  EXPECT_EQ(screen->tableView->dataSource(), nullptr);
  EXPECT_TRUE(screen->checkingFollowStatus());
  // Stops as soon as the user arrives and does not wait for the screen to go idle, so the busy
  // look of the friendship check can still be seen.
  ASSERT_TRUE(clock.runUntil([&] { return screen->thisUser() != nullptr; }, 30));
  EXPECT_NE(screen->tableView->dataSource(), nullptr);
  EXPECT_EQ(screen->tableView->footerTitle(ProfileViewController::Friendship), "checking friendship status...");
  // The follow row is blank while the check runs, so it offers neither caption before the state is
  // known.
  EXPECT_EQ(centredText(cell(*screen, 3, 0)), "");
  settle(*screen);
  EXPECT_FALSE(screen->checkingFollowStatus());
  const std::string n = other();
  // Whether the other user follows back depends on the service's data, so the expected footer is
  // built from the flag the screen read.
  std::string footer = "@" + n + (screen->heFollow() ? " follows you" : " doesn't follow you");
  EXPECT_EQ(screen->tableView->footerTitle(ProfileViewController::Friendship), footer);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(2), 2);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(4), 4);
  EXPECT_EQ(cell(*screen, 4, 0)->textLabel()->text(), n + "'s Lists");
  EXPECT_EQ(cell(*screen, 4, 1)->textLabel()->text(), "Lists " + n + " Follows");
  EXPECT_EQ(cell(*screen, 4, 2)->textLabel()->text(), "Lists Following " + n);
  EXPECT_EQ(centredText(cell(*screen, 4, 3)), "List Memberships");
  EXPECT_EQ(centredText(cell(*screen, 5, 0)), "Block @" + n);
  EXPECT_EQ(centredText(cell(*screen, 5, 1)), "Report as Spam");
  // The counts row is two lines of 44 points. The view with tag 12 starts at y 44 and is 44 high,
  // so it fills the lower line and ends exactly at 88.
  EXPECT_EQ(screen->tableView->rectForRow(IndexPath::forRow(0, 2)).size.height, 88);
  auto counts = cell(*screen, 2, 0);
  EXPECT_EQ(counts->contentView()->viewWithTag(12)->frame(), platform::ui::Rect(238, 44, 240, 44));
  EXPECT_EQ(counts->contentView()->viewWithTagAs<Label>(2)->text(), std::to_string(screen->thisUser()->followers()));
}

TEST_F(ProfileTableScreensTest, RelationshipRowsChangeOnlyWhenTheServiceConfirms) {
  auto screen = openOther();
  const std::string n = other();
  // Starts from "not following" whatever the service holds, by tapping the follow row as a user
  // would.
  if (screen->iFollow()) {
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 3)));
    settle(*screen);
  }
  ASSERT_FALSE(screen->iFollow());
  // Comes after the possible unfollow, so the table is empty when the first step runs and the only
  // row it can gain is the one under test.
  query("DELETE FROM friends");
  const std::string stored = n + ":" + std::to_string(screen->thisUser()->idValue());
  struct Step {
    const char* label;
    IndexPath row;
    bool iFollow, iBlock, reported;
    std::string followCaption, blockCaption, rows;
  };
  // Block and spam move their own flag only: the follow flag and the contacts table stay as they were.
  const Step steps[] = {
      {"follow", IndexPath::forRow(0, 3), true, false, false, "UnFollow", "Block @" + n, stored},
      {"report leaves the contact", IndexPath::forRow(1, 5), true, false, true, "UnFollow", "Block @" + n, stored},
      {"block leaves the follow and the contact", IndexPath::forRow(0, 5), true, true, true, "UnFollow",
       "UnBlock @" + n, stored},
      {"unblock", IndexPath::forRow(0, 5), true, false, true, "UnFollow", "Block @" + n, stored},
  };
  // The flags carry over from step to step: the follow made first and the report made second must
  // still stand after the block and the unblock.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    // ASSERT, because a tap that did not land would leave the previous state and make the checks
    // below misleading.
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, step.row));
    EXPECT_TRUE(screen->isBusy());
    settle(*screen);
    EXPECT_EQ(screen->iFollow(), step.iFollow);
    EXPECT_EQ(screen->iBlock(), step.iBlock);
    EXPECT_EQ(screen->reported(), step.reported);
    EXPECT_FALSE(screen->checkingBlockStatus());
    EXPECT_FALSE(screen->reportingSpam());
    EXPECT_EQ(centredText(cell(*screen, 3, 0)), step.followCaption);
    EXPECT_EQ(centredText(cell(*screen, 5, 0)), step.blockCaption);
    EXPECT_EQ(centredText(cell(*screen, 5, 1)), step.reported ? "Reported" : "Report as Spam");
    // The row stored by the follow is expected unchanged after all four steps, so a block or
    // report that touched the contacts fails here.
    EXPECT_EQ(friendRows(), step.rows);
  }
}

// Goes through each unusual reply twice, once for the block row and once for the spam row.
// Whatever the reply, the row must take taps again and carry a caption.
TEST_F(ProfileTableScreensTest, EveryBlockOrSpamReplyEndsTheBusyRow) {
  auto screen = openOther();
  struct Case {
    const char* label;
    bool error;
    TwitterClient::Result reply;
  };
  // Only the first case sets the error flag. The other three come without an error, and only the
  // empty dictionary among them counts as a confirmation.
  const Case cases[] = {
      {"refused", true, nullptr},
      {"nothing", false, nullptr},
      {"an array", false, std::make_shared<Value>(platform::foundation::Array{})},
      {"an empty dictionary", false, std::make_shared<Value>(Dictionary{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (bool spam : {false, true}) {
      ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(spam ? 1 : 0, 5)));
      EXPECT_TRUE(spam ? screen->reportingSpam() : screen->checkingBlockStatus());
      settle(*screen);  // the stand-in's own answer first
      // Read after the service's own answer has settled, because that answer may itself change the
      // flag. What is compared below is then the effect of the hand-made reply alone.
      bool blockedBefore = screen->iBlock();
      TwitterClient client(std::weak_ptr<void>(), nullptr);
      client.setHasError(c.error);
      client.setErrorDetail("Refused");
      if (spam) screen->reportSpamSent(client, c.reply);
      else screen->blockDidUpdate(client, c.reply);
      EXPECT_FALSE(screen->reportingSpam());
      EXPECT_FALSE(screen->checkingBlockStatus());
      auto row = cell(*screen, 5, spam ? 1 : 0);
      EXPECT_TRUE(row->isUserInteractionEnabled());
      EXPECT_NE(centredText(row), "");
      // A dictionary confirms the block even when it is empty, so the flag must flip. The null and
      // array replies are not held to that.
      if (!spam && c.reply && c.reply->isDictionary()) {
        EXPECT_NE(screen->iBlock(), blockedBefore);
      }
    }
  }
}

TEST_F(ProfileTableScreensTest, AFollowTapWhileTheCheckRunsIsLost) {
  auto screen = ProfileViewController::createWithUserName(other());
  present(screen);
  ASSERT_TRUE(clock.runUntil([&] { return screen->thisUser() != nullptr; }, 30));  // the check starts now
  ASSERT_TRUE(screen->checkingFollowStatus());
  // Calls the selection handler directly, so the screen itself has to drop the tap while the check
  // runs.
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(0, 3));
  settle(*screen);
  // Only the check ran: the flag is the service's, not flipped by the lost tap.
  EXPECT_FALSE(screen->checkingFollowStatus());
  bool following = screen->iFollow();
  // Run with nothing pending and waited for, this must leave the follow flag where the check put
  // it. A call that toggled the follow would turn it round.
  screen->doIfollow();
  settle(*screen);
  EXPECT_EQ(screen->iFollow(), following);
}

// Covers link finding on its own first, then the sheet built from the links.
TEST_F(ProfileTableScreensTest, BiographyLinksAreFoundInTheRawText) {
  struct Case {
    const char* bio;
    std::vector<std::string> links;
  };
  const Case cases[] = {
      {"no links here", {}},
      {"see http://a.example/?x=1&y=2 and www.b.example/path", {"http://a.example/?x=1&y=2", "www.b.example/path"}},
      {"(http://c.example/x) end", {"http://c.example/x"}},
      {"wiki http://d.example/Foo_(bar) ok", {"http://d.example/Foo_(bar)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bio);
    EXPECT_EQ(ProfileTableScreen::linksIn(c.bio), c.links);
  }
  // The sheet: Copy, the links, Cancel; Copy takes the whole biography.
  auto user = userWithBio(other(), "see http://a.example/?x=1&y=2 now", "", "");
  auto screen = ProfileViewController::createWithUserObject(user, {});
  present(screen);
  settle(*screen);
  // The biography is row 0 of section 0, and selecting it opens the sheet.
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 0)));
  auto sheet = screen->sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Copy", "http://a.example/?x=1&y=2", "Cancel"}));
  // Cancel comes after Copy and the links, so its index is one more than the number of links: here
  // 1 + 1 = 2.
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  screen->actionSheetClickedButtonAtIndex(*sheet, 0);
  EXPECT_EQ(platform::ui::Pasteboard::generalPasteboard().string(), "see http://a.example/?x=1&y=2 now");
}

TEST_F(ProfileTableScreensTest, TheOwnTableStoresItsRefreshAndTakesTheStoredRecordBack) {
  DBHandlerUpdate& db = app.dbHandler();
  // Replaces the avatar download with one that finds nothing, so saving the account does not
  // depend on an image.
  db.setAvatarFetcher([](const std::string&) { return std::nullopt; });
  // Seeds the accounts table with a location the service does not return, so a later change can
  // only come from the refresh.
  db.saveAccount(Value(Dictionary{{"id", platform::foundation::Decimal{"7"}}, {"screen_name", me()}, {"name", "Old"},
                                  {"profile_image_url", ""}, {"description", ""}, {"url", nullptr},
                                  {"location", "stale place"}, {"friends_count", 1}, {"followers_count", 2},
                                  {"statuses_count", 3}, {"favourites_count", 4},
                                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}}),
                 "", 1);
  // Reads the file through the sqlite3 command-line tool, a separate process, so it sees only what
  // has been committed and nothing the handler merely holds in memory. It needs that tool on the
  // path.
  auto storedLocation = [&] {
    std::string command = "sqlite3 '" + DBHandlerUpdate::accountsFilePath() +
                          "' \"SELECT location FROM accounts WHERE username = '" + me() + "'\"";
    std::string out;
    // If the pipe cannot be opened the text stays empty, and the comparison that follows reports
    // it.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  // Proves that the seed reached the file, without which the later comparison would say nothing
  // about the refresh.
  ASSERT_EQ(storedLocation(), "stale place");
  auto stored = userWithBio(me(), "", "", "stale place");
  // The record the app hands back when the screen has lost its user. The end of this test relies
  // on this very object being returned.
  app.stored = stored;
  auto screen = MyProfileViewController::createWithUserObject(stored);
  present(screen);
  EXPECT_EQ(screen->navigationItem()->title(), me());
  // The stored record shows at once, then the service's values, which are also stored.
  EXPECT_EQ(screen->thisUser(), stored);
  settle(*screen);
  // Compares pointers: the refresh must put a new user object in place, not leave the stored one
  // on show.
  ASSERT_NE(screen->thisUser(), stored);
  std::string location = screen->thisUser()->location().text();
  EXPECT_NE(location, "stale place");
  // The screen and the file must agree, which shows that the fetched values were saved as well as
  // displayed.
  EXPECT_EQ(storedLocation(), location);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(4), 3);
  EXPECT_EQ(screen->tableView->headerTitle(4), "Retweets");
  EXPECT_EQ(centredText(cell(*screen, 3, 3)), "Create New List");
  EXPECT_EQ(cell(*screen, 2, 0)->contentView()->viewWithTag(10)->frame(), platform::ui::Rect(239, 0, 240, 44));

  // The lists it opens are kept for the next tap.
  auto* navigation = screen->navigationController();
  // Both rows go through the same round: open, go back, open again. The screen has to be on top
  // again before each tap.
  for (IndexPath row : {IndexPath::forRow(0, 4), IndexPath::forRow(2, 4)}) {
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, row));
    auto first = navigation->topViewController();
    ASSERT_NE(std::dynamic_pointer_cast<NarrowTimelineList>(first), nullptr);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, row));
    // Pointer equality: the second tap must push the same controller, not a new one that looks
    // alike.
    EXPECT_EQ(navigation->topViewController(), first);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  }
  // Back up to the counts, as a finger would.
  platform::ui::TestDriver::drag(*screen->tableView, {0, 0});
  for (const char* count : {"following", "followers", "tweets", "favorites"}) {
    SCOPED_TRACE(count);
    ASSERT_TRUE(tapNamed(count));
    auto list = navigation->topViewController();
    // Makes sure the tap pushed something. Otherwise the screen itself would be on top both times
    // and the comparison below would pass for nothing.
    ASSERT_NE(list, screen);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
    ASSERT_TRUE(tapNamed(count));
    EXPECT_EQ(navigation->topViewController(), list);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  }

  // Under a pushed list a warning unloads the screen; back on top, the stored record returns without a
  // request.
  ASSERT_TRUE(tapNamed("followers"));
  // The profile lies under the pushed list at this point, so its view is not showing and can be
  // released.
  platform::ui::TestDriver::memoryWarning();
  ASSERT_FALSE(screen->isViewLoaded());
  EXPECT_EQ(screen->thisUser(), nullptr);
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  // This is the object placed in app.stored, not the fetched one that was shown before the unload,
  // which was checked above to be a different object.
  EXPECT_EQ(screen->thisUser(), stored);
  // With no request running, the user can only have come from the stored record.
  EXPECT_FALSE(screen->isBusy());
}

TEST_F(ProfileTableScreensTest, TheOwnTableKeepsOneAvatarViewer) {
  auto stored = userWithBio(me(), "", "", "");
  app.stored = stored;
  auto screen = MyProfileViewController::createWithUserObject(stored);
  present(screen);
  settle(*screen);
  auto* navigation = screen->navigationController();
  ASSERT_NE(navigation, nullptr);

  screen->avatarButton->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
  auto viewer = std::dynamic_pointer_cast<ImagePreviewViewController>(navigation->topViewController());
  ASSERT_NE(viewer, nullptr);
  // The stored user has an empty avatar address, so a non-empty one here shows that the viewer got
  // the fetched user's.
  const std::string firstURL = viewer->imageURL();
  EXPECT_NE(firstURL, "");
  // Compares the base-class pointer, because that part of the screen object may lie at a different
  // address from the object itself.
  EXPECT_EQ(viewer->delegate(), static_cast<ImagePreviewDelegate*>(screen.get()));
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));

  // The next tap pushes the same viewer, given the avatar of the user shown now.
  EXPECT_NE(navigation->topViewController(), viewer);
  // Changes the shown user between the taps, so a reused viewer that kept its first address would
  // be caught.
  screen->setThisUser(std::make_shared<UserAccount>(Value(), me(), "Me Person", "http://img.example/new_avatar.png", "",
                                                    "", platform::graphics::Image(), DecodedText(), 0, DecodedText(),
                                                    "", 1, 2, 3, 4, "", 0));
  screen->avatarButton->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
  EXPECT_EQ(navigation->topViewController(), viewer);
  EXPECT_EQ(viewer->imageURL(), "http://img.example/new_avatar.png");
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  EXPECT_EQ(navigation->topViewController(), screen);
}

// Local day boundaries in a zone ten hours east of GMT, with the clock at 2026-12-12 20:00 GMT
// (2026-12-13 06:00 there).
TEST(ProfileFormatDateTest, TodayYesterdayAndOtherDaysByTheLocalCalendar) {
  using platform::foundation::Date;
  using platform::foundation::DateFormatter;
  using platform::foundation::TimeZone;
  // Locale and time zone are process-wide, so they are put back in the destructor, which also runs
  // if an expectation fails.
  struct Setting {
    // Members are initialised before the constructor body runs, so this saves the old locale
    // before it is replaced.
    std::string locale = DateFormatter::defaultLocale();
    Setting() {
      DateFormatter::setDefaultLocale("en_US");
      TimeZone::setDefault(*TimeZone::forSecondsFromGMT(10 * 3600));
    }
    ~Setting() {
      DateFormatter::setDefaultLocale(locale);
      TimeZone::resetDefault();
    }
  } setting;
  // Local midnight falls six hours earlier, at 1797105600 - 21600 = 1797084000. The second case is
  // 1800 seconds after it (00:30) and the third 60 seconds before it (23:59), so they fall on
  // different days though only 31 minutes apart.
  VirtualClock clock{1797105600};
  struct Case {
    double seconds;
    const char* expected;
  } cases[] = {
      {1797105600, "December 13, 2026"},  // now
      {1797085800, "December 13, 2026"},  // 00:30 local: today, though yesterday in GMT
      {1797083940, "Yesterday, "},        // 23:59 local the day before
      {1796994000, "December 11, 2026"},  // two local days ago
      {1797174000, "December 14, 2026"},  // tomorrow
  };
  // Days are counted by calendar date, not by elapsed time: 1796994000 is only 31 hours before
  // now, yet falls at 23:00 on December 11, two dates back. Today gets its full date like the
  // other days, and only yesterday gets a word.
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileViewController::formatDate(Date(c.seconds)), c.expected) << std::fixed << c.seconds;
  }
}

}  // namespace
}  // namespace veltrin::testing
