/*
 * Shows one tweet, direct message or search result as a header, a web page and a toolbar of
 * actions. A screen starts with either a status or a search item; viewWillAppear draws a status
 * directly, but for a search item it shows the short text first and requests the full tweet, which
 * tweetLoaded stores in status_ and updateView draws. Subviews are found by tag rather than kept
 * in fields. Loading, favouriting and deleting share twitterClient_, and the last two refuse to
 * start while it is set, so each answer must empty it.
 */
#include "Classes/detail/TweetViewController.h"

#include <algorithm>

#include "Classes/detail/BarItemAction.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/MessagePage.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/detail/RepliesViewControllerMini.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/store/UserAccount.h"
#include "Classes/views/AsyncImageView.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::foundation::RunLoop;
using platform::ui::BarButtonItem;
using platform::ui::Color;
using platform::ui::Rect;

namespace {
bool lightLook() { return ModelAppServices::current().theTheme() == 1; }

// A header label: its text and shadow by the look; it keeps its place on the left as the header widens.
std::shared_ptr<platform::ui::Label> label(const Rect& frame, int tag, const char* font, double size, bool light,
                                           double grey, const std::string& placeholder) {
  auto made = std::make_shared<platform::ui::Label>(frame);
  made->setTag(tag);
  made->setFont(platform::ui::Font(font, size));
  made->setBackgroundColor(Color::fromWhite(0, 0));
  made->setTextColor(Color::fromWhite(grey));
  made->setShadowColor(light ? Color::fromWhite(1, 0.5) : Color::black());
  made->setShadowOffset({0, 1});
  made->setAutoresizingMask(platform::ui::View::FlexibleRightMargin);
  made->setText(placeholder);
  return made;
}
}  // namespace

// Leaves status_ empty until tweetLoaded fills it, so until then there is no toolbar, and
// favouriting or deleting does nothing.
std::shared_ptr<TweetViewController> TweetViewController::initWithSearchItem(std::shared_ptr<SearchResultItem> item) {
  std::shared_ptr<TweetViewController> screen(new TweetViewController());
  screen->searchItem_ = std::move(item);
  return screen;
}

std::shared_ptr<TweetViewController> TweetViewController::initWithStatus(std::shared_ptr<StatusRecord> status,
                                                                         StatusList* tweetarray) {
  std::shared_ptr<TweetViewController> screen(new TweetViewController());
  screen->status_ = std::move(status);
  // Held as a plain pointer and not owned: the list has to outlive the screen, because wasDeleted
  // erases from it. Null means there is no opener's list to update.
  screen->tweetarray_ = tweetarray;
  return screen;
}

std::shared_ptr<TweetViewController> TweetViewController::initWithDM(std::shared_ptr<StatusRecord> status) {
  auto screen = initWithStatus(std::move(status));
  // The flag gives the screen the short toolbar and makes markAsFavorite and deleteTweet return at
  // once; updateView clears it.
  screen->isDM_ = true;
  return screen;
}

// Stops whatever is still under way when the screen goes. Each cancel is tested first, since a
// request or save that was not started has nothing to call.
TweetViewController::~TweetViewController() {
  if (twitterClient_) twitterClient_->cancel();
  if (twitLongerClient_) twitLongerClient_->cancel();
  for (ReadLaterSave* save : {&instaSave_, &readLaterSave_})
    if (save->cancel) save->cancel();
}

