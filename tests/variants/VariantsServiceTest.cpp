// The mentions and favourites tabs against the stand-in service, signed in as its demo accounts.
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/variants/FavoritesView.h"
#include "Classes/variants/MentionsView.h"
#include "timeline/DemoSession.h"
#include "VariantsTestSupport.h"

namespace veltrin::testing {
namespace {

class VariantsServiceTest : public ScreenTestBase {
 protected:
  // An empty host makes the base leave the service address alone, so the session decides where
  // requests go. The clock starts at the present time instead of the base's fixed one.
  VariantsServiceTest() : ScreenTestBase("", static_cast<double>(std::time(nullptr))) {}
  void SetUp() override {
    ScreenTestBase::SetUp();
    // The session starts after the base has prepared its home, and before its first account name
    // is read for the shell.
    session.start(clock, api);
    shell.username = session.name(0);
  }
  // Screens are released while the session and the shells still exist, then the session stops, and
  // the base closes the database last.
  void TearDown() override {
    mentions.reset();
    favorites.reset();
    session.stop();
    ScreenTestBase::TearDown();
  }
  // Hides the base's version, hence the qualified call, and allows 30 seconds on the virtual clock
  // instead of 20.
  template <typename Screen>
  void settle(const std::shared_ptr<Screen>& screen) {
    ScreenTestBase::settle(screen, 30);
  }
  // Returns 0 when no reply came, so callers must check for 0 before using the ID. It is read from
  // the string field, which holds all 64 bits.
  std::uint64_t post(std::size_t as, const std::string& text) {
    auto reply = session.call(as, [&](TwitterClient& c) { c.post(text, 0); });
    return reply ? std::stoull((*reply)["id_str"].stringValue()) : 0;
  }

  DemoSession session;
  std::shared_ptr<MentionsView> mentions;
  std::shared_ptr<FavoritesView> favorites;
};

TEST_F(VariantsServiceTest, AMentionFromTheSecondAccountArrivesAndStaysWhenItsDeletionIsRefused) {
  mentions = MentionsView::create();
  mentions->view();
  settle(mentions);
  // The account may already have mentions, so the test compares with this size and not with a
  // fixed number.
  const auto before = variants.mentionList.size();
  const auto id = post(1, "hello @" + session.name(0) + " from the second account");
  ASSERT_NE(id, 0u);
  mentions->getTimeline();
  settle(mentions);
  ASSERT_GT(variants.mentionList.size(), before);
  EXPECT_EQ(variants.mentionList[0]->ID(), id);
  EXPECT_FALSE(variants.mentionList[0]->isRead());
  auto stored = shell.dbHandler().loadStoredMentions(session.name(0));
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored[0]->ID(), id);

  // Another user's status cannot be deleted: the row and its cache row stay.
  mentions->didSelectRow(*mentions->tableView, platform::ui::IndexPath::forRow(0, 0));
  mentions->deleteTweet();
  settle(mentions);
  EXPECT_EQ(variants.mentionList[0]->ID(), id);
  EXPECT_EQ(shell.dbHandler().loadStoredMentions(session.name(0))[0]->ID(), id);
  // The refusal must be told to the user, since the unchanged row alone would not show it.
  EXPECT_FALSE(shell.notices.empty());
}

TEST_F(VariantsServiceTest, AFavouriteMadeThroughTheServiceLeavesThroughThePane) {
  const auto id = post(1, "worth keeping");
  ASSERT_NE(id, 0u);
  int status = 0;
  // After this call, made with false, the status is among the account's favourites, as the first
  // load then confirms.
  session.call(0, [&](TwitterClient& c) { c.toggleFavorite(id, false); }, &status);
  ASSERT_EQ(status, 200);
  favorites = FavoritesView::create();
  favorites->view();
  settle(favorites);
  ASSERT_FALSE(variants.faveList.empty());
  EXPECT_EQ(variants.faveList[0]->ID(), id);
  EXPECT_EQ(shell.dbHandler().loadStoredFaves(session.name(0))[0]->ID(), id);

  shell.orientation = 1;
  putOnScreen(*favorites);
  favorites->didSelectRow(*favorites->tableView, platform::ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(ControlFinder::byImage(*favorites->sideStrip(), "sideIsFavedButton2.png").tap());
  settle(favorites);
  for (const auto& fave : variants.faveList) EXPECT_NE(fave->ID(), id);
  for (const auto& fave : shell.dbHandler().loadStoredFaves(session.name(0))) EXPECT_NE(fave->ID(), id);
  // Fetching again tells a removal at the service from a merely local one: had only the list and
  // the cache dropped the status, it would come back here.
  favorites->getTimeline();
  settle(favorites);
  for (const auto& fave : variants.faveList) EXPECT_NE(fave->ID(), id) << "the service dropped it too";
}

}  // namespace
}  // namespace veltrin::testing
