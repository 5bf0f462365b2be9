// The home timeline against the stand-in service, signed in by xAuth as its demo account.
#include <gtest/gtest.h>

#include "ServiceTimelineFixture.h"

namespace veltrin::testing {
namespace {

class TimelineServiceTest : public ServiceTimelineTest {};

TEST_F(TimelineServiceTest, RefreshOlderPageAndAvatarsFromTheService) {
  shell.pageSize = 50;
  screen = TimeLineView::create();
  screen->view();  // loading refreshes: the list is empty, so only the count goes out
  settle();
  ASSERT_FALSE(shell.list.empty());
  EXPECT_LE(shell.list.size(), 50u);
  for (std::size_t i = 1; i < shell.list.size(); ++i) EXPECT_GT(shell.list[i - 1]->ID(), shell.list[i]->ID());
  EXPECT_EQ(shell.dbHandler().loadStoredTweets(shell.username).size(), std::min<std::size_t>(shell.list.size(), 50));
  EXPECT_EQ(shell.sounds, 1);

  // Nothing newer: nothing changes.
  const auto rows = rowsOf(shell.list);
  screen->getTimeline();
  settle();
  EXPECT_EQ(rowsOf(shell.list), rows);

  // An older page extends the list downwards, read and unstored.
  const auto lowest = shell.list.back()->ID();
  screen->getOlderTweets();
  settle();
  if (shell.list.size() > rows.size()) {
    EXPECT_LT(shell.list[rows.size()]->ID(), lowest);
    EXPECT_TRUE(shell.list.back()->isRead());
  }

  // The rows on screen get their avatars from the service's image paths.
  screen->tableView->setFrame(platform::ui::Rect(0, 44, 768, 911));
  screen->tableView->reloadData();
  screen->loadImagesForOnscreenRows();
  ASSERT_TRUE(clock.runUntil([&] { return shell.images.count(shell.list[0]->pImageURL().text()) > 0; }, 30));
  EXPECT_EQ(shell.images.at(shell.list[0]->pImageURL().text())->pixelWidth(), 72);
}

TEST_F(TimelineServiceTest, APageTooSmallLeavesAGapThatItsTapFills) {
  screen = TimeLineView::create();
  screen->view();
  settle();
  ASSERT_GE(shell.list.size(), 2u);
  const auto oldTop = shell.list[0]->ID();
  for (int i = 1; i <= 5; ++i) postAsFollowed("gap test " + std::to_string(i));

  // Three of the five come back: the oldest of them is dropped and a gap row goes below the other two.
  shell.pageSize = 3;
  screen->getTimeline();
  settle();
  ASSERT_GE(shell.list.size(), 3u);
  EXPECT_EQ(shell.list[0]->tweetText().text(), "gap test 5");
  EXPECT_EQ(shell.list[1]->tweetText().text(), "gap test 4");
  ASSERT_EQ(shell.list[2]->isFave(), -1);
  EXPECT_EQ(shell.list[2]->ID(), shell.list[1]->ID() + 1);
  EXPECT_EQ(shell.list[3]->ID(), oldTop);
  auto stored = shell.dbHandler().loadStoredTweets(shell.username);
  ASSERT_GE(stored.size(), 3u);
  EXPECT_EQ(stored[2]->isFave(), -1) << "the gap row is stored with its statuses";

  // The tap loads the hole and closes it at the old top.
  screen->tableView->setContentOffset({0, 0});
  screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(2, 0));
  settle();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shell.list[static_cast<std::size_t>(i)]->tweetText().text(), "gap test " + std::to_string(5 - i));
  EXPECT_EQ(shell.list[5]->ID(), oldTop);
  for (const auto& status : shell.list) EXPECT_NE(status->isFave(), -1);
  for (const auto& status : shell.dbHandler().loadStoredTweets(shell.username)) EXPECT_NE(status->isFave(), -1);
}

}  // namespace
}  // namespace veltrin::testing