// Builds the views in back-to-front order, since a later subview lies over an earlier one. The
// tags set here are how the other methods find the views again, so a view that loses its tag
// breaks fillHeader, webView() or toolbar().
void TweetViewController::loadView() {
  bool light = lightLook();
  auto root = std::make_shared<platform::ui::View>(Rect(0, 0, 540, 620));
  root->setClipsToBounds(true);
  auto header = std::make_shared<platform::ui::ImageView>(BundleImages::named(light ? "topMini2.png" : "topMini.png"));
  header->setFrame(Rect(0, 0, 540, 115));
  header->setTag(kHeaderTag);
  header->setContentMode(platform::ui::View::ContentMode::Top);
  root->addSubview(header);
  auto shadow = std::make_shared<platform::ui::ImageView>(BundleImages::named("topShadow.png"));
  shadow->setFrame(Rect(12, 11, 80, 80));
  root->addSubview(shadow);
  root->addSubview(
      label(Rect(110, 18, 300, 30), kNameTag, "HelveticaNeue-Bold", 22, light, light ? 0.2 : 0.9, "User's Name"));
  root->addSubview(
      label(Rect(110, 55, 200, 20), kScreenNameTag, "Helvetica-Bold", 18, light, light ? 0.4 : 0.8, "@screenname"));
  auto ornament = std::make_shared<platform::ui::ImageView>(BundleImages::named("customAcc2.png"));
  ornament->setFrame(Rect(405, 17, 135, 78));
  ornament->setAutoresizingMask(platform::ui::View::FlexibleLeftMargin);
  root->addSubview(ornament);
  // The page starts right under the 115-point header and ends at 115 + 461 = 576.
  auto web = std::make_shared<platform::ui::WebView>(Rect(0, 115, 540, 461));
  web->setTag(kWebViewTag);
  // The view clears its area before each drawing, as every view does unless told otherwise.
  web->setOpaque(false);
  web->setBackgroundColor(Color::clear());
  web->setClipsToBounds(true);
  web->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight |
                           platform::ui::View::FlexibleBottomMargin);
  root->addSubview(web);
  auto avatar = std::make_shared<AsyncImageView>(Rect(16, 14, 72, 72));
  avatar->setTag(kAvatarTag);
  // The inner image view lets fillHeader put in a picture already in the image store without
  // starting a load.
  auto avatarImage = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 72, 72));
  avatarImage->setTag(kAvatarImageTag);
  avatar->addSubview(avatarImage);
  root->addSubview(avatar);
  // Added after the header, labels and avatar and as large as the header, so a tap anywhere in
  // that area reaches the button.
  auto button = platform::ui::Button::buttonWithType(platform::ui::Button::Type::Custom);
  button->setFrame(Rect(0, 0, 540, 115));
  button->setTag(kProfileButtonTag);
  button->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  root->addSubview(button);
  // The bar spans 532 to 576, so it covers the last 44 points of the web view, and it must be
  // added after it to stay visible.
  auto bar = std::make_shared<platform::ui::Toolbar>(Rect(0, 532, 540, 44));
  bar->setTag(kToolbarTag);
  auto* services = DetailAppServices::getDelegate();
  // Only the dark look is tinted, and only when the application supplies a colour; otherwise the
  // bar keeps its default.
  auto tint = services && !light ? services->navBarTintColor() : std::nullopt;
  if (tint) bar->setTintColor(*tint);
  root->addSubview(bar);
  setView(root);
}

