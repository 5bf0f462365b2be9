/*
 * Runs the in-app browser screen: it loads the address it was opened with, keeps the toolbar and
 * title line in step with the web view, and offers the page to other programs and services.
 * buildInterface creates the views, and the first viewWillAppear starts the load. From then on the
 * web view's delegate calls drive the state. currentURL_ follows the page being opened, while
 * shownURL_ and shownTitle_ remember the last one that finished. The web view has this controller
 * as its delegate only while the screen is showing, and delayed work holds the controller weakly.
 */
#include "WebViewController.h"

#include <algorithm>

#include "Classes/api/ProductWebAddress.h"
#include "Classes/api/ServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/PageEscaping.h"
#include "MediaAppServices.h"
#include "MediaScreenRules.h"
#include "UnicodeURL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/net/AsciiText.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Timer;
using platform::foundation::URL;
using platform::foundation::UserDefaults;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::net::URLRequest;

// Rows are tried in order and the first match wins. The texts of the Anywhere rows must be
// lowercase, because matchesOutsideLink lowercases the address but not the row.
const WebViewController::OutsideLink WebViewController::kOutsideLinkTable[3] = {
    {"http://maps.google.com/", "Maps", OutsideLink::Match::Anywhere},
    {"http://itunes.apple.com/", "iTunes", OutsideLink::Match::Anywhere},
    {"mailto", "Mail", OutsideLink::Match::Scheme},
};

namespace {

constexpr const char* kCacheModelKey = "WebKitCacheModelPreferenceKey";
constexpr const char* kInstaPaperLoginKey = "InstaPaperLogin";
constexpr const char* kReadItLaterLoginKey = "ReadItLaterLogin";
constexpr const char* kWacchenIDKey = "wacchenid";

// Theme 0 is the dark one; any other value takes the light colours.
bool isDarkTheme() { return ModelAppServices::current().theTheme() == 0; }

// Tests only that something is stored under the key, not what it is.
bool holdsValue(const char* key) {
  return !UserDefaults::standardUserDefaults().objectForKey(key).isNull();
}

std::string localized(const std::string& key) { return StringTable::localizedString(key); }

// Only web pages are opened from an outside text; other schemes (script, file, data) load nothing.
bool isWebAddress(const URL& url) {
  const std::string scheme = platform::net::ascii::schemeOf(url.absoluteString());
  return scheme == "http" || scheme == "https";
}

// The interface file: toolbar on top (close, back, forward, reload/stop in slot 6, action), the address
// line under it, the page filling the rest.
InterfaceFile::Objects buildInterface(Responder* owner) {
  // The builder fills members of WebViewController, so an owner of another type gets no objects
  // and no view.
  auto* controller = dynamic_cast<WebViewController*>(owner);
  if (!controller) return {};
  auto self = controller->sharedAs<WebViewController>();
  auto view = std::make_shared<View>(Rect(0, 0, 768, 1004));
  view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

  auto toolbar = std::make_shared<Toolbar>(Rect(0, 0, 768, 44));
  toolbar->setAutoresizingMask(View::FlexibleWidth);
  auto close = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Done);
  auto back = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Rewind);
  auto forward = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FastForward);
  auto reload = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Refresh);
  auto action = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Action);
  if (self) {
    // The controller owns the toolbar and so its buttons; a strong capture here would form a cycle
    // and keep the closed browser alive.
    std::weak_ptr<WebViewController> weak = self;
    close->setAction(std::weak_ptr<void>(self), [weak](BarButtonItem&) {
      if (auto s = weak.lock()) s->dismissView();
    });
    back->setAction(self, &WebViewController::goBack);
    forward->setAction(self, &WebViewController::goForward);
    reload->setAction(self, &WebViewController::reload);
    action->setAction(self, &WebViewController::onAction);
    self->setCancelItem(close);
  }
  auto space = [] { return BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FixedSpace); };
  // Counted from zero, reload is item 6. updateToolbar replaces the item at kReloadSlot, so a
  // change to the items ahead of it has to be matched there.
  toolbar->setItems({close, space(), back, space(), forward, space(), reload,
                     BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), action});
  view->addSubview(toolbar);

  auto title = std::make_shared<Label>(Rect(10, 44, 748, 24));
  title->setAutoresizingMask(View::FlexibleWidth);
  view->addSubview(title);

  // The page begins under the toolbar and the address line, 44 + 24 = 68, and takes the remaining
  // 1004 - 68 = 936 points.
  auto web = std::make_shared<WebView>(Rect(0, 68, 768, 936));
  web->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  web->setScalesPageToFit(true);
  // Any site's page may show here: it runs apart from the program's own pages.
  web->setShowsOutsidePages(true);
  if (self) web->setDelegate(std::weak_ptr<WebViewDelegate>(self));
  view->addSubview(web);

  controller->webView = web;
  controller->titleLabel = title;
  controller->toolbar = toolbar;
  controller->backButton = back;
  controller->forwardButton = forward;
  controller->actionButton = action;
  controller->setView(view);
  return {};
}

