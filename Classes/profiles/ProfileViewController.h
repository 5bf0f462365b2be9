/*
 * Declares a profile screen whose state lies in one relationship record, three in-progress flags
 * and a weak delegate, all private and read outside through plain getters. Each server exchange is
 * split into a method that takes no answer and a callback that takes the client and its result.
 * The table overrides divide the content by section number. Shared entry points such as the reply
 * button and the friends list forward to one method each, so either name leads to the same
 * behaviour.
 */
#pragma once
// The table form of another user's profile: the counts, links, lists, follow, block and spam report in six
// sections of a table, the reply sheet from the toolbar, and the links sheet of the biography.
#include <memory>
#include <string>

#include "ProfileRelationship.h"
#include "ProfileTableScreen.h"
#include "platform/foundation/Date.h"
#include "platform/ui/NavigationControllerDelegate.h"

namespace veltrin {

class ProfileViewController : public ProfileTableScreen, public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ProfileViewController";
  // The first three values come from the base screen's constants, so both classes agree on those
  // sections. The last three are numbered here, and a new section has to be reflected in
  // numberOfSections as well, which returns a literal 6.
  enum Section : int {
    Bio = kBioSection, LocationWeb = kLocationWebSection, Counts = kCountsSection, Friendship = 3, Lists = 4, More = 5
  };

  // initWithUserObject:del:; the delegate is kept and never used.
  static std::shared_ptr<ProfileViewController> createWithUserObject(std::shared_ptr<UserAccount> user,
                                                                     std::weak_ptr<void> del);
  // initWithUserName:
  static std::shared_ptr<ProfileViewController> createWithUserName(const std::string& screenName);

  ProfileViewController();

  // These four read the same relationship_ record, so a callback that replaces or edits the record
  // changes all of them together.
  bool iFollow() const { return relationship_.iFollow; }
  bool heFollow() const { return relationship_.heFollow; }
  bool iBlock() const { return relationship_.iBlock; }
  bool reported() const { return relationship_.reported; }
  bool checkingFollowStatus() const { return checkingFollowStatus_; }
  bool checkingBlockStatus() const { return checkingBlockStatus_; }
  bool reportingSpam() const { return reportingSpam_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setProfileWithUser() override;
  // Ignores which controller is about to appear and whether the move is animated: the bar is
  // tinted on every such call.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController&, bool) override {
    tintForNavigation(navigation);
  }
  void sendActions();
  // The date in the long style, or "Yesterday, " and its style-less form for a date of yesterday.
  static std::string formatDate(platform::foundation::Date date);
  void showFriends() { showFollowing(); }
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;

  void doIfollow();
  void relationshipDidCheck(TwitterClient& client, TwitterClient::Result obj);
  void updateFriendship();
  void friendshipUpdated(TwitterClient& client, TwitterClient::Result obj);
  void updateBlock();
  void blockDidUpdate(TwitterClient& client, TwitterClient::Result obj);
  void reportUserAsSpam();
  void reportSpamSent(TwitterClient& client, TwitterClient::Result obj);

  // Table
  int numberOfSections(platform::ui::TableView&) override { return 6; }
  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView& table, int section) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView& table, int section) override;
  double heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

 protected:
  CountsLayout countsLayout() override;
  void userWasFetched() override;
  // The base's toolbar hook is routed to sendActions, which is public and can therefore be started
  // directly too.
  void replyItemTapped() override { sendActions(); }

 private:
  void reloadSection(int section);

  ProfileRelationship relationship_;
  // The three flags are separate, so a follow check, a block check and a spam report can each be
  // marked as under way without hiding the others.
  bool checkingFollowStatus_ = false;
  bool checkingBlockStatus_ = false;
  bool reportingSpam_ = false;
  // Weak, so the screen does not keep its creator alive, and typed void, so nothing can be called
  // on it without a cast.
  std::weak_ptr<void> delegate_;
};

}  // namespace veltrin
