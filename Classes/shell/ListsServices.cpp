/*
 * Answers the list screens in two ways: list data comes straight from the app delegate as
 * references to its own objects, and tweets or profiles open on the navigation stack of the screen
 * that asks. A push that lacks a navigation controller or a subject is dropped silently, so the
 * caller gets no sign that nothing opened.
 */
#include "Classes/shell/ListsServices.h"

#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/MyStatusMini.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

ListItems& ListsServices::userLists() { return owner_.userLists(); }
std::optional<ListItems>& ListsServices::activeUserLists() { return owner_.activeUserLists(); }

void ListsServices::pushTweet(platform::ui::ViewController& from, const std::shared_ptr<MyStatusMini>& status) {
  // The detail screen asks the shell through its own services; without them it cannot show.
  auto* navigation = from.navigationController();
  if (!navigation || !status || !DetailAppServices::getDelegate()) return;
  navigation->pushViewController(TweetViewController::initWithStatus(status), true);
}

void ListsServices::pushProfile(platform::ui::ViewController& from, const std::shared_ptr<UserAccount>& user) {
  auto* navigation = from.navigationController();
  if (!navigation || !user) return;
  // Without an active username the comparison is against an empty string, so a user with a
  // nonempty name gets the ordinary profile screen.
  const bool own = user->username().text() == owner_.activeUsername().value_or("");
  auto screen = own ? ShellScreens::current().makeMyProfileLarge(owner_.activeUser())
                    : ShellScreens::current().makeProfileLarge(user->username().text());
  if (screen) navigation->pushViewController(screen, true);
}

}  // namespace veltrin
