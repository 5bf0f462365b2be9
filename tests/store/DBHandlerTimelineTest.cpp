// The timeline cache: round trips of the home timeline, mentions and favourites with gap rows and
// retweets, the marks, deletions and house cleaning, and sharing the connection with a loader thread.
#include <thread>

#include "DBHandlerTestSupport.h"

namespace veltrin::testing {
namespace {

// Returns the ids in list order, so one vector comparison checks which rows came back and how they
// were sorted.
std::vector<std::uint64_t> ids(const TimelineList& list) {
  std::vector<std::uint64_t> out;
  for (const auto& status : list) out.push_back(status->ID());
  return out;
}

// A gap row is a MyStatus carrying only an id, with isFave() at -1. The pointer form goes straight
// into the delegate's lists, and the store calls dereference it.
std::shared_ptr<MyStatus> gapRow(std::uint64_t id) { return std::make_shared<MyStatus>(MyStatus::initForGap(id)); }

TEST_F(DBHandlerTest, HomeRoundTripKeepsTheFieldsAndLoadsTheNewest50) {
  // Decoding this once turns &lt; into < and &amp;amp; into &amp;. A second decoding on loading
  // would turn that &amp; into a bare &, which the text comparison below would catch. The quotes,
  // emoji and other non-ASCII characters must pass through the SQL unchanged.
  const std::string odd = "it's \"quoted\" — a &lt; b &amp;amp; c 🎉 ñ 漢字";
  handler->startTransaction();
  for (std::uint64_t id = 1; id <= 60; ++id) handler->storeTweet("ann", MyStatus(serviceStatus(id, "tweet " + std::to_string(id))));
  MyStatus plain(serviceStatus(40, odd));
  // Id 40 is already stored by the loop, so this second store has to replace that row. Were both
  // kept, the duplicate would use up one of the 50 places and the list would end at 13 instead of
  // 12.
  handler->storeTweet("ann", plain);
  Value inner = serviceStatus(61, "retweeted text", "carl");
  // The row is filed under the retweet's own id, 62. The inner status 61 gets no row of its own.
  handler->storeTweet("ann", MyStatus(serviceRetweet(62, inner, "ann")));
  // 500 is higher than all of ann's ids, so it would come first in her list if loading ignored the
  // account name.
  handler->storeTweet("other", MyStatus(serviceStatus(500, "someone else's")));
  handler->commitTransaction();

  handler->getStoredTweets("ann");
  // Ann has 61 rows, 1 to 60 and 62. The newest 50 are 62 followed by 60 down to 12, which is 1 +
  // 49.
  ASSERT_EQ(delegate.home.size(), 50u);
  EXPECT_EQ(delegate.home[0]->ID(), 62u);
  EXPECT_EQ(delegate.home.back()->ID(), 12u);

  auto restoredPlain = std::find_if(delegate.home.begin(), delegate.home.end(), [&](auto& s) { return s->ID() == 40u; });
  ASSERT_NE(restoredPlain, delegate.home.end());
  const MyStatus& p = **restoredPlain;
  EXPECT_EQ(p.tweetText(), plain.tweetText());  // decoded once, not again
  EXPECT_EQ(p.tweetText().text(), "it's \"quoted\" — a < b &amp; c 🎉 ñ 漢字");
  EXPECT_EQ(p.screenname().text(), "alice");
  EXPECT_EQ(p.name().text(), "Alice A.");
  EXPECT_EQ(p.statSource().text(), "<a href=\"http://x\">web</a>");
  EXPECT_EQ(p.userLocation().text(), "Paris");
  EXPECT_EQ(p.sinceTime().text(), "Tue Feb 02 10:00:00 +0000 2010");
  EXPECT_EQ(p.followerNumber(), 10);
  EXPECT_EQ(p.followingNumber(), 20);
  EXPECT_EQ(p.isVerified(), 1);
  EXPECT_EQ(p.lat(), plain.lat());
  EXPECT_EQ(p.longt(), plain.longt());
  EXPECT_FALSE(p.isRT());

  // Author and text come from the inner status by carl, while ann, who retweeted it, is kept only
  // in retweetedBy and the retweet image.
  const MyStatus& rt = *delegate.home[0];
  EXPECT_TRUE(rt.isRT());
  EXPECT_EQ(rt.screenname().text(), "carl");
  EXPECT_EQ(rt.retweetedBy().text(), "ann");
  EXPECT_EQ(rt.rtImageUrl().text(), "http://img/rt.png");
  EXPECT_EQ(rt.tweetText().text(), "retweeted text");
}

TEST_F(DBHandlerTest, IdsAbove2To63ComeBackExactly) {
  // Both ids are above 9223372036854775807, the largest integer SQLite can hold, because its
  // integers are signed 64-bit. The same bits read as signed make bigID -616, so the conversion
  // must be undone on loading and also match when a row is looked up by id.
  const std::uint64_t bigID = 18446744073709551000ull, replyID = 9223372036854775809ull;
  Value status = serviceStatus(bigID, "big");
  status.asDictionary()->set("in_reply_to_status_id_str", std::to_string(replyID));
  handler->storeTweet("big", MyStatus(status));
  handler->storeFave("big", MyStatus(status));
  TimelineList home = handler->loadStoredTweets("big");
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0]->ID(), bigID);
  EXPECT_EQ(home[0]->inreplyToID(), replyID);
  // deleteFave takes no account name and works on the active account's rows, so the account must
  // be made active first.
  delegate.active = "big";
  handler->deleteFave(bigID);
  EXPECT_TRUE(handler->loadStoredFaves("big").empty());
}

