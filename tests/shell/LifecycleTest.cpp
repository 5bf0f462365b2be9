// The refresh timer through the application's lifecycle, house cleaning every fifth activation, and the
// tab bar: the remembered tab, the quick second tap that offers to mark everything read.
#include <sqlite3.h>

#include "ShellTestSupport.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TabBar.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;

class LifecycleTest : public ShellTest {
 protected:
  // Everything is stored before launch() because the launch reads the accounts, the rows and the
  // settings. Mode 6 gives a start without the refresh timer.
  void launchSignedIn(int refreshMode, int homeRows = 3) {
    seedAccounts({"ann"});
    seedStoredRows("ann", homeRows);
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(refreshMode, SettingsKeys::refreshMode);
    launch();
  }
  // The count covers the home tab since its calls were last cleared, so a test that clears them
  // starts again from 0.
  int refreshes() { return countCalls(0, "getTimeline"); }
  // The rows are counted over a separate read-only connection, so the result is what the file
  // holds and not what the program has in memory. Any failure to open or query gives -1, which
  // cannot pass for an empty table.
  static long long homeRowsStored() {
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(DBHandlerUpdate::cacheFilePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM storedTweets", -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
    }
    // SQLite can hand back a connection even when opening failed, so the close stands outside the
    // branch; closing a null one does nothing.
    sqlite3_close(db);
    return count;
  }
};

// Mode 2 refreshes every 120 seconds: nothing at 119, the third refresh at 120. The counts are
// running totals through the whole test, so a step added in the middle shifts all the later
// numbers.
TEST_F(LifecycleTest, TheRefreshTimerFollowsThePeriodAndTheLifecycle) {
  launchSignedIn(2);
  EXPECT_EQ(refreshes(), 2);  // launch, then the activation right after it
  EXPECT_EQ(tab(1).calls().back(), "getTimeline");
  clock.advance(119);
  EXPECT_EQ(refreshes(), 2);
  clock.advance(1);
  EXPECT_EQ(refreshes(), 3);
  EXPECT_EQ(countCalls(1, "getTimeline"), 3);
  EXPECT_EQ(countCalls(2, "getMessages"), 3);

  // The flag is set on the delegate only; going to the background is what writes it to the
  // settings, as checked below.
  delegate->setComposeActive(1);
  delegate->setSavedAccount(0);
  Application::shared().enterBackground();
  EXPECT_FALSE(delegate->isTimerRunning());
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::composeActive), 1);
  // This is more than eight periods, so a timer left running in the background would show.
  clock.advance(1000);
  EXPECT_EQ(refreshes(), 3);

  Application::shared().enterForeground();
  EXPECT_EQ(refreshes(), 4);
  // Becoming active again while the timer runs starts no second one.
  Application::shared().resignActive();
  Application::shared().becomeActive();
  EXPECT_EQ(refreshes(), 5);
  // One period adds exactly one refresh, from 5 to 6; a second timer would have made it 7.
  clock.advance(120);
  EXPECT_EQ(refreshes(), 6);

  // Switched off in the settings: no timer, and activations no longer refresh.
  delegate->refreshMode = 6;
  // The changed mode takes effect on the running timer through this call.
  delegate->resetTimer();
  EXPECT_FALSE(delegate->isTimerRunning());
  Application::shared().resignActive();
  Application::shared().becomeActive();
  clock.advance(600);
  EXPECT_EQ(refreshes(), 6);
}

TEST_F(LifecycleTest, TheFifthActivationCleansTheCacheAndTheLists) {
  // Mode 6 keeps refreshes out, so the sizes change only through this test and the cleaning.
  launchSignedIn(6, 350);
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::housecleaningTimer), 1);  // the launch's activation counts
  // This is a reference to the delegate's own list, so the rows added here are the ones the
  // cleaning cuts. Their IDs run downwards from below 100000 but stay far above 350.
  auto& statuses = delegate->statuses();
  while (statuses.size() < 450) {
    statuses.push_back(std::make_shared<MyStatus>(serviceStatus(100000 - statuses.size(), "old")));
  }
  // The launch was activation 1, so these are 2 to 4, and nothing may be cut yet.
  for (int activation = 2; activation <= 4; ++activation) {
    Application::shared().resignActive();
    Application::shared().becomeActive();
  }
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::housecleaningTimer), 4);
  EXPECT_EQ(statuses.size(), 450u);
  EXPECT_EQ(homeRowsStored(), 350);
  clearTabCalls();

  Application::shared().resignActive();
  Application::shared().becomeActive();
  // The fifth activation sets the counter back to 0 instead of storing 5, and the count begins
  // again.
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::housecleaningTimer), 0);
  EXPECT_EQ(statuses.size(), 300u);
  // The cut goes by position, not by ID: row 350 stays at the front although the rows added behind
  // it have higher IDs.
  EXPECT_EQ(statuses.front()->ID(), 350u);  // the oldest went
  EXPECT_EQ(countCalls(0, "reloadTable"), 1);
  EXPECT_EQ(countCalls(1, "reloadTable"), 0);  // two mentions: nothing to cut
  // The stored table is cut to the same 300 as the list in memory, here from 350.
  EXPECT_EQ(homeRowsStored(), 300);
}

