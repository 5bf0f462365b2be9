#include "ProfileLarge.h"

#include <algorithm>

#include "Classes/api/StringUtils.h"
#include "Classes/services/WebViewController.h"
#include "Classes/views/BundleImages.h"
#include "ProfileAppServices.h"
#include "ProfileUserReply.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Timer;
using platform::graphics::Color;
using platform::graphics::Image;

namespace {

constexpr const char* kProductWebSite = "http://veltrin.example/";

ProfileAppServices* app() { return ProfileAppServices::getDelegate(); }

void reveal(View& view) {
  view.layer().addAnimation(LayerAnimation::transition(LayerAnimation::kTypeReveal, ProfileLarge::kRevealSeconds,
                                                       LayerAnimation::kTimingEaseIn),
                            LayerAnimation::kTypeReveal);
}

}  // namespace

ProfileLarge::ProfileLarge() : ViewController(kInterfaceFile) { registerInterfaceFile(); }

std::shared_ptr<ProfileLarge> ProfileLarge::createWithUserObject(std::shared_ptr<UserAccount> user, std::weak_ptr<void> del) {
  auto screen = std::make_shared<ProfileLarge>();
  screen->setDelegate(std::move(del));
  if (user) screen->theUserName_ = user->username().text();
  screen->thisUser_ = std::move(user);
  return screen;
}

std::shared_ptr<ProfileLarge> ProfileLarge::createWithUserName(const std::string& screenName) {
  auto screen = std::make_shared<ProfileLarge>();
  screen->theUserName_ = screenName;
  return screen;
}

ProfileLarge::~ProfileLarge() {
  if (twitterClient_) twitterClient_->cancel();
  for (auto* timer : {&generalTimer_, &alertTimer_}) {
    if (*timer) (*timer)->invalidate();
  }
  if (actionSheet_) actionSheet_->setDelegate({});
}

