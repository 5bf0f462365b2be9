#pragma once
// The lists tab: the timeline screen over the statuses of one list picked in MyLists, kept only in
// memory, every status read, no gaps, no badge and no saved position; a Load More row pages older
// statuses and a pull asks for newer ones.
#include <memory>
#include <string>

#include "Classes/lists/ListsAppServices.h"
#include "Classes/lists/MyLists.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "Classes/variants/LoadMoreTimelineView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"

namespace veltrin {

class ListsView : public LoadMoreTimelineView, public MyListsDelegate {
 public:
  static constexpr int kRefreshCount = 100;

  static std::shared_ptr<ListsView> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Opens the picker a launch asked for before the lists button was on the screen.
  void viewDidAppear(bool animated) override;
  void setTheme() override;
  void changeAccounts() override;
  // Closes a visible popover and opens the composer, leaving a visible sheet up.
  void newTweet() override;
  // The author's profile by screen name, or the user's own.
  void showActiveP() override;
  using TimeLineView::showProfile;
  // The profile of `screenName` in a form sheet.
  void showProfile(const std::string& screenName);
  // A visible sheet goes first.
  void scrollTableToTop() override;
  // Ends a pull: the plain header rests and the table's inset closes slowly.
  void dataSourceDidFinishLoadingNewData() override;
  // No search filter, no drafts, no delete action, no mark-all.
  Controls controls() const override { return {false, false, false, false}; }
  // Opens the picker when no list is shown; before the tab is on the screen (a launch on it), once it is,
  // so that the picker points at the lists button and takes the screen's height.
  void firstLaunch();
  // Opens the picker in its popover, or closes it when it is up.
  void showTrends();
  void getListStatuses(const std::shared_ptr<ListItem>& list) override;
  void doRefresh() override;
  void handleTabBarAction() override {}
  void startLoading() override {}
  void autoRefresh() override {}
  // Drops the views, the header and the statuses; the list picked stays.
  void viewDidUnload() override;
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getOlderTweets() override;
  void olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result);
  // The pull follows the header without a last-refresh line.
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;

  int numberOfRows(platform::ui::TableView&, int section) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void saveScrollPosition() override {}
  void scrollToSavedPosition() override {}

  std::shared_ptr<ListItem> theListItem;
  // The lists button: the image button b1 in a bar item.
  std::shared_ptr<platform::ui::Button> b1;
  std::shared_ptr<platform::ui::BarButtonItem> bookmarkButton;
  // The pull-to-refresh header; the table holds it once added.
  std::shared_ptr<PlainPull> PullRefreshNoTimeView;

 protected:
  TimelineList& timelineList() override { return filteredList; }
  bool keepsGaps() const override { return false; }
  bool usesRefreshHeader() const override { return false; }
  bool rowsShowRetweeterAvatar() const override { return false; }
  void loadNewest() override;
  // List statuses live in memory only.
  void storeFavourite(std::uint64_t, int) override {}
  std::optional<std::string> mailSubjectName(const MyStatus&) const override { return std::nullopt; }
  std::optional<std::string> mailBoxName(const MyStatus& status, bool fromRow) const override;
  // A TweetPhoto link opens as any web link; photos keep their portrait place in either orientation.
  bool routesTweetPhoto() const override { return false; }
  int photoOrientation() const override { return 0; }

 private:
  std::shared_ptr<ListsView> me() { return std::static_pointer_cast<ListsView>(shared_from_this()); }

  // Back to the resting look after a refresh ended or was refused.
  void restHeader();
  // Closes a header the table holds open: its inset, and rows pulled down past their top.
  void closeHeader();
  // A view built again shows the statuses a reply brought while it was away.
  void showKeptList();

  bool loadingView_ = false;
  bool pickerAwaitsScreen_ = false;
};

}  // namespace veltrin
