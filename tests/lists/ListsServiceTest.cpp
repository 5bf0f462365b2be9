// The list screens against the stand-in service, signed in as its demo accounts.
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/lists/CreateListViewController.h"
#include "Classes/lists/EditCreateListViewController.h"
#include "Classes/lists/ListDetailsViewController.h"
#include "Classes/lists/ListMembershipsViewController.h"
#include "Classes/lists/ListReplies.h"
#include "Classes/lists/UserListsViewController.h"
#include "ListsTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "support/controls/ScreenWindow.h"
#include "timeline/DemoSession.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;

// Checks go past the screens here: a test acts through a screen and then asks the service itself
// what it stored. Account 0 is the one the shell is signed in as, and account 1 plays the other
// user.
class ListsServiceTest : public ListScreenTest {
 protected:
  ListsServiceTest() : ListScreenTest("", static_cast<double>(std::time(nullptr))) {}
  void SetUp() override {
    ListScreenTest::SetUp();
    // The session is given the fixture's clock and api, so it starts after the base set-up and is
    // stopped before the base tear-down.
    session.start(clock, api);
    shell.username = session.name(0);
  }
  void TearDown() override {
    // A test's own screen pointers are gone by now, so dropping the controller lets its root
    // screen go while the session still runs.
    navigation.reset();
    session.stop();
    ListScreenTest::TearDown();
  }
  template <typename Screen>
  std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
    // Held in a member so that the controller outlives this call; a second show in one test
    // replaces the first controller.
    navigation = std::make_shared<platform::ui::NavigationController>(screen);
    // Asking for the view loads it, and the tests need the tableView that comes with it.
    screen->view();
    return screen;
  }
  template <typename Screen>
  void settle(const std::shared_ptr<Screen>& screen) {
    // Hides the base class's settle, so the waits in these tests that name just a screen pass 30
    // as the second argument.
    ListScreenTest::settle(screen, 30);
  }
  // Makes a single request with cursor -1, so a list on a later page is not seen. A reply that
  // cannot be read gives an empty result, the same as an account without lists.
  ListItems listsOf(std::size_t account) {
    auto reply = session.call(account, [&](TwitterClient& c) { c.getUserLists(session.name(account), -1); });
    auto page = ListReplies::read(reply);
    return page ? page->lists : ListItems{};
  }
  // Gives the shell an account record carrying the service's own id for account 0; beyond the
  // name, the other fields stay empty or zero. ASSERT_TRUE needs a void function, and a failure
  // returns from here, not from the calling test.
  void activeAccountRecord() {
    auto user = session.call(0, [&](TwitterClient& c) { c.getUser(session.name(0)); });
    ASSERT_TRUE(user);
    shell.account = std::make_shared<UserAccount>((*user)["id"], DecodedText(session.name(0)), DecodedText(),
                                                  DecodedText(), DecodedText(), DecodedText(),
                                                  platform::graphics::Image(), DecodedText(), 0, DecodedText(),
                                                  DecodedText(), 0, 0, 0, 0, DecodedText(), 0);
  }

  DemoSession session;
  std::shared_ptr<platform::ui::NavigationController> navigation;
};

TEST_F(ListsServiceTest, MoreThanAPageOfListsArePagedToTheEnd) {
  for (int i = 0; i < 22; ++i) {
    int status = 0;
    session.call(0, [&](TwitterClient& c) { c.createList(session.name(0), "paged " + std::to_string(i), "", "public"); },
                 &status);
    // A refused creation stops the test here, as the count at the end relies on all 22.
    ASSERT_EQ(status, 200);
  }
  auto screen = show(UserListsViewController::initWithUserAndType(session.name(0), 0));
  settle(screen);
  const auto first = screen->userLists.size();
  ASSERT_GE(first, 1u);
  // Counts the page that opening the screen loaded, so the loop below adds at most nine more. The
  // limit ends the loop if hasMore never clears, and the check on hasMore then fails.
  int pages = 1;
  while (screen->hasMore && pages < 10) {
    // While there is more to load, the row after the last list loads the next page: with 20 lists
    // on rows 0 to 19, that is row 20.
    screen->didSelectRow(*screen->tableView, IndexPath::forRow(static_cast<int>(screen->userLists.size()), 0));
    settle(screen);
    ++pages;
  }
  EXPECT_GE(pages, 2);
  EXPECT_GE(screen->userLists.size(), 25u) << "the seed's three and the 22 made here";
  EXPECT_FALSE(screen->hasMore);
  // After the last page the extra row is gone, and rows and lists match one for one.
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), static_cast<int>(screen->userLists.size()));
}

