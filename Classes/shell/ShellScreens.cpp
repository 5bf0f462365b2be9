/*
 * Chooses, for every screen or client the shell asks for, between an installed maker and a
 * built-in fallback. The makers are function members of one shared ShellScreens object, filled
 * from outside; an empty one is a normal state. Screens then fall back to a placeholder with the
 * screen's title and, where there is one, the text it was asked for. Clients fall back to objects
 * that report failure to their delegate, so callers need no separate path. Makers must be
 * installed before the first request, since a placeholder already handed out is not replaced.
 */
#include "Classes/shell/ShellScreens.h"

#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/PlaceholderTabScreen.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

namespace {

using Screen = ShellScreens::Screen;

Screen placeholder(const char* title, std::string detail = {}) {
  return std::make_shared<PlaceholderScreen>(title, std::move(detail));
}

// A client whose service is not built yet: every request fails on the next turn, as a refused one would.
class UnavailableReadLaterClient : public ReadLaterPort, public std::enable_shared_from_this<UnavailableReadLaterClient> {
 public:
  explicit UnavailableReadLaterClient(std::weak_ptr<ReadLaterPortDelegate> delegate) : delegate_(std::move(delegate)) {}
  void saveLink(const std::string&, const std::string&) override {
    // The posted task holds the client, so it lives until the failure is reported even if the
    // caller drops it. This requires the client to be owned by a shared_ptr, as the makers below
    // see to.
    auto self = shared_from_this();
    // Reporting from inside saveLink would reach the delegate before the caller has the call
    // behind it; posting lets the caller finish first.
    platform::foundation::RunLoop::main().post([self] {
      // The delegate may have gone in the meantime, and then the failure is dropped.
      if (auto delegate = self->delegate_.lock()) delegate->readLaterDidFail(*self, "Error");
    });
  }

 private:
  // Held weakly, so a delegate that owns its client does not form a circle with it.
  std::weak_ptr<ReadLaterPortDelegate> delegate_;
};

// The video counterpart of the client above, with the same rules: it ignores the data, holds
// itself until the next turn and then reports failure.
class UnavailableVideoClient : public VideoUploadPort, public std::enable_shared_from_this<UnavailableVideoClient> {
 public:
  explicit UnavailableVideoClient(std::weak_ptr<VideoUploadPortDelegate> delegate) : delegate_(std::move(delegate)) {}
  void uploadVideoData(const platform::foundation::Data&, const std::string&, const std::string&) override {
    auto self = shared_from_this();
    platform::foundation::RunLoop::main().post([self] {
      if (auto delegate = self->delegate_.lock()) delegate->videoDidFail(*self, "Error", "No video host is available");
    });
  }

 private:
  std::weak_ptr<VideoUploadPortDelegate> delegate_;
};

}  // namespace

// The one instance is created on the first call and shared from then on, so a maker installed
// through this reference serves every later caller.
ShellScreens& ShellScreens::current() {
  static ShellScreens screens;
  return screens;
}

const char* ShellScreens::tabTitle(int index) {
  static const char* const titles[kTabCount] = {"Home", "Mentions", "Messages", "Search", "Lists", "Favorites"};
  return index >= 0 && index < kTabCount ? titles[index] : "";
}

// Gives null for an index outside the tab bar, so a caller must be ready for that. Otherwise the
// installed maker wins. Without one, index 3 gives a placeholder titled "Search" of kind Other.
Screen ShellScreens::makeTab(int index) const {
  if (index < 0 || index >= kTabCount) return nullptr;
  if (tabs[index]) return tabs[index]();
  // Runs parallel to the titles in tabTitle; a change in tab order has to be made in both and in
  // the installed tabs.
  static const TabScreen::Kind kinds[kTabCount] = {TabScreen::Kind::Home,  TabScreen::Kind::Mentions,
                                                    TabScreen::Kind::Messages, TabScreen::Kind::Other,
                                                    TabScreen::Kind::Lists, TabScreen::Kind::Other};
  return std::make_shared<PlaceholderTabScreen>(tabTitle(index), kinds[index]);
}