void TweetViewController::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  view()->setBackgroundColor(Color::fromWhite(lightLook() ? 245.0 / 255 : 26.0 / 255));
  // A newly loaded view has an empty header and page, so the next viewWillAppear has to fill them
  // even if the screen was shown before.
  notAlreadyLoaded_ = true;
  auto close = BarButtonItem::withTitle("Close");
  // The screen holds the Close item through its navigation item, so a strong pointer in the action
  // would keep the two alive in a cycle.
  std::weak_ptr<TweetViewController> weak = std::static_pointer_cast<TweetViewController>(shared_from_this());
  close->setAction(weak, [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  setCancelItem(close);
  auto* services = DetailAppServices::getDelegate();
  if (auto* navigation = navigationController(); navigation && services && !lightLook()) {
    if (auto tint = services->navBarTintColor()) navigation->navigationBar()->setTintColor(*tint);
  }
  if (auto button = view()->viewWithTagAs<platform::ui::Button>(kProfileButtonTag))
    button->addTarget(std::static_pointer_cast<TweetViewController>(shared_from_this()),
                      &TweetViewController::profileTapped, platform::ui::Control::TouchUpInside);
}

// Makes an account from the author details a status carries, so a profile can open without a
// request first. The default-made values and the 0 fill the places that are not taken from the
// status.
std::shared_ptr<UserAccount> TweetViewController::authorOf(const StatusRecord& s) {
  return std::make_shared<UserAccount>(platform::foundation::Value(), s.screenname(), s.name(), s.pImageURL(),
                                       s.user_bio(), s.userUrl(), platform::graphics::Image(), DecodedText(), 0,
                                       DecodedText(), s.userLocation(), s.statusNumber(), s.favesCount(),
                                       s.followingNumber(), s.followerNumber(), s.userCreatedAt(), s.isVerified());
}

void TweetViewController::showProfile() {
  auto* services = DetailAppServices::getDelegate();
  auto* navigation = navigationController();
  if (!services || !navigation) return;
  // A status wins over the search item, so once tweetLoaded has run, a search result's profile
  // also starts from the status's author details.
  if (status_) {
    const std::string& name = status_->screenname().text();
    const auto me = ModelAppServices::current().activeUsername();
    // One's own profile is the stored account's; anyone else's starts from what the status says of them.
    auto profile = me && *me == name ? services->makeProfile(name)
                                     : services->makeProfileOfUser(authorOf(*status_), weak_from_this());
    if (profile) navigation->pushViewController(profile, true);
    return;
  }
  if (!searchItem_) return;
  const std::string name = searchItem_->screenname();
  // The profile made for a search result is kept and pushed again while the name stays the same. A
  // null result is not reused: the next tap asks for it again.
  if (!newUserView_ || newUserName_ != name) {
    newUserView_ = services->makeProfile(name);
    newUserName_ = name;
  }
  if (newUserView_) navigation->pushViewController(newUserView_, true);
}

std::shared_ptr<platform::ui::WebView> TweetViewController::webView() {
  return view()->viewWithTagAs<platform::ui::WebView>(kWebViewTag);
}
std::shared_ptr<platform::ui::Toolbar> TweetViewController::toolbar() {
  return view()->viewWithTagAs<platform::ui::Toolbar>(kToolbarTag);
}

// The base that lets a page name bundled pictures such as mapLogo.png by file name alone. The
// closing slash matters: without it the last folder would be dropped when a relative name is
// resolved.
std::optional<platform::foundation::URL> TweetViewController::bundleBaseURL() {
  return platform::foundation::URL::parse("file://" + platform::foundation::Paths::resourcesDirectory() + "/");
}

std::string TweetViewController::pageOf(StatusRecord& status) { return withStatusLinks(status.getWebText(), status); }

std::string TweetViewController::withStatusLinks(std::string page, StatusRecord& status) {
  if (status.geoEnabled() != 0) {
    page += " <a href=\"" + PageEscaping::attributeURL("mapimage://" + status.lat().text() + "," + status.longt().text()) +
            "\"><img border=\"0\" src=\"mapLogo.png\" width=\"96\" height=\"96\"></a>";
  }
  if (status.inreplyToID() != 0)
    page += " <a href=\"inreply://\"><img align=\"right\" border=\"0\" src=\"inreplyNew.png\" width=\"90\" height=\"30\"></a>";
  return page;
}

void TweetViewController::fillHeader(const std::string& name, const std::string& screenName,
                                     const std::string& avatarURL) {
  view()->viewWithTagAs<platform::ui::Label>(kNameTag)->setText(name);
  view()->viewWithTagAs<platform::ui::Label>(kScreenNameTag)->setText("@" + screenName);
  auto avatar = view()->viewWithTagAs<AsyncImageView>(kAvatarTag);
  auto* store = StoreAppServices::getDelegate();
  // Without a store this is a default iterator that must not be compared, hence the test of store
  // first in the condition below.
  auto found = store ? store->imageStore().find(avatarURL) : ImageStore::iterator{};
  if (store && found != store->imageStore().end() && found->second) {
    auto image = avatar->viewWithTagAs<platform::ui::ImageView>(kAvatarImageTag);
    image->setImage(AsyncImageView::convertImage(*found->second));
    image->setFrame(Rect(0, 0, 72, 72));
  } else if (!avatarURL.empty()) {
    // Reached when the picture is not in the store, its entry is null or there is no store. An
    // empty address loads nothing and leaves the avatar as it is.
    avatar->loadImageFromURL(avatarURL);
  }
}

void TweetViewController::viewWillAppear(bool) {
  setTitle("Tweet");
  twitLongerContent_.clear();
  auto self = std::static_pointer_cast<TweetViewController>(shared_from_this());
  webView()->setDelegate(self);
  // A status is drawn once per loaded view, so when a screen opened with a status comes back from
  // a pushed one, the page is not loaded again.
  if (status_ && notAlreadyLoaded_) {
    fillHeader(status_->name().text(), status_->screenname().text(), status_->pImageURL().text());
    // A page that loadPage held back while no view was loaded takes the place of the status's own
    // page. It is moved out and cleared, so it is shown once.
    if (keptPage_) {
      auto [html, base] = std::move(*keptPage_);
      keptPage_.reset();
      loadPage(html, base);
    } else {
      loadPage(pageOf(*status_), bundleBaseURL());
    }
    notAlreadyLoaded_ = false;
  } else if (searchItem_) {
    // A search item carries no separate full name, so the screen name fills both labels until
    // updateView sets the real one.
    fillHeader(searchItem_->screenname(), searchItem_->screenname(), searchItem_->pImageURL());
    loadPage(searchItem_->webText(), std::nullopt);
    showNotice(kLoadingNotice);
    // The slot holds one request, so an older one is cancelled before it is replaced and cannot
    // answer in place of the new one.
    if (twitterClient_) twitterClient_->cancel();
    twitterClient_ = TwitterClient::create(self, &TweetViewController::tweetLoaded);
    twitterClient_->getMessage(searchItem_->ID());
  }
  // Rebuilt at each appearance, so the star and the Delete button follow the current status and
  // account.
  if (status_) buildToolbar();
}

void TweetViewController::viewWillDisappear(bool) {
  if (auto web = webView()) web->setDelegate({});
  // The slot may hold a load, a favourite or a delete; each is cancelled alike. Emptying it
  // matters too, since a client left there would block markAsFavorite and deleteTweet when the
  // screen returns.
  if (twitterClient_) {
    twitterClient_->cancel();
    twitterClient_.reset();
  }
  // The one notice panel would otherwise block every later notice.
  hideNotice();
}

bool TweetViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  DetailAppServices* app = DetailAppServices::getDelegate();
  // Rotate mode 1 locks the screen to orientation 1; any other mode, or no application services,
  // allows every orientation.
  if (app && app->rotateMode() == 1) return orientation == 1;
  return true;
}

void TweetViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (DetailAppServices* app = DetailAppServices::getDelegate()) {
    // Orientations 1 and 2 are stored as 0, and 3 and 4 as 1; any other value leaves the stored
    // one unchanged.
    if (orientation == 1 || orientation == 2) app->setcurrentOrientation(0);
    else if (orientation == 3 || orientation == 4) app->setcurrentOrientation(1);
  }
  closeActionSheet();
}

void TweetViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  if (StoreAppServices* store = StoreAppServices::getDelegate()) {
    UnheldImages::purge(store->imageStore());
  }
}

// Loads a page now, or keeps it for viewWillAppear when the view is not loaded, because webView()
// goes through view() and would build the view just for this. A second call before then replaces
// the kept page.
void TweetViewController::loadPage(const std::string& html, const std::optional<platform::foundation::URL>& base) {
  if (!isViewLoaded()) {
    keptPage_.emplace(html, base);
    return;
  }
  // Set before the load starts, so the address is already in place when the web view's delegate is
  // called about this page.
  pageAddress_ = base ? base->absoluteString() : "about:blank";
  webView()->loadHTMLString(html, base);
}

void TweetViewController::hideNotice() {
  if (isViewLoaded()) notice_.close(*view());
}

void TweetViewController::tweetLoaded(TwitterClient& client, TwitterClient::Result result) {
  // Closed before the error test: the panel admits one notice at a time, so the loading notice
  // would cause the error text to be dropped.
  hideNotice();
  // Emptied ahead of every return below, so a failed load does not block later requests.
  twitterClient_.reset();
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  // An answer that is not a dictionary changes nothing: the header and short text from the search
  // item stay up.
  if (!result || !result->isDictionary()) return;
  status_ = std::make_shared<MyStatusMini>(*result);
  updateView();
}

void TweetViewController::updateView() {
  if (!status_) return;
  // From here the screen shows an ordinary tweet, so buildToolbar must see the flag cleared to lay
  // out the full set of buttons.
  isDM_ = false;
  // The view's next load shows the status.
  if (!isViewLoaded()) return;
  buildToolbar();
  // Only the name is replaced; for a search result the screen name and avatar were already filled
  // in by viewWillAppear.
  view()->viewWithTagAs<platform::ui::Label>(kNameTag)->setText(status_->name().text());
  webView()->setDelegate(std::static_pointer_cast<TweetViewController>(shared_from_this()));
  loadPage(pageOf(*status_), bundleBaseURL());
}

