#pragma once
// Another user's profile: avatar, names, biography, web site, location, counts and verified mark, the
// buttons to the user's tweets, favourites, friends, followers, lists and mentions, the reply sheet, and
// the follow, block and spam-report panel. One request of the screen is in flight at a time.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/store/UserAccount.h"
#include "Classes/views/AsyncImageView.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ProfileLarge : public platform::ui::ViewController,
                     public platform::ui::ActionSheetDelegate,
                     public platform::ui::MailComposeViewControllerDelegate,
                     public ImagePreviewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ProfileLarge";
  static constexpr double kNoticeSeconds = 2.0;
  static constexpr double kMailNoticeSeconds = 1.0;
  static constexpr double kRevealSeconds = 0.3;
  // The request kinds of a follow and an unfollow.
  static constexpr int kFollowKind = 6;
  static constexpr int kUnfollowKind = 7;

  // initWithUserObject:del:; the delegate is kept and never used.
  static std::shared_ptr<ProfileLarge> createWithUserObject(std::shared_ptr<UserAccount> user, std::weak_ptr<void> del);
  // initWithUserName:
  static std::shared_ptr<ProfileLarge> createWithUserName(const std::string& screenName);

  ProfileLarge();
  // Registers the screen's interface file (done by the constructor).
  static void registerInterfaceFile();
  ~ProfileLarge() override;

  // --- Outlets (filled by the interface file)
  std::shared_ptr<AsyncImageView> profileImage;
  std::shared_ptr<platform::ui::ImageView> innerImage;
  std::shared_ptr<platform::ui::Label> name;
  std::shared_ptr<platform::ui::Label> screenname;
  std::shared_ptr<platform::ui::BarButtonItem> actionB;
  std::shared_ptr<platform::ui::ActivityIndicator> loadingUser;
  std::shared_ptr<platform::ui::ActivityIndicator> checkingFriendship;
  std::shared_ptr<platform::ui::ActivityIndicator> blocking;
  std::shared_ptr<platform::ui::ActivityIndicator> reportingSpam;
  std::shared_ptr<platform::ui::Toolbar> toolB;
  std::shared_ptr<platform::ui::Label> following;
  std::shared_ptr<platform::ui::Label> followchecking;
  std::shared_ptr<platform::ui::Label> doBlock;
  std::shared_ptr<platform::ui::Label> doSpam;
  std::shared_ptr<platform::ui::Label> bio;
  std::shared_ptr<platform::ui::Label> followingNumber;
  std::shared_ptr<platform::ui::Label> followerNumer;
  std::shared_ptr<platform::ui::Label> tweetNumber;
  std::shared_ptr<platform::ui::Label> favNumber;
  std::shared_ptr<platform::ui::Label> l1, l2, l3;
  std::shared_ptr<platform::ui::Button> locationName;
  std::shared_ptr<platform::ui::Button> website;
  std::shared_ptr<platform::ui::Button> tweets, favorites, followingnumberbutton, followers, mentions;
  std::shared_ptr<platform::ui::Button> userlists, listsFollowingUser, listUserFollows, listMemberships;
  std::shared_ptr<platform::ui::Button> blockUser, reportUserSpam;
  std::shared_ptr<platform::ui::Button> userlocation;
  std::shared_ptr<platform::ui::Button> doIF;
  std::shared_ptr<platform::ui::Button> avatarButton;
  std::shared_ptr<platform::ui::ImageView> verifieduser;
  std::shared_ptr<platform::ui::View> hiddenView;
  std::shared_ptr<platform::ui::ImageView> statImage;
  std::shared_ptr<platform::ui::Label> mentionsSymbol;

  // --- Properties
  const std::shared_ptr<UserAccount>& thisUser() const { return thisUser_; }
  void setThisUser(std::shared_ptr<UserAccount> user) { thisUser_ = std::move(user); }
  const std::string& theUserName() const { return theUserName_; }
  void setTheUserName(std::string name) { theUserName_ = std::move(name); }
  void* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<void> del) { delegate_ = std::move(del); }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  bool iFollow() const { return iFollow_; }
  bool heFollow() const { return heFollow_; }
  bool iBlock() const { return iBlock_; }
  bool reported() const { return reported_; }
  bool isBusy() const { return twitterClient_ != nullptr; }
  const std::shared_ptr<platform::ui::ViewController>& srViewController() const { return srViewController_; }

  // --- View
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  void dismissView();
  void setProfileWithUser();
  void sendActions();
  void fetchUserInfo();
  void userInfoFetched(TwitterClient& client, TwitterClient::Result obj);

  // --- Navigation
  void getProfileImage();
  void showWebsite();
  void showLocation();
  void showFollowing();
  void showFollowers();
  void showTweets();
  void showFaves();
  void showMentions();
  void showUserLists();
  void showListsFollowingUser();
  void showListsUserFollows();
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

  // --- Notices
  void showAlert(const std::string& text);
  void dismissAlert();
  void dismissError();

  // --- Mail of the avatar and the reply sheet
  void emailPhoto(const platform::graphics::Image& image) override;
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& controller, int result,
                                                const std::optional<platform::foundation::Error>& error) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;

  // The image drawn at its own size into a 72×72 picture clipped to corners of radius 3.
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);

 private:
  void pushScreen(const std::shared_ptr<platform::ui::ViewController>& screen);
  void applyTheme();
  void followCaptions();
  void blockCaption();
  // A user opened without an ID learns it from an action's reply (the user's dictionary).
  void learnUserID(const TwitterClient::Result& obj);
  void storeContact();
  void removeContact();
  template <typename Method>
  std::shared_ptr<TwitterClient> startRequest(Method method);

  std::shared_ptr<TwitterClient> twitterClient_;
  std::shared_ptr<UserAccount> thisUser_;
  std::shared_ptr<platform::ui::ViewController> srViewController_;
  std::string theUserName_;
  bool iFollow_ = false;
  bool iBlock_ = false;
  bool heFollow_ = false;
  bool reported_ = false;
  std::shared_ptr<platform::foundation::Timer> generalTimer_;
  std::shared_ptr<platform::foundation::Timer> alertTimer_;
  std::weak_ptr<void> delegate_;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::shared_ptr<platform::ui::ViewController> mailSheet_;
};

}  // namespace veltrin