Screen ShellScreens::makeComposer(const std::string& text) const {
  return composer ? composer(text) : placeholder("ComposeView", text);
}
Screen ShellScreens::makeDrafts() const { return drafts ? drafts() : placeholder("DraftsViewController"); }
Screen ShellScreens::makeAccounts() const { return accounts ? accounts() : placeholder("AccountsViewController"); }
Screen ShellScreens::makeSettings() const { return settings ? settings() : placeholder("SettingsViewController"); }
Screen ShellScreens::makeWebView(const std::string& url) const {
  return webView ? webView(url) : placeholder("WebViewController", url);
}
// The opener is passed on weakly, so the previewer does not keep alive the screen that opened it.
// The placeholder has no use for it.
Screen ShellScreens::makeMiddleImagePreviewer(const std::string& url, std::weak_ptr<void> opener) const {
  return middleImagePreviewer ? middleImagePreviewer(url, std::move(opener)) : placeholder("MiddleImagePreviewer", url);
}
Screen ShellScreens::makeProfileLarge(const std::string& screenName) const {
  return profileLarge ? profileLarge(screenName) : placeholder("ProfileLarge", screenName);
}
// Needs both a maker and a user. If either is absent it falls back to the profile by name, and the
// opener is lost on that path; a null user gives an empty name.
Screen ShellScreens::makeProfileOfUser(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener) const {
  if (profileOfUser && user) return profileOfUser(user, std::move(opener));
  return makeProfileLarge(user ? user->username().text() : std::string());
}
Screen ShellScreens::makeMyProfileLarge(const std::shared_ptr<UserAccount>& account) const {
  // Unlike makeProfileOfUser, this calls the installed maker with a null account too, so the maker
  // has to accept one.
  if (myProfileLarge) return myProfileLarge(account);
  return placeholder("MyProfileLarge", account ? account->username().text() : std::string());
}
Screen ShellScreens::makeInstaPaperLogin() const {
  return instaPaperLogin ? instaPaperLogin() : placeholder("InstaPaperViewController");
}
Screen ShellScreens::makeReadItLaterLogin() const {
  return readItLaterLogin ? readItLaterLogin() : placeholder("ReadItLaterViewController");
}
Screen ShellScreens::makeBitLyApiKey() const {
  return bitLyApiKey ? bitLyApiKey() : placeholder("BitLyApiKeyViewController");
}
Screen ShellScreens::makeTweetDetail(const std::shared_ptr<StatusRecord>& status) const {
  return tweetDetail ? tweetDetail(status) : placeholder("TweetViewController");
}
// The chosen callback goes to the installed screen only; with the placeholder it is never called.
Screen ShellScreens::makeConversation(const std::shared_ptr<StatusRecord>& status, StatusChoice chosen) const {
  return conversation ? conversation(status, std::move(chosen)) : placeholder("RepliesViewController");
}
Screen ShellScreens::makeStatusComposer(const std::shared_ptr<StatusRecord>& status,
                                        DetailAppServices::ComposeMode mode) const {
  return statusComposer ? statusComposer(status, mode) : placeholder("ComposeView");
}
Screen ShellScreens::makeDirectMessageComposer(const std::string& screenName, std::function<void()> sent) const {
  return directMessageComposer ? directMessageComposer(screenName, std::move(sent)) : placeholder("ComposeView", screenName);
}
Screen ShellScreens::makeSearchResults(const std::string& term) const {
  return searchResults ? searchResults(term) : placeholder("SearchResultsViewController", term);
}
Screen ShellScreens::makeNearbyMap(const std::string& location) const {
  return nearbyMap ? nearbyMap(location) : placeholder("MapViewController", location);
}
// Without a translator, done is called with no result before this method returns, not on a later
// turn as with the clients above. A caller must therefore have its state ready beforehand. An
// empty done is tested only on this path; a translator receives it as it is.
void ShellScreens::translate(const std::string& text, const std::string& language,
                             DetailAppServices::TranslationDone done) const {
  if (translator) {
    translator(text, language, std::move(done));
  } else if (done) {
    done(std::nullopt);
  }
}

// Gives a client in either case; whether the service exists shows only in the answer to the
// delegate.
std::shared_ptr<ReadLaterPort> ShellScreens::makeInstaPaperClient(std::weak_ptr<ReadLaterPortDelegate> delegate) const {
  if (instaPaperClient) return instaPaperClient(std::move(delegate));
  return std::make_shared<UnavailableReadLaterClient>(std::move(delegate));
}
std::shared_ptr<ReadLaterPort> ShellScreens::makeReadItLaterClient(std::weak_ptr<ReadLaterPortDelegate> delegate) const {
  if (readItLaterClient) return readItLaterClient(std::move(delegate));
  return std::make_shared<UnavailableReadLaterClient>(std::move(delegate));
}
std::shared_ptr<VideoUploadPort> ShellScreens::makeTwitVidClient(std::weak_ptr<VideoUploadPortDelegate> delegate) const {
  if (twitVidClient) return twitVidClient(std::move(delegate));
  return std::make_shared<UnavailableVideoClient>(std::move(delegate));
}
// Has a maker of its own, separate from makeTwitVidClient, so installing one leaves the other on
// its fallback.
std::shared_ptr<VideoUploadPort> ShellScreens::makeRealTwitVidClient(
    std::weak_ptr<VideoUploadPortDelegate> delegate) const {
  if (realTwitVidClient) return realTwitVidClient(std::move(delegate));
  return std::make_shared<UnavailableVideoClient>(std::move(delegate));
}

}  // namespace veltrin