// Lays out the buttons for a message or a tweet. The tweet branch reads status_ without a test, so
// callers check it first.
void TweetViewController::buildToolbar() {
  using SystemItem = BarButtonItem::SystemItem;
  auto self = std::static_pointer_cast<TweetViewController>(shared_from_this());
  std::vector<std::shared_ptr<BarButtonItem>> items;
  auto space = [] { return BarButtonItem::withSystemItem(SystemItem::FlexibleSpace); };
  std::weak_ptr<TweetViewController> weak = self;
  if (isDM_) {
    // The space sits at index 1, so the two buttons are items 0 and 2.
    items = {BarButtonItem::withSystemItem(SystemItem::Reply), space(), BarButtonItem::withSystemItem(SystemItem::Action)};
    sendOnTap(items[0], weak, &TweetViewController::doDM);
    sendOnTap(items[2], weak, &TweetViewController::showActions);
  } else {
    items.push_back(BarButtonItem::withSystemItem(SystemItem::Reply));
    const char* images[] = {"retweeted22.png", status_->isFave() != 0 ? "28-star.png" : "28-star2.png", "emailmini.png",
                            "translatemini.png", "dmmini.png", "deleteicon.png"};
    // Each picture follows a space, so buttons land on even places: Reply at 0, the star at 4,
    // Delete at 12, 13 items in all. The item constants used below must match this order, so a
    // picture added or moved here means changing them too.
    for (const char* name : images) {
      items.push_back(space());
      items.push_back(BarButtonItem::withImage(BundleImages::named(name)));
    }
    sendOnTap(items[kReplyItem], weak, &TweetViewController::replyToTweet);
    sendOnTap(items[kRetweetItem], weak, &TweetViewController::retweetPost);
    sendOnTap(items[kFaveItem], weak, &TweetViewController::markAsFavorite);
    sendOnTap(items[kMailItem], weak, &TweetViewController::emailTweet);
    sendOnTap(items[kTranslateItem], weak, &TweetViewController::translateTweet);
    sendOnTap(items[kMessageItem], weak, &TweetViewController::doDM);
    sendOnTap(items[kDeleteItem], weak, &TweetViewController::deleteTweet);
    // Only one's own tweets: the exact name, as the service spells it.
    auto me = ModelAppServices::current().activeUsername();
    // With no active account the button stays disabled.
    items[kDeleteItem]->setEnabled(me && *me == status_->screenname().text());
  }
  toolbar()->setItems(std::move(items), true);
}

void TweetViewController::showStar(bool filled) {
  if (!isViewLoaded()) return;
  auto bar = toolbar();
  // The message toolbar has no star, and a toolbar not yet built has too few items to index.
  if (isDM_ || bar->items().size() <= kFaveItem) return;
  bar->items()[kFaveItem]->setImage(BundleImages::named(filled ? "28-star.png" : "28-star2.png"));
}

// Flips the star at once and leaves status_ alone until the service answers. For a tweet that is
// not a favourite the star fills here; if the request fails, isFave() is still 0 and wasFaved
// draws it empty again.
void TweetViewController::markAsFavorite() {
  if (twitterClient_ || !status_ || isDM_) return;
  bool wasFave = status_->isFave() != 0;
  auto self = std::static_pointer_cast<TweetViewController>(shared_from_this());
  twitterClient_ = TwitterClient::create(self, &TweetViewController::wasFaved);
  // Sends the state before the tap, which is why wasFave is read before anything changes.
  twitterClient_->toggleFavorite(status_->ID(), wasFave);
  showStar(!wasFave);
}

void TweetViewController::wasFaved(TwitterClient& client, TwitterClient::Result) {
  twitterClient_.reset();
  if (client.hasError())
    showAlert(client.errorDetail());
  else
    status_->setisFave(status_->isFave() == 0 ? 1 : 0);
  // Runs after success and failure alike, so the star ends up matching status_ whatever
  // markAsFavorite drew.
  showStar(status_->isFave() != 0);
}

