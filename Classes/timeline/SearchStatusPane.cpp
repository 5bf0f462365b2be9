/*
 * Shows one search result in a web view and carries out what the user does with it: reply,
 * retweet, favourite, mail, translate, save for later or follow a link. activeStatus is the result
 * on show, and actions that are handed no result of their own start from it. Network work runs
 * through client members that double as busy marks: while one is set, a second request of that
 * kind is ignored. Replies clear the client and then update the page, the icons or the notice.
 * viewUnloaded drops the views, and setViews supplies them.
 */
#include "Classes/timeline/SearchStatusPane.h"

#include "Classes/links/LinkOpener.h"
#include "Classes/links/PaneLinkRouter.h"
#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/ReadItLaterClient.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/timeline/LongTextReply.h"
#include "Classes/timeline/PaneSheets.h"
#include "Classes/timeline/StatusMail.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::ui::ActionSheet;
using platform::ui::Rect;

namespace {
// Tags by which setFaveImages finds its button: first the strip inside topView, then the favourite
// button inside the strip.
constexpr int kSideStripTag = 22;
constexpr int kFaveTag = 2;
// Also used for the read-later clients' success messages, not just for errors.
constexpr double kErrorSeconds = 1.0;
constexpr double kAlertSeconds = 2.0;
constexpr double kTranslateDelay = 0.05;
constexpr double kSlideDuration = 0.4;

// Both coordinates are escaped because they land inside an href attribute; the comma between them
// is added here. The logo is square, so one side length serves for width and height.
std::string mapLink(const SearchItem& result, int side) {
  return "<a href=\"mapimage://" + PageEscaping::attributeURL(result.lat().text()) + "," +
         PageEscaping::attributeURL(result.longt().text()) + "\"><img border=\"0\" src=\"mapLogo.png\" width=\"" +
         std::to_string(side) + "\" height=\"" + std::to_string(side) + "\"/></a>";
}
}  // namespace

// The shared_ptr must own the pane before setViews runs, because setViews calls shared_from_this
// to make the pane the web view's delegate.
std::shared_ptr<SearchStatusPane> SearchStatusPane::create(const std::shared_ptr<platform::ui::ViewController>& host,
                                                           Views views, UpdateSearch updateSearch) {
  std::shared_ptr<SearchStatusPane> pane(new SearchStatusPane());
  pane->host_ = host;
  pane->updateSearch_ = std::move(updateSearch);
  pane->setViews(std::move(views));
  return pane;
}

// The web view gets only a weak pointer to the pane, so the pane's views do not keep it alive
// through the delegate.
void SearchStatusPane::setViews(Views given) {
  views = std::move(given);
  if (views.tweetContent) views.tweetContent->setDelegate(std::weak_ptr<platform::ui::WebViewDelegate>(shared_from_this()));
}

// Drops everything tied to the old view and stops a pending translation. A running retweet,
// favourite, save or full-text request is not cancelled here, so the reply handlers must cope with
// empty views and a null activeStatus.
void SearchStatusPane::viewUnloaded() {
  cancelTranslation();
  if (noticeTimer) noticeTimer->invalidate();
  noticeTimer.reset();
  views = {};
  actionSheet.reset();
  popoverController.reset();
  activeStatus.reset();
  sliden = false;
  twitLongerContent.clear();
}

// The host is held weakly; a host that is gone counts as not shown, just like one whose view is
// not loaded.
bool SearchStatusPane::hostShown() const {
  auto shown = host_.lock();
  return shown && shown->isViewLoaded();
}

void SearchStatusPane::flashNotice(const std::string& message, double seconds) {
  // Nobody would see it over a view a memory warning took.
  if (!hostShown()) return;
  // The timer is kept so that viewUnloaded can stop it before the view goes away.
  noticeTimer = PaneSheets::flash(app(), hostView(), message, seconds);
}

void SearchStatusPane::hideNotice() {
  // A view a memory warning took had its panel go with it.
  if (hostShown()) app().hideNotification(hostView());
}

// The request callbacks hold weak pointers to the pane, so one that still arrives after this finds
// nothing to lock and does nothing.
SearchStatusPane::~SearchStatusPane() {
  cancelTranslation();
  if (twitterClient) twitterClient->cancel();
}

