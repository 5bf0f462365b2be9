#pragma once
// What the two profile screens share: the avatar, names, biography, web site, location, counts and
// verified mark filled from one user, the users/show refresh, the buttons to the user's lists, tweets,
// favourites, friends, followers and mentions, the notices and the avatar mail. One request of the screen
// is in flight at a time.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/store/UserAccount.h"
#include "Classes/views/AsyncImageView.h"
#include "ProfileNotice.h"
#include "ProfileRelationship.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ProfileScreen : public platform::ui::ViewController,
                      public platform::ui::MailComposeViewControllerDelegate,
                      public ImagePreviewDelegate {
 public:
  static constexpr double kNoticeSeconds = 2.0;
  static constexpr double kMailNoticeSeconds = 1.0;
  static constexpr double kRevealSeconds = 0.3;
  // The request kinds of a follow and an unfollow.
  static constexpr int kFollowKind = 6;
  static constexpr int kUnfollowKind = 7;

  explicit ProfileScreen(std::string interfaceFile);
  ~ProfileScreen() override;

  // --- Outlets (filled by the interface file)
  std::shared_ptr<AsyncImageView> profileImage;
  std::shared_ptr<platform::ui::ImageView> innerImage;
  std::shared_ptr<platform::ui::Label> name;
  std::shared_ptr<platform::ui::Label> screenname;
  std::shared_ptr<platform::ui::ActivityIndicator> loadingUser;
  std::shared_ptr<platform::ui::Toolbar> toolB;
  std::shared_ptr<platform::ui::Label> bio;
  std::shared_ptr<platform::ui::Label> followingNumber;
  std::shared_ptr<platform::ui::Label> followerNumer;
  std::shared_ptr<platform::ui::Label> tweetNumber;
  std::shared_ptr<platform::ui::Label> favNumber;
  std::shared_ptr<platform::ui::Label> l1, l2, l3;
  std::shared_ptr<platform::ui::Button> locationName;
  std::shared_ptr<platform::ui::Button> website;
  std::shared_ptr<platform::ui::Button> tweets, favorites, followingnumberbutton, followers, mentions;
  std::shared_ptr<platform::ui::Button> userlists, listsFollowingUser, listUserFollows;
  std::shared_ptr<platform::ui::Button> userlocation;
  std::shared_ptr<platform::ui::Button> avatarButton;
  std::shared_ptr<platform::ui::ImageView> verifieduser;
  std::shared_ptr<platform::ui::View> hiddenView;
  std::shared_ptr<platform::ui::ImageView> statImage;
  std::shared_ptr<platform::ui::Label> mentionsSymbol;
  // The layout's captions of the counts and of the wide buttons, coloured like the counts.
  std::vector<std::shared_ptr<platform::ui::Label>> captions;

  const std::shared_ptr<UserAccount>& thisUser() const { return thisUser_; }
  void setThisUser(std::shared_ptr<UserAccount> user) { thisUser_ = std::move(user); }
  const std::string& theUserName() const { return theUserName_; }
  void setTheUserName(std::string name) { theUserName_ = std::move(name); }
  bool isBusy() const { return twitterClient_ != nullptr; }
  const std::shared_ptr<platform::ui::ViewController>& srViewController() const { return srViewController_; }

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

  void dismissView();
  virtual void setProfileWithUser();
  void fetchUserInfo();
  void userInfoFetched(TwitterClient& client, TwitterClient::Result obj);

  // The avatar viewer, pushed; the own table profile keeps one.
  virtual void getProfileImage();
  void showWebsite();
  void showLocation();
  // Each opens a new list; the own profile's table keeps the lists it made instead.
  virtual void showFollowing();
  virtual void showFollowers();
  virtual void showTweets();
  virtual void showFaves();
  void showMentions();
  void showUserLists();
  void showListsFollowingUser();
  void showListsUserFollows();

  void showAlert(const std::string& text);
  void dismissAlert();
  void dismissError();

  void emailPhoto(const platform::graphics::Image& image) override;
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& controller, int result,
                                                const std::optional<platform::foundation::Error>& error) override;

  // The image drawn at its own size into a 72×72 picture clipped to corners of radius 3.
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);
  // The avatar's view with the 72×72 picture its download is drawn into.
  static std::shared_ptr<AsyncImageView> makeProfileImage(const platform::ui::Rect& frame);

 protected:
  // The Close button, and the look of the shared outlets; `wideButtons` get the theme's bar image.
  void installCloseButton();
  void applyTheme(const std::vector<std::shared_ptr<platform::ui::Label>>& countLabels,
                  const std::vector<std::shared_ptr<platform::ui::Button>>& wideButtons);
  static bool isDarkTheme();
  // As a navigation controller's delegate: the default toolbar style, and in the dark look the screen's
  // toolbar and the navigation bar tinted.
  void tintForNavigation(platform::ui::NavigationController& navigation);
  // Whether an avatar taken from the image cache is revealed with a transition.
  virtual bool revealsCachedAvatar() const { return true; }
  void pushScreen(const std::shared_ptr<platform::ui::ViewController>& screen);
  // The in-app browser on `address`, presented over the screen.
  void openBrowser(const std::string& address);
  // A users/show reply, before it becomes thisUser.
  virtual void userReplyArrived(const platform::foundation::Value& /*reply*/) {}
  // After a users/show reply became thisUser.
  virtual void userWasFetched() {}
  // The reply sheet's choices: a public reply "@name " or a direct message, as a page sheet.
  void openReplyComposer(bool directMessage);
  // A reply the service confirmed: no error and a dictionary.
  static bool isConfirmedReply(const TwitterClient& client, const TwitterClient::Result& obj);
  // A user opened without an ID learns it from an action's reply (the user's dictionary).
  void learnUserID(const TwitterClient::Result& obj);
  // The shown user in the active account's contacts; nothing while the user's ID is unknown.
  void storeContact();
  void removeContact();
  // A confirmed relationship change: the user's ID learnt from the reply, then the contacts changed.
  void applyContactChange(const TwitterClient::Result& obj, ProfileRelationship::ContactChange change);
  // A new screen of a kind for a user record, named after it; or for a name alone, the record fetched later.
  template <typename Screen>
  static std::shared_ptr<Screen> makeShowing(std::shared_ptr<UserAccount> user) {
    auto screen = std::make_shared<Screen>();
    if (user) screen->theUserName_ = user->username().text();
    screen->thisUser_ = std::move(user);
    return screen;
  }
  template <typename Screen>
  static std::shared_ptr<Screen> makeNamed(const std::string& screenName) {
    auto screen = std::make_shared<Screen>();
    screen->theUserName_ = screenName;
    return screen;
  }
  template <typename Screen>
  void startRequest(std::shared_ptr<Screen> self, void (Screen::*method)(TwitterClient&, TwitterClient::Result)) {
    twitterClient_ = TwitterClient::create(self, method);
  }

  std::shared_ptr<TwitterClient> twitterClient_;
  std::shared_ptr<UserAccount> thisUser_;
  std::shared_ptr<platform::ui::ViewController> srViewController_;
  std::string theUserName_;

 private:
  // "Error Sending!" over the screen on top, for 1.0 s.
  void mailFailed();

  std::shared_ptr<platform::foundation::Timer> generalTimer_;
  ProfileNotice notice_;
  std::shared_ptr<platform::ui::ViewController> mailSheet_;
};

}  // namespace veltrin