// Does nothing while another request holds the slot. The notice stays up until wasDeleted or
// viewWillDisappear takes it down.
void TweetViewController::deleteTweet() {
  if (twitterClient_ || !status_ || isDM_) return;
  showNotice(kDeletingNotice);
  auto self = std::static_pointer_cast<TweetViewController>(shared_from_this());
  twitterClient_ = TwitterClient::create(self, &TweetViewController::wasDeleted);
  twitterClient_->destroy(status_->ID(), false);
}

void TweetViewController::wasDeleted(TwitterClient& client, TwitterClient::Result) {
  twitterClient_.reset();
  // Must come before showAlert, whose text the panel would drop while the deleting notice is up.
  hideNotice();
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  // Confirmed: the tweet leaves the home timeline, the opener's list and the cache.
  std::uint64_t id = status_->ID();
  auto* services = DetailAppServices::getDelegate();
  DBHandlerUpdate* db = services ? services->dbHandler() : nullptr;
  // Erases the first entry with this ID, passing over null entries, and deletes the cached copy
  // only when the list held the tweet and there is a database.
  auto removeFrom = [&](auto& list) {
    auto at = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s && s->ID() == id; });
    if (at == list.end()) return;
    list.erase(at);
    if (db) db->deleteTweet(id);
  };
  // With services present the home timeline is left to homeStatusDeleted. The fallback edits the
  // stored list itself, and since the database also comes from services, it then touches the list
  // alone.
  if (services)
    services->homeStatusDeleted(id);
  else if (auto* store = StoreAppServices::getDelegate())
    removeFrom(store->statuses());
  // The opener's list is handled separately from the home timeline, and a list without the tweet
  // is left as it is.
  if (tweetarray_) removeFrom(*tweetarray_);
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TweetViewController::dismissView() { dismissModalViewControllerAnimated(true); }

void TweetViewController::navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                                     platform::ui::ViewController&, bool) {
  // Loading runs viewDidLoad, which sets Close as the right button; were it to run later, it would
  // replace the Compose button set below.
  view();  // loaded first, so its own Close does not come back over the Compose button
  navigation.setToolbarHidden(false, true);
  navigation.toolbar()->setBarStyle(platform::ui::Toolbar::Default);
  navigation.setNavigationBarHidden(false, true);
  auto* services = DetailAppServices::getDelegate();
  if (services && !lightLook()) {
    if (auto tint = services->navBarTintColor()) {
      navigation.navigationBar()->setTintColor(*tint);
      navigation.toolbar()->setTintColor(*tint);
    }
  }
  auto compose = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Compose);
  sendOnTap(compose, std::weak_ptr<TweetViewController>(std::static_pointer_cast<TweetViewController>(shared_from_this())),
            &TweetViewController::composeMessage);
  navigationItem()->setRightBarButtonItem(compose);
  if (isDM_ && status_) buildToolbar();
}

// Errors appear as a timed notice of two seconds, so nothing has to close them. While another
// notice is up the panel drops the text, so callers hide theirs first.
void TweetViewController::showAlert(const std::string& text) { showNoticeFor(text, 2.0); }

void TweetViewController::showNotice(const std::string& text) { notice_.show(*this, text); }

void TweetViewController::showNoticeFor(const std::string& text, double seconds) {
  notice_.showFor(*this, text, seconds);
}

// Builds a compact page from loose fields instead of a StatusRecord, turning the creation time
// into an age in words and following the current theme.
std::string TweetViewController::parseWebContent(const std::string& text, const std::string& source,
                                                 const std::string& time, bool isRT, const std::string& retweetedBy) {
  StatusPageBuilder::Input input;
  input.text = text;
  input.source = source;
  std::string age = getPostedTime(time);
  input.age = age;
  input.isRT = isRT;
  input.retweetedBy = retweetedBy;
  input.theTheme = ModelAppServices::current().theTheme();
  return StatusPageBuilder::build(StatusPageBuilder::Style::Compact, input).html;
}

// Unlike parseWebContent, this passes the time on as given, not as an age.
std::string TweetViewController::parseWebContentEmail(const std::string& text, const std::string& time) {
  return MessagePage::page(text, time, lightLook());
}

std::string TweetViewController::getPostedTime(const std::string& time) { return RelativeAge::wordsForCreatedAt(time); }

}  // namespace veltrin