TEST_F(DBHandlerTest, AStatusWithoutTextIsStillStored) {
  Value status = serviceStatus(3, "x");
  status.asDictionary()->remove("text");
  status.asDictionary()->remove("source");
  handler->storeTweet("ann", MyStatus(status));
  // In SQL a NULL never equals '', so a count of 1 shows that the absent text and source were
  // written as empty strings and not as NULL.
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE id = 3 AND status_text = '' AND status_source = ''"), 1);
}

// A gap row's id is one above the status it belongs under. Sorted by id alone, 91 would come
// before 90, so loading has to move it below. A gap is dropped when its status is not in the list,
// as with 205, which would need 204, or when no older status follows, as with 71 below 70.
TEST_F(DBHandlerTest, GapRowsComeBackDirectlyBelowTheStatusTheyWereMadeUnder) {
  for (std::uint64_t id : {100, 90, 80, 70}) handler->storeTweet("ann", MyStatus(serviceStatus(id, "s")));
  handler->storeTweet("ann", *gapRow(91));  // a refresh ended at 90: the gap below it
  handler->storeTweet("ann", *gapRow(71));  // below the oldest: nothing to load into it
  handler->storeTweet("ann", *gapRow(205));  // above everything
  TimelineList home = handler->loadStoredTweets("ann");
  EXPECT_EQ(ids(home), (std::vector<std::uint64_t>{100, 90, 91, 80, 70}));
  // The -1 in isFave() survives the round trip; it is what tells a gap row from a real status.
  EXPECT_EQ(home[2]->isFave(), -1);

  handler->storeMention("ann", MyStatus(serviceStatus(10, "m")));
  // Stored before status 5 exists, yet it comes back between 10 and 5: placement is worked out on
  // loading, not from the order of the stores.
  handler->storeMention("ann", *gapRow(11));
  handler->storeMention("ann", MyStatus(serviceStatus(5, "m")));
  EXPECT_EQ(ids(handler->loadStoredMentions("ann")), (std::vector<std::uint64_t>{10, 11, 5}));

  // A list of one gap row ends empty.
  handler->storeTweet("solo", *gapRow(1));
  EXPECT_TRUE(handler->loadStoredTweets("solo").empty());
}

TEST_F(DBHandlerTest, ReadMarksComeBackAndFavouritesAreAlwaysRead) {
  MyStatus read(serviceStatus(1, "read"));
  read.setToRead(true);
  // Only r_c is set on this one, never setToRead, yet it comes back from the home timeline as
  // read. Either mark is enough.
  MyStatus seen(serviceStatus(2, "seen"));
  seen.setR_c(1);
  MyStatus unread(serviceStatus(3, "unread"));
  for (const MyStatus* status : {&read, &seen, &unread}) {
    handler->storeTweet("ann", *status);
    handler->storeFave("ann", *status);
  }
  TimelineList home = handler->loadStoredTweets("ann");
  ASSERT_EQ(home.size(), 3u);
  // Home is newest first, so index 0 is status 3 (unread), 1 is status 2 (seen) and 2 is status 1
  // (read).
  EXPECT_FALSE(home[0]->isRead());
  EXPECT_EQ(home[0]->r_c(), 0);
  EXPECT_TRUE(home[1]->isRead());
  EXPECT_EQ(home[1]->r_c(), 1);
  EXPECT_TRUE(home[2]->isRead());

  // Favourites: every row in the order last written, read.
  handler->storeFave("ann", read);
  handler->getStoredFaves("ann");
  // Storing status 1 again moves it behind 2 and 3 without leaving a second row, hence 2, 3, 1
  // where the first round had written 1, 2, 3.
  EXPECT_EQ(ids(delegate.faves), (std::vector<std::uint64_t>{2, 3, 1}));
  for (const auto& fave : delegate.faves) EXPECT_TRUE(fave->isRead() && fave->r_c() == 1);
}

