// The friends picker: the cursor walk against a stand-in service whose demo account follows more than
// one page of users, the stored friends in sections with an index, the search, the picks and the
// Follow Friday line, a failed page, closing mid-way, a pull, and hostile pages.
#include <gtest/gtest.h>

#include <set>

#include "Classes/compose/AllContacts.h"
#include "Classes/compose/ContactCell.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "ComposeStoreTest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/DrawCommand.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "services/ServicesTestSupport.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::foundation::Array;
using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

// Takes the real composer's place as the picker's delegate and keeps each text it is handed, in
// order, so a test can check both what was picked and how often.
class Composer : public AllContactsDelegate {
 public:
  std::vector<std::string> texts;
  // A missing text is kept as "<nil>", so it cannot pass for an empty string in a comparison.
  void updateTextWithString(const std::optional<std::string>& text) override { texts.push_back(text.value_or("<nil>")); }
};

// Builds one entry of a friends page. The id is 12 unless one is given, so several users in a page
// can share it, and the tests tell them apart by screen name. The null description, url and
// location send each entry through the picker's handling of nulls.
Value pageUser(const std::string& screenName, Value id = Value(Decimal{"12"})) {
  return Value(Dictionary{{"id", std::move(id)}, {"screen_name", screenName}, {"name", screenName + " N"},
                          {"profile_image_url", "http://127.0.0.1:1/" + screenName + ".png"}, {"description", nullptr},
                          {"url", nullptr}, {"location", nullptr}, {"statuses_count", 3}, {"favourites_count", 4},
                          {"friends_count", 5}, {"followers_count", 6},
                          {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}, {"verified", true}});
}

// A stand-in whose demo account follows a few hundred users: more than one page of 100.
class AllContactsTest : public StandInSuite {
 public:
  // A start that fails is only noted in startError_ here; no assertion is made at this point.
  static void SetUpTestSuite() {
    service_ = new ServiceFixture();
    std::string error;
    if (!service_->start(&error, {"--users", "300", "--statuses", "50"})) startError_ = error;
  }

 protected:
  void SetUp() override {
    StandInSuite::SetUp();
    // A fatal failure inside the base SetUp returns from that function alone, so it has to be
    // looked for here, before demo(0) is read for the account name.
    if (HasFatalFailure()) return;
    ui::TestDriver::reset();
    store = std::make_unique<DBHandlerUpdate>();
    // The fake app gets a plain pointer and the fixture stays the owner, so the store has to live
    // as long as a picker may still use it.
    compose.store = store.get();
    compose.username = demo(0).screenName;
  }
  void TearDown() override {
    store.reset();
    StandInSuite::TearDown();
  }
  // Kept out of SetUp because the failed-page test needs a token the service refuses.
  void signInDemo() { compose.tokenInfo = signIn(0); }

  // Loading the view is what starts the paging, so whatever a test wants the picker to find
  // (token, cursor, stored friends) must be in place before this call.
  std::shared_ptr<AllContacts> open() {
    auto picker = AllContacts::initWithDelegate(composer);
    picker->view();
    return picker;
  }
  // Runs until the whole walk is over, not just one page. It gives false when the limit passes
  // first, which is why callers assert on it.
  bool settle(AllContacts& picker) { return waitFor([&] { return !picker.isFetching(); }, 60); }
  // Reads the cursor under a key made from the account name. A 0 stands for a finished walk, so a
  // test that must know whether a cursor was written at all asks cursorStored() instead.
  long long storedCursor() {
    return UserDefaults::standardUserDefaults().integerForKey(AllContacts::cursorKey(compose.username));
  }
  bool cursorStored() {
    return !UserDefaults::standardUserDefaults().objectForKey(AllContacts::cursorKey(compose.username)).isNull();
  }
  void seed(const std::vector<std::string>& names) {
    for (const auto& name : names) store->storeContact(storedFriend(name), compose.username);
  }
  // Adds up the rows of all sections. A friend filed twice or left out changes the sum, so
  // comparing it with the service's own count catches both.
  std::size_t rowsShown(AllContacts& picker) {
    std::size_t rows = 0;
    for (const auto& [key, friends] : picker.letterArrays()) rows += friends.size();
    return rows;
  }
  // Counts the follows in the service's own table, so the expected number does not come from the
  // code under test.
  std::size_t serviceFriendCount() {
    return static_cast<std::size_t>(std::stoul(query(
        "select count(*) from follows where follower_id=" + demo(0).userId)));
  }

