#pragma once
// What the timeline screens need of the application shell: the shared lists and caches, the settings
// they read, the notice panel, the sound and timer, and the screens they open. The shell implements it
// and installs itself at launch; tests install a recording fake. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UserAccount.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace veltrin {

class DBHandlerUpdate;
class MyDraft;
class MyStatus;
class SearchItem;

// The composers a status pane opens.
enum class ComposeKind { ReplySingle, ReplyAll, DirectMessage, QuoteRetweet };

class TimelineAppServices {
 public:
  virtual ~TimelineAppServices() = default;

  // The installed delegate, or nullptr.
  static TimelineAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(TimelineAppServices* delegate);

  // --- shared state
  virtual TimelineList& statuses() = 0;
  virtual ImageStore& imageStore() = 0;
  virtual DBHandlerUpdate& dbHandler() = 0;
  // Screen name of the active account; empty when none.
  virtual std::string activeUsername() const = 0;
  // The stored record of the active account (accountsInfo at savedAccount); null when none.
  virtual std::shared_ptr<UserAccount> activeAccountRecord() const { return nullptr; }
  virtual bool noAccountsSet() const { return false; }

  // --- settings and look
  virtual int tweetsToLoad() const { return 50; }
  virtual int badges() const { return 0; }
  virtual int scrollToTop() const { return 0; }
  virtual int split() const { return 1; }
  virtual int theTheme() const { return 0; }
  virtual int fontSize() const { return 18; }
  virtual int showNameOption() const { return 0; }
  virtual int rotateMode() const { return 0; }
  // 1 in landscape, 0 in portrait; the screens set it when they rotate.
  virtual int getCurrentOrientation() const = 0;
  virtual void setOrientationFlag(int landscape) = 0;
  // Colours and background image of the rows in the current look.
  virtual platform::graphics::Color CellFontColor() const { return platform::graphics::Color::fromWhite(0.85); }
  virtual platform::graphics::Color CellFontColor2() const { return platform::graphics::Color::white(); }
  virtual platform::graphics::Color CellSep() const { return platform::graphics::Color::fromWhite(0.2); }
  virtual platform::graphics::Color loadingmoreColor() const { return platform::graphics::Color::fromWhite(0.1); }
  virtual std::string CellBackGround() const { return "cellBackDark2.png"; }
  // The tint of the timeline screens' bars; none (the platform's own) in the light look.
  virtual std::optional<platform::graphics::Color> barTintColor() const {
    if (theTheme() == 1) return std::nullopt;
    return platform::graphics::Color::fromWhite(0.25);
  }
  // The avatar back of the rows in the current look.
  virtual std::string pBack() const { return theTheme() == 1 ? "pBack.png" : "pBack2.png"; }
  // Name of the zone the last-refresh lines are written in.
  virtual std::string timeZoneName() const { return "UTC"; }

  // --- services
  virtual void showNotification(const std::string& text, platform::ui::View& over) = 0;
  virtual void hideNotification(platform::ui::View& over) = 0;
  virtual void playSound() = 0;
  virtual void resetTimer() = 0;

  // --- screens the timelines open (each optional for the shell)
  virtual void openComposer(platform::ui::ViewController& /*from*/) {}
  virtual void openSettings(platform::ui::ViewController& /*from*/) {}
  virtual void openAccounts(platform::ui::ViewController& /*from*/) {}
  virtual void openProfile(platform::ui::ViewController& /*from*/, const std::shared_ptr<UserAccount>& /*user*/,
                           bool /*own*/) {}

  // --- screens the status panes present themselves (placeholders until the screen exists)
  using Screen = std::shared_ptr<platform::ui::ViewController>;
  // The drafts list in its navigation controller, for the screen's own popover; `picked` hears of the
  // draft the user taps. A composer on a draft, for a page sheet.
  using DraftChoice = std::function<void(const std::shared_ptr<MyDraft>&)>;
  virtual Screen makeDrafts(DraftChoice picked);
  virtual Screen makeDraftComposer(const std::shared_ptr<MyDraft>& draft);
  // A composer on a status, opened by `opener`: an opener that refreshes after a post is its delegate.
  // A composer on a search result gets no delegate.
  virtual Screen makeComposer(ComposeKind kind, const std::shared_ptr<MyStatus>& status,
                              platform::ui::ViewController& opener);
  virtual Screen makeComposer(ComposeKind kind, const std::shared_ptr<SearchItem>& result);
  // Another user's profile from the user's record (`opener` is its delegate), or by screen name; the own
  // profile from the record.
  virtual Screen makeProfile(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener);
  virtual Screen makeProfileNamed(const std::string& screenName);
  virtual Screen makeMyProfile(const std::shared_ptr<UserAccount>& account);
  // The conversation of a status; `chosen` hears of a status tapped in it.
  virtual Screen makeConversation(const std::shared_ptr<MyStatus>& status,
                                  std::function<void(const std::shared_ptr<MyStatus>&)> chosen);
  // The map alone; the pane puts it in a navigation controller.
  virtual Screen makeMap(const std::string& place);
  // The photo viewer; `emailPhoto` is its "Email Image" (with the image's JPEG data, or none).
  virtual Screen makeImagePreview(const std::string& url, std::function<void(const platform::graphics::Image*)> emailPhoto);
  virtual Screen makeBrowser(const std::string& url);
  // The search tab searches the term (percent escapes still in it); the tab bar shows that tab.
  virtual void searchTag(const std::string& term) { (void)term; }
  virtual int ReadLaterMenu() const { return 0; }
  virtual platform::graphics::Color navBarTintColor() const { return platform::graphics::Color::fromWhite(0.2); }
  // The product's web address in mail footers.
  static constexpr const char* kProductAddressKey = "ProductWebAddress";
  virtual std::string productAddress() const;

  // A titled stand-in screen.
  static Screen placeholder(const std::string& title);
};

// The installed delegate, or nullptr (shorthand for the screens that ask it often).
inline TimelineAppServices* timelineShell() { return TimelineAppServices::getDelegate(); }

}  // namespace veltrin