TEST_F(ListsServiceTest, FollowingAndUnfollowingAnotherUsersListIsCheckedOnTheService) {
  activeAccountRecord();
  int status = 0;
  auto made = session.call(1, [&](TwitterClient& c) { c.createList(session.name(1), "readers", "a \"quoted\" one", "public"); },
                           &status);
  // Checked before made is dereferenced below.
  ASSERT_EQ(status, 200);
  auto list = std::make_shared<ListItem>(*made);
  // Asks the service, not the screen: 200 means account 0 follows the list and 404 that it does
  // not.
  auto subscribed = [&] {
    int answer = 0;
    session.call(0, [&](TwitterClient& c) { c.subscribedToList(session.name(1), list->slug().text(), session.userID(0)); },
                 &answer);
    return answer;
  };
  ASSERT_EQ(subscribed(), 404);

  auto screen = show(ListDetailsViewController::initDetailsWithList(list));
  settle(screen);
  EXPECT_FALSE(screen->iFollow);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(2), 0);
  // The same row follows on the first tap and unfollows on the second, so the first answer is
  // settled before the row is tapped again.
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(0, 3));
  settle(screen);
  EXPECT_TRUE(screen->iFollow);
  EXPECT_EQ(subscribed(), 200);
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(0, 3));
  settle(screen);
  EXPECT_FALSE(screen->iFollow);
  EXPECT_EQ(subscribed(), 404);
}

TEST_F(ListsServiceTest, ANewListTakesAndLosesAMember) {
  // Starts as a cache that is loaded but empty, so the check after the save can tell a cleared
  // cache, which has no value, from one left alone.
  listsShell.ownLists = ListItems{};
  auto form = show(std::make_shared<CreateListViewController>());
  // The form is not in a window here, so its cells are asked for by hand before nameField is used.
  for (int section = 0; section < 2; ++section)
    for (int row = 0; row < form->tableView->numberOfRowsInSection(section); ++row)
      form->cellForRow(*form->tableView, IndexPath::forRow(row, section));
  form->nameField->setText("club");
  // Row 0 of section 2 saves the form.
  form->didSelectRow(*form->tableView, IndexPath::forRow(0, 2));
  settle(form);
  EXPECT_FALSE(listsShell.ownLists.has_value());
  std::shared_ptr<ListItem> club;
  for (const auto& list : listsOf(0))
    if (list->slug().text() == "club") club = list;
  ASSERT_TRUE(club);

  auto screen = show(ListMembershipsViewController::initWithUser(session.name(1)));
  // Waits for the lists and then for the membership check to pass the last of them. The test for
  // lists being there matters: with none loaded, a checkIndex of 0 would already count as
  // finished.
  ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient && !screen->myLists.empty() &&
                                          screen->checkIndex >= static_cast<int>(screen->myLists.size()); }, 60));
  // A list that is not found gives the end position, which equals the size, so the next assertion
  // fails before row is used as an index.
  const auto row = static_cast<std::size_t>(
      std::find_if(screen->myLists.begin(), screen->myLists.end(), [&](const auto& l) { return l->slug().text() == "club"; }) -
      screen->myLists.begin());
  ASSERT_LT(row, screen->myLists.size());
  EXPECT_EQ(screen->isMemberList[row], ListMembershipsViewController::NotMember);
  auto member = [&] {
    int answer = 0;
    session.call(0, [&](TwitterClient& c) { c.isMemberOfList(session.name(0), "club", session.userID(1)); }, &answer);
    return answer;
  };
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(static_cast<int>(row), 0));
  // The tap's change has been answered once changes is empty; asking the service earlier could
  // still show the old membership.
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 30));
  EXPECT_EQ(member(), 200);
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(static_cast<int>(row), 0));
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 30));
  EXPECT_EQ(member(), 404);
  EXPECT_EQ(screen->isMemberList[row], ListMembershipsViewController::NotMember);
}