  FakeComposeApp compose;
  std::unique_ptr<DBHandlerUpdate> store;
  std::shared_ptr<Composer> composer = std::make_shared<Composer>();
};

TEST_F(AllContactsTest, TheCursorWalksEveryPageStoresEachFriendOnceAndTheNextOpeningFetchesNothing) {
  signInDemo();
  // The walk must begin with no cursor, or the 0 checked further down could be an old one and
  // would prove nothing.
  ASSERT_FALSE(cursorStored());
  auto picker = open();
  EXPECT_EQ(picker->title(), "Contacts");
  ASSERT_NE(picker->loadingAlert(), nullptr);
  EXPECT_TRUE(picker->loadingAlert()->isVisible());
  EXPECT_EQ(picker->loadingAlert()->title(), "Loading Contacts");
  EXPECT_TRUE(picker->isFetching()) << "the paging starts without waiting for the alert";
  EXPECT_EQ(picker->navigationItem()->rightBarButtonItem()->title(), "Random #FF");
  ASSERT_TRUE(settle(*picker));

  const std::size_t following = serviceFriendCount();
  // With 100 friends or fewer a single request would do, and the step from one cursor to the next
  // would go untested.
  ASSERT_GT(following, 100u) << "the stand-in's friends list is longer than a page";
  // The last page's cursor is stored like the others. This 0 is what lets the next opening skip
  // the service.
  EXPECT_EQ(storedCursor(), 0);
  EXPECT_EQ(rowsShown(*picker), following);
  EXPECT_EQ(store->returnFilteredContacts("", compose.username).size(), following);
  EXPECT_EQ(picker->pullHeader()->state(), PullHeaderNormal);
  EXPECT_EQ(picker->tableView()->contentInset().top, 0);

  // Sections in index order, each holding the names that start with its key.
  auto& table = *picker->tableView();
  // The index titles must match the section keys one for one, so that the n-th title belongs to
  // the n-th section.
  EXPECT_EQ(table.sectionIndexTitles(), picker->sortedKeys());
  for (int section = 0; section < table.numberOfSections(); ++section) {
    const std::string key = picker->sortedKeys()[static_cast<std::size_t>(section)];
    EXPECT_EQ(table.headerTitle(section), key);
    for (const auto& user : picker->letterArrays().at(key))
      EXPECT_EQ(AllContacts::sectionKey(user->username().text()), key);
  }

  // A pick hands "@name" to the composer, every time; the row is deselected.
  const ui::IndexPath first{0, 0};
  // The expected name is read from the data behind row {0, 0}, because which friends the demo
  // account follows is up to the service.
  const std::string name = picker->letterArrays().at(picker->sortedKeys()[0])[0]->username().text();
  ASSERT_TRUE(ui::TestDriver::selectRow(table, first));
  ASSERT_TRUE(ui::TestDriver::selectRow(table, first));
  EXPECT_EQ(composer->texts, (std::vector<std::string>{"@" + name, "@" + name}));
  EXPECT_FALSE(table.indexPathForSelectedRow());

  // Complete: the next opening shows what is stored, with no alert and no request.
  ui::TestDriver::reset();
  // The first picker is still alive, but this one shares only the store and the defaults with it,
  // so its rows can come from nowhere but the stored friends.
  auto again = open();
  EXPECT_FALSE(again->isFetching());
  EXPECT_EQ(again->loadingAlert(), nullptr);
  EXPECT_EQ(rowsShown(*again), following);
}

