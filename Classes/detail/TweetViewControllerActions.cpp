// The tweet detail screen's actions: reply, retweet, direct message, mail, translation, the read-later
// link sheet, the routing of the page's links and the answers of the services they start.
#include <algorithm>
#include <cctype>

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/LongTextReader.h"
#include "Classes/detail/MessagePage.h"
#include "Classes/detail/RepliesViewControllerMini.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/links/PaneLinkRouter.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/services/WebViewController.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/timeline/StatusMail.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::foundation::RunLoop;
using platform::foundation::UserDefaults;
using ComposeMode = DetailAppServices::ComposeMode;

namespace {

constexpr const char* kInstaPaperLogin = "InstaPaperLogin";
constexpr const char* kReadItLaterLogin = "ReadItLaterLogin";
constexpr const char* kTwitLongerLinkHost = "http://tl.gd/";

// A login counts as present once a non-empty string is stored under the key. Both the link sheet's
// buttons and the reading of its taps depend on this test.
bool hasLogin(const char* key) { return !UserDefaults::standardUserDefaults().stringForKey(key).empty(); }

// An empty part never matches. std::string::find would report it at position 0 of any text, so an
// empty host prefix would otherwise turn every address into a photo link.
bool contains(const std::string& text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// A link of a photo host the image viewer shows: TwitPic beyond its bare prefix, yfrog, ImgLy (plain http).
bool isPhotoLink(const std::string& address) {
  // Each host is tried with its public prefix and with its configured one, and the first match
  // decides.
  for (PhotoHosts::Host host : {PhotoHosts::TwitPic, PhotoHosts::YFrog, PhotoHosts::ImgLy}) {
    std::string publicPrefix(PhotoHosts::prefix(host));
    if (host == PhotoHosts::TwitPic) publicPrefix += "/";
    for (const std::string& prefix : {publicPrefix, PhotoHosts::configuredPrefix(host)}) {
      if (!contains(address, prefix)) continue;
      // The bare TwitPic prefix with nothing after it names no photo, so it is passed over and the
      // address can still match another prefix.
      if (host == PhotoHosts::TwitPic && address == prefix) continue;
      return true;
    }
  }
  return false;
}

// The message id of a long-text short link, or nullopt for any other address. The id goes into the
// service's path, so only letters, digits, '-' and '_' make one.
std::optional<std::string> longTextID(const std::string& address) {
  for (const std::string& prefix : {std::string(kTwitLongerLinkHost),
                                    OutsideServiceHosts::address(OutsideServiceHosts::TwitLongerLinks) + "/"}) {
    auto at = address.find(prefix);
    if (at == std::string::npos || prefix.rfind("http://", 0) != 0) continue;
    std::string id = address.substr(at + prefix.size());
    // The character is taken as unsigned because std::isalnum is undefined for negative values,
    // which bytes above 127 can have as plain char.
    bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '-' || c == '_';
    });
    if (plain) return id;
  }
  return std::nullopt;
}

// A tag link's search, as the page wrote it (the web view hands it over percent-escaped).
std::string searchTerm(const std::string& tag) {
  // "two%20words" becomes "two words". A tag whose escapes can't be decoded is searched for as it
  // stands, apart from trimming.
  auto plain = platform::foundation::text::replacePercentEscapes(tag);
  return platform::foundation::text::trimWhitespace(plain ? *plain : tag);
}

}  // namespace

// --- Sheets

void TweetViewController::closeActionSheet() {
  // The index -1 stands for no button: actionSheetClickedButtonAtIndex drops negative indexes, so
  // a sheet closed this way starts no action.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
}

