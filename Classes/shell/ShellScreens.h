#pragma once
// Where the shell gets the screens and service clients that live in the screen folders. Each screen's
// own code fills its maker when it exists; until then a maker left empty gives a titled placeholder and
// a client left empty fails on the next run-loop turn, so the shell's paths can be followed end to end.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Classes/detail/DetailAppServices.h"
#include "Classes/shell/ReadLaterPort.h"
#include "Classes/shell/VideoUploadPort.h"
#include "Classes/store/UserAccount.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ShellScreens {
 public:
  using Screen = std::shared_ptr<platform::ui::ViewController>;
  using ScreenMaker = std::function<Screen()>;
  using TextScreenMaker = std::function<Screen(const std::string& text)>;
  using ReadLaterMaker = std::function<std::shared_ptr<ReadLaterPort>(std::weak_ptr<ReadLaterPortDelegate>)>;
  using VideoMaker = std::function<std::shared_ptr<VideoUploadPort>(std::weak_ptr<VideoUploadPortDelegate>)>;

  static constexpr int kTabCount = 6;

  // The six tab screens, by index: home, mentions, messages, search, lists, favourites.
  std::array<ScreenMaker, kTabCount> tabs;
  TextScreenMaker composer;             // ComposeView with an initial text
  ScreenMaker drafts;                   // DraftsViewController in its navigation controller
  ScreenMaker accounts;                 // AccountsViewController ("Accounts")
  ScreenMaker settings;                 // SettingsViewController, the root of the settings popover
  TextScreenMaker webView;              // WebViewController with its URL
  // MiddleImagePreviewer with the image URL, bare: its opener puts it in a navigation controller.
  std::function<Screen(const std::string& url, std::weak_ptr<void> opener)> middleImagePreviewer;
  TextScreenMaker profileLarge;         // ProfileLarge with a screen name
  std::function<Screen(const std::shared_ptr<UserAccount>&)> myProfileLarge;  // set up with the account
  // ProfileLarge shown at once from a user object; `opener` is kept and never sent anything.
  std::function<Screen(const std::shared_ptr<UserAccount>&, std::weak_ptr<void> opener)> profileOfUser;
  ScreenMaker instaPaperLogin;          // InstaPaperViewController
  ScreenMaker readItLaterLogin;         // ReadItLaterViewController
  ScreenMaker bitLyApiKey;              // BitLyApiKeyViewController
  ReadLaterMaker instaPaperClient;
  ReadLaterMaker readItLaterClient;
  VideoMaker twitVidClient;
  VideoMaker realTwitVidClient;
  // FirstLastExampleTableViewCell rebuilds its colours from the look.
  std::function<void()> resetCellTheme;
  // The tweet detail screen in a navigation controller of its own.
  std::function<Screen(const std::shared_ptr<StatusRecord>&)> tweetDetail;
  // The conversation popover's content: RepliesViewController itself, with no navigation controller. A
  // row tapped in it goes to `chosen` (the opening tab's setThreadStatus).
  using StatusChoice = std::function<void(const std::shared_ptr<StatusRecord>&)>;
  std::function<Screen(const std::shared_ptr<StatusRecord>&, StatusChoice chosen)> conversation;
  // ComposeView started from a status, and for a direct message to a screen name (`sent` hears the send).
  std::function<Screen(const std::shared_ptr<StatusRecord>&, DetailAppServices::ComposeMode)> statusComposer;
  std::function<Screen(const std::string& screenName, std::function<void()> sent)> directMessageComposer;
  TextScreenMaker searchResults;  // SearchResultsViewController with its term
  // MapViewController at "latitude,longitude", bare: a sheet puts it in a navigation controller, the
  // detail screen pushes it.
  TextScreenMaker nearbyMap;
  // The tweet translation; without one every translation answers nothing.
  std::function<void(const std::string& text, const std::string& language, DetailAppServices::TranslationDone)>
      translator;

  // The program's one set of makers.
  static ShellScreens& current();

  // The makers, or placeholders where none is filled in.
  Screen makeTab(int index) const;
  Screen makeComposer(const std::string& text) const;
  Screen makeDrafts() const;
  Screen makeAccounts() const;
  Screen makeSettings() const;
  Screen makeWebView(const std::string& url) const;
  Screen makeMiddleImagePreviewer(const std::string& url, std::weak_ptr<void> opener) const;
  Screen makeProfileLarge(const std::string& screenName) const;
  Screen makeMyProfileLarge(const std::shared_ptr<UserAccount>& account) const;
  // Without a maker, the profile by the user's screen name.
  Screen makeProfileOfUser(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener) const;
  Screen makeInstaPaperLogin() const;
  Screen makeReadItLaterLogin() const;
  Screen makeBitLyApiKey() const;
  Screen makeTweetDetail(const std::shared_ptr<StatusRecord>& status) const;
  Screen makeConversation(const std::shared_ptr<StatusRecord>& status, StatusChoice chosen) const;
  Screen makeStatusComposer(const std::shared_ptr<StatusRecord>& status, DetailAppServices::ComposeMode mode) const;
  Screen makeDirectMessageComposer(const std::string& screenName, std::function<void()> sent) const;
  Screen makeSearchResults(const std::string& term) const;
  Screen makeNearbyMap(const std::string& location) const;
  void translate(const std::string& text, const std::string& language, DetailAppServices::TranslationDone done) const;
  std::shared_ptr<ReadLaterPort> makeInstaPaperClient(std::weak_ptr<ReadLaterPortDelegate> delegate) const;
  std::shared_ptr<ReadLaterPort> makeReadItLaterClient(std::weak_ptr<ReadLaterPortDelegate> delegate) const;
  std::shared_ptr<VideoUploadPort> makeTwitVidClient(std::weak_ptr<VideoUploadPortDelegate> delegate) const;
  std::shared_ptr<VideoUploadPort> makeRealTwitVidClient(std::weak_ptr<VideoUploadPortDelegate> delegate) const;

  // The titles the tab placeholders show.
  static const char* tabTitle(int index);
};

}  // namespace veltrin
