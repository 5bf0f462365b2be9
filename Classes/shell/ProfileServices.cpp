/*
 * Answers the profile screens by forwarding to the application delegate. The look, the notices and
 * the current orientation come from its static functions; the image cache, the accounts, the
 * database and the user's options come from owner_, which must outlive this object. Screens are
 * built either straight from their classes or through ShellScreens::current(). Where the delegate
 * has no colour, cell image or database handler to give, a default made here takes its place.
 */
#include "Classes/shell/ProfileServices.h"

#include "Classes/compose/ComposeView.h"
#include "Classes/lists/CreateListViewController.h"
#include "Classes/lists/ListMembershipsViewController.h"
#include "Classes/lists/UserListsViewController.h"
#include "Classes/search/MapViewController.h"
#include "Classes/search/SearchResultsViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/RefreshTableHeaderView.h"

namespace veltrin {

using platform::graphics::Color;

bool ProfileServices::showNotification(const std::string& message, platform::ui::View& host) {
  return VeltrinHDAppDelegate::putUpNotification(message, &host);
}

void ProfileServices::hideNotification(platform::ui::View& host) { VeltrinHDAppDelegate::hideNotification(&host); }

int ProfileServices::theTheme() const { return VeltrinHDAppDelegate::theTheme(); }

Color ProfileServices::navBarTintColor() const {
  // The delegate's colour is optional; without one the bar gets a dark grey. The other colours
  // below fall back the same way, each with its own shade.
  return VeltrinHDAppDelegate::navBarTintColor().value_or(Color::fromWhite(0.2));
}

Color ProfileServices::CellSep() const { return VeltrinHDAppDelegate::CellSep().value_or(Color::fromWhite(0.2)); }

Color ProfileServices::tBackGround() const {
  return VeltrinHDAppDelegate::tBackGround().value_or(Color::fromWhite(0.15));
}

std::string ProfileServices::CellBackGround() const {
  std::string name = VeltrinHDAppDelegate::CellBackGround();
  // An empty name means that no image is set, so the dark cell background is named instead.
  return name.empty() ? "cellBackDark2.png" : name;
}

Color ProfileServices::CellFontColor() const {
  return VeltrinHDAppDelegate::CellFontColor().value_or(Color::fromWhite(0.85));
}

int ProfileServices::rotateMode() const { return owner_.rotateMode; }

void ProfileServices::setcurrentOrientation(int orientation) {
  VeltrinHDAppDelegate::setcurrentOrientation(orientation);
}

ImageStore& ProfileServices::imageStore() { return owner_.imageStore(); }

std::optional<std::string> ProfileServices::activeUsername() const { return owner_.activeUsername(); }

DBHandlerUpdate& ProfileServices::dbHandler() {
  // Asked afresh on each call, so the owner's handler takes over as soon as there is one. A
  // reference to the fallback given out earlier stays valid, because the fallback is kept until
  // this object goes.
  if (DBHandlerUpdate* handler = owner_.dbHandler()) return *handler;
  // Before an account is loaded the screens still get a handler of the same cache file.
  if (!fallback_) fallback_ = std::make_unique<DBHandlerUpdate>();
  return *fallback_;
}

int ProfileServices::getCurrentOrientation() const { return VeltrinHDAppDelegate::getCurrentOrientation(); }

int ProfileServices::showNameOption() const { return owner_.showNameOption; }

ProfileAppServices::Screen ProfileServices::makeComposeView(const std::string& text) {
  return ShellScreens::current().makeComposer(text);
}

ProfileAppServices::Screen ProfileServices::makeDirectMessageComposer(const std::string& screenName) {
  return ComposeView::initWithDMandText(screenName);
}

ProfileAppServices::Screen ProfileServices::makeSearchResults(const std::string& term) {
  return SearchResultsViewController::initWithTerm(term);
}

ProfileAppServices::Screen ProfileServices::makeMapView(const std::string& location, const std::string& user) {
  auto map = std::make_shared<MapViewController>();
  map->theLocation = location;
  // For an empty name theUser is left as the map set it up.
  if (!user.empty()) map->theUser = user;
  return map;
}

ProfileAppServices::Screen ProfileServices::makeUserLists(const std::string& screenName, int type) {
  return UserListsViewController::initWithUserAndType(screenName, type);
}

ProfileAppServices::Screen ProfileServices::makeListMemberships(const std::string& screenName) {
  return ListMembershipsViewController::initWithUser(screenName);
}

ProfileAppServices::Screen ProfileServices::makeCreateList() { return std::make_shared<CreateListViewController>(); }

std::shared_ptr<UserAccount> ProfileServices::storedAccount() {
  AccountList& accounts = owner_.accountsInfo();
  int saved = owner_.savedAccount();
  // The saved index may be negative or past the end of the list. With two accounts, 0 and 1 pass,
  // while -1 and 2 give null.
  if (saved < 0 || static_cast<std::size_t>(saved) >= accounts.size()) return nullptr;
  return accounts[static_cast<std::size_t>(saved)];
}

ProfileAppServices::Screen ProfileServices::makeMyProfileLarge() {
  auto account = storedAccount();
  // Without a stored account there is no screen, so callers must be ready for null.
  return account ? ShellScreens::current().makeMyProfileLarge(account) : nullptr;
}

std::shared_ptr<platform::ui::View> ProfileServices::makePullRefreshHeader(const platform::ui::Rect& frame) {
  return std::make_shared<PullRefreshNoTime>(frame);
}

void ProfileServices::setPullHeaderState(platform::ui::View& header, int state) {
  // The header travels as a plain View, so its type is checked here; a view that is not a
  // PullHeaderView is left alone.
  if (auto* pull = dynamic_cast<PullHeaderView*>(&header)) pull->setState(state);
}

}  // namespace veltrin
