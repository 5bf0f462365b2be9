#pragma once
// What the profile screens need of the application shell: the notice panel, the look, the rotation
// setting and orientation flag, the image cache, the active account and its database, and the screens
// of other folders they open (composer, search, lists, map). The shell implements it and installs itself
// at launch; tests install a recording fake. A maker that returns nullptr opens nothing. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UserAccount.h"
#include "platform/graphics/Color.h"
#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace veltrin {

class DBHandlerUpdate;

class ProfileAppServices {
 public:
  using Screen = std::shared_ptr<platform::ui::ViewController>;

  virtual ~ProfileAppServices() = default;

  // The one installed delegate, or nullptr before the shell installed itself.
  static ProfileAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(ProfileAppServices* delegate);

  // The notice panel over `host`: shown with the message, hidden again. The panel admits one notice at a
  // time: a show while another is up is dropped (false). A hide takes down the panel of its own host.
  virtual bool showNotification(const std::string& message, platform::ui::View& host) = 0;
  virtual void hideNotification(platform::ui::View& host) = 0;
  // 1 light, anything else dark.
  virtual int theTheme() const = 0;
  // The navigation bar and toolbar tint of the dark theme.
  virtual platform::graphics::Color navBarTintColor() const = 0;
  // The table look of the current theme: separator and background colours, the row background image's
  // name and the rows' text colour.
  virtual platform::graphics::Color CellSep() const = 0;
  virtual platform::graphics::Color tBackGround() const = 0;
  virtual std::string CellBackGround() const = 0;
  virtual platform::graphics::Color CellFontColor() const = 0;
  // 1: the screens allow portrait only.
  virtual int rotateMode() const = 0;
  // The program-wide orientation flag: 0 portrait, 1 landscape.
  virtual void setcurrentOrientation(int orientation) = 0;
  virtual ImageStore& imageStore() = 0;
  // The active account's screen name; nullopt while none is active.
  virtual std::optional<std::string> activeUsername() const = 0;
  virtual DBHandlerUpdate& dbHandler() = 0;
  // The active account's stored record (accountsInfo at savedAccount); nullptr when there is none.
  virtual std::shared_ptr<UserAccount> storedAccount() { return nullptr; }
  // The program-wide orientation flag as set last: 0 portrait, 1 landscape.
  virtual int getCurrentOrientation() const { return 0; }
  // 0: the narrow lists name authors by screen name; 1: by full name.
  virtual int showNameOption() const { return 0; }

  // Screens of other folders, made but not shown.
  virtual Screen makeComposeView(const std::string& text) = 0;              // ComposeView initWithText:
  virtual Screen makeDirectMessageComposer(const std::string& screenName) = 0;  // initWithDMandText:
  virtual Screen makeSearchResults(const std::string& term) = 0;            // SearchResultsViewController
  virtual Screen makeMapView(const std::string& location, const std::string& user) = 0;  // MapViewController
  // UserListsViewController: type 0 the user's lists, 1 lists the user follows, 2 lists following the user.
  virtual Screen makeUserLists(const std::string& screenName, int type) = 0;
  virtual Screen makeListMemberships(const std::string& screenName) = 0;
  // CreateListViewController.
  virtual Screen makeCreateList() = 0;
  // The own profile for the active account (MyProfileLarge with the stored account, already filled).
  virtual Screen makeMyProfileLarge() { return nullptr; }
  // The small pull-to-refresh header of the timelines for a frame, and its state: 0 pulling, 1 normal,
  // 2 loading. Without one the lists refresh by pulling all the same, under a plain view.
  virtual std::shared_ptr<platform::ui::View> makePullRefreshHeader(const platform::ui::Rect& frame);
  virtual void setPullHeaderState(platform::ui::View& /*header*/, int /*state*/) {}
};

// The installed delegate, or nullptr (shorthand for the screens that ask it often).
inline ProfileAppServices* profileShell() { return ProfileAppServices::getDelegate(); }

}  // namespace veltrin