// Null when there is no topView or it holds no view with the strip's tag; setFaveImages checks for
// that.
platform::ui::View* SearchStatusPane::sideStrip() const {
  return views.topView ? views.topView->viewWithTag(kSideStripTag).get() : nullptr;
}

void SearchStatusPane::loadPage(const std::string& html) {
  // The base is the resources directory, so relative names in the page, such as mapLogo.png,
  // resolve to bundled files.
  auto base = platform::foundation::URL::parse("file://" + platform::foundation::Paths::resourcesDirectory() + "/");
  // The flag is up only while loadHTMLString runs. webViewShouldStartLoadWithRequest hands it to
  // the router to tell the pane's own page from a followed link, which relies on the web view
  // asking during this call.
  loadingOwnPage_ = true;
  views.tweetContent->loadHTMLString(html, base);
  loadingOwnPage_ = false;
}

// Builds the page from the result's own web text and, for a result with a location, appends a map
// link 48 points wide.
void SearchStatusPane::showResult(const std::shared_ptr<SearchItem>& result) {
  if (!result) return;
  std::string page = result->webText();
  if (result->geoEnabled()) page += " <p align=\"left\">" + mapLink(*result, 48) + "</p>";
  showResultPage(result, page);
}

// Takes a finished page, so a caller can supply its own HTML. The result becomes activeStatus
// before the load starts, and the favourite icons follow its flag.
void SearchStatusPane::showResultPage(const std::shared_ptr<SearchItem>& result, const std::string& html) {
  if (!result) return;
  activeStatus = result;
  loadPage(html);
  setFaveImages(result->isFave());
}

// The page on screen stays as it is; only the actions that need a current result stop working.
void SearchStatusPane::resultsEmptied() { activeStatus.reset(); }

void SearchStatusPane::closeSheet() {
  // Index -1 stands for no button, so no choice is passed on when a sheet is closed from code.
  if (actionSheet && actionSheet->isVisible()) actionSheet->dismissWithClickedButtonIndex(-1, true);
}

// In orientation 1 the sheet points at a 70 by 70 area of the side strip, starting at stripX;
// otherwise it points at the given bar button. The sheet is stored first so that closeSheet can
// find it.
void SearchStatusPane::showSheet(const std::shared_ptr<ActionSheet>& sheet, double stripX,
                                 const std::shared_ptr<platform::ui::BarButtonItem>& portraitAnchor) {
  actionSheet = sheet;
  if (app().getCurrentOrientation() == 1)
    sheet->showFromRect(Rect(stripX, 0, 70, 70), sideStrip(), true);
  else
    sheet->showFromBarButtonItem(portraitAnchor, true);
}

// Ignores a null result, which lets callers pass activeStatus unchecked. If the application makes
// no composer, nothing is presented.
void SearchStatusPane::presentComposer(ComposeKind kind, const std::shared_ptr<SearchItem>& result) {
  if (!result) return;
  // The search screen is no composer's delegate: a post refreshes nothing here.
  if (auto composer = app().makeComposer(kind, result)) {
    composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
    host().presentModalViewController(composer, true);
  }
}

void SearchStatusPane::replyToTweet() {
  closeSheet();
  if (!activeStatus) return;
  const auto& names = activeStatus->contactsInTweet();
  // The choice is offered only if it makes a difference. For the active user sam, an empty list or
  // just @sam goes straight to a single reply, while @ann, or @sam with @ann, brings up the sheet.
  if (names.empty() || (names.size() == 1 && names.front() == "@" + app().activeUsername())) {
    normalReply();
    return;
  }
  // All sheets report to the same delegate method, which picks the meaning of a button index from
  // these flags, so they must be set before the sheet is shown.
  isReply = true;
  isRT = isInstaPaper = isDM = false;
  showSheet(std::make_shared<ActionSheet>("", std::weak_ptr<platform::ui::ActionSheetDelegate>(shared_from_this()), "",
                                          "", std::vector<std::string>{"Reply All", "Reply"}),
            55, views.replyButton);
}

void SearchStatusPane::normalReply() { presentComposer(ComposeKind::ReplySingle, activeStatus); }

