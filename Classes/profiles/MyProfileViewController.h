#pragma once
// The table form of the own profile: the stored record at once, refreshed from the service (and stored
// again) at each view load, its content in five sections, and the lists, searches and retweet lists it
// opens kept for the next tap.
#include <memory>
#include <string>

#include "FriendFollowerViewController.h"
#include "NarrowTimelineList.h"
#include "ProfileTableScreen.h"

namespace veltrin {

class MyProfileViewController : public ProfileTableScreen {
 public:
  static constexpr const char* kInterfaceFile = "MyProfileViewController";
  enum Section : int {
    Bio = kBioSection, LocationWeb = kLocationWebSection, Counts = kCountsSection, Lists = 3, Retweets = 4
  };

  // initWithUserObject: with the stored account.
  static std::shared_ptr<MyProfileViewController> createWithUserObject(std::shared_ptr<UserAccount> account);

  MyProfileViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void editProfile();
  // The avatar viewer, made on the first tap and pushed again on the next ones.
  void getProfileImage() override;

  // The following, followers, tweets and favourites lists, each made once and kept.
  void showFriends();
  void showFollowing() override { showFriends(); }
  void showFollowers() override;
  void showTweets() override;
  void showFaves() override;

  // Table
  int numberOfSections(platform::ui::TableView&) override { return 5; }
  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView& table, int section) override;
  double heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

 protected:
  CountsLayout countsLayout() override;
  void userReplyArrived(const platform::foundation::Value& reply) override;
  void userWasFetched() override;
  void editItemTapped() override { editProfile(); }

 private:
  std::shared_ptr<FriendFollowerViewController> friendsVC_, followersVC_;
  std::shared_ptr<NarrowTimelineList> tweetsVC_, favesVC_;
  std::shared_ptr<NarrowTimelineList> retweetLists_[3];
  std::shared_ptr<ImagePreviewViewController> imageP_;
};

}  // namespace veltrin
