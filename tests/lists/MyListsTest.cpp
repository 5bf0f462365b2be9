/*
 * Drives the list picker against scripted replies on a test clock, and checks what reaches its
 * table, its title, its delegate and the lists kept in listsShell. A test queues replies for the
 * own and the followed lists, opens a picker and runs the clock until both loads have answered.
 * The lists outlive the picker, so a later opening can build on what an earlier one stored.
 */
#include <gtest/gtest.h>

#include "Classes/lists/MyLists.h"
#include "ListsTestSupport.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin::testing {
namespace {

using Names = std::vector<std::string>;

class PickedLists : public MyListsDelegate {
 public:
  void getListStatuses(const std::shared_ptr<ListItem>& list) override { picked.push_back(list); }
  ListItems picked;
};

class MyListsTest : public ListScreenTest {
 protected:
  std::shared_ptr<MyLists> open() {
    auto picker = MyLists::initWithDelegate(delegate);
    picker->view();
    return picker;
  }
  // Runs the loop until both loads of the picker have answered.
  void finish(const std::shared_ptr<MyLists>& picker) {
    // requests() counts from the start of the test, so a test that loads twice sets expected to 4
    // before its second call. A failed ASSERT here leaves this helper only; the calling test runs
    // on.
    ASSERT_TRUE(clock.runUntil([&] { return !picker->twitterClient && requests() >= expected; }, 20));
  }
  std::size_t requests() const { return own.requests.size() + followed.requests.size(); }

  ScriptedReplies own{"/alice/lists.json"};
  ScriptedReplies followed{"/alice/lists/subscriptions.json"};
  std::shared_ptr<PickedLists> delegate = std::make_shared<PickedLists>();
  std::size_t expected = 2;
};

TEST_F(MyListsTest, OwnListsComeFirstAndASecondOpeningAsksNothing) {
  own.reply(listsPageJSON({"one", "two", "three"}, 1234));
  followed.reply(listsPageJSON({"news", "art"}, 0, "carol"));
  auto picker = open();
  finish(picker);
  EXPECT_EQ(own.param(0, "cursor"), "-1");
  EXPECT_EQ(followed.param(0, "cursor"), "-1");
  const Names expectedNames{"@alice/one", "@alice/two", "@alice/three", "@carol/news", "@carol/art"};
  EXPECT_EQ(namesOf(listsShell.lists), expectedNames);
  EXPECT_EQ(picker->tableView->numberOfRowsInSection(0), 5);
  EXPECT_EQ(picker->navigationItem()->title(), "Lists");
  EXPECT_EQ(picker->page, 0);

  auto again = open();
  clock.advance(1);
  EXPECT_EQ(requests(), 2u) << "no request for a filled cache";
  EXPECT_EQ(again->tableView->numberOfRowsInSection(0), 5);
  // Rows count from 0 and own lists fill rows 0 to 2, so row 3 is @carol/news.
  again->didSelectRow(*again->tableView, platform::ui::IndexPath::forRow(3, 0));
  ASSERT_EQ(delegate->picked.size(), 1u);
  EXPECT_EQ(delegate->picked[0]->owner()->username().text(), "carol");
}

TEST_F(MyListsTest, NoOwnListsSaysSoAndAFailureStillLoadsTheFollowedLists) {
  own.reply(listsPageJSON({}));
  followed.reply(listsPageJSON({"news"}, 0, "carol"));
  auto picker = open();
  finish(picker);
  EXPECT_EQ(picker->navigationItem()->title(), "No Lists");
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@carol/news"}));

  // Emptying the stored lists makes the next opening load again instead of using them.
  listsShell.lists.clear();
  own.reply("{\"error\":\"down\"}", 500);
  followed.reply(listsPageJSON({"news"}, 0, "carol"));
  expected = 4;
  picker = open();
  finish(picker);
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@carol/news"}));
  EXPECT_TRUE(shell.notices.size() >= 2u);
  EXPECT_EQ(shell.notices.back(), "Loading Lists you Follow");
}

TEST_F(MyListsTest, APickerClosedMidLoadLeavesTheFollowedListsForTheNextOpening) {
  own.reply(listsPageJSON({"one"}));
  auto picker = open();
  ASSERT_TRUE(clock.runUntil([&] { return listsShell.lists.size() == 1; }, 20));
  ASSERT_TRUE(picker->twitterClient);
  // The followed lists' load is under way; the popover closes and the picker goes.
  picker.reset();
  // Gives a late answer the chance to arrive after the picker is gone; it must add nothing.
  clock.advance(1);
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@alice/one"}));
  EXPECT_FALSE(listsShell.loads.followed);

  followed.reply(listsPageJSON({"news"}, 0, "carol"));
  picker = open();
  // finish() does not fit here: the own lists are not requested again, so the wait is for the
  // second stored list instead.
  ASSERT_TRUE(clock.runUntil([&] { return !picker->twitterClient && listsShell.lists.size() == 2; }, 20));
  EXPECT_EQ(own.requests.size(), 1u) << "the own lists are not asked again";
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@alice/one", "@carol/news"}));
  EXPECT_EQ(picker->tableView->numberOfRowsInSection(0), 2);
}

TEST_F(MyListsTest, TheRefreshButtonLoadsBothKindsAgainAndBadRepliesChangeNothing) {
  own.reply(listsPageJSON({"one"}));
  // Valid JSON, but an array where the lists object belongs, so it adds no list.
  followed.reply("[1,2,3]");
  auto picker = open();
  finish(picker);
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@alice/one"}));

  // The null entry is skipped, while the entry with a null user is kept: one own list plus
  // @carol/art makes two.
  own.reply("{\"lists\":[null,{\"id\":\"12\",\"full_name\":\"@alice/quoted \\\"x\\\" \\ud83d\\ude00\",\"user\":null}],"
            "\"next_cursor\":-5}");
  followed.reply(listsPageJSON({"art"}, 0, "carol"));
  expected = 4;
  picker->reloadLists();
  // The old lists go at once, before either reply has come.
  EXPECT_TRUE(listsShell.lists.empty());
  finish(picker);
  ASSERT_EQ(listsShell.lists.size(), 2u);
  EXPECT_EQ(listsShell.lists[0]->fullname().text(), "@alice/quoted \"x\" \xF0\x9F\x98\x80");
  EXPECT_EQ(picker->page, 0);
}

}  // namespace
}  // namespace veltrin::testing