TEST_F(DBHandlerTest, MentionsHaveNoRetweetShape) {
  Value inner = serviceStatus(1, "inner", "carl");
  handler->storeMention("ann", MyStatus(serviceRetweet(2, inner, "ann")));
  // Ids 10 to 69 make sixty mentions, more than the fifty that a load hands to the delegate, so
  // the newest, 69, must lead and the oldest must fall away.
  for (std::uint64_t id = 10; id < 70; ++id) handler->storeMention("ann", MyStatus(serviceStatus(id, "m")));
  handler->getStoredMentions("ann");
  EXPECT_EQ(delegate.mentionList.size(), 50u);
  EXPECT_EQ(delegate.mentionList.front()->ID(), 69u);
  TimelineList all = handler->loadStoredMentions("ann");
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](auto& s) { return s->isRT(); }));
}

TEST_F(DBHandlerTest, MarksReachTheStoredRows) {
  MyStatus status(serviceStatus(7, "s"));
  for (const char* account : {"ann", "bea"}) {
    handler->storeTweet(account, status);
    handler->storeMention(account, status);
  }
  // This mark is given an account, so bea's row for the same status stays unread.
  handler->markTweetAsRead(status, "ann");
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE isread = 1 AND accountusername = 'ann'"), 1);
  // The variant taking the id as text has no account argument and marks the mention for both
  // accounts, hence 2.
  handler->markMentionAsRead2("7");
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedmentions WHERE isread = 1"), 2);

  handler->storeTweet("ann", *gapRow(8));
  // setFavorite works on the active account's rows. Without this line it would touch nothing, and
  // the check that the gap keeps its -1 would prove nothing.
  delegate.active = "ann";
  handler->setFavorite(8, 1);
  EXPECT_EQ(cacheScalar("SELECT favorited FROM storedtweets WHERE id = 8"), -1);

  // Deleting a gap removes the gap row only.
  handler->deleteGapTweet(7);
  // A real status holds id 7 in both accounts, and neither row may go when a gap of that id is
  // deleted.
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE id = 7"), 2);
  handler->deleteGapTweet(*gapRow(8));
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE id = 8"), 0);
  // No account is passed: the home rows of status 7 go for ann and bea alike.
  handler->clearOldAccountTweets(7);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE id = 7"), 0);
  EXPECT_GT(cacheScalar("SELECT count(*) FROM storedmentions WHERE id = 7"), 0);  // other tables keep theirs
  handler->deleteMention(7);
  // Counts cannot be negative, so a sum of 0 means both tables are empty. deleteMention therefore
  // removed the mention from both accounts.
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets") + cacheScalar("SELECT count(*) FROM storedmentions"), 0);
}

// Two accounts that both hold a status: what the active one does to its favourite leaves the other's
// rows as they were, so switching accounts shows each its own stars and Favorites.
TEST_F(DBHandlerTest, FavouriteMarksAndDeletionsStayWithTheActiveAccount) {
  MyStatus status(serviceStatus(7, "s"));
  for (const char* account : {"ann", "bea"}) {
    handler->storeTweet(account, status);
    handler->storeMention(account, status);
    handler->storeFave(account, status);
  }
  using Marks = std::pair<long long, long long>;  // home, mentions
  // Reads one account's favorited values for status 7 from both tables, so each check covers home
  // and mentions together.
  auto marks = [this](const char* account) {
    const std::string who = std::string("accountusername = '") + account + "' AND id = 7";
    return Marks(cacheScalar("SELECT favorited FROM storedtweets WHERE " + who),
                 cacheScalar("SELECT favorited FROM storedmentions WHERE " + who));
  };
  // No active account: nothing is marked.
  handler->markAsFaved(status);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE favorited = 1"), 0);

  delegate.active = "bea";
  handler->markAsFaved(status);
  EXPECT_EQ(marks("bea"), Marks(1, 1));
  EXPECT_EQ(marks("ann"), Marks(0, 0));
  // Both accounts must hold the star before bea's is cleared. Otherwise ann's marks would be 0
  // anyway, and a clear that spilled over to her rows would go unseen.
  delegate.active = "ann";
  handler->markAsFaved(status);
  delegate.active = "bea";
  handler->setFavorite(7, 0);
  EXPECT_EQ(marks("bea"), Marks(0, 0));
  EXPECT_EQ(marks("ann"), Marks(1, 1));
  EXPECT_EQ(handler->loadStoredTweets("ann").at(0)->isFave(), 1);
  EXPECT_EQ(handler->loadStoredTweets("bea").at(0)->isFave(), 0);

  // The active account is still bea, so only her favourite goes and ann's stays.
  handler->deleteFave(7);
  EXPECT_TRUE(handler->loadStoredFaves("bea").empty());
  EXPECT_EQ(ids(handler->loadStoredFaves("ann")), std::vector<std::uint64_t>{7});
}