// Takes down a sheet still on screen, then makes and keeps the new one without showing it; the
// caller picks the anchor. What its buttons mean is read from the isReply_, isRT_ and
// isInstaPaper_ flags at the tap, so each caller has to set those that matter for its sheet. The
// delegate is held weakly because the controller already owns the sheet.
std::shared_ptr<platform::ui::ActionSheet> TweetViewController::openSheet(std::vector<std::string> buttons) {
  closeActionSheet();
  std::weak_ptr<platform::ui::ActionSheetDelegate> self =
      std::static_pointer_cast<TweetViewController>(shared_from_this());
  actionSheet_ = std::make_shared<platform::ui::ActionSheet>("", self, "Cancel", "", buttons);
  return actionSheet_;
}

void TweetViewController::replyToTweet() {
  if (!status_) return;
  closeActionSheet();
  status_->getWebText();  // the names are found with the page
  const auto& names = status_->contactsInTweet();
  auto me = ModelAppServices::current().activeUsername();
  // The names carry a leading '@' and the account name doesn't, hence the added sign. With "ann"
  // signed in, a tweet naming just "@ann" leaves nobody else to include, so the sheet is skipped
  // and the composer opens for a single reply.
  bool onlyMe = names.size() == 1 && me && names.front() == "@" + *me;
  if (names.empty() || onlyMe) {
    normalReply();
    return;
  }
  // All three flags are set, since an earlier sheet may have left any of them on.
  isReply_ = true;
  isRT_ = false;
  isInstaPaper_ = false;
  auto sheet = openSheet({"Reply All", "Reply"});
  // The sheet is anchored to a fixed toolbar index, so the item order must agree with
  // ToolbarIndex; at() throws if the toolbar is too short.
  sheet->showFromBarButtonItem(toolbar()->items().at(kReplyItem), true);
}

void TweetViewController::normalReply() { openComposer(static_cast<int>(ComposeMode::ReplySingle)); }

// isReply_ may keep its old value here, because the tap handler returns from its retweet branch
// before it looks at that flag. isInstaPaper_ must be cleared, as it is tested first.
void TweetViewController::retweetPost() {
  if (!status_ || isDM_) return;
  isRT_ = true;
  isInstaPaper_ = false;
  auto sheet = openSheet({"Retweet", "Quoted Retweet (RT)"});
  sheet->showFromBarButtonItem(toolbar()->items().at(kRetweetItem), true);
}

// With all three flags off, the handler reads buttons 0, 1 and 2 as direct message, mail and
// translation, so the order of these labels and its switch must change together.
void TweetViewController::showActions() {
  if (!status_) return;
  isReply_ = false;
  isRT_ = false;
  isInstaPaper_ = false;
  auto sheet = openSheet({"DM @" + status_->screenname().text(), "Email Tweet", "Translate"});
  sheet->showFromBarButtonItem(toolbar()->items().back(), true);
}

void TweetViewController::doDM() { openComposer(static_cast<int>(ComposeMode::DirectMessage)); }

// The buttons after "View Now" depend on the stored logins: with both services Instapaper is 1 and
// Read It Later 2, but with Read It Later alone it moves up to 1. The tap handler works out the
// same positions again, so the order here is part of its logic. The address is kept in currentURL_
// for the browser and for saving.
void TweetViewController::openLinkSheet(const std::string& address) {
  isInstaPaper_ = true;
  currentURL_ = address;
  std::vector<std::string> buttons{"View Now"};
  if (hasLogin(kInstaPaperLogin)) buttons.push_back("Instapaper");
  if (hasLogin(kReadItLaterLogin)) buttons.push_back("Read It Later");
  auto sheet = openSheet(std::move(buttons));
  auto* parent = parentViewController();
  // The parent's view hosts the sheet when there is a parent with a loaded view; otherwise this
  // screen's own view does.
  platform::ui::View* host = parent && parent->isViewLoaded() ? parent->view().get() : view().get();
  sheet->showInView(host);
}

