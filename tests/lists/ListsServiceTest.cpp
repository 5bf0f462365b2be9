// The list screens against the stand-in service, signed in as its demo accounts.
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/lists/CreateListViewController.h"
#include "Classes/lists/ListDetailsViewController.h"
#include "Classes/lists/ListMembershipsViewController.h"
#include "Classes/lists/ListReplies.h"
#include "Classes/lists/UserListsViewController.h"
#include "ListsTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "timeline/DemoSession.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;

class ListsServiceTest : public ListScreenTest {
 protected:
  ListsServiceTest() : ListScreenTest("", static_cast<double>(std::time(nullptr))) {}
  void SetUp() override {
    ListScreenTest::SetUp();
    session.start(clock, api);
    shell.username = session.name(0);
  }
  void TearDown() override {
    navigation.reset();
    session.stop();
    ListScreenTest::TearDown();
  }
  template <typename Screen>
  std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
    navigation = std::make_shared<platform::ui::NavigationController>(screen);
    screen->view();
    return screen;
  }
  template <typename Screen>
  void settle(const std::shared_ptr<Screen>& screen) {
    ListScreenTest::settle(screen, 30);
  }
  ListItems listsOf(std::size_t account) {
    auto reply = session.call(account, [&](TwitterClient& c) { c.getUserLists(session.name(account), -1); });
    auto page = ListReplies::read(reply);
    return page ? page->lists : ListItems{};
  }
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
    ASSERT_EQ(status, 200);
  }
  auto screen = show(UserListsViewController::initWithUserAndType(session.name(0), 0));
  settle(screen);
  const auto first = screen->userLists.size();
  ASSERT_GE(first, 1u);
  int pages = 1;
  while (screen->hasMore && pages < 10) {
    screen->didSelectRow(*screen->tableView, IndexPath::forRow(static_cast<int>(screen->userLists.size()), 0));
    settle(screen);
    ++pages;
  }
  EXPECT_GE(pages, 2);
  EXPECT_GE(screen->userLists.size(), 25u) << "the seed's three and the 22 made here";
  EXPECT_FALSE(screen->hasMore);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), static_cast<int>(screen->userLists.size()));
}

TEST_F(ListsServiceTest, FollowingAndUnfollowingAnotherUsersListIsCheckedOnTheService) {
  activeAccountRecord();
  int status = 0;
  auto made = session.call(1, [&](TwitterClient& c) { c.createList(session.name(1), "readers", "a \"quoted\" one", "public"); },
                           &status);
  ASSERT_EQ(status, 200);
  auto list = std::make_shared<ListItem>(*made);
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
  listsShell.ownLists = ListItems{};
  auto form = show(std::make_shared<CreateListViewController>());
  for (int section = 0; section < 2; ++section)
    for (int row = 0; row < form->tableView->numberOfRowsInSection(section); ++row)
      form->cellForRow(*form->tableView, IndexPath::forRow(row, section));
  form->nameField->setText("club");
  form->didSelectRow(*form->tableView, IndexPath::forRow(0, 2));
  settle(form);
  EXPECT_FALSE(listsShell.ownLists.has_value());
  std::shared_ptr<ListItem> club;
  for (const auto& list : listsOf(0))
    if (list->slug().text() == "club") club = list;
  ASSERT_TRUE(club);

  auto screen = show(ListMembershipsViewController::initWithUser(session.name(1)));
  ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient && !screen->myLists.empty() &&
                                          screen->checkIndex >= static_cast<int>(screen->myLists.size()); }, 60));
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
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 30));
  EXPECT_EQ(member(), 200);
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(static_cast<int>(row), 0));
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 30));
  EXPECT_EQ(member(), 404);
  EXPECT_EQ(screen->isMemberList[row], ListMembershipsViewController::NotMember);
}

}  // namespace
}  // namespace veltrin::testing