TEST_F(AllContactsTest, AFailedPageEndsThePagingAndKeepsTheStoredCursor) {
  compose.tokenInfo = "oauth_token=forged&oauth_token_secret=forged";
  // Stored before the picker opens, because opening reads it. The value needs more than 32 bits,
  // so a narrower integer anywhere on the way would show in the checks below.
  UserDefaults::standardUserDefaults().setInteger(1300000000000000100LL, AllContacts::cursorKey(compose.username));
  auto picker = open();
  ASSERT_TRUE(settle(*picker));
  // Not asked again at once, for ever: the walk stops and resumes at the next opening or pull.
  clock_.runUntil([] { return false; }, 0.2);
  // Still false after the loop has run for a while, so no retry was waiting its turn.
  EXPECT_FALSE(picker->isFetching());
  EXPECT_EQ(picker->nextCurser(), 1300000000000000100LL);
  EXPECT_EQ(storedCursor(), 1300000000000000100LL);
  // Failure has to undo the loading state as success does: header back to normal and no reload
  // running, or the next pull would find the picker busy.
  EXPECT_EQ(picker->pullHeader()->state(), PullHeaderNormal);
  EXPECT_FALSE(picker->isReloading());
  EXPECT_TRUE(picker->letterArrays().empty());
}

TEST_F(AllContactsTest, ClosingMidWayCancelsAndThePullWalksAgainFromTheFirstPage) {
  signInDemo();
  auto picker = open();
  ASSERT_TRUE(picker->isFetching());
  // Called by hand, as the picker was never put on a screen. It must cancel the request in the
  // same call, since the next line checks before the loop runs again.
  picker->viewWillDisappear(false);
  EXPECT_FALSE(picker->isFetching());
  // The condition is never true, so this only lets the loop run for 0.2, long enough for a late
  // reply to show itself.
  clock_.runUntil([] { return false; }, 0.2);
  EXPECT_FALSE(cursorStored()) << "nothing arrived after the cancel";

  ui::TestDriver::reset();
  // No cursor was stored by the cancelled walk, so this opening starts at the first page.
  auto resumed = open();
  ASSERT_TRUE(settle(*resumed));
  EXPECT_EQ(storedCursor(), 0);
  // Kept as the number to compare with once the same pages have been stored a second time.
  const std::size_t stored = store->returnFilteredContacts("", compose.username).size();

  // A pull on a complete list: loading header, inset 60, from the first page; friends are not doubled.
  auto& table = *resumed->tableView();
  // The stored cursor is 0 by now, which would stop an ordinary opening. The pull has to set it
  // aside, and the checks that follow look at the state before any reply has come.
  ui::TestDriver::drag(table, {0, -80});
  EXPECT_TRUE(resumed->isReloading());
  EXPECT_TRUE(resumed->isFetching());
  // A cursor of -1 asks for the first page, while 0 means there is no further one.
  EXPECT_EQ(resumed->nextCurser(), -1);
  EXPECT_EQ(resumed->pullHeader()->state(), PullHeaderLoading);
  EXPECT_EQ(table.contentInset().top, AllContacts::kLoadingInset);
  // A second pull while the walk runs starts nothing.
  ui::TestDriver::drag(table, {0, -80});
  ASSERT_TRUE(settle(*resumed));
  EXPECT_FALSE(resumed->isReloading());
  EXPECT_EQ(resumed->pullHeader()->state(), PullHeaderNormal);
  EXPECT_EQ(table.contentInset().top, 0);
  EXPECT_EQ(storedCursor(), 0);
  // The pull stored each page again, yet the count is the same: a friend already there is not
  // added a second time.
  EXPECT_EQ(store->returnFilteredContacts("", compose.username).size(), stored);
}