const InterfaceFile::Registration kRegistration(WebViewController::kInterfaceFile, buildInterface);

}  // namespace

WebViewController::WebViewController(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

std::shared_ptr<WebViewController> WebViewController::createWithURLString(const std::string& text) {
  auto controller = std::make_shared<WebViewController>();
  controller->currentURL_ = URL::parse(text);
  return controller;
}

// The sheet, the web view, the saves and the timer can outlive this object through other owners,
// so each is detached or stopped here. A save is cancelled only while it has both a client and a
// cancel function; an idle one is simply cleared.
WebViewController::~WebViewController() {
  if (actionSheet_) actionSheet_->setDelegate({});
  for (ReadLaterSave* save : {&instaClient_, &RLclient_}) {
    if (save->client && save->cancel) save->cancel();
    *save = {};
  }
  if (webView) webView->setDelegate({});
  if (noticeTimer_) noticeTimer_->invalidate();
}

// Styles the bar and title line once their outlets exist; if either is missing, nothing is
// coloured.
void WebViewController::viewDidLoad() {
  if (!titleLabel || !toolbar) return;
  titleLabel->setFont(Font::boldSystemFont(17));
  // The address line lies on the screen's own background, in the toolbar's shade: dark under white text,
  // light under dark grey.
  if (isDarkTheme()) {
    toolbar->setBarStyle(1);
    toolbar->setTintColor(Color::fromWhite(0.2, 1.0));
    titleLabel->setTextColor(Color::white());
    titleLabel->setShadowColor(Color::fromWhite(0, 0.5));
    view()->setBackgroundColor(Color::fromWhite(0.2));
  } else {
    toolbar->setBarStyle(0);
    titleLabel->setTextColor(Color::darkGray());
    titleLabel->setShadowColor(Color::fromWhite(1, 0.3));
    view()->setBackgroundColor(Color::fromWhite(0.85));
  }
}

// Takes the web view back and, the first time, loads the opener's address. The delegate is set
// before the load so that its callbacks arrive, and because the task posted by
// failUnloadableAddress gives up when this controller is not the delegate.
void WebViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (toolbar && isDarkTheme()) toolbar->setTintColor(Color::fromWhite(0.25, 1.0));
  // A modal screen shown over the browser (mail, composer) took the web view's delegate away.
  if (webView) webView->setDelegate(std::weak_ptr<WebViewDelegate>(sharedAs<WebViewController>()));
  // The flag makes this a one-time step: coming back from the mail screen or the composer keeps
  // the page the person had reached.
  if (notloaded_) {
    // The request uses the rebuilt address with its host in ASCII form, while the title line shows
    // the text as the opener gave it.
    std::optional<URL> address = URLWithUnicodeString(url_);
    if (address && isWebAddress(*address) && webView) webView->loadRequest(URLRequest(*address));
    else if (auto code = unloadableAddressError()) failUnloadableAddress(*code);
    if (titleLabel) titleLabel->setText(url_.value_or(""));
    currentURL_ = url_ ? URL::parse(*url_) : std::nullopt;
    notloaded_ = false;
  }
  updateToolbar(1);
}

void WebViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // After this the end of a running load is no longer heard, so the network indicator, which
  // belongs to the whole application, has to be switched off here.
  if (webView) webView->setDelegate({});
  setNetworkIndicator(false);
  closeSheet(true);
}

// Releases the web view and the other outlets along with the unloaded view; buildInterface is what
// fills them again.
void WebViewController::viewDidUnload() {
  if (webView) webView->setDelegate({});
  webView.reset();
  titleLabel.reset();
  toolbar.reset();
  backButton.reset();
  forwardButton.reset();
  actionButton.reset();
}

void WebViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  MediaScreenRules::purgeImageCache();
}

bool WebViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return MediaScreenRules::allowsOrientation(orientation);
}

void WebViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  // The sheet points at a toolbar button that moves with the rotation, so it is closed first.
  closeSheet(true);
  MediaScreenRules::recordOrientation(orientation);
}

void WebViewController::closeSheet(bool animated) {
  // The index -1 stands for no button, and actionSheetClickedButtonAtIndex ignores negative
  // indexes, so closing the sheet this way starts no action.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, animated);
}

void WebViewController::setNetworkIndicator(bool on) { Application::shared().setNetworkActivityIndicatorVisible(on); }

// Stop and reload share one slot. A new item is built for each call and swapped in: 1 gives stop,
// any other value gives reload. Back and forward follow the web view's history and are disabled
// when there is no web view.
void WebViewController::updateToolbar(int loading) {
  if (!toolbar) return;
  auto item = BarButtonItem::withSystemItem(loading == 1 ? BarButtonItem::SystemItem::Stop
                                                         : BarButtonItem::SystemItem::Refresh);
  if (auto self = sharedAs<WebViewController>())
    item->setAction(self, loading == 1 ? &WebViewController::stop : &WebViewController::reload);
  auto items = toolbar->items();
  // A toolbar with fewer items is left as it is instead of being indexed past its end.
  if (static_cast<int>(items.size()) > kReloadSlot) {
    items[kReloadSlot] = item;
    toolbar->setItems(items, false);
  }
  if (backButton) backButton->setEnabled(webView && webView->canGoBack());
  if (forwardButton) forwardButton->setEnabled(webView && webView->canGoForward());
}

void WebViewController::reload(BarButtonItem&) {
  closeSheet(true);
  // A web view without a request has nothing to load again, so the opener's address is judged once
  // more and its failure shown as before.
  if (webView && !webView->request()) {
    // Nothing was loaded: the opener's address fails again.
    if (auto code = unloadableAddressError()) failUnloadableAddress(*code);
  } else if (webView) {
    webView->reload();
  }
  // Shows the stop button at once, without waiting for the web view to announce the load; the
  // load's end or failure brings reload back.
  updateToolbar(1);
}

// Tells why the opener's address cannot be loaded. A missing or unparsable text gives BadURL, a
// parsed one with another scheme, such as "file", gives UnsupportedURL, and an http or https
// address gives nothing. viewWillAppear and reload both depend on this so that they fail alike.
std::optional<long long> WebViewController::unloadableAddressError() const {
  std::optional<URL> address = URLWithUnicodeString(url_);
  if (!address) return platform::net::URLError::BadURL;
  if (!isWebAddress(*address)) return platform::net::URLError::UnsupportedURL;
  return std::nullopt;
}

// Ends the load that could not start as the web view ends a failed one: on a later turn of the run loop,
// unless the browser has gone from the screen meanwhile (it no longer hears of its web view then).
void WebViewController::failUnloadableAddress(long long code) {
  std::weak_ptr<WebViewController> weak = sharedAs<WebViewController>();
  platform::foundation::RunLoop::main().post([weak, code] {
    auto self = weak.lock();
    if (!self || !self->webView || self->webView->delegate() != self.get()) return;
    self->webViewDidFailLoadWithError(*self->webView, platform::net::URLError::make(code, self->url_.value_or("")));
  });
}

void WebViewController::stop(BarButtonItem&) {
  closeSheet(true);
  if (webView) webView->stopLoading();
  // Set directly, so the button changes back even if the web view had no load to stop and reports
  // nothing.
  updateToolbar(0);
}

void WebViewController::goBack(BarButtonItem&) {
  closeSheet(true);
  if (webView) webView->goBack();
}

void WebViewController::goForward(BarButtonItem&) {
  closeSheet(true);
  if (webView) webView->goForward();
}