TEST_F(DBHandlerTest, HouseCleaningKeepsEachAccountsNewest300) {
  StatusColumns row;
  row.status_text = "t";
  handler->startTransaction();
  for (std::uint64_t i = 1; i <= 1500; ++i) {
    // Ann gets the even ids 2 to 3000 and bea the odd ids 3 to 3001. A trim that counted rows of
    // both accounts together would leave about 150 of each instead of 300 of one.
    row.id = i * 2;  // ann's ids interleave with bea's
    handler->storeTweet("ann", row);
    handler->storeMention("ann", row);
    row.id = i * 2 + 1;
    handler->storeTweet("bea", row);
  }
  handler->commitTransaction();

  handler->houseCleaning("ann");  // nothing in memory: nothing trimmed
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets"), 3000);

  // A single row in the delegate's home list is enough to let the home table be trimmed. The
  // mention list is still empty, so the stored mentions keep all 1500 rows.
  delegate.home.push_back(gapRow(1));
  handler->houseCleaning("ann");
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE accountusername = 'ann'"), 300);
  // Keeping 300 of 1500 leaves i from 1201 to 1500, so the lowest id left is 2 * 1201 = 2402.
  EXPECT_EQ(cacheScalar("SELECT min(id) FROM storedtweets WHERE accountusername = 'ann'"), 2 * 1201);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE accountusername = 'bea'"), 1500);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedmentions"), 1500);

  // Now both lists have a row. The call for bea trims her home rows, and the one for ann brings
  // her mentions down to 300; bea has no mentions stored.
  delegate.mentionList.push_back(gapRow(1));
  handler->houseCleaning("bea");
  handler->houseCleaning("ann");
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE accountusername = 'bea'"), 300);
  EXPECT_EQ(cacheScalar("SELECT max(id) FROM storedtweets WHERE accountusername = 'bea'"), 3001);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedmentions"), 300);
}

TEST_F(DBHandlerTest, ALoaderThreadAndMainThreadStoresShareTheConnectionWithoutLoss) {
  for (std::uint64_t id = 1; id <= 50; ++id) handler->storeTweet("ann", MyStatus(serviceStatus(id, "first")));
  std::atomic<bool> done{false};
  // The loader only counts loads that come up short. The count is checked after the join, on the
  // main thread.
  std::atomic<int> shortLoads{0};
  std::thread loader([&] {
    // The loop ends only once done is set, so the main thread must set it before joining or the
    // join would wait for ever.
    while (!done) {
      TimelineList fresh = handler->loadStoredTweets("ann");
      DBHandlerUpdate::StoredMessages messages = handler->loadStoredDMs("ann");
      // Ann has at least 50 rows throughout and a load returns the newest 50, so another size
      // means that a load was disturbed by the stores running beside it.
      if (fresh.size() != 50) ++shortLoads;
    }
  });
  StatusColumns row;
  row.status_text = "more";
  for (int batch = 0; batch < 20; ++batch) {
    handler->startTransaction();
    for (int i = 0; i < 20; ++i) {
      // Twenty batches of twenty give the ids 1000 to 1399, each used once, so no store replaces
      // an earlier row.
      row.id = 1000 + batch * 20 + i;
      handler->storeTweet("ann", row);
      handler->markTweetAsRead2(std::to_string(row.id));
    }
    handler->commitTransaction();
  }
  done = true;
  loader.join();
  EXPECT_EQ(shortLoads, 0);
  // Each of the 400 new rows was marked and the first fifty never were, so a lower count would
  // mean that a store or a mark was lost.
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE isread = 1"), 400);
}

}  // namespace
}  // namespace veltrin::testing