void SearchStatusPane::retweet() {
  closeSheet();
  if (!activeStatus) return;
  // With this flag set, index 0 retweets at once and index 1 opens the composer with a quote.
  isRT = true;
  isInstaPaper = isDM = isReply = false;
  showSheet(std::make_shared<ActionSheet>("", std::weak_ptr<platform::ui::ActionSheetDelegate>(shared_from_this()), "",
                                          "", std::vector<std::string>{"Retweet", "Quoted Retweet (RT)"}),
            225, views.retweetButton);
}

void SearchStatusPane::dmTweet() {
  closeSheet();
  presentComposer(ComposeKind::DirectMessage, activeStatus);
}

void SearchStatusPane::normalReplyWithStatus(const std::shared_ptr<SearchItem>& r) { presentComposer(ComposeKind::ReplySingle, r); }
void SearchStatusPane::replyAllWithStatus(const std::shared_ptr<SearchItem>& r) { presentComposer(ComposeKind::ReplyAll, r); }
void SearchStatusPane::dmTweetWithStatus(const std::shared_ptr<SearchItem>& r) { presentComposer(ComposeKind::DirectMessage, r); }
void SearchStatusPane::retweetQuoteWithStatus(const std::shared_ptr<SearchItem>& r) { presentComposer(ComposeKind::QuoteRetweet, r); }
// Unlike its neighbours this opens no composer: the retweet is sent straight away.
void SearchStatusPane::retweetNormalWithStatus(const std::shared_ptr<SearchItem>& r) {
  if (r) startRetweet(r->ID());
}

void SearchStatusPane::startRetweet(std::uint64_t statusID) {
  // Retweeting and favouriting share this one client, so either is ignored while the other is
  // still running.
  if (twitterClient) return;
  // Remembered so that the reply can be dropped if the user has switched accounts in the meantime.
  requestAccount_ = app().activeUsername();
  // A weak pointer keeps the running request from prolonging the pane's life.
  std::weak_ptr<SearchStatusPane> weak = shared_from_this();
  twitterClient = TwitterClient::create(std::weak_ptr<void>(shared_from_this()), [weak](TwitterClient& c, TwitterClient::Result r) {
    if (auto pane = weak.lock()) pane->retweetDidSucceed(c, std::move(r));
  });
  twitterClient->retweet(statusID);
  app().showNotification("Retweeting...", hostView());
}

void SearchStatusPane::toggleFave() {
  closeSheet();
  if (!activeStatus || twitterClient) return;
  // The client is given the present state, and the result's own flag is not touched until wasFaved
  // reports success.
  const bool fave = activeStatus->isFave();
  app().showNotification(fave ? "UnFavoriting Tweet" : "Marking as Favorite", hostView());
  // Kept apart from activeStatus, because the user may open another result before the reply
  // arrives.
  favingResult_ = activeStatus;
  requestAccount_ = app().activeUsername();
  std::weak_ptr<SearchStatusPane> weak = shared_from_this();
  twitterClient = TwitterClient::create(std::weak_ptr<void>(shared_from_this()), [weak](TwitterClient& c, TwitterClient::Result r) {
    if (auto pane = weak.lock()) pane->wasFaved(c, std::move(r));
  });
  twitterClient->toggleFavorite(activeStatus->ID(), fave);
}

// Updates the bar icon and the side strip button, either of which may be absent. Only the strip
// button depends on the theme: a favourite in theme 0 uses sideIsFavedButton2.png, in another
// theme sideIsFavedButton.png.
void SearchStatusPane::setFaveImages(bool fave) {
  if (views.faveIcon) views.faveIcon->setImage(BundleImages::named(fave ? "faveicon.png" : "notfaveicon.png"), 0);
  auto* strip = sideStrip();
  auto* button = strip ? dynamic_cast<platform::ui::Button*>(strip->viewWithTag(kFaveTag).get()) : nullptr;
  if (!button) return;
  const bool dark = app().theTheme() == 0;
  button->setImage(BundleImages::named(fave ? (dark ? "sideIsFavedButton2.png" : "sideIsFavedButton.png")
                                            : (dark ? "sideFaveButton2.png" : "sideFaveButton.png")),
                   0);
}