// One handler serves every sheet. The flags are tested in a fixed order, link sheet, then retweet,
// then reply against actions, and the first two branches return so that their indexes never reach
// the switch below.
void TweetViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex()) return;
  if (isInstaPaper_) {
    bool insta = hasLogin(kInstaPaperLogin), readItLater = hasLogin(kReadItLaterLogin);
    if (buttonIndex == 0) {
      openBrowser(currentURL_);
    } else if (buttonIndex == 1 && insta) {
      saveForLater(ReadLaterSaving::InstaPaper, "Saving to InstaPaper");
    } else if (buttonIndex == 1 && readItLater) {
      // Position 1 belongs to Read It Later only when there is no Instapaper login, which the
      // branch before has ruled out.
      saveForLater(ReadLaterSaving::ReadItLater, "Saving to ReadItLater");
    } else if (buttonIndex == 2 && readItLater) {
      saveForLater(ReadLaterSaving::ReadItLater, "Saving...");
    }
    return;
  }
  if (isRT_) {
    // twitterClient_ also marks the screen as busy, so a retweet chosen while a request is running
    // is ignored. Quoting needs no client here and opens the composer regardless.
    if (buttonIndex == 0 && !twitterClient_ && status_) {
      auto self = std::static_pointer_cast<TweetViewController>(shared_from_this());
      twitterClient_ = TwitterClient::create(self, &TweetViewController::retweetDidSucceed);
      twitterClient_->retweet(status_->ID());
      showNotice(kRetweetingNotice);
    } else if (buttonIndex == 1) {
      openComposer(static_cast<int>(ComposeMode::QuoteRetweet));
    }
    return;
  }
  switch (buttonIndex) {
    case 0:
      // Button 0 is "Reply All" on the reply sheet and the direct message on the actions sheet.
      openComposer(static_cast<int>(isReply_ ? ComposeMode::ReplyAll : ComposeMode::DirectMessage));
      break;
    case 1:
      if (isReply_) {
        normalReply();
      } else {
        emailTweet();
      }
      break;
    case 2:
      translateTweet();
      break;
    default:
      break;
  }
}

// --- Screens it opens

void TweetViewController::openComposer(int mode) {
  auto* services = DetailAppServices::getDelegate();
  if (!services || !status_) return;
  closeActionSheet();
  auto composer = services->makeStatusComposer(status_, static_cast<ComposeMode>(mode));
  if (!composer) return;
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  auto* navigation = navigationController();
  // The navigation controller presents the composer when there is one, and this screen does so
  // itself otherwise.
  if (navigation) {
    services->presentModal(*navigation, composer);
  } else {
    services->presentModal(*this, composer);
  }
}

// Goes through the app's services when they exist and falls back to the controller's own modal
// call. A null screen is ignored.
void TweetViewController::present(std::shared_ptr<platform::ui::ViewController> screen) {
  if (!screen) return;
  if (auto* services = DetailAppServices::getDelegate()) {
    services->presentModal(*this, std::move(screen));
  } else {
    presentModalViewController(std::move(screen), true);
  }
}

// Without a navigation controller the screen is dropped, as there is no stack to put it on.
void TweetViewController::push(std::shared_ptr<platform::ui::ViewController> screen) {
  if (!screen) return;
  if (auto* navigation = navigationController()) navigation->pushViewController(std::move(screen), true);
}

void TweetViewController::openBrowser(const std::string& address) {
  // The browser gets the address LinkOpener passes to the callback, not the one given to this
  // method. The callback uses this controller without holding it.
  LinkOpener::open(address, [&](const std::string& browserAddress) {
    auto browser = std::make_shared<WebViewController>();
    browser->setUrl(browserAddress);
    present(browser);
  });
}

// --- Retweet

void TweetViewController::retweetDidSucceed(TwitterClient& client, TwitterClient::Result) {
  twitterClient_.reset();
  hideNotice();
  if (client.hasError()) showAlert(client.errorDetail());
}

// --- Read later

