#pragma once
// One list's statuses, newest first, as a narrow table pushed from a user's lists or the lists overview:
// loaded when the view loads, refreshed by a pull, paged by a Load More row; a row opens the tweet.
// Nothing is stored.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListTableScreen.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "Classes/views/EmptyListWord.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace veltrin {

class ListStatusesViewController : public ListTableScreen {
 public:
  static constexpr double kPullThreshold = -65;
  static constexpr double kLoadingInset = 60;
  static constexpr double kLoadMoreHeight = 56;

  static std::shared_ptr<ListStatusesViewController> initWithList(std::shared_ptr<ListItem> list);
  ~ListStatusesViewController() override;

  void viewDidLoad() override;
  // Opens a new-tweet composer over the navigation controller; no control of the screen sends it.
  void composeMessage() { presentComposer(); }
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void reloadTable() { tableView->reloadData(); }
  // The index paths of the rows in sight.
  std::vector<IndexPath> getTableIndexes();
  // Marks every row read and removes the tab badge, then loads what is new; no control sends it.
  void doRefresh();
  void markAsRead();
  // Ends a pull refresh: the table's inset returns to zero over 5 s and the header to its normal state.
  void dataSourceDidFinishLoadingNewData();
  // An avatar in a 72 by 72 square with rounded corners, and an image over 48 on a side cut to 48 by 48.
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);
  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);
  void getTimeline();
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getOlderTweets();
  void olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result);
  // The short age of a creation time: "59 s", "1 h", "3 w", "months".
  static std::string getPostedTime(const std::string& createdAt);

  int numberOfRows(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void scrollViewDidScroll(platform::ui::ScrollView&) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;

  const std::shared_ptr<ListItem>& theListItem() const { return theListItem_; }
  bool isReloading() const { return _reloading; }

  std::shared_ptr<TwitterClient> twitterClient;
  int tweetsToLoad = 100;
  int page = 1;
  std::vector<std::shared_ptr<MyStatusMini>> listStatuses;
  // Made empty when the view loads; nothing here reads it.
  std::vector<std::shared_ptr<MyStatusMini>> filteredList;
  std::shared_ptr<PullRefreshNoTime> PullRefreshNoTimeView;
  std::shared_ptr<platform::ui::TableViewCell> loadMoreCell;
  std::shared_ptr<platform::ui::Label> lm;
  std::shared_ptr<platform::ui::ActivityIndicator> loadingmore;
  std::shared_ptr<platform::foundation::Timer> startTimer;
  // Over the empty list after a failed load, saying so until the service answers again.
  std::shared_ptr<EmptyListWord> failureWord;
  bool _reloading = false;

 protected:
  BarsOnShow barsOnShow() const override { return BarsOnShow::ThemedNavigationBar; }

 private:
  void sendListRequest(const TwitterClient::Params& params, void (ListStatusesViewController::*action)(TwitterClient&, TwitterClient::Result));
  std::vector<std::shared_ptr<MyStatusMini>> statusesOf(const TwitterClient::Result& result, bool* isList) const;
  void pageFailed(TwitterClient& client);
  void resetHeader(bool animated);

  std::shared_ptr<ListItem> theListItem_;
};

}  // namespace veltrin
