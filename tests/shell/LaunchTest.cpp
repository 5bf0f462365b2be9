// The launch: which of the three starts the stored accounts lead to, the settings read with their
// defaults and their bad values, and the URLs the program is started with.
#include <algorithm>

#include "ShellTestSupport.h"
#include "support/ResetDefaults.h"

namespace veltrin::testing {
namespace {

// Each round rebuilds the fixture by hand: TearDown ends the setup the previous round or the
// framework made, and SetUp starts again with a new TempHome in place. The framework's own
// TearDown then matches the last SetUp. An ASSERT that fails leaves the whole test, so later
// rounds do not run.
TEST_F(ShellTest, LaunchBranchesFollowTheStoredAccounts) {
  struct Case {
    const char* name;
    std::vector<std::string> accounts;
    long long firstLaunchAfterOAuth;  // -1: absent
    // The mark for an absent value is -1000 and not -1, because -1 is itself one of the stored
    // values tried below.
    long long savedAccount;           // -1000: absent
    long long refreshMode;            // 0: absent
    long long lastTab;
    // Expected
    bool accountsPresented;
    std::string active;  // empty: none
    long long storedSavedAccount;
    bool timer;
  };
  // With two accounts the valid indexes are 0 and 1. A stored 1 picks bob and stays; 3 and -1 both
  // lead to ann, and 0 is written back in their place. Mode 6 is the one here that leaves the
  // timer off, while an absent mode runs it.
  const Case cases[] = {
      {"A: no account", {}, -1, -1000, 0, 2, true, "", -1000, true},
      {"B: accounts before sign-in", {"ann", "bob"}, -1, -1000, 6, 1, true, "", -1000, false},
      {"C: second account", {"ann", "bob"}, 1, 1, 3, 4, false, "bob", 1, true},
      {"C: savedAccount 3 of 2", {"ann", "bob"}, 1, 3, 0, 0, false, "ann", 0, true},
      {"C: savedAccount -1", {"ann", "bob"}, 1, -1, 0, 0, false, "ann", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    TempHome caseHome;
    SetUp();
    seedAccounts(c.accounts);
    // The row counts differ so that the size of the loaded list tells whose rows were read: bob's
    // 3, or ann's 60, which also exceed the 50 the launch keeps.
    for (const auto& name : c.accounts) seedStoredRows(name, name == "ann" ? 60 : 3);
    if (c.firstLaunchAfterOAuth >= 0) defaults().setInteger(c.firstLaunchAfterOAuth, SettingsKeys::firstLaunchAfterOAuthStuff);
    if (c.savedAccount != -1000) defaults().setInteger(c.savedAccount, SettingsKeys::savedAccount);
    if (c.refreshMode) defaults().setInteger(c.refreshMode, SettingsKeys::refreshMode);
    defaults().setInteger(c.lastTab, SettingsKeys::lastTabBarVisited);
    defaults().synchronize();
    // The settings are written out and the shared object is then dropped, so the launch has to
    // read them from storage and not from what this test left in memory.
    veltrin::testing::resetStandardUserDefaults();
    // With an active account the window's toolkit starts while its stored rows decode, before the home
    // list's first load; otherwise the window starts it after the launch.
    int preparations = 0;
    // This starts false so that a round without an active account, in which the callback does not
    // run, meets the expectation below.
    bool preparedBeforeTheHomeList = false;
    delegate = MainInterface::load();
    ASSERT_NE(delegate, nullptr);
    // The callback has to be in place before the launch, so the delegate is loaded here by hand.
    // It refers to locals of this round and must not be run after the round ends.
    delegate->setWorkBesideStoredLoads([&] {
      ++preparations;
      preparedBeforeTheHomeList = countCalls(0, "initializeFirstLoad") == 0;
    });
    platform::ui::Application::shared().launch();
    EXPECT_EQ(preparations, c.active.empty() ? 0 : 1);
    EXPECT_EQ(preparedBeforeTheHomeList, !c.active.empty());

    PlaceholderScreen* shown = presented();
    // With no screen presented the left side is false before the title is read, so a null pointer
    // is fine when no accounts screen is expected.
    EXPECT_EQ(shown != nullptr && shown->title() == "AccountsViewController", c.accountsPresented);
    EXPECT_FALSE(tabs().view()->isHidden());
    // The tab is restored silently: the delegate hears nothing of it.
    EXPECT_EQ(tabs().selectedIndex(), c.lastTab);
    EXPECT_EQ(delegate->isTimerRunning(), c.timer);
    EXPECT_EQ(countCalls(0, "getTimeline"), c.timer ? 2 : 0);  // launch and the activation after it
    EXPECT_EQ(countCalls(2, "getMessages"), c.timer ? 2 : 0);
    if (c.active.empty()) {
      EXPECT_EQ(delegate->activeUser(), nullptr);
      EXPECT_FALSE(delegate->activeUsername());
      EXPECT_TRUE(delegate->statuses().empty());
      EXPECT_EQ(countCalls(0, "initializeFirstLoad"), 0);
      EXPECT_FALSE(delegate->accountLoaded());
    } else {
      ASSERT_NE(delegate->activeUser(), nullptr);
      // Comparing the pointers shows that the saved index and the active user agree, also after an
      // index of 3 or -1 was replaced by 0.
      EXPECT_EQ(delegate->activeUser(), delegate->accountsInfo().at(delegate->savedAccount()));
      EXPECT_EQ(delegate->activeUsername(), c.active);
      EXPECT_EQ(delegate->myMentionString(), "@" + c.active);
      EXPECT_EQ(delegate->recentDataBelongsTo(), c.active);
      EXPECT_EQ(delegate->activePassword(), "secret");
      EXPECT_TRUE(delegate->accountLoaded());
      EXPECT_EQ(delegate->statuses().size(), c.active == "ann" ? 50u : 3u);  // the newest 50 of 60
      // The newest row comes first and its ID equals the number of rows seeded, so 60 at the front
      // shows that the cut to 50 dropped the old end.
      EXPECT_EQ(delegate->statuses().front()->ID(), c.active == "ann" ? 60u : 3u);
      EXPECT_EQ(delegate->mentions().size(), 2u);
      EXPECT_EQ(delegate->activeAccountDMs().size(), 1u);
      EXPECT_EQ(delegate->activeAccountDMsSent().size(), 1u);
      EXPECT_EQ(delegate->DMsReadOrNot().size(), 2u);
      EXPECT_EQ(countCalls(0, "initializeFirstLoad"), 1);
      // The stored timeline shows before the first refresh asks for more.
      const auto& calls = tab(0).calls();
      // The first position of each call is compared. A call that is absent counts as the end of
      // the list, so a missing first load fails here, while a missing refresh is caught by the
      // counts above.
      EXPECT_LT(std::find(calls.begin(), calls.end(), "initializeFirstLoad") - calls.begin(),
                std::find(calls.begin(), calls.end(), "getTimeline") - calls.begin());
    }
    Value stored = defaults().objectForKey(SettingsKeys::savedAccount);
    if (c.storedSavedAccount == -1000) {
      EXPECT_TRUE(stored.isNull());
    } else {
      EXPECT_EQ(stored.longLongValue(), c.storedSavedAccount);
    }
    Dictionary unverified = defaults().dictionaryForKey(SettingsKeys::accUnver);
    // The first letter of the case's name chooses this branch, so renaming a case or adding
    // another that begins with B changes what is checked.
    if (std::string(c.name).starts_with("B")) {
      EXPECT_EQ(unverified.size(), 2u);
      ASSERT_TRUE(unverified.contains("ann") && unverified.contains("bob"));
      EXPECT_EQ(unverified.get("ann")->longLongValue(), 0);
      EXPECT_EQ(unverified.get("bob")->longLongValue(), 0);
      EXPECT_EQ(defaults().integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff), 0);
    } else {
      EXPECT_TRUE(unverified.empty());
      // Case A began without this value, so the launch itself stores the 1; the C cases began with
      // it.
      EXPECT_EQ(defaults().integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff), 1);
    }
  }
}

// Some defaults are written to the settings and others live only in the delegate: tweetsToLoad and
// refreshMode read 100 and 1 there while their keys stay absent.
TEST_F(ShellTest, AFreshInstallStoresItsDefaults) {
  launch();
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::fontsize), 18);
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::ffnumber), 5);
  EXPECT_EQ(defaults().stringForKey(SettingsKeys::followfriday), "#FF");
  EXPECT_FALSE(defaults().stringForKey(SettingsKeys::timeZoneName).empty());
  EXPECT_TRUE(defaults().objectForKey(SettingsKeys::tweetsToLoad).isNull());
  EXPECT_TRUE(defaults().objectForKey(SettingsKeys::refreshMode).isNull());
  EXPECT_EQ(delegate->tweetsToLoad, 100);
  EXPECT_EQ(delegate->refreshMode, 1);
  EXPECT_EQ(VeltrinHDAppDelegate::fontSize(), 18);
  EXPECT_EQ(VeltrinHDAppDelegate::theTheme(), 0);
  // The settings file is the one the next start reads.
  veltrin::testing::resetStandardUserDefaults();
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::fontsize), 18);
  // The shell answers the lower layers once launched.
  EXPECT_EQ(StoreAppServices::getDelegate()->imageStore().size(), 0u);
  EXPECT_EQ(ModelAppServices::current().fontSize(), 18);
}

