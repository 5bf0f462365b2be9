// The friends and followers list against the stand-in service: first page and cursors, the end of the
// list, hostile pages, pull-to-refresh at its threshold, and the rows that open profiles.
#include "Classes/profiles/FriendFollowerViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "ProfileTestSupport.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

// Drives the friends and followers list in two ways: with real requests to the service, and with
// replies built here and handed straight to the screen's reply handler. The built replies let a
// test fix the cursor and the number of users exactly. Real requests need the clock to move: a
// screen just shown has its first request still pending, an advance of 0.1 starts it, and settling
// runs the clock until it ends. The tests then read the row count, the cursor, the pull header and
// the notice.
Value user(const std::string& name) {
  // The id grows with the length of the name, so "a" gets 901 and "bb" gets 902; two names of
  // equal length would share an id.
  return Value(Dictionary{{"id", 900 + static_cast<long long>(name.size())}, {"screen_name", name}, {"name", name + " N"},
                          {"profile_image_url", "http://127.0.0.1:1/" + name + "_normal.png"}});
}

TwitterClient::Result page(std::vector<std::string> names, std::optional<long long> next) {
  Array users;
  for (const auto& n : names) users.push_back(user(n));
  Dictionary reply{{"users", users}};
  // Tests whether a cursor was given, not its value: 0 is written into the reply, while nullopt
  // leaves the key out altogether.
  if (next) reply.set("next_cursor", *next);
  return std::make_shared<Value>(reply);
}

class FriendFollowerTest : public ProfileScreenTest {
 protected:
  // On screen, pushed over a profile in its form sheet; the first page not yet asked for.
  std::shared_ptr<FriendFollowerViewController> show(const std::string& name, bool isFollowers) {
    auto navigation = present(std::make_shared<platform::ui::ViewController>());
    auto screen = FriendFollowerViewController::create(name, isFollowers);
    navigation->pushViewController(screen, false);
    return screen;
  }
  // A request still running at the limit of 30 is recorded as a failure, but the test carries on
  // from there.
  void settle(FriendFollowerViewController& screen) {
    EXPECT_TRUE(clock.runUntil([&] { return !screen.isBusy(); }, 30)) << "a request did not end";
  }
  // Calls the handler directly with a client that has no target and no error set, so nothing is
  // sent and the outcome rests on the reply alone.
  void answer(FriendFollowerViewController& screen, TwitterClient::Result reply) {
    TwitterClient client(std::weak_ptr<void>(), nullptr);
    screen.friendsDidReceive(client, std::move(reply));
  }
  // The Load More row is counted too: two users with more to come make 3 rows.
  int rows(FriendFollowerViewController& screen) { return screen.tableView->numberOfRowsInSection(0); }
  // Gives both kinds of list at least one entry: the other user in the own following list, the own
  // user among the other's followers. A failed ASSERT leaves only this helper, so the calling test
  // still goes on.
  void followOther() {
    bool done = false;
    auto target = std::make_shared<int>(0);
    // The client gets only a weak pointer to the target and the callback writes to a local, so
    // both must stay in scope until the wait below is over.
    auto client = TwitterClient::create(std::weak_ptr<void>(target), [&](TwitterClient&, TwitterClient::Result) { done = true; });
    client->friendship(other(), true);  // refused when already followed, which is as good
    ASSERT_TRUE(clock.runUntil([&] { return done; }, 30));
  }
};

