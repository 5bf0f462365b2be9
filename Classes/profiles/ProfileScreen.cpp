/*
 * Shows one user's profile and leads from it to their tweets, lists, mentions, followers, web page
 * and photo mail. viewWillAppear either fetches the user by theUserName_ or redraws from
 * thisUser_; the reply goes through userInfoFetched, which builds thisUser_ and calls
 * setProfileWithUser to fill the views. The actions read thisUser_ and do nothing without it,
 * except the composers, which need just the name. Requests share the single twitterClient_ slot.
 * Relationship replies end in applyContactChange, which writes to the account's contacts.
 */
#include "ProfileScreen.h"

#include <algorithm>

#include "Classes/api/ProductWebAddress.h"
#include "Classes/services/WebViewController.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/views/BundleImages.h"
#include "FriendFollowerViewController.h"
#include "FriendTweetsViewController.h"
#include "FriendsFavesViewController.h"
#include "ProfileAppServices.h"
#include "ProfileUserReply.h"
#include "platform/ui/BarButtonItem.h"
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

// Used when the hidden panel first appears and when a cached avatar is put in place.
void reveal(View& view) {
  view.layer().addAnimation(LayerAnimation::transition(LayerAnimation::kTypeReveal, ProfileScreen::kRevealSeconds,
                                                       LayerAnimation::kTimingEaseIn),
                            LayerAnimation::kTypeReveal);
}

}  // namespace

