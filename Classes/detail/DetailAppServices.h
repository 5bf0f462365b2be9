#pragma once
// What the tweet, message and conversation screens need of the application shell beyond the store's
// lists (StoreAppServices) and the look (ModelAppServices): the tab badge, the notice panel, the database
// handler, conversation deletion and the screens they open. The shell implements it and installs itself
// at launch; tests install a recording fake. Without a delegate the screens show and open nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace veltrin {

class DBHandlerUpdate;
class StatusRecord;
class UserAccount;

class DetailAppServices {
 public:
  using Value = platform::foundation::Value;
  // How a conversation deletion ended: every message deleted, or not; the error text for the screen to
  // show, empty when the shell has shown the service's own.
  struct DeletionReport {
    bool allDeleted = false;
    std::string error;
  };
  using DeletionDone = std::function<void(const DeletionReport&)>;
  using Screen = std::shared_ptr<platform::ui::ViewController>;
  // How the composer starts from a shown status.
  enum class ComposeMode { ReplyAll, ReplySingle, DirectMessage, QuoteRetweet };
  // A translation's answer: the translated text, or nullopt when the service gave none.
  using TranslationDone = std::function<void(const std::optional<std::string>&)>;

  virtual ~DetailAppServices() = default;

  static DetailAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(DetailAppServices* delegate);

  // 1: rows name authors by screen name; 0: by display name.
  virtual int showNameOption() const { return 0; }
  // 0: the tabs show unread counts as badges; 1: badges are left alone.
  virtual int badges() const { return 0; }
  // The Messages tab's badge text; nullopt removes it.
  virtual void setMessagesBadge(const std::optional<std::string>& /*text*/) {}
  // The one notice panel over a screen's view. It admits one notice at a time: showNotice answers false
  // when another notice is up and this one was dropped. hideNotice takes down the notice over its own
  // view; one up over another screen that is still on screen stays up, and further shows are dropped.
  virtual bool showNotice(platform::ui::View& /*over*/, const std::string& /*text*/) { return false; }
  virtual void hideNotice(platform::ui::View& /*over*/) {}
  // The cache's handler; nullptr when none is open.
  virtual DBHandlerUpdate* dbHandler() { return nullptr; }
  // Asks the service to delete each message of a conversation, removes the confirmed ones from the lists
  // and the cache, shows a refusal's error itself and reports once. A shell busy with another deletion
  // reports an error at once.
  virtual void deleteConversation(const std::vector<Value>& /*entries*/, DeletionDone done) {
    if (done) done({false, "Busy"});
  }
  // A status deleted at the service leaves the home timeline and the cache. By default the home list
  // alone loses it; the shell has the home screen take it out, so its table drops the row too.
  virtual void homeStatusDeleted(std::uint64_t statusID);
  // Presents a screen modally over `from` (page sheet or full screen as the screen asks).
  virtual void presentModal(platform::ui::ViewController& /*from*/,
                            std::shared_ptr<platform::ui::ViewController> /*screen*/) {}
  // The composer: a new tweet, or a direct message to a screen name whose sent message refreshes
  // `refreshTarget` (its refreshContent) when given.
  virtual std::shared_ptr<platform::ui::ViewController> makeComposer() { return nullptr; }
  virtual std::shared_ptr<platform::ui::ViewController> makeDirectMessageComposer(
      const std::string& /*screenName*/, std::function<void()> /*refreshContent*/) {
    return nullptr;
  }

  // The composer started from a status (reply, reply to all, direct message, quoted retweet).
  virtual Screen makeStatusComposer(const std::shared_ptr<StatusRecord>& /*status*/, ComposeMode /*mode*/) {
    return nullptr;
  }
  // A user's profile: one's own account's when `screenName` is the signed-in user's.
  virtual Screen makeProfile(const std::string& /*screenName*/) { return nullptr; }
  // Another user's profile shown at once from what a status already says of its author (no fetch by name);
  // `opener` is kept by the profile and never sent anything. By default the profile by screen name.
  virtual Screen makeProfileOfUser(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener);
  virtual Screen makeSearchResults(const std::string& /*term*/) { return nullptr; }
  // The map at "latitude,longitude".
  virtual Screen makeMap(const std::string& /*location*/) { return nullptr; }
  // Translates `text` into `language` and answers once, on the main run loop or at once.
  virtual void translate(const std::string& /*text*/, const std::string& /*language*/, TranslationDone done) {
    if (done) done(std::nullopt);
  }
  // 1: every plain link opens in the browser at once; otherwise the stored read-later logins are offered.
  virtual int readLaterMenu() const { return 0; }
  // 1: the screens stay in portrait; anything else lets them turn.
  virtual int rotateMode() const { return 0; }
  // Records the orientation the screens turn to: 0 portrait, 1 landscape.
  virtual void setcurrentOrientation(int /*orientation*/) {}
  // The bars' tint in the dark look; nullopt for the platform's default.
  virtual std::optional<platform::graphics::Color> navBarTintColor() const { return std::nullopt; }
  // The lists' look in the current theme: separators, row text and the row background image. By default
  // the look the shell gives the composer's lists.
  virtual platform::graphics::Color CellSep() const;
  virtual platform::graphics::Color CellFontColor() const;
  virtual std::string CellBackGround() const;

  // Helpers the message and chain screens share. Every orientation unless the setting keeps portrait.
  static bool allowsOrientation(int orientation);
  // Records portrait (0) or landscape (1) for the orientation a screen turns to.
  static void recordOrientation(int orientation);
  // Under memory pressure: drops the cached images nothing else holds.
  static void purgeUnheldImages();
  // The list look of the installed delegate (the defaults above without one).
  static platform::graphics::Color cellSep();
  static platform::graphics::Color cellFontColor();
  static std::string cellBackGround();
};

}  // namespace veltrin