TEST_F(ShellTest, SettingsWithWrongTypesAndWildNumbers) {
  struct Case {
    const char* key;
    Value stored;
    std::function<void(VeltrinHDAppDelegate&)> check;
    // Since null stands for unchanged, a case that expects its key to be removed cannot be written
    // with this field.
    Value storedAfter;  // null: unchanged
  };
  // A bad value is either replaced in the settings or only corrected when used. Font sizes "large"
  // and -5 are overwritten with 18, but 40 stays stored and is merely used as 28. An imageService
  // of 7 is overwritten with 0, while the bad refreshMode and tweetsToLoad values stay as they
  // were.
  const Case cases[] = {
      {SettingsKeys::fontsize, Value("large"), [](auto&) { EXPECT_EQ(VeltrinHDAppDelegate::fontSize(), 18); },
       Value(18)},
      {SettingsKeys::fontsize, Value(-5), [](auto&) { EXPECT_EQ(VeltrinHDAppDelegate::fontSize(), 18); }, Value(18)},
      {SettingsKeys::fontsize, Value(40), [](auto&) { EXPECT_EQ(VeltrinHDAppDelegate::fontSize(), 28); }, Value(40)},
      {SettingsKeys::fontsize, Value(15), [](auto&) { EXPECT_EQ(VeltrinHDAppDelegate::fontSize(), 15); }, Value(15)},
      {SettingsKeys::refreshMode, Value(1000000000000LL),
       [](auto& d) {
         // The stored number does not fit in 32 bits. Cut down to them it would be -727379968 and
         // end as 1, like the -3 below; 6 shows that the limit is applied to the full number.
         EXPECT_EQ(d.refreshMode, 6);
         EXPECT_FALSE(d.isTimerRunning());
       },
       Value()},
      {SettingsKeys::refreshMode, Value(-3), [](auto& d) { EXPECT_EQ(d.refreshMode, 1); }, Value()},
      {SettingsKeys::imageService, Value(7), [](auto& d) { EXPECT_EQ(d.imageService, 0); }, Value(0)},
      {SettingsKeys::theme, Value(2), [](auto&) { EXPECT_EQ(VeltrinHDAppDelegate::theTheme(), 2); }, Value()},
      {SettingsKeys::tweetsToLoad, Value("many"), [](auto& d) { EXPECT_EQ(d.tweetsToLoad, 100); }, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.stored.description());
    TearDown();
    TempHome caseHome;
    SetUp();
    // The value is stored as a plain object so that its type survives, which is how text gets
    // under a key that is read as a number.
    defaults().setObject(c.stored, c.key);
    defaults().synchronize();
    veltrin::testing::resetStandardUserDefaults();
    launch();
    c.check(*delegate);
    Value after = defaults().objectForKey(c.key);
    if (c.storedAfter.isNull()) {
      EXPECT_EQ(after, c.stored);
    } else {
      EXPECT_EQ(after.longLongValue(), c.storedAfter.longLongValue());
    }
  }
}

