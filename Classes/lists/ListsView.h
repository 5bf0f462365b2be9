#pragma once
// The lists tab: the timeline screen over the statuses of one list picked in MyLists, kept only in
// memory, every status read, no gaps, no badge and no saved position; a Load More row pages older
// statuses and a pull asks for newer ones.
#include <memory>

#include "Classes/lists/ListsAppServices.h"
#include "Classes/lists/MyLists.h"
#include "Classes/timeline/PullHeaderView.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"

namespace veltrin {

class ListsView : public TimeLineView, public MyListsDelegate, public platform::ui::PopoverDelegate {
 public:
  static constexpr double kLoadMoreHeight = 60;
  static constexpr int kRefreshCount = 100;
  static constexpr int kOlderCount = 20;

  static std::shared_ptr<ListsView> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void changeAccounts();
  // Opens the picker when no list is shown.
  void firstLaunch();
  // Opens the picker in its popover, or closes it when it is up.
  void showTrends();
  void getListStatuses(const std::shared_ptr<ListItem>& list) override;
  void doRefresh();
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getOlderTweets();
  void olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result);

  int numberOfRows(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override {}
  void saveScrollPosition() override {}
  void scrollToSavedPosition() override {}

  std::shared_ptr<ListItem> theListItem;
  std::shared_ptr<platform::ui::Popover> popoverController;
  std::shared_ptr<platform::ui::BarButtonItem> bookmarkButton;
  std::shared_ptr<platform::ui::TableViewCell> loadMoreCell;
  std::shared_ptr<platform::ui::Label> lm;
  bool hasMore = false;

 protected:
  TimelineList& timelineList() override { return filteredList; }
  bool keepsGaps() const override { return false; }
  void loadNewest() override;

 private:
  std::shared_ptr<ListsView> me() { return std::static_pointer_cast<ListsView>(shared_from_this()); }
  bool isLoadMoreRow(int row) const { return !filteredList.empty() && row == static_cast<int>(filteredList.size()); }
  void pageFailed(TwitterClient& client);

  bool loadingView_ = false;
};

}  // namespace veltrin