ProfileScreen::ProfileScreen(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

ProfileScreen::~ProfileScreen() {
  // A request or timer may still be pending when the screen goes, so both are stopped.
  if (twitterClient_) twitterClient_->cancel();
  if (generalTimer_) generalTimer_->invalidate();
}

// Dark is the default: a missing shell or a theme other than 1 counts as dark. tintForNavigation
// is narrower and acts on theme 0 alone.
bool ProfileScreen::isDarkTheme() { return !profileShell() || profileShell()->theTheme() != 1; }

void ProfileScreen::installCloseButton() {
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  auto close = BarButtonItem::withTitle("Close", BarButtonItem::Style::Bordered);
  // The screen's own navigation item holds this button, so a strong capture would keep the screen
  // alive.
  std::weak_ptr<ProfileScreen> weak = sharedAs<ProfileScreen>();
  close->setAction(std::weak_ptr<void>(sharedAs<ProfileScreen>()), [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  setCancelItem(close);
}

// Paints whichever views exist and skips null ones, so it can run for screens that lack some of
// them. The caller picks which labels get the count grey and which buttons get the bar picture.
void ProfileScreen::applyTheme(const std::vector<std::shared_ptr<Label>>& countLabels,
                               const std::vector<std::shared_ptr<Button>>& wideButtons) {
  ProfileAppServices* services = profileShell();
  bool dark = isDarkTheme();
  Color shadow = dark ? Color::fromWhite(0, 0.5) : Color::fromWhite(1, 0.5);
  // The shadow is the opposite of the text: black at half strength under light text in the dark
  // theme, white under dark text in the light one.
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
    // The light theme has no tint of its own, so one left by the dark theme has to be cleared.
    if (navigation) navigation->navigationBar()->resetTintColor();
    view()->setBackgroundColor(Color::fromWhite(0.95));
    view()->setBackgroundColor(Color::fromPatternImage(BundleImages::named("background.png")));
  }
  if (statImage) statImage->setImage(BundleImages::named(dark ? "stats.png" : "stats2.png"));
  for (const auto& label : countLabels) paint(label, dark ? 0.9 : 0.4);
  for (const auto& label : captions) paint(label, dark ? 0.9 : 0.4);
  // The web address reads as a link on either background.
  if (website) {
    website->setTitleColor(dark ? Color(0.55, 0.72, 1.0, 1) : Color(0.1, 0.3, 0.65, 1), Control::Normal);
    website->setTitleShadowColor(shadow, Control::Normal);
  }
  if (userlocation) userlocation->setImage(BundleImages::named(dark ? "isGeo2.png" : "isGeo.png"), Control::Normal);
  paint(name, dark ? 0.9 : 0.2);
  paint(screenname, dark ? 0.8 : 0.4);
  paint(bio, dark ? 0.8 : 0.4);
  if (locationName) {
    locationName->setTitleColor(Color::fromWhite(dark ? 0.8 : 0.4), Control::Normal);
    locationName->setTitleShadowColor(shadow, Control::Normal);
  }
  Image bar = BundleImages::named(dark ? "widebar.png" : "widebarLight.png");
  for (const auto& button : wideButtons) {
    if (button) button->setImage(bar, Control::Normal);
  }
}

void ProfileScreen::tintForNavigation(NavigationController& navigation) {
  navigation.toolbar()->setBarStyle(Toolbar::Default);
  ProfileAppServices* services = profileShell();
  // Without a shell, or under another theme, the bars keep the tint they have; only the toolbar
  // style above is set.
  if (!services || services->theTheme() != 0) return;
  if (toolB) toolB->setTintColor(services->navBarTintColor());
  navigation.navigationBar()->setTintColor(services->navBarTintColor());
}

void ProfileScreen::dismissView() { dismissModalViewControllerAnimated(true); }

// A missing thisUser_ means a fetch under a "Loading..." heading. A known user is drawn again on
// each appearance without a request.
void ProfileScreen::viewWillAppear(bool) {
  if (auto* navigation = navigationController()) navigation->setToolbarHidden(true, false);
  if (!thisUser_) {
    if (loadingUser) loadingUser->startAnimating();
    if (name) name->setText("Loading...");
    if (screenname) screenname->setText("@" + theUserName_);
    // Hiding the panel also marks the first fill: setProfileWithUser plays the reveal only when it
    // finds the panel hidden.
    if (hiddenView) hiddenView->setHidden(true);
    fetchUserInfo();
  } else {
    if (hiddenView) hiddenView->setHidden(false);
    setProfileWithUser();
  }
}

void ProfileScreen::viewWillDisappear(bool) {
  // A pending dismissal from a malformed reply must not fire after the screen has left.
  if (generalTimer_) {
    generalTimer_->invalidate();
    generalTimer_.reset();
  }
}

void ProfileScreen::viewDidUnload() {
  ViewController::viewDidUnload();
  profileImage.reset();
  innerImage.reset();
  // The loop goes over addresses, so reset clears the members themselves and not copies of the
  // pointers.
  for (auto* label : {&name, &screenname, &bio, &followingNumber, &followerNumer, &tweetNumber, &favNumber, &l1, &l2,
                      &l3, &mentionsSymbol}) {
    label->reset();
  }
  for (auto* button : {&locationName, &website, &tweets, &favorites, &followingnumberbutton, &followers, &mentions,
                       &userlists, &listsFollowingUser, &listUserFollows, &userlocation, &avatarButton}) {
    button->reset();
  }
  captions.clear();
  loadingUser.reset();
  toolB.reset();
  verifieduser.reset();
  hiddenView.reset();
  statImage.reset();
  // Dropping the user sends the next viewWillAppear down the fetching branch, which fills the
  // newly loaded views.
  thisUser_.reset();
}

void ProfileScreen::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  ProfileNotice::purgeImageCache();
}

bool ProfileScreen::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ProfileNotice::allowsOrientation(orientation);
}

void ProfileScreen::fetchUserInfo() {
  // One request runs at a time, and an empty name has nothing to look up.
  if (twitterClient_ || theUserName_.empty()) return;
  startRequest(sharedAs<ProfileScreen>(), &ProfileScreen::userInfoFetched);
  twitterClient_->getUser(theUserName_);
}