void ProfileLarge::viewDidLoad() {
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  auto close = BarButtonItem::withTitle("Close", BarButtonItem::Style::Bordered);
  std::weak_ptr<ProfileLarge> weak = sharedAs<ProfileLarge>();
  close->setAction(std::weak_ptr<void>(sharedAs<ProfileLarge>()), [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  heFollow_ = iFollow_ = reported_ = iBlock_ = false;
  if (!thisUser_) {
    if (hiddenView) hiddenView->setHidden(true);
  } else {
    if (hiddenView) hiddenView->setHidden(false);
    doIfollow();
  }
  applyTheme();
}

void ProfileLarge::applyTheme() {
  ProfileAppServices* services = app();
  bool dark = !services || services->theTheme() != 1;
  std::vector<std::shared_ptr<Label>> counts = {following,   followchecking, doBlock,  doSpam,        followingNumber,
                                                followerNumer, tweetNumber,  favNumber, mentionsSymbol};
  std::vector<std::shared_ptr<Button>> bars = {userlists, listsFollowingUser, listUserFollows,
                                               listMemberships, blockUser, reportUserSpam};
  Color shadow = dark ? Color::fromWhite(0, 0.5) : Color::fromWhite(1, 0.5);
  auto paint = [&](const std::shared_ptr<Label>& label, double grey) {
    if (!label) return;
    label->setTextColor(Color::fromWhite(grey));
    label->setShadowColor(shadow);
  };
  auto* navigation = navigationController();
  if (dark) {
    Color tint = services ? services->navBarTintColor() : Color::fromWhite(0.2);
    if (toolB) toolB->setTintColor(tint);
    if (navigation) navigation->navigationBar()->setTintColor(tint);
    view()->setBackgroundColor(Color::fromWhite(0.1));
  } else {
    view()->setBackgroundColor(Color::fromWhite(0.95));
    view()->setBackgroundColor(Color::fromPatternImage(BundleImages::named("background.png")));
  }
  if (statImage) statImage->setImage(BundleImages::named(dark ? "stats.png" : "stats2.png"));
  for (const auto& label : counts) paint(label, dark ? 0.9 : 0.4);
  paint(name, dark ? 0.9 : 0.2);
  paint(screenname, dark ? 0.8 : 0.4);
  paint(bio, dark ? 0.8 : 0.4);
  if (locationName) {
    locationName->setTitleColor(Color::fromWhite(dark ? 0.8 : 0.4), Control::Normal);
    locationName->setTitleShadowColor(shadow, Control::Normal);
  }
  Image bar = BundleImages::named(dark ? "widebar.png" : "widebarLight.png");
  for (const auto& button : bars) {
    if (button) button->setImage(bar, Control::Normal);
  }
  if (doIF) doIF->setImage(BundleImages::named(dark ? "widebar2.png" : "widebarLight2.png"), Control::Normal);
}

void ProfileLarge::dismissView() { dismissModalViewControllerAnimated(true); }

void ProfileLarge::viewWillAppear(bool) {
  if (auto* navigation = navigationController()) navigation->setToolbarHidden(true, false);
  if (!thisUser_) {
    if (loadingUser) loadingUser->startAnimating();
    if (name) name->setText("Loading...");
    if (screenname) screenname->setText("@" + theUserName_);
    if (hiddenView) hiddenView->setHidden(true);
    fetchUserInfo();
  } else {
    if (hiddenView) hiddenView->setHidden(false);
    setProfileWithUser();
  }
}

void ProfileLarge::viewWillDisappear(bool) {
  if (generalTimer_) {
    generalTimer_->invalidate();
    generalTimer_.reset();
  }
}

void ProfileLarge::viewDidUnload() {
  ViewController::viewDidUnload();
  profileImage.reset();
  innerImage.reset();
  name.reset();
  screenname.reset();
  actionB.reset();
  loadingUser.reset();
  checkingFriendship.reset();
  blocking.reset();
  reportingSpam.reset();
  toolB.reset();
  following.reset();
  followchecking.reset();
  doBlock.reset();
  doSpam.reset();
  bio.reset();
  followingNumber.reset();
  followerNumer.reset();
  tweetNumber.reset();
  favNumber.reset();
  l1.reset();
  l2.reset();
  l3.reset();
  for (auto* button : {&locationName, &website, &tweets, &favorites, &followingnumberbutton, &followers, &mentions,
                       &userlists, &listsFollowingUser, &listUserFollows, &listMemberships, &blockUser,
                       &reportUserSpam, &userlocation, &doIF, &avatarButton}) {
    button->reset();
  }
  verifieduser.reset();
  hiddenView.reset();
  statImage.reset();
  mentionsSymbol.reset();
  thisUser_.reset();
}

void ProfileLarge::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  if (ProfileAppServices* services = app()) {
    std::erase_if(services->imageStore(), [](const auto& entry) { return entry.second.use_count() == 1; });
  }
}

bool ProfileLarge::shouldAutorotateToInterfaceOrientation(int orientation) {
  ProfileAppServices* services = app();
  if (services && services->rotateMode() == 1) return orientation == 1;
  return true;
}

void ProfileLarge::willAnimateRotationToInterfaceOrientation(int, double) {
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
}

void ProfileLarge::fetchUserInfo() {
  if (twitterClient_ || theUserName_.empty()) return;
  twitterClient_ = TwitterClient::create(sharedAs<ProfileLarge>(), &ProfileLarge::userInfoFetched);
  twitterClient_->getUser(theUserName_);
}

void ProfileLarge::userInfoFetched(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (loadingUser) loadingUser->stopAnimating();
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  if (!obj || !obj->isDictionary()) {
    if (generalTimer_) generalTimer_->invalidate();
    std::weak_ptr<ProfileLarge> weak = sharedAs<ProfileLarge>();
    generalTimer_ = Timer::schedule(kNoticeSeconds, false, [weak](Timer&) {
      if (auto self = weak.lock()) {
        self->generalTimer_.reset();
        self->dismissError();
      }
    });
    return;
  }
  thisUser_ = userFromReply(*obj);
  setProfileWithUser();
  doIfollow();
}

void ProfileLarge::setProfileWithUser() {
  if (!thisUser_ || !isViewLoaded()) return;
  const UserAccount& user = *thisUser_;
  const std::string& username = user.username().text();
  if (hiddenView && hiddenView->isHidden()) {
    reveal(*hiddenView);
    hiddenView->setHidden(false);
  }
  navigationItem()->setTitle(username);
  navigationItem()->setBackBarButtonItem(BarButtonItem::withTitle(username, BarButtonItem::Style::Plain));
  const std::string& imageURL = user.profileImageURL().text();
  ProfileAppServices* services = app();
  std::shared_ptr<const Image> cached;
  if (services) {
    auto found = services->imageStore().find(imageURL);
    if (found != services->imageStore().end()) cached = found->second;
  }
  if (cached && innerImage) {
    innerImage->setImage(convertImage(*cached));
    reveal(*innerImage);
  } else if (profileImage) {
    profileImage->loadImageFromURL(imageURL);
  }
  if (name) name->setText(user.name().text());
  if (screenname) screenname->setText("@" + username);
  if (bio) bio->setText(isPresentText(user.bio()) ? user.bio().text() : std::string());
  if (website) {
    bool present = isPresentText(user.website());
    website->setTitle(present ? user.website().text() : std::string(), Control::Normal);
    website->setEnabled(present);
    website->setHidden(!present);
  }
  bool hasLocation = isPresentText(user.location());
  for (const auto& button : {userlocation, locationName}) {
    if (!button) continue;
    button->setHidden(!hasLocation);
    button->setEnabled(hasLocation);
  }
  if (hasLocation && locationName) locationName->setTitle(user.location().text(), Control::Normal);
  if (followingNumber) followingNumber->setText(std::to_string(user.friends()));
  if (followerNumer) followerNumer->setText(std::to_string(user.followers()));
  if (tweetNumber) tweetNumber->setText(std::to_string(user.statusCount()));
  if (favNumber) favNumber->setText(std::to_string(user.favesCount()));
  if (l1) l1->setText(username + "'s Lists");
  if (l2) l2->setText("Lists following " + username);
  if (l3) l3->setText("Lists " + username + " follows");
  if (doBlock) doBlock->setText("Block @" + username);
  if (doSpam) doSpam->setText("Report @" + username + " as spam");
  if (verifieduser) verifieduser->setHidden(user.verified() != 1);
}

void ProfileLarge::sendActions() {
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
  actionSheet_ = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(sharedAs<ProfileLarge>()),
                                               "Cancel", "", std::vector<std::string>{"Public Reply", "Direct Message"});
  actionSheet_->showFromBarButtonItem(actionB, true);
}

