/*
 * Builds on the shared profile screen and receives the callbacks of its own action sheet and of a
 * navigation controller. The panel methods come in pairs: a starter such as doIfollow or
 * updateBlock, and a method that takes the client and its result, such as relationshipDidCheck or
 * blockDidUpdate. What is known of the relationship sits in relationship_, which viewDidLoad
 * resets and the bool accessors read.
 */
#pragma once
// Another user's profile: the shared profile content, the reply sheet, the list memberships button and
// the follow, block and spam-report panel.
#include <memory>
#include <string>

#include "ProfileRelationship.h"
#include "ProfileScreen.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationControllerDelegate.h"

namespace veltrin {

// Being the sheet's delegate itself, the screen passes a weak pointer to itself in sendActions, so
// it must be owned by a shared_ptr by then.
class ProfileLarge : public ProfileScreen,
                     public platform::ui::ActionSheetDelegate,
                     public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ProfileLarge";

  // initWithUserObject:del:; the delegate is kept and never used.
  static std::shared_ptr<ProfileLarge> createWithUserObject(std::shared_ptr<UserAccount> user, std::weak_ptr<void> del);
  // initWithUserName:
  static std::shared_ptr<ProfileLarge> createWithUserName(const std::string& screenName);

  ProfileLarge();
  ~ProfileLarge() override;
  // Registers the screen's interface file (done by the constructor).
  static void registerInterfaceFile();

  // --- Outlets of this screen alone
  std::shared_ptr<platform::ui::BarButtonItem> actionB;
  // These outlets are null again after viewDidUnload, so code that can run without a view has to
  // test them.
  std::shared_ptr<platform::ui::ActivityIndicator> checkingFriendship;
  std::shared_ptr<platform::ui::ActivityIndicator> blocking;
  std::shared_ptr<platform::ui::ActivityIndicator> reportingSpam;
  std::shared_ptr<platform::ui::Label> following;
  std::shared_ptr<platform::ui::Label> followchecking;
  std::shared_ptr<platform::ui::Label> doBlock;
  std::shared_ptr<platform::ui::Label> doSpam;
  std::shared_ptr<platform::ui::Button> listMemberships;
  std::shared_ptr<platform::ui::Button> blockUser, reportUserSpam;
  std::shared_ptr<platform::ui::Button> doIF;

  // The shared pointer from lock() ends with this call, so the address stays valid only while
  // someone else owns the delegate. It is null once the delegate is gone.
  void* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<void> del) { delegate_ = std::move(del); }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  bool iFollow() const { return relationship_.iFollow; }
  bool heFollow() const { return relationship_.heFollow; }
  bool iBlock() const { return relationship_.iBlock; }
  bool reported() const { return relationship_.reported; }

  void viewDidLoad() override;
  void viewDidUnload() override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void setProfileWithUser() override;

  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController&, bool) override {
    // Depends on the navigation controller alone; which screen is about to show makes no
    // difference.
    tintForNavigation(navigation);
  }

  void sendActions();
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void showMemberships();

  // --- Relationship panel
  void toggleFollow() { updateFriendship(); }
  void toggleBlock() { updateBlock(); }
  void doReportSpam() { reportUserAsSpam(); }
  void doIfollow();
  void relationshipDidCheck(TwitterClient& client, TwitterClient::Result obj);
  void updateFriendship();
  void friendshipUpdated(TwitterClient& client, TwitterClient::Result obj);
  void updateBlock();
  void blockDidUpdate(TwitterClient& client, TwitterClient::Result obj);
  void reportUserAsSpam();
  void reportSpamSent(TwitterClient& client, TwitterClient::Result obj);

 protected:
  // A screen that had no user when its view loaded skipped the check in viewDidLoad, so it is made
  // here once the user is there.
  void userWasFetched() override { doIfollow(); }

 private:
  void followCaptions();
  void blockCaption();

  // Until a check has been answered, the accessors above return this object's initial values.
  ProfileRelationship relationship_;
  std::weak_ptr<void> delegate_;
  // Stays set after the sheet is dismissed, which is why callers test isVisible as well as the
  // pointer.
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
};

}  // namespace veltrin