// Serves the read-later, retweet and reply sheets. isInstaPaper is tested first, then isRT, so a
// flag left over from an earlier reply or retweet sheet does not matter when a link sheet is open.
void SearchStatusPane::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
  if (index == sheet.cancelButtonIndex()) return;
  if (isInstaPaper) {
    switch (PaneSheets::readLaterChoice(index)) {
      case PaneSheets::ReadLaterChoice::ViewNow:
        showWebsite(currentURL);
        break;
      case PaneSheets::ReadLaterChoice::Instapaper:
        // A set client means a save is still under way; its success or failure handler clears it
        // again.
        if (instaClient) break;
        app().showNotification("Saving to InstaPaper", hostView());
        instaClient = InstaPaperClient::create(std::weak_ptr<ReadLaterClientDelegate>(shared_from_this()));
        instaClient->saveLink(currentURL);
        break;
      case PaneSheets::ReadLaterChoice::ReadItLater:
        if (RLclient) break;
        app().showNotification(PaneSheets::readItLaterNotice(index), hostView());
        RLclient = ReadItLaterClient::create(std::weak_ptr<ReadLaterClientDelegate>(shared_from_this()));
        // The tweet's text goes along with the link; it is empty if the result has been cleared
        // while the sheet was open.
        RLclient->saveLink(currentURL, activeStatus ? activeStatus->tweetText().text() : std::string());
        break;
      case PaneSheets::ReadLaterChoice::None:
        break;
    }
    return;
  }
  if (isRT) {
    if (index == 0 && activeStatus) startRetweet(activeStatus->ID());
    if (index == 1) presentComposer(ComposeKind::QuoteRetweet, activeStatus);
    return;
  }
  // Index 0 means Reply All for the reply sheet; without isReply it opens a direct message.
  if (index == 0) presentComposer(isReply ? ComposeKind::ReplyAll : ComposeKind::DirectMessage, activeStatus);
  if (index == 1 && isReply) normalReply();
}

void SearchStatusPane::closePopover() {
  if (popoverController && popoverController->isPopoverVisible()) popoverController->dismissPopoverAnimated(true);
}

// Closes whatever floats above the pane, then slides the table to fill the host below the top 44
// points. A host of 768 by 1024 gives a table 980 high starting at 44.
void SearchStatusPane::hideTopView() {
  closePopover();
  closeSheet();
  sliden = false;
  const Rect bounds = hostView().bounds();
  platform::ui::View::animate(kSlideDuration, 0, platform::ui::View::AnimationCurve::EaseInOut, [&] {
    views.tableView->setFrame(Rect(0, 44, bounds.size.width, bounds.size.height - 44));
  });
}

void SearchStatusPane::scrollTableToTop() {
  // An empty table has no row 0 to scroll to.
  if (views.tableView->numberOfRowsInSection(0) == 0) return;
  views.tableView->scrollToRow(platform::ui::IndexPath::forRow(0, 0), platform::ui::TableView::ScrollPosition::Top, false);
}

void SearchStatusPane::scrollTableToBottom() {
  const int rows = views.tableView->numberOfRowsInSection(0);
  if (rows == 0) return;
  // Rows count from 0, so with 20 rows the target is row 19.
  views.tableView->scrollToRow(platform::ui::IndexPath::forRow(rows - 1, 0), platform::ui::TableView::ScrollPosition::Top,
                               false);
}

void SearchStatusPane::showProfile(const std::string& screenName) {
  auto profile = app().makeProfileNamed(screenName);
  if (!profile) return;
  // The profile is wrapped in its own navigation controller and presented as a form sheet over the
  // host.
  auto navigation = std::make_shared<platform::ui::NavigationController>(profile);
  navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  host().presentModalViewController(navigation, true);
}

// Built from the active account's record rather than from a screen name, as showProfile does it.
void SearchStatusPane::showMyProfile() {
  auto profile = app().makeMyProfile(app().activeAccountRecord());
  if (!profile) return;
  auto navigation = std::make_shared<platform::ui::NavigationController>(profile);
  navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  host().presentModalViewController(navigation, true);
}

void SearchStatusPane::showActiveP() {
  if (!activeStatus) return;
  // An exact, case-sensitive comparison decides between the user's own profile and someone else's.
  if (activeStatus->screenname().text() == app().activeUsername())
    showMyProfile();
  else
    showProfile(activeStatus->screenname().text());
}