TEST_F(FriendFollowerTest, FirstPageComesFromTheServiceAfterTheShortDelay) {
  followOther();
  for (bool isFollowers : {false, true}) {
    SCOPED_TRACE(isFollowers);
    auto screen = show(isFollowers ? other() : me(), isFollowers);
    EXPECT_EQ(screen->title(), isFollowers ? "Followers" : "Following");
    EXPECT_FALSE(screen->isBusy());
    clock.advance(0.1);
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(app.notice, "Loading");
    settle(*screen);
    EXPECT_EQ(app.notice, "");
    // Has to stop the test when the list is empty, because element 0 is read further down.
    ASSERT_FALSE(screen->friends().empty());
    // One page holds the whole list: its next cursor is 0 and no Load More row asks again.
    EXPECT_EQ(screen->page(), 0);
    EXPECT_FALSE(screen->hasMore());
    EXPECT_EQ(rows(*screen), static_cast<int>(screen->friends().size()));
    auto cell = screen->tableView->cellForRow(IndexPath::forRow(0, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->contentView()->viewWithTagAs<platform::ui::Label>(1)->text(),
              "@" + screen->friends()[0]["screen_name"].stringValue());
    EXPECT_NE(cell->contentView()->viewWithTag(200), nullptr);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(FriendFollowerTest, CursorsRunUntilAnEmptyPageOrACursorOfZero) {
  // The clock is not moved before the steps, so the first request stays pending and cannot mix its
  // users with the fed ones.
  auto screen = show(other(), true);
  struct Step {
    const char* label;
    TwitterClient::Result reply;
    int rows;
    bool hasMore;
    std::optional<long long> page;
  };
  const Step steps[] = {
      {"first page", page({"a", "bb"}, 5), 3, true, 5},
      {"next page", page({"ccc"}, 7), 4, true, 7},
      {"empty page removes Load More", page({}, 0), 3, false, 7},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    answer(*screen, step.reply);
    EXPECT_EQ(rows(*screen), step.rows);
    EXPECT_EQ(screen->hasMore(), step.hasMore);
    // The empty page carries cursor 0, yet page() stays at 7, the cursor of the last page that had
    // users.
    EXPECT_EQ(screen->page(), step.page);
  }
  // A page that names cursor 0 completes the list at once.
  screen->doRefresh();
  settle(*screen);
  answer(*screen, page({"a"}, 9));
  ASSERT_TRUE(screen->hasMore());
  answer(*screen, page({"dddd"}, 0));
  EXPECT_FALSE(screen->hasMore());
  // The refresh brought in however many users the service has, so the rows are compared with the
  // list's size and not with a fixed number.
  EXPECT_EQ(rows(*screen), static_cast<int>(screen->friends().size()));
}

TEST_F(FriendFollowerTest, AUserWhoFollowsNobodyShowsNoRows) {
  auto screen = show(other(), false);
  answer(*screen, page({}, 0));
  EXPECT_EQ(rows(*screen), 0);
  EXPECT_FALSE(screen->hasMore());
}

TEST_F(FriendFollowerTest, HostilePagesChangeNothing) {
  auto screen = show(other(), true);
  answer(*screen, page({"a", "bb"}, 5));
  struct Case {
    const char* label;
    TwitterClient::Result reply;
  };
  // Both malformed replies carry cursor 3, so a handler that stored the cursor before checking the
  // users would show 3 where 5 is expected.
  Dictionary notArray{{"users", "many"}, {"next_cursor", 3}};
  // The first element is a valid user; the page must be refused as a whole, or the count would
  // rise from 3 rows to 4.
  Dictionary notUsers{{"users", Array{user("x"), Value(3)}}, {"next_cursor", 3}};
  const Case cases[] = {
      {"users not an array", std::make_shared<Value>(notArray)},
      {"elements not dictionaries", std::make_shared<Value>(notUsers)},
      {"no next_cursor", page({"x"}, std::nullopt)},
      {"an array", std::make_shared<Value>(Array{})},
      {"nothing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    answer(*screen, c.reply);
    EXPECT_EQ(rows(*screen), 3);
    EXPECT_TRUE(screen->hasMore());
    EXPECT_EQ(screen->page(), 5);
  }
  TwitterClient failed(std::weak_ptr<void>(), nullptr);
  failed.setHasError(true);
  failed.setErrorDetail("Forbidden");
  screen->friendsDidReceive(failed, nullptr);
  EXPECT_EQ(app.notice, "Forbidden");
  EXPECT_EQ(rows(*screen), 3);
  clock.advance(2.0);
  EXPECT_EQ(app.notice, "");
}

TEST_F(FriendFollowerTest, PullRefreshesFromSixtyFivePoints) {
  auto screen = show(other(), true);
  clock.advance(0.1);
  // The first load has to be over before the drags, otherwise isBusy() could be true without any
  // pull.
  settle(*screen);
  struct Case {
    double offset;
    bool refreshes;
  };
  // The threshold includes 65 itself: a pull of 64.9 does nothing, one of exactly 65 starts the
  // refresh.
  for (const Case& c : {Case{-64.9, false}, Case{-65, true}}) {
    SCOPED_TRACE(c.offset);
    app.pullStates.clear();
    TestDriver::drag(*screen->tableView, {0, c.offset});
    EXPECT_EQ(screen->isBusy(), c.refreshes);
    EXPECT_EQ(screen->isReloading(), c.refreshes);
    if (c.refreshes) {
      EXPECT_EQ(screen->pullHeaderState(), FriendFollowerViewController::PullHeaderLoading);
      EXPECT_EQ(screen->tableView->contentInset().top, 60);
      settle(*screen);
      EXPECT_EQ(screen->pullHeaderState(), FriendFollowerViewController::PullHeaderNormal);
      EXPECT_EQ(screen->tableView->contentInset().top, 0);
      EXPECT_FALSE(screen->friends().empty());
    }
  }
}

TEST_F(FriendFollowerTest, RowsOpenTheOwnProfileOrAnotherUsers) {
  followOther();
  auto screen = show(other(), true);
  clock.advance(0.1);
  settle(*screen);
  const Array& users = screen->friends();
  auto own = std::find_if(users.begin(), users.end(), [&](const Value& u) { return u["screen_name"].stringValue() == me(); });
  ASSERT_NE(own, users.end());
  auto* navigation = screen->navigationController();
  // Rows follow the order of friends(), so the distance from the start is the row number.
  int ownRow = static_cast<int>(own - users.begin());
  ASSERT_TRUE(TestDriver::selectRow(*screen->tableView, IndexPath::forRow(ownRow, 0)));
  EXPECT_EQ(app.screensMade, std::vector<std::string>{"own profile"});
  EXPECT_EQ(navigation->topViewController()->title(), "own profile");
  navigation->popViewControllerAnimated(false);
  // The own user may be the only follower, in which case there is no second profile to open.
  if (users.size() > 1) {
    int otherRow = ownRow == 0 ? 1 : 0;
    ASSERT_TRUE(TestDriver::selectRow(*screen->tableView, IndexPath::forRow(otherRow, 0)));
    auto profile = std::dynamic_pointer_cast<ProfileLarge>(navigation->topViewController());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->theUserName(), users[otherRow]["screen_name"].stringValue());
    EXPECT_NE(profile->thisUser()->profileImageURL().text().find("_bigger"), std::string::npos);
  }
}

}  // namespace
}  // namespace veltrin::testing
