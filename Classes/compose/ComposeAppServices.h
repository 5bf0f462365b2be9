#pragma once
// What the composer needs of the application shell: the attachments of the open composer, the text
// backup, the composer-open flag, the settings it reads, the active account, the one notice panel, the
// orientation flag and the hand-over of link-first video uploads. The shell implements it and installs
// itself at launch; tests install a recording fake. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Classes/store/StoreAppServices.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class View;
}

namespace veltrin {

class ComposeView;
class DBHandlerUpdate;
class UserAccount;

class ComposeAppServices {
 public:
  using ImageList = std::vector<platform::graphics::Image>;
  using URLList = std::vector<platform::foundation::URL>;

  virtual ~ComposeAppServices() = default;

  // The installed delegate, or nullptr.
  static ComposeAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(ComposeAppServices* delegate);
  // A file URL's path with its percent escapes undone.
  static std::string filePath(const platform::foundation::URL& url);
  // The composer's screens turn to every orientation unless the setting keeps them upright.
  static bool allowsOrientation(int orientation);
  // Tells the shell the orientation a screen turns to (0 portrait, 1 landscape).
  static void recordOrientation(int orientation);
  // Under memory pressure: drops the cached images nothing else holds.
  static void purgeUnheldImages();

  // Photos and video files attached to the open composer; the first is the next to go.
  virtual ImageList& attachedImages() = 0;
  virtual URLList& attachedMovies() = 0;
  virtual const std::string& tweetTextBackUp() const = 0;
  virtual void setTweetTextBackUp(const std::string& text) = 0;
  virtual void setComposeActive(bool active) = 0;
  // Every composer tells the shell when it comes on screen and when it closes, whatever presented it, so
  // a close of the window reaches each one.
  virtual void composerAppeared(const std::shared_ptr<ComposeView>&) {}
  virtual void composerClosed(const ComposeView&) {}

  // Settings: 1 puts the snippet engine in front of the text view; 1 is the light look; 1 keeps portrait.
  virtual int snippetExpansion() const = 0;
  virtual int theTheme() const = 0;
  virtual int rotateMode() const = 0;
  // 0 yfrog, 1 TwitPic, 2 Posterous, 3 Mobypicture, 4 Twitgoo.
  virtual int imageService() const = 0;
  // 0 yfrog, 1 Posterous, 2 TwitVid, 3 Mobypicture.
  virtual int videoService() const = 0;
  virtual platform::graphics::Color navBarTintColor() const = 0;
  // The list look of the current theme: separator, text colour and row background image name.
  virtual platform::graphics::Color CellSep() const = 0;
  virtual platform::graphics::Color CellFontColor() const = 0;
  virtual std::string CellBackGround() const = 0;
  // The friends pickers' look: search bar tint, screen background, the avatar frame image and the
  // smallest name size.
  virtual platform::graphics::Color barTintColor() const { return platform::graphics::Color::black(); }
  virtual platform::graphics::Color tBackGround() const { return platform::graphics::Color::fromWhite(0.2); }
  virtual std::string pBack() const { return "pBack.png"; }
  virtual int fontSize() const { return 18; }

  // The active account's screen name; empty when none.
  virtual std::string activeUsername() const = 0;
  // The active account's record (its picture and picture address); by default the signed-in account of
  // that name among the store's accounts, null when none.
  virtual std::shared_ptr<UserAccount> activeAccount() const;
  // The store that keeps the drafts; nullptr when none is open.
  virtual DBHandlerUpdate* dbHandler() = 0;
  // The avatar cache shared with every screen.
  virtual ImageStore& imageStore() = 0;

  // The notice panel over `host`.
  virtual void showNotification(const std::string& message, platform::ui::View& host) = 0;
  virtual void hideNotification(platform::ui::View& host) = 0;
  // 0 portrait, 1 landscape.
  virtual void setcurrentOrientation(int orientation) = 0;

  // Link-first video flow: the shell uploads the files to the targets the links came with.
  virtual void uploadVideoData(const URLList& movies, const std::vector<std::string>& putUrls) = 0;
  virtual void uploadTVVideoData(const URLList& movies, const std::vector<std::string>& putUrls,
                                 const std::string& message) = 0;
};

// The installed delegate, or nullptr (shorthand for the screens that ask it often).
inline ComposeAppServices* composeShell() { return ComposeAppServices::getDelegate(); }

}  // namespace veltrin