// The callback supplies the built-in browser for the address LinkOpener passes back; if none can
// be made, nothing is presented.
void SearchStatusPane::showWebsite(const std::string& address) {
  LinkOpener::open(address, [&](const std::string& browserAddress) {
    if (auto browser = app().makeBrowser(browserAddress)) host().presentModalViewController(browser, true);
  });
}

void SearchStatusPane::showAlert(const std::string& message) { flashNotice(message, kAlertSeconds); }

// A reply that lands while the host's view is unloaded keeps its result and touches no view; one made for
// another account than the active one is dropped.
void SearchStatusPane::retweetDidSucceed(TwitterClient& client, TwitterClient::Result) {
  twitterClient.reset();
  hideNotice();
  // Checked after the notice is hidden, so "Retweeting..." goes away even when the reply itself is
  // dropped. Success brings no message of its own; only an error is shown.
  if (requestAccount_ != app().activeUsername()) return;
  if (client.hasError()) showAlert(client.errorDetail());
}

// Runs for success and failure alike. On an error the flag stays as it was and the icons are set
// again from the current result.
void SearchStatusPane::wasFaved(TwitterClient& client, TwitterClient::Result) {
  twitterClient.reset();
  const auto faved = std::move(favingResult_);
  favingResult_.reset();
  hideNotice();
  if (!faved || requestAccount_ != app().activeUsername()) return;
  if (client.hasError()) {
    showAlert(client.errorDetail());
    if (activeStatus) setFaveImages(activeStatus->isFave());
    return;
  }
  // The search screen keeps no record of favourites: only the result and, while it shows, the icons change.
  faved->setIsFave(!faved->isFave());
  // Compares the objects themselves: if A was favourited and B is now on show, A's flag changes
  // but B's icons stay.
  if (faved == activeStatus) setFaveImages(faved->isFave());
}

// Returns true only for the Page kind. Other links are refused or handled here by the pane, and
// the web view must not load them.
bool SearchStatusPane::webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest& request,
                                                         int navigationType, bool byPerson) {
  const std::string address = request.url().absoluteString();
  // TweetPhoto's pages open in the browser here.
  const auto isPhoto = [](std::string_view web) { return PhotoHosts::isPhotoLink(web, false); };
  const PaneLink link = PaneLinkRouter::route(address, loadingOwnPage_, {app().activeUsername(), isPhoto});
  switch (link.kind) {
    case PaneLink::Kind::Page: return true;
    case PaneLink::Kind::Refused: return false;
    case PaneLink::Kind::Outside:
      LinkOpener::openOutside(LinkAddress(link.value, LinkAddress::WrittenBy::Engine), navigationType,
                              byPerson);
      return false;
    case PaneLink::Kind::OwnProfile: showMyProfile(); return false;
    case PaneLink::Kind::Profile: showProfile(link.value); return false;
    case PaneLink::Kind::Hashtag:
      // The host's search callback is optional; without one a hashtag tap does nothing.
      if (updateSearch_) updateSearch_(link.value);
      return false;
    case PaneLink::Kind::Map:
      if (auto map = app().makeMap(link.value))
        host().presentModalViewController(std::make_shared<platform::ui::NavigationController>(map), true);
      return false;
    case PaneLink::Kind::Photo: {
      // The viewer keeps this callback for mailing the photo, so it holds the pane weakly.
      std::weak_ptr<SearchStatusPane> weak = shared_from_this();
      auto viewer = app().makeImagePreview(link.value, [weak](const platform::graphics::Image* image) {
        if (auto pane = weak.lock()) pane->emailPhoto(image);
      });
      // The photo popover points at 285 in both orientations here.
      if (viewer) popoverController = PaneSheets::presentPhoto(viewer, hostView(), 285);
      return false;
    }
    case PaneLink::Kind::LongText: {
      // Needs a result to attach the text to, and allows one download at a time.
      if (!activeStatus || twitLongerClient) return false;
      twitLongerContent.clear();
      // Remembers which result the text belongs to, so that didGetFullText can tell whether it is
      // still the one on show.
      longTextResult_ = activeStatus;
      std::weak_ptr<SearchStatusPane> weak = shared_from_this();
      twitLongerClient = TwitLongerClient::create(std::weak_ptr<MediaClientDelegate>(shared_from_this()),
                                                  [weak](TwitLongerClient& c, const std::optional<std::string>& text) {
                                                    if (auto pane = weak.lock()) pane->didGetFullText(c, text);
                                                  });
      twitLongerClient->getFullText(link.value);
      app().showNotification("Loading Full Text", hostView());
      return false;
    }
    case PaneLink::Kind::Web:
      // The link opens directly if the menu setting is 1 or neither service has a login. With
      // another setting and just an Instapaper login, the sheet appears instead.
      if (app().ReadLaterMenu() == 1 || (!PaneSheets::hasInstapaperLogin() && !PaneSheets::hasReadItLaterLogin())) {
        showWebsite(link.value);
        return false;
      }
      isInstaPaper = true;
      // The sheet's buttons act later, so the address is kept for actionSheetClickedButtonAtIndex
      // to open or save.
      currentURL = link.value;
      closeSheet();
      actionSheet = PaneSheets::readLaterSheet(std::weak_ptr<platform::ui::ActionSheetDelegate>(shared_from_this()));
      actionSheet->showFromRect(PaneSheets::readLaterAnchor(hostView(), app().getCurrentOrientation()), &hostView(), true);
      return false;
  }
  return false;
}