// Stored friends only (the list is complete): sections, index order, search and the Follow Friday line.
class StoredFriendsTest : public ComposeStoreTest {
 protected:
  void SetUp() override {
    ComposeStoreTest::SetUp();
    ui::TestDriver::reset();
  }
  // The friends are stored first because the sections are built from the store when the view
  // loads.
  std::shared_ptr<AllContacts> open(const std::vector<std::string>& names) {
    storeFriends(names);
    auto picker = AllContacts::initWithDelegate(composer);
    picker->view();
    return picker;
  }

  std::shared_ptr<Composer> composer = std::make_shared<Composer>();
};

TEST_F(StoredFriendsTest, SectionsFollowTheFirstCharacterUpperCasedDigitsAndUnderscoreFirst) {
  auto picker = open({"bob", "Bea", "_under", "9lives", "zed", "\xD0\xB4\xD0\xB8\xD0\xBC\xD0\xB0", "alice"});
  EXPECT_FALSE(picker->isFetching());
  EXPECT_EQ(picker->loadingAlert(), nullptr);
  // This is not plain byte order, in which "_" comes after the capitals: "_" is placed before "A".
  // The last key is two bytes long. The name's leading D0 B4 becomes D0 94, so a whole UTF-8
  // character is cut off and upper-cased, not just one byte.
  const std::vector<std::string> keys = {"9", "_", "A", "B", "Z", "\xD0\x94"};
  EXPECT_EQ(picker->sortedKeys(), keys);
  auto& table = *picker->tableView();
  EXPECT_EQ(table.sectionIndexTitles(), keys);
  ASSERT_EQ(table.numberOfSections(), 6);
  EXPECT_EQ(table.numberOfRowsInSection(3), 2) << "bob and Bea share B";
  EXPECT_EQ(table.headerTitle(5), "\xD0\x94");
  // Section 4 is "Z", counting from 0 through "9", "_", "A" and "B".
  EXPECT_TRUE(ui::TestDriver::selectRow(table, {4, 0}));
  EXPECT_EQ(composer->texts, std::vector<std::string>{"@zed"});
  auto cell = std::dynamic_pointer_cast<ContactCell>(table.cellForRow({0, 0}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->cellView()->newUser()->username().text(), "9lives");
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCell::SelectionStyle::Gray);
  EXPECT_EQ(table.rectForRow({0, 0}).size.height, AllContacts::kRowHeight);
}

TEST_F(StoredFriendsTest, SearchShowsOneUntitledSectionAndClearingReturnsToTheSections) {
  auto picker = open({"bob", "Bea", "robin", "hund_50%", "hundred"});
  auto& bar = *picker->searchBar();
  // A match may lie anywhere in the name and ignores case: "B" finds Bea, bob and robin. "%" and
  // "_" must be taken literally. As SQL wildcards they would match all five names instead of the
  // one that contains them.
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {
      {"ob", {"bob", "robin"}},
      {"B", {"Bea", "bob", "robin"}},
      {"%", {"hund_50%"}},
      {"_", {"hund_50%"}},
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Empties the bar so that the search is for this case's characters alone.
    bar.setText("");
    ASSERT_TRUE(ui::TestDriver::type(bar, c.typed));
    EXPECT_TRUE(picker->inSearch());
    auto& results = *picker->searchController()->searchResultsTableView();
    ASSERT_EQ(results.numberOfSections(), 1);
    EXPECT_EQ(results.headerTitle(0), "");
    EXPECT_TRUE(results.sectionIndexTitles().empty());
    std::vector<std::string> shown;
    for (const auto& user : picker->searchResult()) shown.push_back(user->username().text());
    EXPECT_EQ(shown, c.names);
    // Clearing is reported straight to the picker, which ends the search. The check after the loop
    // relies on the last case having done this too.
    picker->textDidChange(bar, "");
  }
  EXPECT_FALSE(picker->inSearch());
  // The five names make three sections: bob and Bea under B, hund_50% and hundred under H, robin
  // under R.
  EXPECT_EQ(picker->tableView()->numberOfSections(), 3);

  bar.setText("");
  ASSERT_TRUE(ui::TestDriver::type(bar, "rob"));
  // Row {0, 0} of the main table lies in section B, so "@robin" shows that a pick in the results
  // table is looked up in the search result.
  ASSERT_TRUE(ui::TestDriver::selectRow(*picker->searchController()->searchResultsTableView(), {0, 0}));
  EXPECT_EQ(composer->texts, std::vector<std::string>{"@robin"});
  EXPECT_TRUE(picker->inSearch()) << "the search stays as it was after a pick";
}