TEST_F(ShellTest, LaunchURLs) {
  struct Case {
    const char* name;
    std::string url;
    bool withAccount;
    // An empty string is a real expectation, a composer that opens without text, as with the
    // escapes that are not UTF-8; hence the separate mark for no composer.
    std::string composerText;  // "-": no composer
    int selectedTab;
  };
  // Only the start of the URL decides, in any letter case: a known scheme further along is
  // ignored, and veltrindm at the front wins over a later veltrincompose. The short scheme opens
  // the composer only when text follows it.
  const Case cases[] = {
      {"compose with escapes", "veltrincompose://Hello%20world", true, "Hello world", 5},
      {"short scheme with text", "veltrin://Hi%20there%21", true, "Hi there!", 5},
      {"scheme alone", "veltrin://", true, "-", 5},
      {"non-UTF-8 escapes", "veltrin://%FF%FEabc", true, "", 5},
      {"home tab", "veltrintweet://x", true, "-", 0},
      {"mentions tab", "veltrinmention://", true, "-", 1},
      {"scheme inside other text", "other://open?then=veltrindm://now", true, "-", 5},
      {"the leading scheme decides", "veltrindm://a?veltrincompose://b", true, "-", 2},
      {"in another letter case", "VeltrinCompose://Hi", true, "Hi", 5},
      {"not ours", "someone://veltrin", true, "-", 5},
      {"no account stored", "veltrintweet://x", false, "-", 5},
      {"64 KB", "veltrincompose://" + std::string(64 * 1024, 'a'), true, std::string(64 * 1024, 'a'), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    TempHome caseHome;
    SetUp();
    if (c.withAccount) {
      seedAccounts({"ann"});
      // Without this value stored accounts lead to the accounts screen, as in case B of the
      // branches test, and not to a signed-in start.
      defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    }
    // Tab 5 is the remembered one and no URL here leads to it, so a final selection of 5 means
    // that the URL moved nothing.
    defaults().setInteger(5, SettingsKeys::lastTabBarVisited);
    launchWithURL(c.url);
    PlaceholderScreen* shown = presented();
    // Another screen may be up, such as the accounts screen when nothing is stored, so only the
    // composer's title is ruled out.
    if (c.composerText == "-") {
      EXPECT_TRUE(shown == nullptr || shown->title() != "ComposeView");
    } else {
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->title(), "ComposeView");
      EXPECT_EQ(shown->detail(), c.composerText);
      EXPECT_EQ(shown->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
    }
    EXPECT_EQ(tabs().selectedIndex(), c.selectedTab);
  }
}

// The launch comes up on ann with 5 rows, then the account is switched to bob with 7, so the sizes
// show which lists are in place.
TEST_F(ShellTest, TheBackgroundLoadSwapsInNewListsOnTheMainThread) {
  seedAccounts({"ann", "bob"});
  seedStoredRows("ann", 5);
  seedStoredRows("bob", 7);
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  launch();
  ASSERT_EQ(delegate->statuses().size(), 5u);
  // Clearing the record leaves only the calls caused by the switch, which are expected once each.
  clearTabCalls();
  // The index and the user are set together before the load starts, keeping the pair in agreement
  // as the launch does.
  delegate->setSavedAccount(1);
  delegate->setActiveUser(delegate->accountsInfo()[1]);
  bool done = false;
  delegate->initThread([&] { done = true; });
  // The clock is run until the completion callback sets the flag; the lists are read only after
  // that.
  ASSERT_TRUE(clock.runUntil([&] { return done; }));
  EXPECT_EQ(delegate->recentDataBelongsTo(), "bob");
  EXPECT_EQ(delegate->statuses().size(), 7u);
  EXPECT_EQ(delegate->activeAccountDMs().size(), 1u);
  EXPECT_EQ(delegate->DMsReadOrNot().size(), 2u);
  EXPECT_EQ(countCalls(0, "initializeFirstLoad"), 1);
  EXPECT_EQ(countCalls(0, "getTimeline"), 1);
}

TEST_F(ShellTest, FirstLoadShowsTheTabsAndLoadsFourOfTheirScreens) {
  launch();
  // Hiding the view first makes the check below prove that firstLoad itself shows it again.
  tabs().view()->setHidden(true);
  delegate->firstLoad();
  EXPECT_FALSE(tabs().view()->isHidden());
  for (int i = 0; i < VeltrinHDAppDelegate::kTabCount; ++i) {
    // The selected tab is included because it may be loaded already by being on screen, whatever
    // firstLoad does.
    bool expected = i == 0 || i == 1 || i == 2 || i == 5 || i == tabs().selectedIndex();
    EXPECT_EQ(tabs().viewControllers()[i]->isViewLoaded(), expected) << i;
  }
  EXPECT_EQ(VeltrinHDAppDelegate::getDelegate(), delegate.get());
}

}  // namespace
}  // namespace veltrin::testing
