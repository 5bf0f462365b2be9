#include <gtest/gtest.h>

#include "Classes/timeline/TimeLineView.h"
#include "RealTabsTest.h"
#include "platform/ui/TabBarItem.h"
#include "support/controls/ControlFinder.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {
namespace {

std::string mentionJSON(std::uint64_t id) {
  return "{\"id_str\":\"" + std::to_string(id) + "\",\"text\":\"@ann hello " + std::to_string(id) +
         "\",\"created_at\":\"Tue Feb 02 10:00:00 +0000 2010\",\"favorited\":false,\"source\":\"web\","
         "\"in_reply_to_status_id_str\":null,\"user\":{\"id_str\":\"43\",\"screen_name\":\"carol\",\"name\":\"Carol\","
         "\"profile_image_url\":\"\",\"created_at\":\"Mon Jan 01 00:00:00 +0000 2007\"}}";
}

// The service's timelines are answered in-process.
class UnreadAtLaunchTest : public RealTabsTest {
 protected:
  std::optional<std::string> badge(int tab) { return tabs().viewControllers().at(tab)->tabBarItem()->badgeValue(); }
  std::size_t marksShown() {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    return ControlFinder::all(*delegate->window(), ControlFinder::Query::image("isUnread.png")).size();
  }

  ScriptedReplies home{"home_timeline"};
  ScriptedReplies mentions{"mentions"};
  ScriptedReplies messages{"direct_messages"};
};

TEST_F(UnreadAtLaunchTest, TheLaunchRefreshBadgesMentionsAndUnreadRowsShowTheirMarkInTheLightLook) {
  seedAccounts({"ann"});
  seedStoredRows("ann", 30);
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults().setInteger(1, SettingsKeys::theme);
  defaults().setInteger(3, SettingsKeys::refreshMode);
  defaults().setInteger(0, SettingsKeys::lastTabBarVisited);
  // Two new mentions above the stored 5002 and 5001; the last entry is the overlap marker.
  mentions.reply("[" + mentionJSON(5004) + "," + mentionJSON(5003) + "," + mentionJSON(5001) + "]");
  launch();
  ASSERT_TRUE(clock.runUntil([&] { return badge(1).has_value(); }, 20)) << "the mentions tab was never badged";
  EXPECT_EQ(badge(1), "2");

  // The home tab shows: every unread row in sight carries the unread mark.
  EXPECT_GE(marksShown(), 5u);

  // Opening the mentions tab counts its unread rows never drawn, then marks those it shows.
  ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), 1));
  EXPECT_GT(marksShown(), 0u);
}

TEST_F(UnreadAtLaunchTest, TheHomeTabIsBadgedWithTheStoredUnreadStatusesReadAfterItFirstAppeared) {
  seedAccounts({"ann"});
  seedStoredRows("ann", 30);
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults().setInteger(6, SettingsKeys::refreshMode);  // no refresh: the badge comes from the stored rows alone
  defaults().setInteger(0, SettingsKeys::lastTabBarVisited);
  launch();
  // The home tab shows before the stored statuses are read on their own thread.
  ASSERT_TRUE(clock.runUntil([&] { return delegate->statuses().size() == 30; }, 20)) << "the stored statuses never arrived";
  ASSERT_TRUE(clock.runUntil([&] { return badge(0).has_value(); }, 5)) << "the home tab was never badged";
  auto* home = dynamic_cast<TimeLineView*>(tabs().viewControllers().at(0).get());
  ASSERT_NE(home, nullptr);
  EXPECT_GT(home->unReadCount, 0);
  EXPECT_EQ(badge(0), std::to_string(home->unReadCount));
  // The first row shows in the pane from the start, which reads it.
  ASSERT_NE(home->activeStatus, nullptr);
  EXPECT_EQ(home->activeStatus, delegate->statuses().front());
  EXPECT_TRUE(home->activeStatus->isRead());
  EXPECT_EQ(home->unReadCount + static_cast<int>(home->unreadBuffer.size()) + 1, 30)
      << "every stored unread status is counted once: in the badge, drawn and waiting to be marked, or in the pane";
}

}  // namespace
}  // namespace veltrin::testing