TEST_F(StoredFriendsTest, RandomFollowFridayNamesDistinctStoredFriends) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Value("#FF"), "followfriday");
  // The line names as many friends as asked for, or all of them if fewer are stored: 5 asked with
  // 3 stored gives 3, 2 asked with 6 stored gives 2, and with none stored only the opening "#FF"
  // is left.
  struct Case {
    std::vector<std::string> stored;
    int ffnumber;
    std::size_t names;
  } cases[] = {{{}, 5, 0}, {{"ann2", "bob", "cy"}, 5, 3}, {{"dee", "eve", "fay", "gus", "hal", "ivy"}, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    composer->texts.clear();
    defaults.setInteger(c.ffnumber, "ffnumber");
    // Each case has an account of its own (account0, account3, account6), because friends stored
    // by an earlier case would otherwise join in.
    app.username = "account" + std::to_string(c.stored.size());
    auto picker = open(c.stored);
    ASSERT_TRUE(picker->navigationItem()->rightBarButtonItem()->tap());
    ASSERT_EQ(composer->texts.size(), 1u);
    const std::string& line = composer->texts[0];
    EXPECT_EQ(line.rfind("#FF", 0), 0u) << line;
    // The choice is random, so no names are compared. A name used twice would enter the set once
    // and make the count too small.
    std::set<std::string> named;
    // Each name runs from behind " @" to the next space. In "#FF @bob @cy" the first match is at
    // 3, the name starts at 5 and the space at 8 gives a length of 3. For the last name the search
    // may find no space, and substr then stops at the end of the line.
    for (std::size_t at = line.find(" @"); at != std::string::npos; at = line.find(" @", at + 1))
      named.insert(line.substr(at + 2, line.find(' ', at + 2) - at - 2));
    EXPECT_EQ(named.size(), c.names) << line;
  }
}

