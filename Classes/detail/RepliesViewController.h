#pragma once
// A tweet's reply chain ("Conversation"): from the opened status upward, one status per request, listed
// oldest first with the opened status last. The walk ends at a status that replies to nothing, at a
// failure, at a status already in the chain, or after kMaximumChain statuses.
#include <memory>
#include <optional>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/detail/ReplyChainDelegate.h"
#include "Classes/detail/ScreenNotice.h"
#include "Classes/store/StatusRecord.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class FirstLastExampleTableViewCell;

class RepliesViewController : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr double kStartDelay = 0.1;
  static constexpr std::size_t kMaximumChain = 200;
  static constexpr const char* kLoadingError = "Error Loading!";
  // The tag of the Reply item in the navigation bar.
  static constexpr int kReplyItemTag = 9;

  RepliesViewController(std::shared_ptr<StatusRecord> status, std::weak_ptr<ReplyChainDelegate> delegate);
  ~RepliesViewController() override;

  // The opening tab, told of a tapped row; nullptr when it is gone.
  ReplyChainDelegate* delegate() const { return delegate_.lock().get(); }
  // A delegate made for this screen alone (a relay to the opening tab) lives as long as the screen.
  void keepDelegate(std::shared_ptr<ReplyChainDelegate> delegate) {
    delegate_ = delegate;
    keptDelegate_ = std::move(delegate);
  }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  // As a navigation controller's delegate: both of its bars shown, tinted in the dark look.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
  std::vector<platform::ui::IndexPath> getTableIndexes();
  void reloadTable();
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<StatusRecord>>& theTweets() const { return theTweets_; }
  bool isBusy() const { return twitterClient_ != nullptr; }

  // The spinner stands in the navigation bar until the first answer, then the Reply button.
  void doRefresh();
  void getTimeline(std::uint64_t statusID);
  void cancelConnection();
  // Replies to the opened status (the last row), whichever row is selected.
  void composeMessage();
  const std::shared_ptr<platform::ui::ActivityIndicator>& loading() const { return loading_; }

  // Rotation keeps the middle visible row of the last drag in place.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void performRotationActions();
  void performSecond();
  void scrollViewDidEndDragging(platform::ui::ScrollView& view, bool willDecelerate) override;
  void didReceiveMemoryWarning() override;
  const std::optional<platform::ui::IndexPath>& keptRow() const { return ip_; }

  // Row height of a status in the 540-wide popover.
  static double portraitHeight(const StatusRecord& status);
  // Fills a row for a status; every field, since rows are reused by avatar address.
  static void configure(FirstLastExampleTableViewCell& cell, const StatusRecord& status);
  // "59 s", "1 m", … "3 w", then "months".
  static std::string getPostedTime(long long seconds);

  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&,
                                                          const platform::ui::IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath& path) override;
  void didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath& path) override;

 protected:
  virtual void rowTapped(platform::ui::TableView& table, const platform::ui::IndexPath& path);
  std::weak_ptr<ReplyChainDelegate> delegate_;

 private:
  std::shared_ptr<ReplyChainDelegate> keptDelegate_;
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  bool inChain(std::uint64_t id) const;
  void showReplyButton();

  std::shared_ptr<platform::ui::TableView> tableView_;
  std::vector<std::shared_ptr<StatusRecord>> theTweets_;
  std::shared_ptr<TwitterClient> twitterClient_;
  ScreenNotice notice_;
  std::shared_ptr<platform::ui::ActivityIndicator> loading_;
  int midVis_ = 0;
  bool scrollToCellNotSet_ = true;
  std::optional<platform::ui::IndexPath> ip_;
};

}  // namespace veltrin
