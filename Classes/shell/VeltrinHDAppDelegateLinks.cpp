// Where tapped links, names and tags go, the read-later sheet, and the sign-in callback.
#include "Classes/links/LinkOpener.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/PhotoHosts.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::foundation::UserDefaults;

namespace {

// A photo host's page by its public name or by its configured address, as every other route knows it.
bool isPhotoPage(const std::string& link) {
  // The slash at the end makes the comparison below work: the home page with its slash equals this
  // text and is refused, while an address that continues after the slash is accepted.
  std::string twitPic(PhotoHosts::prefix(PhotoHosts::TwitPic));
  if (twitPic.empty() || twitPic.back() != '/') twitPic += '/';
  // The TwitPic site's bare home page is no photo.
  for (const std::string& home : {twitPic, PhotoHosts::configuredPrefix(PhotoHosts::TwitPic)}) {
    if (link.find(home) != std::string::npos && link != home) return true;
  }
  for (PhotoHosts::Host host : {PhotoHosts::YFrog, PhotoHosts::ImgLy, PhotoHosts::TweetPhoto}) {
    // The prefix may stand anywhere in the link, not just at its start.
    if (link.find(PhotoHosts::prefix(host)) != std::string::npos) return true;
    if (link.find(PhotoHosts::configuredPrefix(host)) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// The type selects the route: 1 is a user name, 2 a tag, 0 a link that may be a photo or go to the
// read-later sheet, and any other value a link shown directly in the web view.
void VeltrinHDAppDelegate::showURL(const std::string& text, int type) {
  ShellScreens& screens = ShellScreens::current();
  if (type == 1) {
    // Drops the leading sign, so "@name" becomes "name". The empty case is kept apart because
    // substr(1) on an empty string throws.
    std::string name = text.empty() ? text : text.substr(1);
    ShellScreens::Screen profile;
    // The large own profile needs a valid position in accountsInfo_. The sign is tested before the
    // cast, as a negative index would turn into a huge unsigned number. If any condition fails,
    // the profile is built from the name alone.
    if (activeUsername_ && name == *activeUsername_ && savedAccount_ >= 0 &&
        static_cast<std::size_t>(savedAccount_) < accountsInfo_.size()) {
      profile = screens.makeMyProfileLarge(accountsInfo_[savedAccount_]);
    } else {
      profile = screens.makeProfileLarge(name);
    }
    presentModal(std::make_shared<platform::ui::NavigationController>(profile), ViewController::FormSheet, true);
    return;
  }
  if (type == 2) {
    std::string tag = text.empty() ? text : text.substr(1);
    // Index 3 exists only with at least four tabs, hence the size check before selecting it.
    if (tabBarController_ && tabBarController_->viewControllers().size() > 3) tabBarController_->setSelectedIndex(3);
    if (TabScreen* search = tabScreen(3)) search->updateSearch(tag);
    return;
  }
  LinkOpener::open(text, [&](const std::string& address) {
    if (type == 0) showWebLink(address);
    else presentModal(screens.makeWebView(address), ViewController::FullScreen, true);
  });
}

// Photos are tested first and never reach the read-later sheet. Other links do so only when
// ReadLaterMenu is not 1 and at least one of the two logins is stored.
void VeltrinHDAppDelegate::showWebLink(const std::string& address) {
  ShellScreens& screens = ShellScreens::current();
  if (isPhotoPage(address)) {
    auto viewer = screens.makeMiddleImagePreviewer(address, sharedAs<VeltrinHDAppDelegate>());
    auto navigation = std::make_shared<platform::ui::NavigationController>(viewer);
    if (theTheme() == 0 && navBarTintColor()) navigation->navigationBar()->setTintColor(*navBarTintColor());
    presentModal(navigation, ViewController::FormSheet, true);
    return;
  }
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  bool hasInstaPaper = !defaults.stringForKey(SettingsKeys::InstaPaperLogin).empty();
  bool hasReadItLater = !defaults.stringForKey(SettingsKeys::ReadItLaterLogin).empty();
  if (ReadLaterMenu == 1 || (!hasInstaPaper && !hasReadItLater)) {
    presentModal(screens.makeWebView(address), ViewController::FullScreen, true);
    return;
  }
  showReadLaterSheet(address);
}

void VeltrinHDAppDelegate::showReadLaterSheet(const std::string& link) {
  isInstaPaper_ = true;
  handlingDoubleTap_ = false;
  // The click arrives after this method has returned, so the link is kept in the delegate, where
  // viewing, copying and both save methods read it.
  currentURL_ = link;
  dismissVisibleSheet();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  std::vector<std::string> buttons = {"View Now", "Copy Link"};
  // The order and conditions of these buttons fix the indexes that actionSheetClickedButtonAtIndex
  // handles: 0 and 1 are constant, 2 and 3 depend on the logins.
  if (!defaults.stringForKey(SettingsKeys::InstaPaperLogin).empty()) buttons.push_back("Instapaper");
  if (!defaults.stringForKey(SettingsKeys::ReadItLaterLogin).empty()) buttons.push_back("Read It Later");
  actionSheet_ = std::make_shared<platform::ui::ActionSheet>("", sharedAs<VeltrinHDAppDelegate>(), "", "", buttons);
  actionSheet_->showInView(selectedTabView());
}

void VeltrinHDAppDelegate::saveToInstaPaper() {
  // The client pointer doubles as the mark of a save in progress: a second request is dropped
  // until readLaterDidSucceed clears it. Read It Later has its own pointer, so the two services do
  // not block each other.
  if (instaClient_) return;
  showNotification("Saving to InstaPaper", selectedTabView());
  instaClient_ = ShellScreens::current().makeInstaPaperClient(sharedAs<VeltrinHDAppDelegate>());
  instaClient_->saveLink(currentURL_, currentURL_);
}

void VeltrinHDAppDelegate::saveToReadItLater(const char* notice) {
  if (RLclient_) return;
  showNotification(notice, selectedTabView());
  RLclient_ = ShellScreens::current().makeReadItLaterClient(sharedAs<VeltrinHDAppDelegate>());
  RLclient_->saveLink(currentURL_, currentURL_);
}

void VeltrinHDAppDelegate::readLaterDidSucceed(ReadLaterPort& client, const std::string& message) {
  // The reporting client is recognised by its address, and only its own slot is freed for the next
  // save.
  if (&client == instaClient_.get()) instaClient_.reset();
  if (&client == RLclient_.get()) RLclient_.reset();
  finishReadLater(message);
}

void VeltrinHDAppDelegate::readLaterDidFail(ReadLaterPort& client, const std::string& message) {
  // A failure needs the same steps as a success: free the slot so that saving can be tried again,
  // then show the message.
  readLaterDidSucceed(client, message);
}

void VeltrinHDAppDelegate::finishReadLater(const std::string& message) {
  // The "Saving" notice is taken down first, then the result is shown with kNoticeCloseDelay.
  hideNotification(selectedTabView());
  showNotificationFor(message, selectedTabView(), kNoticeCloseDelay);
}

// Returns true on every path, including addresses that are not a sign-in callback and callbacks
// that arrive when the account screen has gone.
bool VeltrinHDAppDelegate::handleOpenURL(platform::ui::Application&, const platform::foundation::URL& url) {
  const std::string& text = url.absoluteString();
  if (!isSignInCallback(text)) return true;
  auto receiver = accountViewControllerRef_.lock();
  if (!receiver) return true;
  std::optional<std::string> token;
  std::optional<std::string> verifier;
  std::string query = url.query();
  std::size_t start = 0;
  // Walks the query pair by pair. For "a=1&b=2" the first pair ends at 3, the next starts at 4
  // and, with no further "&", is the last. After a trailing "&" start equals the size, which gives
  // an empty pair that is skipped.
  while (start <= query.size() && !query.empty()) {
    std::size_t end = query.find('&', start);
    std::string_view pair = std::string_view(query).substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos) {
      std::string_view name = pair.substr(0, equals);
      // Each value is decoded once; one that does not decode is not a value.
      auto value = platform::foundation::text::replacePercentEscapes(pair.substr(equals + 1));
      if (value && !value->empty()) {
        // The first usable value wins; a repeated name later in the query does not replace it.
        if (name == "oauth_token" && !token) token = *value;
        if (name == "oauth_verifier" && !verifier) verifier = *value;
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Sign-in goes on only with a verifier. A missing token is passed as an empty string, leaving
  // the receiver to deal with it.
  if (verifier) receiver->handleOAuthVerifier(token.value_or(""), *verifier);
  return true;
}

}  // namespace veltrin