TEST_F(StoredFriendsTest, HostilePagesChangeNothingAndOddUsersAreFiledOrSkipped) {
  auto picker = open({"bob"});
  auto& defaults = UserDefaults::standardUserDefaults();
  // The list is already open and settled, so the 55 only disappears if one of the replies below
  // writes a cursor.
  defaults.setInteger(55, AllContacts::cursorKey("ann"));
  // Each reply is wrong in one place only. Where the cursor is a string, the user beside it is
  // well formed, yet the page must be refused whole, or friends would be filed without a valid
  // place to go on from.
  struct Case {
    const char* name;
    Value reply;
    bool changes;
  } cases[] = {
      {"not a dictionary", Value(Array{pageUser("x1")}), false},
      {"no users", Value(Dictionary{{"next_cursor", 0}}), false},
      {"cursor not a number", Value(Dictionary{{"users", Array{pageUser("x2")}}, {"next_cursor", "0"}}), false},
      {"users not a list", Value(Dictionary{{"users", "all"}, {"next_cursor", 0}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This client sends nothing. It is there because the callback takes one, and the reply is
    // handed over directly.
    auto client = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
    picker->friendsDidReceive(*client, std::make_shared<Value>(c.reply));
    EXPECT_EQ(defaults.integerForKey(AllContacts::cursorKey("ann")), 55);
    EXPECT_EQ(picker->letterArrays().size(), 1u);
    EXPECT_FALSE(picker->isFetching());
  }

  // Nulls, a 64-bit id, digits, "_" and non-Latin letters; entries that are not users are skipped.
  Array users{pageUser("9nine"), pageUser("_low", Value(Decimal{"9223372036854775807"})),
              pageUser("\xE5\xB1\xB1\xE7\x94\xB0"), Value(nullptr), Value("text"),
              Value(Dictionary{{"screen_name", nullptr}}), pageUser("bob"), pageUser("Bob2")};
  auto client = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
  // Unlike the pages above, this one has a sound outer form, so bad entries are dropped one at a
  // time. Of eight entries three are not users and bob is already stored, which leaves four new
  // friends, and the cursor moves from 55 to 0.
  picker->friendsDidReceive(*client, std::make_shared<Value>(Dictionary{{"users", users}, {"next_cursor", 0}}));
  EXPECT_EQ(defaults.integerForKey(AllContacts::cursorKey("ann")), 0);
  EXPECT_EQ(picker->sortedKeys(), (std::vector<std::string>{"9", "_", "B", "\xE5\xB1\xB1"}));
  ASSERT_EQ(picker->letterArrays().at("B").size(), 2u) << "bob is stored already; Bob2 joins the section";
  EXPECT_EQ(picker->letterArrays().at("B")[1]->username().text(), "Bob2");
  auto stored = store->returnFilteredContacts("_low", "ann");
  ASSERT_EQ(stored.size(), 1u);
  // This is the largest signed 64-bit number. A double on the way from the reply to the store
  // could not hold it exactly.
  EXPECT_EQ(stored[0]->idValue(), 9223372036854775807LL);
  EXPECT_EQ(stored[0]->bio().text(), "");
}

// The row draws the avatar frame, the name (white or black while highlighted, by look) and "@name".
TEST_F(StoredFriendsTest, ContactRowDrawsNameAndScreenNameAndHighlightsByLook) {
  using platform::graphics::Color;
  using platform::graphics::DrawCommand;
  struct Case {
    int theme;
    bool highlighted;
    Color name;
  } cases[] = {{0, true, Color::white()}, {1, true, Color::black()}, {1, false, app.CellFontColor()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.theme << c.highlighted);
    app.theme = c.theme;
    // The cell is asked for the Subtitle style but must report Default, because it draws its own
    // text in its cell view.
    ContactCell cell(ui::TableViewCell::Style::Subtitle, AllContacts::kCellIdentifier);
    cell.setFrame(ui::Rect(0, 0, 320, 58));
    cell.setContact(std::make_shared<UserAccount>(storedFriend("zed", "Zed Z")));
    cell.setHighlighted(c.highlighted, false);
    EXPECT_EQ(cell.style(), ui::TableViewCell::Style::Default);
    EXPECT_EQ(cell.imv()->frame(), ui::Rect(4, 4, 48, 48));
    auto& view = *cell.cellView();
    // Drawing is forced here so that lastDrawing() holds this case's contact and highlight.
    view.setNeedsDisplay();
    view.displayIfNeeded();
    // These point into the recorded drawing, so the view must not be drawn again before the checks
    // are done.
    std::vector<const DrawCommand*> texts;
    bool frameDrawn = false;
    for (const auto& command : view.lastDrawing()->commands()) {
      if (command.kind == DrawCommand::Kind::DrawText) texts.push_back(&command);
      // The frame is known by its rectangle alone. It runs from 1 to 55 across and 2 to 56 down,
      // which leaves a border around the 48 by 48 avatar placed at (4, 4).
      if (command.kind == DrawCommand::Kind::DrawImage && command.rect == ui::Rect(1, 2, 54, 54)) frameDrawn = true;
    }
    EXPECT_TRUE(frameDrawn);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "Zed Z");
    EXPECT_EQ(texts[0]->color, c.name);
    EXPECT_EQ(texts[1]->text, "@zed");
    EXPECT_EQ(texts[1]->color, Color::gray());
  }
}

}  // namespace
}  // namespace veltrin::testing