// Decides each load in three steps. Schemes handled outside the browser are passed to LinkOpener
// or dropped, addresses matching kOutsideLinkTable put up a question, and the rest load here.
// Returning false keeps the web view on its present page.
bool WebViewController::webViewShouldStartLoadWithRequest(WebView&, const URLRequest& request, int navigationType,
                                                          bool byPerson) {
  // An address of a scheme that opens nothing is never loaded nor handed over, however the page set out for
  // it; an ftp link goes to the desktop's program for ftp on a click alone; mail is asked about below.
  // The engine's own empty page ("about:blank", which the browser closes on) is neither.
  const LinkAddress link(request.url().absoluteString(), LinkAddress::WrittenBy::Engine);
  const bool outside = link.opens() == LinkAddress::Opens::Ftp ||
                       (link.opens() == LinkAddress::Opens::Nothing && link.scheme() != "about");
  if (outside) {
    LinkOpener::openOutside(link, navigationType, byPerson);
    return false;
  }
  // Kept for the alert's answer, which comes after this method has returned. This is the request's
  // own address, whereas the table is matched against the main document's.
  openingURL_ = request.url();
  URL main = request.mainDocumentURL();
  const std::string& absolute = main.absoluteString();
  const OutsideLink* outsideRow = nullptr;
  for (const OutsideLink& row : kOutsideLinkTable)
    if (!outsideRow && matchesOutsideLink(row, absolute)) outsideRow = &row;
  // A page that sets out by itself (a redirect, a refresh) for an outside address goes nowhere, whatever the
  // person answers: the title line stays. A person's own click names where it leads.
  if (byPerson || !outsideRow) {
    currentURL_ = main;
    if (titleLabel) titleLabel->setText(absolute);
  }
  if (const OutsideLink* row = outsideRow) {
    std::string message = localized("You are opening %@");
    std::string name = row->name;
    std::size_t at = message.find("%@");
    // "You are opening %@" becomes "You are opening Maps"; a translation without the placeholder
    // is shown unchanged.
    if (at != std::string::npos) message.replace(at, 2, name);
    auto alert = std::make_shared<AlertView>(localized("Veltrin"), message,
                                             std::weak_ptr<AlertViewDelegate>(sharedAs<WebViewController>()),
                                             localized("Cancel"), std::vector<std::string>{localized("Open")});
    alert->show();
    // The load is refused now, and alertViewClickedButtonAtIndex opens the address outside if the
    // person agrees.
    return false;
  }
  return true;
}

bool WebViewController::matchesOutsideLink(const OutsideLink& row, const std::string& address) {
  // "http://mailto:a@example.com" is a web address with a user name, not mail.
  if (row.match == OutsideLink::Match::Scheme) return platform::net::ascii::schemeOf(address) == row.text;
  return platform::net::ascii::lowercase(address).find(row.text) != std::string::npos;
}

void WebViewController::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex) {
  // Index 0 is Cancel and 1 is Open. Cancelling needs no further work, because the load was
  // already refused when the alert went up.
  if (buttonIndex != 1 || !openingURL_) return;
  // A page's mail link reaches the mail program with the fields it shows the person, as a status's does, and
  // the person hears of it when no mail program takes it.
  const std::string& address = openingURL_->absoluteString();
  if (platform::net::ascii::schemeOf(address) == "mailto") {
    LinkOpener::handOver(LinkAddress(address, LinkAddress::WrittenBy::Engine));
    return;
  }
  Application::shared().openURL(*openingURL_);
}

void WebViewController::webViewDidStartLoad(WebView&) {
  updateToolbar(1);
  setNetworkIndicator(true);
}

void WebViewController::webViewDidFinishLoad(WebView& view) {
  setNetworkIndicator(false);
  // Records the page now on screen. With the title saved below, it is what
  // webViewDidFailLoadWithError goes back to when a later load is cancelled.
  if (view.request()) currentURL_ = shownURL_ = view.request()->mainDocumentURL();
  shownTitle_ = titleLabel ? titleLabel->text() : std::string();
  updateToolbar(0);
  UserDefaults::standardUserDefaults().setInteger(0, kCacheModelKey);
}

// Ends a load that did not arrive: it restores the title line where the old page is still showing,
// and puts up a notice for real failures. A plain cancellation carries exactly
// kCancelledErrorCode, which is not below itself, so pressing stop shows no notice.
void WebViewController::webViewDidFailLoadWithError(WebView& view, const platform::foundation::Error& error) {
  setNetworkIndicator(false);
  // A load that went nowhere (refused where it was redirected) left the web view on the page before it: the
  // title line and the current address name that page again.
  const auto same = [](const std::optional<URL>& one, const URL& other) {
    return one && one->absoluteString() == other.absoluteString();
  };
  // Suppose page A is showing and a click on B is redirected to an address that is refused. The
  // title and currentURL_ already name B, but the web view's request is still A, equal to
  // shownURL_, so both go back to A. If currentURL_ already names A, there is nothing to restore.
  if (error.code == WebView::kCancelledErrorCode && view.request() && shownURL_ &&
      same(shownURL_, view.request()->mainDocumentURL()) && !same(currentURL_, *shownURL_)) {
    currentURL_ = shownURL_;
    if (titleLabel) titleLabel->setText(shownTitle_);
  }
  // A page whose web process ended mid-load never comes either, whatever the engine's code for it.
  if (error.code < WebView::kCancelledErrorCode || error.domain == WebView::kWebProcessErrorDomain)
    showNoticeBriefly(localized("FailedLoadingpage!"));
  updateToolbar(0);
}

