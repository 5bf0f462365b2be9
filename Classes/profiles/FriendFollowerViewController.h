#pragma once
// The users a screen name follows ("Following") or who follow it ("Followers"), page by page with the
// service's cursors, a "Load More" row while more may come, pull-to-refresh, and a tap that opens the
// user's profile. The list lives in memory only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "ProfileNotice.h"
#include "ProfilePullHeader.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class FriendFollowerViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "FriendFollowerViewController";
  static constexpr double kRowHeight = 92;
  static constexpr double kPullThreshold = -65;
  static constexpr double kLoadingInset = 60;
  static constexpr double kFirstPageDelay = 0.1;
  static constexpr double kNoticeSeconds = 2.0;
  static constexpr int kLoadMoreLabelTag = 33;
  static constexpr int kLoadMoreSpinnerTag = 34;
  static constexpr int kNameTag = 4;
  static constexpr int kScreenNameTag = 1;
  static constexpr int kAvatarTagBase = 200;
  enum PullHeaderState : int { PullHeaderPulling = 0, PullHeaderNormal = 1, PullHeaderLoading = 2 };

  // initWithScreenName:isFollowers:
  static std::shared_ptr<FriendFollowerViewController> create(const std::string& screenName, bool isFollowers);
  FriendFollowerViewController();
  ~FriendFollowerViewController() override;
  static void registerInterfaceFile();

  std::shared_ptr<platform::ui::TableView> tableView;  // outlet

  const std::string& screenName() const { return screenName_; }
  void setScreenName(std::string name) { screenName_ = std::move(name); }
  bool isFollowers() const { return isFollowers_; }
  void setIsFollowers(bool followers) { isFollowers_ = followers; }
  bool isReloading() const { return pullHeader_.isReloading(); }
  void setReloading(bool reloading) { pullHeader_.setReloading(reloading); }
  bool hasMore() const { return hasMore_; }
  std::optional<std::int64_t> page() const { return page_; }
  const platform::foundation::Array& friends() const { return friends_; }
  bool isBusy() const { return twitterClient_ != nullptr; }
  int pullHeaderState() const { return pullHeader_.state(); }
  const std::shared_ptr<platform::ui::View>& pullRefreshHeader() const { return pullHeader_.view(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  void doRefresh();
  void dismissView();
  void friendsDidReceive(TwitterClient& client, TwitterClient::Result obj);
  void dataSourceDidFinishLoadingNewData();
  void showAlert(const std::string& text);
  void dismissAlert();

  // Table
  int numberOfSections(platform::ui::TableView&) override { return 1; }
  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;

 private:
  void sendPage(std::int64_t cursor);
  std::shared_ptr<platform::ui::TableViewCell> loadMoreRow(platform::ui::TableView& table);
  std::shared_ptr<platform::ui::TableViewCell> userRow(platform::ui::TableView& table, int row);
  void openProfile(const platform::foundation::Value& user);

  std::string screenName_;
  platform::foundation::Array friends_;
  bool isFollowers_ = false;
  bool hasMore_ = false;
  std::optional<std::int64_t> page_;
  std::shared_ptr<TwitterClient> twitterClient_;
  std::shared_ptr<platform::ui::ActivityIndicator> loadingmore_;
  std::shared_ptr<platform::ui::TableViewCell> loadMoreCell_;
  std::shared_ptr<platform::ui::Label> lm_;
  ProfilePullHeader pullHeader_;
  std::shared_ptr<platform::foundation::Timer> firstPageTimer_;
  ProfileNotice notice_;
};

}  // namespace veltrin