// The reply has three outcomes: an error shows its text, a reply that is not a dictionary only
// schedules a dismissal, and a dictionary becomes the new thisUser_. The first two leave thisUser_
// as it was.
void ProfileScreen::userInfoFetched(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (loadingUser) loadingUser->stopAnimating();
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  if (!obj || !obj->isDictionary()) {
    // An earlier timer is stopped first, as replacing the pointer alone might leave it running.
    if (generalTimer_) generalTimer_->invalidate();
    std::weak_ptr<ProfileScreen> weak = sharedAs<ProfileScreen>();
    generalTimer_ = Timer::schedule(kNoticeSeconds, false, [weak](Timer&) {
      if (auto self = weak.lock()) {
        self->generalTimer_.reset();
        self->dismissError();
      }
    });
    return;
  }
  // userReplyArrived gets the raw reply before thisUser_ is replaced; userWasFetched runs after
  // the new user has been set and drawn.
  userReplyArrived(*obj);
  thisUser_ = userFromReply(*obj);
  setProfileWithUser();
  userWasFetched();
}

// Can be called again at any time: each field is written from thisUser_, and absent texts are
// blanked or hidden so nothing of an earlier state stays.
void ProfileScreen::setProfileWithUser() {
  if (!thisUser_) return;
  const UserAccount& user = *thisUser_;
  const std::string& username = user.username().text();
  navigationItem()->setTitle(username);
  // The title belongs to the navigation item and can be set early; the rest needs loaded views.
  if (!isViewLoaded()) return;
  if (hiddenView && hiddenView->isHidden()) {
    // The transition is added while the panel is still hidden, so that showing it on the next line
    // is what gets revealed.
    reveal(*hiddenView);
    hiddenView->setHidden(false);
  }
  const std::string& imageURL = user.profileImageURL().text();
  ProfileAppServices* services = profileShell();
  std::shared_ptr<const Image> cached;
  if (services) {
    auto found = services->imageStore().find(imageURL);
    // Holding the found picture here keeps it usable for the rest of the method whatever happens
    // to the store's entry.
    if (found != services->imageStore().end()) cached = found->second;
  }
  // The cached picture is used only if innerImage exists to take it. Otherwise profileImage loads
  // from the URL, even when the store had the picture.
  if (cached && innerImage) {
    innerImage->setImage(convertImage(*cached));
    if (revealsCachedAvatar()) reveal(*innerImage);
  } else if (profileImage) {
    profileImage->loadImageFromURL(imageURL);
  }
  if (name) name->setText(user.name().text());
  if (screenname) screenname->setText("@" + username);
  if (bio) bio->setText(isPresentText(user.bio()) ? user.bio().text() : std::string());
  if (website) {
    bool present = isPresentText(user.website());
    website->setTitle(present ? user.website().text() : std::string(), Control::Normal);
    // Without an address the button is disabled as well as hidden, so it cannot be pressed.
    website->setEnabled(present);
    website->setHidden(!present);
  }
  bool hasLocation = isPresentText(user.location());
  // The map icon and the place name both open on the location, so they appear and vanish together.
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
  // The list buttons show only the captions over them, so they go by those captions' words.
  const std::pair<std::shared_ptr<Label>, std::shared_ptr<Button>> lists[] = {
      {l1, userlists}, {l2, listsFollowingUser}, {l3, listUserFollows}};
  // The order must match the pairs above, since one index serves both. For "ann" they read "ann's
  // Lists", "Lists following ann" and "Lists ann follows".
  const std::string listCaptions[] = {username + "'s Lists", "Lists following " + username, "Lists " + username + " follows"};
  for (int i = 0; i < 3; ++i) {
    if (lists[i].first) lists[i].first->setText(listCaptions[i]);
    if (lists[i].second) lists[i].second->setAccessibilityLabel(listCaptions[i]);
  }
  // The badge shows for exactly 1; another value, such as 0, hides it.
  if (verifieduser) verifieduser->setHidden(user.verified() != 1);
}