void WebViewController::showNoticeBriefly(const std::string& message) {
  MediaAppServices* app = MediaAppServices::getDelegate();
  if (!app) return;
  app->showNotification(message, *view());
  std::weak_ptr<WebViewController> weak = sharedAs<WebViewController>();
  // Without this, the timer of an earlier notice would hide the new one before its time was up.
  if (noticeTimer_) noticeTimer_->invalidate();
  // The weak capture lets the browser close while a notice is showing; the timer then finds no
  // controller and does nothing.
  noticeTimer_ = Timer::schedule(kNoticeSeconds, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->dismissError();
  });
}

void WebViewController::dismissError() {
  if (MediaAppServices* app = MediaAppServices::getDelegate()) app->hideNotification(*view());
}

void WebViewController::onAction(BarButtonItem&) {
  // A second press on the action button closes the open sheet instead of stacking another on it.
  if (actionSheet_ && actionSheet_->isVisible()) {
    actionSheet_->dismissWithClickedButtonIndex(-1, true);
    return;
  }
  auto sheet = std::make_shared<ActionSheet>(
      "", std::weak_ptr<ActionSheetDelegate>(sharedAs<WebViewController>()), "", "",
      std::vector<std::string>{"Open with Safari", "Email This Link", "Tweet Link"});
  // The optional buttons follow the three fixed ones, so their indexes depend on which accounts
  // are stored. With only Instapaper set up it is button 3; with Read It Later as well it is
  // button 4.
  if (holdsValue(kReadItLaterLoginKey)) sheet->addButtonWithTitle("Read It Later");
  if (holdsValue(kInstaPaperLoginKey)) sheet->addButtonWithTitle("Instapaper");
  if (!UserDefaults::standardUserDefaults().stringForKey(kWacchenIDKey).empty()) sheet->addButtonWithTitle("Wacchen");
  actionSheet_ = sheet;
  sheet->showFromBarButtonItem(actionButton, true);
}

void WebViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  // Leaves on the cancel button and on the -1 that the browser itself uses to close the sheet.
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0) return;
  switch (buttonIndex) {
    case 0:
      if (currentURL_) Application::shared().openURL(*currentURL_);
      return;
    case 1:
      mailLink();
      return;
    case 2:
      postTweet();
      return;
    default:
      break;
  }
  // Past the first three buttons the index does not identify the service, so the title does. These
  // strings must stay equal to the ones onAction adds.
  std::string title = sheet.buttonTitleAtIndex(buttonIndex);
  if (title == "Instapaper") saveToInstaPaper();
  if (title == "Read It Later") saveToReadItLater();
  if (title == "Wacchen") loadWacchen();
}

void WebViewController::mailLink() {
  auto mail = std::make_shared<MailComposeViewController>();
  if (isDarkTheme()) {
    if (MediaAppServices* app = MediaAppServices::getDelegate()) mail->navigationBar()->setTintColor(app->navBarTintColor());
  }
  std::string address = currentURL_ ? currentURL_->absoluteString() : std::string();
  // The body is sent as HTML, and the product address is escaped because it stands inside an href
  // attribute.
  mail->setMessageBody(address + "\n\n<p>Sent via <a href=\"" + PageEscaping::attributeURL(ProductWebAddress::current()) +
                           "\">Veltrin</a></p>",
                       true);
  mail->setSubject(titleLabel ? titleLabel->text() : std::string());
  mail->setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate>(sharedAs<WebViewController>()));
  // Held until the composer reports its result, when mailComposeControllerDidFinishWithResult lets
  // it go.
  mail_ = mail;
  presentModalViewController(mail, true);
}

void WebViewController::mailComposeControllerDidFinishWithResult(MailComposeViewController& controller, int result,
                                                                 const std::optional<platform::foundation::Error>&) {
  if (result == MailComposeViewController::Failed) showNoticeBriefly(localized("Error Sending!"));
  controller.dismissModalViewControllerAnimated(true);
  // Released last, since mail_ may hold the final reference to the controller used on the line
  // above.
  mail_.reset();
}