void TweetViewController::saveForLater(ReadLaterSaving::Service service, const char* notice) {
  // Each service has a slot of its own, so one save to each can run at the same time, while a
  // second save to the same service is ignored until the first is answered.
  ReadLaterSave& save = service == ReadLaterSaving::InstaPaper ? instaSave_ : readLaterSave_;
  if (save.client) return;
  showNotice(notice);
  // The title comes from the status, or from the search result while there is no status, with a
  // fixed text when both give nothing. Instapaper is started without it.
  std::string title = status_ ? status_->tweetText().text() : searchItem_ ? searchItem_->tweetText() : "";
  if (title.empty()) title = "Veltrin Tweet";
  std::weak_ptr<ReadLaterClientDelegate> self = std::static_pointer_cast<TweetViewController>(shared_from_this());
  save = ReadLaterSaving::start(service, self, currentURL_, service == ReadLaterSaving::InstaPaper ? "" : title);
  // No client means no save is under way, so the notice is taken down here instead of waiting for
  // an answer.
  if (!save.client) hideNotice();
}

// Successes and failures of both services end here. The slot is emptied so the next save can
// start, and the progress notice goes before the service's message is shown for one second.
void TweetViewController::readLaterAnswered(bool instaPaper, const std::string& message) {
  (instaPaper ? instaSave_ : readLaterSave_) = {};
  hideNotice();
  showNoticeFor(message, 1.0);
}

void TweetViewController::instaPaperDidSucceed(const std::string& message) { readLaterAnswered(true, message); }
void TweetViewController::InstaPaperDidFail(const std::string& message) { readLaterAnswered(true, message); }
void TweetViewController::ReadItLaterDidSucceed(const std::string& message) { readLaterAnswered(false, message); }
void TweetViewController::ReadItLaterDidFail(const std::string& message) { readLaterAnswered(false, message); }

// --- Long text

void TweetViewController::fetchLongText(const std::string& messageId) {
  // One fetch runs at a time, and a status is required because the finished page shows its source,
  // age and retweeter around the text.
  if (!status_ || twitLongerClient_) return;
  // Each fetch starts afresh, so a second long text replaces the first.
  twitLongerContent_.clear();
  auto self = std::static_pointer_cast<TweetViewController>(shared_from_this());
  twitLongerClient_ = TwitLongerClient::create(self, &TweetViewController::didGetFullText);
  twitLongerClient_->getFullText(messageId);
  showNotice(kLongTextNotice);
}

// The client is released whatever the answer, so another long link can be followed. If there is no
// text, no status or no readable content, the page on screen stays as it was.
void TweetViewController::didGetFullText(TwitLongerClient&, const std::optional<std::string>& text) {
  hideNotice();
  twitLongerClient_.reset();
  if (!text || !status_) return;
  auto content = LongTextReader::contentOf(*text);
  if (!content) return;
  twitLongerContent_ += *content;
  std::string page = parseWebContent(twitLongerContent_, status_->statSource().text(), status_->sinceTime().text(),
                                     status_->isRT(), status_->retweetedBy().text());
  loadPage(withStatusLinks(std::move(page), *status_), bundleBaseURL());
}

void TweetViewController::TwitLongerClientDidFail(TwitLongerClient&, const std::string& error, const std::string&) {
  // The progress notice is hidden first, so that the error then has the notice to itself for its
  // one second.
  hideNotice();
  showNoticeFor(error, 1.0);
  twitLongerClient_.reset();
}

// --- Mail

std::shared_ptr<platform::ui::MailComposeViewController> TweetViewController::newMail() {
  auto mail = std::make_shared<platform::ui::MailComposeViewController>();
  auto* services = DetailAppServices::getDelegate();
  // Theme 1 keeps the mail bar's default tint; any other theme takes the app's navigation tint, if
  // the services supply one.
  if (ModelAppServices::current().theTheme() != 1 && services) {
    if (auto tint = services->navBarTintColor()) mail->navigationBar()->setTintColor(*tint);
  }
  // The delegate is passed as a weak pointer because this controller holds the composer in mail_;
  // a strong one could keep both alive.
  std::weak_ptr<platform::ui::MailComposeViewControllerDelegate> self =
      std::static_pointer_cast<TweetViewController>(shared_from_this());
  mail->setMailComposeDelegate(self);
  return mail;
}