// A null screen or a missing navigation controller makes this a no-op, so callers can pass a
// factory's result unchecked.
void ProfileScreen::pushScreen(const std::shared_ptr<ViewController>& screen) {
  if (!screen) return;
  if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ProfileScreen::getProfileImage() {
  if (!thisUser_) return;
  auto viewer = std::make_shared<ImagePreviewViewController>();
  viewer->setImageURL(thisUser_->profileImageURL().text());
  // The delegate is handed over weakly, so the viewer does not keep the profile alive.
  viewer->setDelegate(std::weak_ptr<ImagePreviewDelegate>(sharedAs<ProfileScreen>()));
  pushScreen(viewer);
}

void ProfileScreen::showWebsite() {
  if (thisUser_) openBrowser(thisUser_->website().text());
}

void ProfileScreen::openBrowser(const std::string& address) {
  // The browser loads the address it was given when it first comes on screen.
  LinkOpener::open(address, [&](const std::string& browserAddress) {
    auto browser = std::make_shared<WebViewController>();
    browser->setUrl(browserAddress);
    presentModalViewController(browser, true);
  });
}

void ProfileScreen::showLocation() {
  if (thisUser_ && profileShell())
    pushScreen(profileShell()->makeMapView(thisUser_->location().text(), thisUser_->username().text()));
}

void ProfileScreen::showFollowing() {
  // The flag chooses the list: false for the users this one follows, true for the followers.
  if (thisUser_) pushScreen(FriendFollowerViewController::create(thisUser_->username().text(), false));
}

void ProfileScreen::showFollowers() {
  if (thisUser_) pushScreen(FriendFollowerViewController::create(thisUser_->username().text(), true));
}

void ProfileScreen::showTweets() {
  if (!thisUser_) return;
  auto list = std::make_shared<FriendTweetsViewController>();
  list->setUsername(thisUser_->username().text());
  pushScreen(list);
}

void ProfileScreen::showFaves() {
  if (!thisUser_) return;
  auto list = std::make_shared<FriendsFavesViewController>();
  list->setUsername(thisUser_->username().text());
  pushScreen(list);
}

void ProfileScreen::showMentions() {
  if (!thisUser_ || !profileShell()) return;
  // The results screen is made once and kept, so opening mentions again returns to the same one.
  if (!srViewController_) srViewController_ = profileShell()->makeSearchResults("@" + thisUser_->username().text());
  pushScreen(srViewController_);
}

void ProfileScreen::showUserLists() {
  // The number chooses the kind of list: 0 for the user's own, 1 for lists the user follows, 2 for
  // lists following the user. It does not run in the order of the buttons.
  if (thisUser_ && profileShell()) pushScreen(profileShell()->makeUserLists(thisUser_->username().text(), 0));
}

void ProfileScreen::showListsFollowingUser() {
  if (thisUser_ && profileShell()) pushScreen(profileShell()->makeUserLists(thisUser_->username().text(), 2));
}

void ProfileScreen::showListsUserFollows() {
  if (thisUser_ && profileShell()) pushScreen(profileShell()->makeUserLists(thisUser_->username().text(), 1));
}

void ProfileScreen::showAlert(const std::string& text) { notice_.show(*this, text, kNoticeSeconds); }

void ProfileScreen::dismissAlert() { notice_.hide(*this); }

void ProfileScreen::dismissError() { dismissAlert(); }

void ProfileScreen::emailPhoto(const Image& image) {
  // A desktop without a mail sender gets the failure notice instead of an empty sheet.
  if (!MailComposeViewController::canSendMail()) {
    mailFailed();
    return;
  }
  auto mail = std::make_shared<MailComposeViewController>();
  ProfileAppServices* services = profileShell();
  if (services && isDarkTheme()) mail->navigationBar()->setTintColor(services->navBarTintColor());
  mail->setSubject("Photo via Veltrin");
  // The address goes inside a quoted href, so it is escaped before being joined to the markup. The
  // final true marks the body as HTML.
  mail->setMessageBody("<br/><p>Sent via <a href=\"" + PageEscaping::attributeURL(ProductWebAddress::current()) +
                           "\">Veltrin</a></p>",
                       true);
  mail->setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate>(sharedAs<ProfileScreen>()));
  // A null image still gives a mail, just without an attachment.
  if (!image.isNull()) mail->addAttachmentData(image.encodeJPEG(0.9), "image/jpeg", "TwitterPhoto.jpeg");
  // Keeping the sheet tells the finish callback that there is one to dismiss.
  mailSheet_ = mail;
  presentModalViewController(mail, true);
}

