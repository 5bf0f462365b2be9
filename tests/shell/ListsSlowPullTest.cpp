// A pull on the lists tab that the service answers slowly, by a finger on the program's window: the header
// says "Loading..." until the answer, which closes it whatever its timing, and the first row comes back
// to the top of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FingerPull.h"
#include "StandInLists.h"
#include "platform/ui/Label.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Rect;

// Every label under `view` whose text shows.
void collectPullTexts(const platform::ui::View& view, std::vector<std::string>& texts) {
  if (view.isHidden()) return;
  if (auto* label = dynamic_cast<const platform::ui::Label*>(&view); label && !label->text().empty())
    texts.push_back(label->text());
  for (const auto& sub : view.subviews()) collectPullTexts(*sub, texts);
}

class ListsSlowPullTest : public StandInListsTest {
 protected:
  // How much of the pull header shows in the program's window above the first row.
  double headerShown(const ListsView& lists) {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const auto& table = *lists.tableView;
    const Rect header = lists.PullRefreshNoTimeView->convertRectToView(lists.PullRefreshNoTimeView->bounds(), nullptr);
    const Rect shown = table.convertRectToView(table.bounds(), nullptr);
    return std::max(0.0, std::min(header.maxY(), shown.maxY()) - std::max(header.minY(), shown.minY()));
  }
  std::vector<std::string> headerTexts(const ListsView& lists) {
    std::vector<std::string> texts;
    collectPullTexts(*lists.PullRefreshNoTimeView, texts);
    return texts;
  }
};

TEST_F(ListsSlowPullTest, ASlowAnswerClosesTheHeader) {
  ASSERT_TRUE(slowFirstList(2500)) << "the demo account owns no list";
  launchAsDemo();
  auto lists = pickFirstList();
  ASSERT_NE(lists, nullptr);
  ASSERT_TRUE(realTime.runUntil([&] { return !lists->twitterClient; }, 30));
  ASSERT_FALSE(lists->filteredList.empty()) << "the list has statuses";
  settleNotices();
  ASSERT_EQ(headerShown(*lists), 0);

  // A finger presses on the rows, pulls them down past the threshold and lets go.
  auto& table = *lists->tableView;
  FingerPull finger(table);
  ASSERT_LT(table.contentOffset().y, TimeLineView::kPullThreshold);
  finger.release();
  ASSERT_TRUE(lists->twitterClient) << "letting go refreshes";
  // The rows glide back to the open header long before the answer.
  realTime.advance(platform::ui::ScrollView::kDecelerationDuration + 0.1);
  ASSERT_TRUE(lists->twitterClient) << "the answer came before the rows came to rest";
  EXPECT_EQ(headerTexts(*lists), std::vector<std::string>{"Loading..."});
  EXPECT_DOUBLE_EQ(table.contentInset().top, TimeLineView::kLoadingInset);
  EXPECT_DOUBLE_EQ(headerShown(*lists), TimeLineView::kLoadingInset);

  ASSERT_TRUE(realTime.runUntil([&] { return !lists->twitterClient; }, 30));
  realTime.advance(0.3);  // the inset's way back
  EXPECT_EQ(lists->PullRefreshNoTimeView->state(), PullHeaderNormal);
  EXPECT_EQ(headerTexts(*lists), std::vector<std::string>{"Pull down to refresh..."});
  EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
  EXPECT_EQ(headerShown(*lists), 0) << "the header stays open above the first row";
  realTime.advance(30);
  EXPECT_EQ(headerShown(*lists), 0);
  EXPECT_FALSE(lists->isReloading());
}

}  // namespace
}  // namespace veltrin::testing