std::string TweetViewController::tweetMailSubject() const {
  if (!status_) return {};
  return StatusMail::subject(status_->name().text(), status_->screenname().text());
}

std::string TweetViewController::tweetMailBody() const {
  if (!status_) return {};
  const std::string screenName = status_->screenname().text();
  // The name, screen name and addresses are put through PageEscaping before they enter the markup,
  // since they are text written by others. Any field added here needs the escaping that fits its
  // place, attribute or content.
  std::string box =
      "<div style=\"margin:5px;padding:5px;border:1px solid #caf2fd;background:#e6f8fd;-webkit-border-radius:5px;\">"
      "<table border=\"0\"><tr><td valign=\"top\"><img src=\"" +
      PageEscaping::attributeURL(status_->pImageURL().text()) +
      "\" style=\"float:left;width:48px;height:48px;margin:8px;margin-bottom:3px;\"/></td><td><b>" +
      PageEscaping::isolatedName(status_->name().text()) + "</b> (<a href=\"" +
      PageEscaping::attributeURL(MessagePage::userPage(screenName)) + "\">@" +
      PageEscaping::content(screenName) + "</a>)<br/>" +
      parseWebContentEmail(status_->tweetText().text(), status_->sinceTime().text()) + "</td></tr></table></div>";
  return MessagePage::mailDocument(box);
}

void TweetViewController::emailTweet() {
  if (!status_) return;
  closeActionSheet();
  // mail_ holds the composer until mailComposeControllerDidFinishWithResult dismisses and releases
  // it.
  mail_ = newMail();
  mail_->setSubject(tweetMailSubject());
  mail_->setMessageBody(tweetMailBody(), true);
  presentModalViewController(mail_, true);
}

void TweetViewController::emailPhoto(const platform::graphics::Image& image) { mailPhoto(&image); }

void TweetViewController::mailPhoto(const platform::graphics::Image* image) {
  closeActionSheet();
  mail_ = newMail();
  mail_->setSubject("Photo via Veltrin");
  mail_->setMessageBody(MessagePage::photoMailDocument(), true);
  // A missing or null image, or one that encodes to no bytes, still opens the mail, just without
  // an attachment.
  if (image && !image->isNull()) {
    auto jpeg = image->encodeJPEG(0.9);
    if (!jpeg.empty()) mail_->addAttachmentData(std::move(jpeg), "image/jpeg", "TwitterPhoto.jpeg");
  }
  presentModalViewController(mail_, true);
}

void TweetViewController::mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController&, int result,
                                                                   const std::optional<platform::foundation::Error>&) {
  if (result == platform::ui::MailComposeViewController::Failed) showNoticeFor(kMailError, 1.0);
  dismissModalViewControllerAnimated(true);
  mail_.reset();
}

// --- Translation

void TweetViewController::translateTweet() {
  closeActionSheet();
  showNotice(kTranslatingNotice);
  // The work is put off by kTranslationDelay, 0.05 seconds, so control returns to the run loop and
  // the notice can be drawn first. The weak pointer lets the screen go away in the meantime, in
  // which case nothing is translated.
  std::weak_ptr<TweetViewController> weak = std::static_pointer_cast<TweetViewController>(shared_from_this());
  RunLoop::main().performAfter(kTranslationDelay, [weak] {
    if (auto self = weak.lock()) self->doTranslateAsynEmulation();
  });
}