void ProfileScreen::mailComposeControllerDidFinishWithResult(MailComposeViewController&, int result,
                                                             const std::optional<platform::foundation::Error>&) {
  // The sheet goes first: the notice is for the screen that shows once it has gone.
  if (mailSheet_) {
    dismissModalViewControllerAnimated(true);
    mailSheet_.reset();
  }
  // Other results, such as a cancelled mail, end without a notice.
  if (result == MailComposeViewController::Failed) mailFailed();
}

// The mail starts from the avatar viewer pushed over the profile, so that is where its failure is told.
void ProfileScreen::mailFailed() { notice_.showOverVisible(*this, "Error Sending!", kMailNoticeSeconds); }

// Fills in an ID the user lacks and never replaces a known one. With idValue 0 and a reply
// carrying 42, the ID becomes 42; a reply ID of 0 or less is ignored.
void ProfileScreen::learnUserID(const TwitterClient::Result& obj) {
  if (!thisUser_ || thisUser_->idValue() > 0 || !obj) return;
  long long id = userIDFromReply(*obj);
  if (id > 0) thisUser_->setID(platform::foundation::Value(platform::foundation::Decimal{std::to_string(id)}));
}

// Rows are keyed by user ID: a user whose ID is still unknown is neither stored nor removed, so the
// account's other rows without an ID are never touched.
void ProfileScreen::storeContact() {
  ProfileAppServices* services = ProfileAppServices::getDelegate();
  if (!services || !thisUser_ || thisUser_->idValue() <= 0) return;
  // Contacts belong to an account, so with no active one nothing is written.
  if (auto account = services->activeUsername()) services->dbHandler().storeContact(*thisUser_, *account);
}

void ProfileScreen::removeContact() {
  ProfileAppServices* services = ProfileAppServices::getDelegate();
  if (!services || !thisUser_ || thisUser_->idValue() <= 0) return;
  if (auto account = services->activeUsername()) services->dbHandler().removeContact(*thisUser_, *account);
}

// Carries out what ProfileRelationship decided. None writes no row, though a missing ID is still
// learned from the reply.
void ProfileScreen::applyContactChange(const TwitterClient::Result& obj, ProfileRelationship::ContactChange change) {
  // This has to come first: storeContact and removeContact return early for an ID of 0 or less,
  // and the change would be lost.
  learnUserID(obj);
  if (change == ProfileRelationship::ContactChange::Store) storeContact();
  else if (change == ProfileRelationship::ContactChange::Remove) removeContact();
}

void ProfileScreen::openReplyComposer(bool directMessage) {
  ProfileAppServices* services = profileShell();
  if (!services) return;
  // Uses theUserName_, so a reply can start before the profile has loaded. The trailing space, as
  // in "@ann ", lets typing begin right after the name.
  auto composer = directMessage ? services->makeDirectMessageComposer(theUserName_)
                                : services->makeComposeView("@" + theUserName_ + " ");
  if (!composer) return;
  composer->setModalPresentationStyle(ViewController::PageSheet);
  // The navigation controller presents when there is one; a screen standing alone presents the
  // composer itself.
  if (auto* navigation = navigationController()) navigation->presentModalViewController(composer, true);
  else presentModalViewController(composer, true);
}

// The gate before relationship flags and contacts change. A null or non-dictionary reply fails it
// even when the client reports no error.
bool ProfileScreen::isConfirmedReply(const TwitterClient& client, const TwitterClient::Result& obj) {
  return !client.hasError() && obj && obj->isDictionary();
}

Image ProfileScreen::convertImage(const Image& image) { return AsyncImageView::convertImage(image); }

// The outer view takes the caller's frame, while the picture inside is a fixed square of
// kAvatarSide.
std::shared_ptr<AsyncImageView> ProfileScreen::makeProfileImage(const Rect& frame) {
  auto avatar = std::make_shared<AsyncImageView>(frame);
  // The view finds the picture by its tag when the download ends.
  auto picture = std::make_shared<ImageView>(Rect(0, 0, AsyncImageView::kAvatarSide, AsyncImageView::kAvatarSide));
  picture->setTag(AsyncImageView::kImageViewTag);
  avatar->addSubview(picture);
  return avatar;
}

}  // namespace veltrin