void WebViewController::postTweet() {
  std::string absolute = currentURL_ ? currentURL_->absoluteString() : std::string();
  std::string shown = titleLabel ? titleLabel->text() : std::string();
  // The title line often holds the address itself, and then the address is sent once. Otherwise
  // the text is the title, a space and the address.
  std::string text = shown == absolute ? absolute : shown + " " + absolute;
  MediaAppServices* app = MediaAppServices::getDelegate();
  if (!app) return;
  // The composer comes from the application object, which may supply none; in that case no screen
  // is presented.
  auto composer = app->makeComposeView(text);
  if (!composer) return;
  composer->setModalPresentationStyle(ViewController::PageSheet);
  presentModalViewController(composer, true);
}

void WebViewController::saveToInstaPaper() {
  // A client still in place means a save is under way, so a second press is ignored until
  // readLaterAnswered clears the slot.
  if (!holdsValue(kInstaPaperLoginKey) || instaClient_.client) return;
  ReadLaterSave save = ReadLaterSaving::start(
      ReadLaterSaving::InstaPaper, std::weak_ptr<ReadLaterClientDelegate>(sharedAs<WebViewController>()),
      url_.value_or(""), "");
  // Without a client no answer will come to take the "Saving" notice down, so none is put up.
  if (!save.client) return;
  if (MediaAppServices* app = MediaAppServices::getDelegate()) app->showNotification("Saving to InstaPaper", *view());
  instaClient_ = std::move(save);
}

void WebViewController::saveToReadItLater() {
  // Read It Later has its own slot, so a save there can run beside one to Instapaper. Unlike that
  // one, it also passes the title line's text.
  if (!holdsValue(kReadItLaterLoginKey) || RLclient_.client) return;
  ReadLaterSave save = ReadLaterSaving::start(
      ReadLaterSaving::ReadItLater, std::weak_ptr<ReadLaterClientDelegate>(sharedAs<WebViewController>()),
      url_.value_or(""), titleLabel ? titleLabel->text() : std::string());
  if (!save.client) return;
  if (MediaAppServices* app = MediaAppServices::getDelegate()) app->showNotification("Saving to ReadItLater", *view());
  RLclient_ = std::move(save);
}

// The address is encoded whole so that its own "?" and "&" do not break up the outer query:
// "a?b=1&c" is sent as "a%3Fb%3D1%26c".
std::string WebViewController::wacchenAddAddress(const std::string& id, const std::string& address) {
  return "http://" + ServiceHosts::current().api + "/wacchen/" + id + "/add?url=" + encodeAsURIComponent(address);
}

void WebViewController::loadWacchen() {
  std::string id = UserDefaults::standardUserDefaults().stringForKey(kWacchenIDKey);
  if (id.empty() || !webView) return;
  // The service's add page is loaded in the browser itself, so its answer appears in place of the
  // current page and passes through the usual delegate calls.
  if (auto address = URL::parse(wacchenAddAddress(id, url_.value_or("")))) webView->loadRequest(URLRequest(*address));
}

// Shared ending for both services, whether the save succeeded or failed. The slot is emptied
// first, which allows another save even when there is no application object to show the message.
// The lasting "Saving" notice is then taken down before the answer is shown briefly.
void WebViewController::readLaterAnswered(ReadLaterSave& save, const std::string& message) {
  save = {};
  MediaAppServices* app = MediaAppServices::getDelegate();
  if (!app) return;
  app->hideNotification(*view());
  showNoticeBriefly(message);
}

void WebViewController::instaPaperDidSucceed(const std::string& message) { readLaterAnswered(instaClient_, message); }
void WebViewController::InstaPaperDidFail(const std::string& message) { readLaterAnswered(instaClient_, message); }
void WebViewController::ReadItLaterDidSucceed(const std::string& message) { readLaterAnswered(RLclient_, message); }
void WebViewController::ReadItLaterDidFail(const std::string& message) { readLaterAnswered(RLclient_, message); }

void WebViewController::dismissView() {
  if (webView) {
    // Replaces the page with an empty one, so that its scripts or sound do not run on after the
    // browser has closed. The delegate is removed afterwards, so the empty page's finish does not
    // change the title or the remembered address.
    if (auto blank = URL::parse("about:blank")) webView->loadRequest(URLRequest(*blank));
    webView->setDelegate({});
  }
  // With the delegate gone, no load callback will switch the indicator off.
  setNetworkIndicator(false);
  dismissModalViewControllerAnimated(true);
}

}  // namespace veltrin