void TweetViewController::doTranslateAsynEmulation() {
  auto languages = UserDefaults::standardUserDefaults().arrayForKey("AppleLanguages");
  // The first preferred language is the target, with "en" when the list is empty or its first
  // entry is not a string.
  std::string language = !languages.empty() && languages.front().isString() ? languages.front().stringValue() : "en";
  std::string text = status_ ? status_->tweetText().text() : searchItem_ ? searchItem_->tweetText() : "";
  auto* services = DetailAppServices::getDelegate();
  std::weak_ptr<TweetViewController> weak = std::static_pointer_cast<TweetViewController>(shared_from_this());
  // The answer may come after the screen is gone, so it is held weakly. An empty optional means
  // failure, and this is also how the case without services reports its error.
  auto done = [weak](const std::optional<std::string>& translated) {
    auto self = weak.lock();
    if (!self) return;
    self->hideNotice();
    if (!translated) {
      self->showNoticeFor(kTranslationError, 1.0);
      return;
    }
    std::make_shared<platform::ui::AlertView>("Translation", *translated, std::weak_ptr<platform::ui::AlertViewDelegate>(),
                                              "OK", std::vector<std::string>{})
        ->show();
  };
  if (services) {
    services->translate(text, language, done);
  } else {
    done(std::nullopt);
  }
}

// --- Links of the page

bool TweetViewController::routePageLink(const std::string& address) {
  // A profile, tag or map link is read as the panes read it; one that is not well formed opens nothing.
  const PaneLink link = PaneLinkRouter::route(address, false, {});
  auto* services = DetailAppServices::getDelegate();
  // True means the link has been dealt with, even if nothing opened, and keeps the caller from
  // handing it to LinkOpener. That is why refused links, and links met without services, return
  // true as well.
  switch (link.kind) {
    case PaneLink::Kind::Refused:
      return true;
    case PaneLink::Kind::OwnProfile:
    case PaneLink::Kind::Profile:
      if (services) push(services->makeProfile(link.value));
      return true;
    case PaneLink::Kind::Hashtag:
      if (services) push(services->makeSearchResults(searchTerm(link.value)));
      return true;
    case PaneLink::Kind::Map:
      if (services) push(services->makeMap(link.value));
      return true;
    default:
      break;
  }
  // Any other scheme returns false and goes back to the caller to be opened outside.
  if (address.rfind("inreply://", 0) != 0) return false;
  // The reply chain opens when no Twitter request is running and the status answers another one,
  // an id of 0 meaning it doesn't. Otherwise the tap is swallowed.
  if (!twitterClient_ && status_ && status_->inreplyToID() != 0)
    push(std::make_shared<RepliesViewControllerMini>(status_, std::weak_ptr<ReplyChainDelegate>()));
  return true;
}

bool TweetViewController::webViewShouldStartLoadWithRequest(platform::ui::WebView&,
                                                            const platform::net::URLRequest& request,
                                                            int navigationType, bool byPerson) {
  const std::string& address = request.url().absoluteString();
  // The page's own load, and nothing else, happens in this view.
  if (navigationType == platform::ui::WebView::Other && address == pageAddress_) return true;
  const LinkAddress link(address, LinkAddress::WrittenBy::Engine);
  // Links that are not for the browser are settled first, by the page's own routes or by
  // LinkOpener. The checks below then run from special to general: photo, long text, ordinary web
  // address.
  if (link.opens() != LinkAddress::Opens::Browser) {
    if (!routePageLink(address)) LinkOpener::openOutside(link, navigationType, byPerson);
    return false;
  }
  if (isPhotoLink(address)) {
    auto viewer = std::make_shared<ImagePreviewViewController>();
    viewer->setImageURL(address);
    // Being the viewer's delegate lets it hand a photo back through emailPhoto.
    viewer->setDelegate(std::static_pointer_cast<TweetViewController>(shared_from_this()));
    push(viewer);
    return false;
  }
  if (auto id = longTextID(address)) {
    fetchLongText(*id);
    return false;
  }
  auto* services = DetailAppServices::getDelegate();
  int menu = services ? services->readLaterMenu() : 0;
  // A menu setting of 1 skips the sheet. So does having no login for either service, since the
  // sheet would then offer nothing but "View Now".
  if (menu == 1 || (!hasLogin(kInstaPaperLogin) && !hasLogin(kReadItLaterLogin))) {
    openBrowser(address);
  } else {
    openLinkSheet(address);
  }
  return false;
}

}  // namespace veltrin
