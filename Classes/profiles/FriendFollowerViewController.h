/*
 * Declares a table screen whose rows mirror friends_, plus one trailing row while hasMore_ is set.
 * create fills in the name and the direction before the view loads. The setters change only their
 * field, so a list already shown stays as it is until doRefresh runs. Paging state lives in page_
 * and hasMore_, which change together with the rows.
 */
#pragma once
// The users a screen name follows ("Following") or who follow it ("Followers"), page by page with the
// service's cursors, a "Load More" row while more may come, pull-to-refresh, and a tap that opens the
// user's profile. The list lives in memory only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ProfileListController.h"
#include "ProfileNotice.h"
#include "platform/foundation/Value.h"

namespace veltrin {

// Instances must be owned by a shared_ptr, since sendPage hands a shared reference to the client
// for the callback.
class FriendFollowerViewController : public ProfileListController {
 public:
  static constexpr const char* kInterfaceFile = "FriendFollowerViewController";
  // The avatar's 72 points with 10 above and 10 below.
  static constexpr double kRowHeight = 92;
  static constexpr double kPullThreshold = -65;
  static constexpr double kLoadingInset = 60;
  static constexpr double kNoticeSeconds = 2.0;
  static constexpr int kLoadMoreLabelTag = 33;
  static constexpr int kLoadMoreSpinnerTag = 34;
  static constexpr int kNameTag = 4;
  static constexpr int kScreenNameTag = 1;
  // userRow takes each subview tagged 200 or higher for an avatar, so other tags in a user cell
  // must stay below.
  static constexpr int kAvatarTagBase = 200;
  enum PullHeaderState : int { PullHeaderPulling = 0, PullHeaderNormal = 1, PullHeaderLoading = 2 };

  // initWithScreenName:isFollowers:
  static std::shared_ptr<FriendFollowerViewController> create(const std::string& screenName, bool isFollowers);
  FriendFollowerViewController();
  static void registerInterfaceFile();

  const std::string& screenName() const { return screenName_; }
  void setScreenName(std::string name) { screenName_ = std::move(name); }
  bool isFollowers() const { return isFollowers_; }
  void setIsFollowers(bool followers) { isFollowers_ = followers; }
  bool hasMore() const { return hasMore_; }
  // Empty before the first doRefresh, -1 until the first page is accepted, then the next cursor of
  // the last page appended.
  std::optional<std::int64_t> page() const { return page_; }
  const platform::foundation::Array& friends() const { return friends_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  void doRefresh() override;
  void friendsDidReceive(TwitterClient& client, TwitterClient::Result obj);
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
  // The user dictionaries in the order received; row i shows element i. usablePage lets nothing
  // but dictionaries in.
  platform::foundation::Array friends_;
  bool isFollowers_ = false;
  // Adds a row to the table, so a change needs a matching row update or a reload.
  bool hasMore_ = false;
  std::optional<std::int64_t> page_;
  ProfileNotice notice_;
};

}  // namespace veltrin
