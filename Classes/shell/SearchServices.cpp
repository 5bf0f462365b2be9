/*
 * Answers the search screens through the app delegate and opens what a search leads to. The saved
 * names and ids are passed on as references obtained from the owner, so a search screen that edits
 * them edits the owner's lists. Screens come from the shell's current makers, except the tweet
 * detail, which is built here. The composer and the profile are presented over the caller; a
 * result is pushed when the caller already has a navigation controller.
 */
#include "Classes/shell/SearchServices.h"

#include "Classes/detail/TweetViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/UserAccount.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

std::vector<std::string>& SearchServices::savedSearches() { return owner_.savedSearches(); }

// The delegate's table background is optional; without one the default for the current theme is
// used.
platform::graphics::Color SearchServices::tBackGround() const {
  return VeltrinHDAppDelegate::tBackGround().value_or(defaultTableBackground(VeltrinHDAppDelegate::theTheme()));
}
std::vector<std::string>& SearchServices::savedSearchesIDs() { return owner_.savedSearchesIDs(); }

void SearchServices::openComposer(platform::ui::ViewController& from, const std::string& text) {
  auto composer = ShellScreens::current().makeComposer(text);
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  from.presentModalViewController(composer, true);
}

void SearchServices::openUserProfile(platform::ui::ViewController& from, const std::shared_ptr<UserAccount>& user) {
  if (!user) return;
  // The user was fetched already: the profile shows it as it is, with no second fetch by name. Its
  // "Close" and its pushes need the navigation controller.
  auto profile = ShellScreens::current().makeProfileOfUser(user, from.weak_from_this());
  // An installed maker may give back no screen, and then nothing is presented.
  if (!profile) return;
  auto navigation = std::make_shared<platform::ui::NavigationController>(profile);
  navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  from.presentModalViewController(navigation, true);
}

void SearchServices::openSearchResult(platform::ui::ViewController& from, const std::shared_ptr<SearchResultItem>& item) {
  if (!item) return;
  auto detail = TweetViewController::initWithSearchItem(item);
  if (auto* navigation = from.navigationController()) {
    navigation->pushViewController(detail, true);
    return;
  }
  // A caller outside any navigation controller could not push, so the tweet gets a controller of
  // its own.
  auto wrapped = std::make_shared<platform::ui::NavigationController>(detail);
  wrapped->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  from.presentModalViewController(wrapped, true);
}

}  // namespace veltrin