// Clearing the client allows the next save. The failure handler comes here too, since both
// outcomes differ only in the message.
void SearchStatusPane::instaPaperDidSucceed(const std::string& message) {
  instaClient.reset();
  flashNotice(message, kErrorSeconds);
}
void SearchStatusPane::InstaPaperDidFail(const std::string& message) { instaPaperDidSucceed(message); }
// Same pattern as for InstaPaper, with its own client, so a save to each service can run at the
// same time.
void SearchStatusPane::ReadItLaterDidSucceed(const std::string& message) {
  RLclient.reset();
  flashNotice(message, kErrorSeconds);
}
void SearchStatusPane::ReadItLaterDidFail(const std::string& message) { ReadItLaterDidSucceed(message); }

// Replaces the short page with one rendered from the full text. A missing or unreadable reply
// leaves the page alone.
void SearchStatusPane::didGetFullText(TwitLongerClient&, const std::optional<std::string>& reply) {
  hideNotice();
  twitLongerClient.reset();
  auto full = reply ? LongTextReply::fullText(*reply) : std::nullopt;
  // The pane may show another result by now, or none the list still holds.
  const bool asked = activeStatus && longTextResult_.lock() == activeStatus;
  longTextResult_.reset();
  // The web view may have been unloaded while the request ran.
  if (!full || !asked || !views.tweetContent) return;
  twitLongerContent = *full;
  std::string page = StatusPageRenderer::parseWebContent(StatusPageRenderer::Pane::Search, twitLongerContent,
                                                         activeStatus->statSource().text(),
                                                         activeStatus->sinceTime().text(), false, "",
                                                         {app().theTheme(), app().getCurrentOrientation()});
  // The page is built afresh here, so the map link has to be added again, this time 60 wide.
  if (activeStatus->geoEnabled()) page += " " + mapLink(*activeStatus, 60);
  loadPage(page);
}

// The error detail is flashed and the short page stays; clearing the client lets the user try the
// link again.
void SearchStatusPane::TwitLongerClientDidFail(TwitLongerClient&, const std::string&, const std::string& detail) {
  twitLongerClient.reset();
  flashNotice(detail, kErrorSeconds);
}

// Mails the result on show without passing its name to the box, whereas emailTweetWithStatus
// passes it.
void SearchStatusPane::emailTweet() {
  closeSheet();
  if (activeStatus) mailResult(activeStatus, false);
}

void SearchStatusPane::emailTweetWithStatus(const std::shared_ptr<SearchItem>& result) {
  if (result) mailResult(result, true);
}

// A desktop without a mail sender gets the failure notice instead of an empty mail sheet.
bool SearchStatusPane::mailAvailable() {
  if (platform::ui::MailComposeViewController::canSendMail()) return true;
  flashNotice("Error Sending!", kErrorSeconds);
  return false;
}