void ProfileLarge::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  int first = sheet.firstOtherButtonIndex();
  ProfileAppServices* services = app();
  if (!services || first < 0) return;
  std::shared_ptr<ViewController> composer;
  if (buttonIndex == first) composer = services->makeComposeView("@" + theUserName_ + " ");
  else if (buttonIndex == first + 1) composer = services->makeDirectMessageComposer(theUserName_);
  if (!composer) return;
  composer->setModalPresentationStyle(ViewController::PageSheet);
  if (auto* navigation = navigationController()) navigation->presentModalViewController(composer, true);
  else presentModalViewController(composer, true);
}

void ProfileLarge::pushScreen(const std::shared_ptr<ViewController>& screen) {
  if (!screen) return;
  if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ProfileLarge::getProfileImage() {
  if (!thisUser_) return;
  auto viewer = std::make_shared<ImagePreviewViewController>();
  viewer->setImageURL(thisUser_->profileImageURL().text());
  viewer->setDelegate(std::weak_ptr<ImagePreviewDelegate>(sharedAs<ProfileLarge>()));
  pushScreen(viewer);
}

void ProfileLarge::showWebsite() {
  if (!thisUser_) return;
  auto browser = WebViewController::createWithURLString(thisUser_->website().text());
  presentModalViewController(browser, true);
}

void ProfileLarge::showLocation() {
  if (thisUser_ && app()) pushScreen(app()->makeMapView(thisUser_->location().text(), thisUser_->username().text()));
}

void ProfileLarge::showFollowing() {
  if (thisUser_ && app()) pushScreen(app()->makeFriendFollower(thisUser_->username().text(), false));
}

void ProfileLarge::showFollowers() {
  if (thisUser_ && app()) pushScreen(app()->makeFriendFollower(thisUser_->username().text(), true));
}

void ProfileLarge::showTweets() {
  if (thisUser_ && app()) pushScreen(app()->makeFriendTweets(thisUser_->username().text()));
}

void ProfileLarge::showFaves() {
  if (thisUser_ && app()) pushScreen(app()->makeFriendsFaves(thisUser_->username().text()));
}

void ProfileLarge::showMentions() {
  if (!thisUser_ || !app()) return;
  if (!srViewController_) srViewController_ = app()->makeSearchResults("@" + thisUser_->username().text());
  pushScreen(srViewController_);
}

void ProfileLarge::showUserLists() {
  if (thisUser_ && app()) pushScreen(app()->makeUserLists(thisUser_->username().text(), 0));
}

void ProfileLarge::showListsFollowingUser() {
  if (thisUser_ && app()) pushScreen(app()->makeUserLists(thisUser_->username().text(), 2));
}

void ProfileLarge::showListsUserFollows() {
  if (thisUser_ && app()) pushScreen(app()->makeUserLists(thisUser_->username().text(), 1));
}

void ProfileLarge::showMemberships() {
  if (thisUser_ && app()) pushScreen(app()->makeListMemberships(thisUser_->username().text()));
}

void ProfileLarge::showAlert(const std::string& text) {
  if (ProfileAppServices* services = app()) services->showNotification(text, *view());
  if (alertTimer_) alertTimer_->invalidate();
  std::weak_ptr<ProfileLarge> weak = sharedAs<ProfileLarge>();
  alertTimer_ = Timer::schedule(kNoticeSeconds, false, [weak](Timer&) {
    if (auto self = weak.lock()) {
      self->alertTimer_.reset();
      self->dismissAlert();
    }
  });
}

void ProfileLarge::dismissAlert() {
  if (ProfileAppServices* services = app(); services && isViewLoaded()) services->hideNotification(*view());
}

void ProfileLarge::dismissError() { dismissAlert(); }

void ProfileLarge::emailPhoto(const Image& image) {
  // A desktop without a mail sender gets the failure notice instead of an empty sheet.
  if (!MailComposeViewController::canSendMail()) {
    mailComposeControllerDidFinishWithResult(*std::make_shared<MailComposeViewController>(), 3, std::nullopt);
    return;
  }
  auto mail = std::make_shared<MailComposeViewController>();
  ProfileAppServices* services = app();
  if (services && services->theTheme() != 1) mail->navigationBar()->setTintColor(services->navBarTintColor());
  mail->setSubject("Photo via Veltrin");
  mail->setMessageBody(std::string("<br/><p>Sent via <a href=\"") + kProductWebSite + "\">Veltrin</a></p>", true);
  mail->setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate>(sharedAs<ProfileLarge>()));
  if (!image.isNull()) mail->addAttachmentData(image.encodeJPEG(0.9), "image/jpeg", "TwitterPhoto.jpeg");
  mailSheet_ = mail;
  presentModalViewController(mail, true);
}

void ProfileLarge::mailComposeControllerDidFinishWithResult(MailComposeViewController&, int result,
                                                  const std::optional<platform::foundation::Error>&) {
  if (result == 3) {
    if (ProfileAppServices* services = app()) services->showNotification("Error Sending!", *view());
    std::weak_ptr<ProfileLarge> weak = sharedAs<ProfileLarge>();
    Timer::schedule(kMailNoticeSeconds, false, [weak](Timer&) {
      if (auto self = weak.lock()) self->dismissError();
    });
  }
  if (mailSheet_) {
    dismissModalViewControllerAnimated(true);
    mailSheet_.reset();
  }
}

Image ProfileLarge::convertImage(const Image& image) { return AsyncImageView::convertImage(image); }

}  // namespace veltrin