// With 4 stored, the activation of this launch would be the fifth. Without an account it is not
// counted at all, so the cleaning stays due.
TEST_F(LifecycleTest, HouseCleaningWaitsForAnActiveAccount) {
  defaults().setInteger(4, SettingsKeys::housecleaningTimer);
  launch();
  EXPECT_FALSE(delegate->activeUsername());
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::housecleaningTimer), 4);
}

TEST_F(LifecycleTest, QuickSecondTapsOfferToMarkEverythingRead) {
  struct Case {
    const char* name;
    int orientation;
    std::vector<int> taps;
    const char* sheetTitle;  // null: no sheet
    // The left edge is listed for each case because landscape is no fixed shift: it adds 115 for
    // home, 125 for mentions and 130 for messages.
    double x;
    int markedTab;
  };
  // The second tap need not hit the same tab: home then mentions offers the sheet for mentions,
  // the tab tapped last. A third quick tap still leaves one sheet.
  const Case cases[] = {
      {"home twice, portrait", 1, {0, 0}, "Mark All Tweets Read", 50, 0},
      {"home twice, landscape", 3, {0, 0}, "Mark All Tweets Read", 165, 0},
      {"home then mentions", 1, {0, 1}, "Mark All Mentions Read", 150, 1},
      {"mentions twice, landscape", 4, {1, 1}, "Mark All Mentions Read", 275, 1},
      {"messages three times", 1, {2, 2, 2}, "Mark All DMs Read", 255, 2},
      {"messages twice, landscape", 3, {2, 2}, "Mark All DMs Read", 385, 2},
      {"search twice", 1, {3, 3}, nullptr, 0, -1},
      {"lists twice", 1, {4, 4}, nullptr, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    TempHome caseHome;
    SetUp();
    launchSignedIn(6);
    VeltrinHDAppDelegate::setcurrentOrientation(c.orientation >= 3 ? 1 : 0);
    clearTabCalls();
    // The clock stands still between the taps, so they all fall inside the double tap's time.
    for (int index : c.taps) ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), index));
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::lastTabBarVisited), c.taps.back());
    auto sheets = platform::ui::ActionSheet::visibleSheets();
    if (!c.sheetTitle) {
      EXPECT_TRUE(sheets.empty());
      // The lists tab has no sheet but gets firstLaunch on every tap, hence 2.
      if (c.taps.back() == 4) {
        EXPECT_EQ(countCalls(4, "firstLaunch"), 2);
      }
      continue;
    }
    ASSERT_EQ(sheets.size(), 1u);
    auto sheet = sheets.front();
    // The parentheses around the vector keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{c.sheetTitle, "Cancel"}));
    EXPECT_EQ(sheet->anchorRect(), platform::ui::Rect(c.x, 0, 35, 49));
    EXPECT_EQ(sheet->anchorView(), tabs().tabBar().get());
    ASSERT_TRUE(ControllerTestDriver::answerSheet(c.sheetTitle));
    const auto& calls = tab(c.markedTab).calls();
    ASSERT_GE(calls.size(), 2u);
    // The order matters: the rows are marked first and the table is reloaded after, so it draws
    // them as read.
    EXPECT_EQ(calls[calls.size() - 2], "markAsRead");
    EXPECT_EQ(calls.back(), "reloadTable");
  }
}

TEST_F(LifecycleTest, TheTapCountFallsBackAfterTheWindow) {
  launchSignedIn(6);
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 0));
  // After 0.31 seconds the next tap counts as a first one again, and both taps reach the screen as
  // ordinary ones.
  clock.advance(0.31);
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 0));
  EXPECT_TRUE(platform::ui::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(countCalls(0, "handleTabBarAction"), 2);
  // A cancelled sheet marks nothing; a rotation takes a sheet down.
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 0));
  // This tap came with no time after the one before it, so the two make a pair and the sheet
  // appears.
  ASSERT_EQ(platform::ui::ActionSheet::visibleSheets().size(), 1u);
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Cancel"));
  EXPECT_EQ(countCalls(0, "markAsRead"), 0);
  // The pause lets the earlier taps lapse, so the next two form a pair of their own.
  clock.advance(1);
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 0));
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 0));
  ASSERT_EQ(platform::ui::ActionSheet::visibleSheets().size(), 1u);
  Application::shared().setStatusBarOrientation(3);
  EXPECT_TRUE(platform::ui::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(countCalls(0, "markAsRead"), 0);
}