// Close on New List or Edit List while the stand-in holds the save: the form stays under its own notice
// until the answer, then closes as after a save, or shows the failure with the form as it was.
TEST_F(ListsServiceTest, CloseDuringASlowSaveWaitsForTheAnswer) {
  activeAccountRecord();
  struct Case {
    const char* name;
    bool edit;
    // False makes the service answer the save with 503.
    bool lands;
  } cases[] = {{"new, lands", false, true}, {"new, fails", false, false}, {"edit, lands", true, true}, {"edit, fails", true, false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The number keeps the names apart, "held 1" to "held 4", so the search at the end cannot
    // match a list from an earlier case.
    const std::string name = "held " + std::to_string(++number);
    std::shared_ptr<ListItem> edited;
    std::string path = "/1/" + session.name(0) + "/lists.json";
    if (c.edit) {
      // The list is made before the service gets its rules, because the path to hold contains the
      // list's id.
      auto made = session.call(0, [&](TwitterClient& client) { client.createList(session.name(0), "before " + name, "", "public"); });
      ASSERT_TRUE(made);
      edited = std::make_shared<ListItem>(*made);
      path = "/1/" + session.name(0) + "/lists/" + std::to_string(edited->ID().longLongValue()) + ".json";
    }
    // The save stays unanswered until releaseHeld below, which leaves time to tap Close in
    // between.
    std::vector<std::string> rules = {"--slow", path + "=600000"};
    if (!c.lands) rules.insert(rules.end(), {"--fail", path + "=503"});
    std::string error;
    ASSERT_TRUE(session.service.restart(&error, rules)) << error;

    auto below = std::make_shared<platform::ui::ViewController>();
    ScreenWindow shown(below);
    std::shared_ptr<ListFormScreen> form;
    if (c.edit) form = EditCreateListViewController::initDetailsWithList(edited, {});
    else form = std::make_shared<CreateListViewController>();
    // The form is the root of its own controller, presented over below, so below's modal
    // controller tells whether the form is still open.
    auto sheet = std::make_shared<platform::ui::NavigationController>(form);
    sheet->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    below->presentModalViewController(sheet, false);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(form->nameField);
    // Cleared so that the typed name is the whole text, also for a list that already has one, such
    // as "before held 3".
    form->nameField->setText("");
    ASSERT_TRUE(platform::ui::TestDriver::type(*form->nameField, name));
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*form->tableView, IndexPath::forRow(0, 2)));
    // The service's word comes on a pipe the loop does not watch: the loop turns in short steps meanwhile.
    bool held = false;
    // At most 3000 steps of 0.01, which is 30 on the clock.
    for (int step = 0; step < 3000 && !held; ++step)
      held = clock.runUntil([&] { return session.service.printed("HOLDING " + path); }, 0.01);
    ASSERT_TRUE(held) << "the save was not held";
    const std::string saving = c.edit ? "Updating List..." : "Creating List...";
    EXPECT_EQ(shell.notice, saving);

    ASSERT_TRUE(shown.tap(ControlFinder::Query::title("Close")));
    // Gives a close that did not wait the time to show itself before the checks.
    clock.advance(1);
    EXPECT_EQ(below->modalViewController(), sheet) << "the form closed before the answer";
    EXPECT_EQ(sheet->topViewController(), form);
    EXPECT_EQ(shell.notice, saving) << "the close waits under the form's own notice";

    session.service.releaseHeld();
    settle(form);
    if (c.lands) {
      ASSERT_TRUE(clock.runUntil([&] { return !below->modalViewController(); }, 5)) << "the form stayed after the save";
      EXPECT_EQ(shell.notice, "");
    } else {
      clock.advance(1);
      EXPECT_EQ(below->modalViewController(), sheet) << "the form closed on a failure";
      EXPECT_EQ(sheet->topViewController(), form);
      EXPECT_EQ(shell.notice, "service unavailable");
      EXPECT_EQ(form->nameField->text(), name) << "the form as it was";
      // A failed save leaves the form up, so the test takes it down itself before the next case.
      below->dismissModalViewControllerAnimated(false);
    }
    // Starting without rules lifts the delay and the failure, and the lists read next show what
    // was really stored.
    ASSERT_TRUE(session.service.restart(&error, {})) << error;
    bool stored = false;
    for (const auto& list : listsOf(0)) stored = stored || list->name().text() == name;
    EXPECT_EQ(stored, c.lands);
    clock.advance(3);
  }
}

}  // namespace
}  // namespace veltrin::testing