// Renders the tweet for mail, sets it in a box with the author's picture and page, and wraps that
// as the message body. The composer stays in mailComposer until the finish callback releases it.
void SearchStatusPane::mailResult(const std::shared_ptr<SearchItem>& result, bool withName) {
  if (!mailAvailable()) return;
  const std::string web = StatusMail::webHost();
  const std::string& name = result->screenname().text();
  const std::string text = StatusPageRenderer::parseWebContentEmail(
      StatusPageRenderer::Pane::Search, result->tweetText().text(), result->sinceTime().text(), app().theTheme(), web);
  const std::string box = StatusMail::box(result->pImageURL().text(), withName ? std::optional(name) : std::nullopt,
                                          name, text, StatusMail::authorPage(name));
  mailComposer = StatusMail::statusComposer(StatusMail::subject(std::nullopt, name),
                                            StatusMail::body(box, app().productAddress()), app().navBarTintColor());
  mailComposer->setMailComposeDelegate(std::weak_ptr<platform::ui::MailComposeViewControllerDelegate>(shared_from_this()));
  host().presentModalViewController(mailComposer, true);
}

// Called from the photo viewer's callback; it mails the image with the same delegate and
// availability check as a tweet.
void SearchStatusPane::emailPhoto(const platform::graphics::Image* image) {
  if (!mailAvailable()) return;
  mailComposer = StatusMail::photoComposer(image, app().productAddress(), app().navBarTintColor());
  mailComposer->setMailComposeDelegate(std::weak_ptr<platform::ui::MailComposeViewControllerDelegate>(shared_from_this()));
  host().presentModalViewController(mailComposer, true);
}

void SearchStatusPane::mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController&, int result,
                                                                 const std::optional<platform::foundation::Error>&) {
  // Only a failed send is reported; sent, saved or cancelled mail just closes the sheet.
  if (result == platform::ui::MailComposeViewController::Failed)
    flashNotice("Error Sending!", kErrorSeconds);
  host().dismissModalViewControllerAnimated(true);
  mailComposer.reset();
}

void SearchStatusPane::translateTweet() {
  closeSheet();
  std::weak_ptr<SearchStatusPane> weak = shared_from_this();
  // The result is looked up when the timer fires, not now, so whatever is on show at that moment
  // gets translated.
  startTranslation([weak]() -> std::shared_ptr<SearchItem> {
    auto pane = weak.lock();
    return pane ? pane->activeStatus : nullptr;
  });
}

// Here the given result is captured by the callback and stays fixed, whatever the pane shows
// later.
void SearchStatusPane::translateTweet2(const std::shared_ptr<SearchItem>& result) {
  if (result) startTranslation([result] { return result; });
}

// Works in two stages: a timer fires 0.05 s after the notice goes up, then the translator runs.
// translateTimer marks the first stage as busy and translator the second.
void SearchStatusPane::startTranslation(std::function<std::shared_ptr<SearchItem>()> resultOf) {
  if (translator || translateTimer) return;  // one translation at a time
  app().showNotification("Translating...", hostView());
  std::weak_ptr<SearchStatusPane> weak = shared_from_this();
  translateTimer = platform::foundation::Timer::schedule(kTranslateDelay, false, [weak, resultOf](platform::foundation::Timer&) {
    auto pane = weak.lock();
    if (!pane) return;
    auto result = resultOf();
    pane->translateTimer.reset();
    if (!result) return;  // the notice stays until another action hides it
    pane->translator = StatusTranslator::translateText(
        result->tweetText().text(), "", StatusTranslator::targetLanguage(), [weak](std::optional<std::string> translated) {
          auto owner = weak.lock();
          if (!owner) return;
          owner->translator.reset();
          // No text means the translation failed, which is flashed as a notice; a translation is
          // shown in an alert that stays until dismissed.
          if (!translated) {
            owner->flashNotice("Error Translating!", kErrorSeconds);
            return;
          }
          owner->hideNotice();
          std::make_shared<platform::ui::AlertView>("Translation", *translated, std::weak_ptr<platform::ui::AlertViewDelegate>(),
                                                    "OK", std::vector<std::string>{})
              ->show();
        });
  });
}

// Covers both stages, the waiting timer and the running translator. Both are cleared as well as
// stopped, because startTranslation refuses to begin while either is set.
void SearchStatusPane::cancelTranslation() {
  if (translateTimer) translateTimer->invalidate();
  translateTimer.reset();
  if (translator) translator->cancel();
  translator.reset();
}

}  // namespace veltrin