TEST_F(LifecycleTest, ChangesFanOutToTheTabScreens) {
  launchSignedIn(6);
  clearTabCalls();
  delegate->resetAccounts();
  delegate->resetViews();
  delegate->badges = 0;
  delegate->changeBadges();
  delegate->badges = 1;
  delegate->changeBadges();
  // Each list is the full record in order, so an extra call fails too. The messages tab gets no
  // reloadTable, and clearBadges reaches only the first three tabs, once for the two changeBadges
  // calls together.
  std::vector<std::vector<std::string>> expected = {
      {"changeAccounts", "reloadTable", "clearBadges"}, {"changeAccounts", "reloadTable", "clearBadges"},
      {"changeAccounts", "clearBadges"},                {"changeAccounts", "reloadTable"},
      {"changeAccounts", "reloadTable"},                {"changeAccounts", "reloadTable"}};
  for (int i = 0; i < VeltrinHDAppDelegate::kTabCount; ++i) EXPECT_EQ(tab(i).calls(), expected[i]) << i;

  // The record of played sounds is not tied to this fixture's delegate, so it is emptied before
  // anything is expected of it.
  platform::ui::SystemSound::clearPlayedSounds();
  delegate->soundOnOff = 0;
  delegate->playSound();
  EXPECT_TRUE(platform::ui::SystemSound::playedSounds().empty());
  // With the sound on, the new-item sound plays when the bundle ships it.
  delegate->soundOnOff = 1;
  delegate->playSound();
  if (platform::foundation::Paths::resourcePath(VeltrinHDAppDelegate::kSoundName).empty()) {
    EXPECT_TRUE(platform::ui::SystemSound::playedSounds().empty());
  } else {
    ASSERT_EQ(platform::ui::SystemSound::playedSounds().size(), 1u);
    EXPECT_TRUE(platform::ui::SystemSound::playedSounds()[0].ends_with(VeltrinHDAppDelegate::kSoundName));
  }
}

TEST_F(LifecycleTest, ThemesSetTheLookForTheWholeProgram) {
  launchSignedIn(6);
  struct Case {
    int theme;
    bool light;
  };
  // Theme 1 is the light one, with 0 and 2 both dark. The order goes from dark to light and back,
  // so a value left over from the previous theme shows.
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.theme);
    clearTabCalls();
    delegate->setTheme(c.theme);
    EXPECT_EQ(VeltrinHDAppDelegate::theTheme(), c.theme);
    EXPECT_EQ(Application::shared().statusBarStyle(), c.light ? 0 : 2);
    EXPECT_EQ(VeltrinHDAppDelegate::CellBackGround(), c.light ? "cellBack0.png" : "cellBackDark2.png");
    EXPECT_EQ(VeltrinHDAppDelegate::pBack(), c.light ? "pBack.png" : "pBack2.png");
    EXPECT_EQ(VeltrinHDAppDelegate::pTop(), c.light ? "profileTop.png" : "profileTopDark.png");
    EXPECT_EQ(*VeltrinHDAppDelegate::CellSep(), c.light ? platform::graphics::Color(0.878, 0.878, 0.878, 1)
                                                        : platform::graphics::Color(0, 0, 0, 1));
    EXPECT_EQ(*VeltrinHDAppDelegate::tBackGround(),
              c.light ? platform::graphics::Color::white() : platform::graphics::Color::black());
    // This colour is fully transparent in every theme, so it has no light and dark variant to
    // check.
    EXPECT_EQ(VeltrinHDAppDelegate::loadingmoreColor()->alpha(), 0);
    // The light theme has no tint at all, so the optional colours may be read only in the dark
    // branch below.
    EXPECT_EQ(VeltrinHDAppDelegate::navBarTintColor().has_value(), !c.light);
    EXPECT_EQ(VeltrinHDAppDelegate::barTintColor().has_value(), !c.light);
    if (!c.light) {
      // The expected component is a rounded decimal, so it is compared with a tolerance.
      EXPECT_NEAR(VeltrinHDAppDelegate::navBarTintColor()->redComponent(), 0.17647, 1e-5);
      EXPECT_EQ(*VeltrinHDAppDelegate::barTintColor(), platform::graphics::Color(0.25, 0.25, 0.25, 1));
    }
    // The model layer asks for its colours through its own services, and this shows that they
    // follow the theme as well.
    EXPECT_EQ(ModelAppServices::current().CellFontColor2(),
              c.light ? platform::graphics::Color(0.2, 0.2, 0.3, 1) : platform::graphics::Color(0.7, 0.7, 0.75, 1));
    // Only the first three tabs are told of a theme change directly; the others must receive no
    // setTheme.
    for (int i = 0; i < VeltrinHDAppDelegate::kTabCount; ++i)
      EXPECT_EQ(countCalls(i, "setTheme"), i <= 2 ? 1 : 0) << i;
  }
}

}  // namespace
}  // namespace veltrin::testing
