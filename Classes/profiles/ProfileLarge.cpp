/*
 * Fills in what this screen adds to the shared profile: the block and report captions, the reply
 * sheet and the way to list memberships. If a user is known when the view loads, the hidden part
 * is shown and doIfollow starts the relationship check; otherwise it stays hidden. Outlets are
 * released in viewDidUnload while the controller lives on, so setProfileWithUser tests its labels
 * before writing to them.
 */
#include "ProfileLarge.h"

#include "ProfileAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;

ProfileLarge::ProfileLarge() : ProfileScreen(kInterfaceFile) { registerInterfaceFile(); }

std::shared_ptr<ProfileLarge> ProfileLarge::createWithUserObject(std::shared_ptr<UserAccount> user, std::weak_ptr<void> del) {
  auto screen = makeShowing<ProfileLarge>(std::move(user));
  screen->setDelegate(std::move(del));
  return screen;
}

std::shared_ptr<ProfileLarge> ProfileLarge::createWithUserName(const std::string& screenName) {
  return makeNamed<ProfileLarge>(screenName);
}

ProfileLarge::~ProfileLarge() {
  // The sheet is shared and may outlast this screen, so it must not keep it as delegate.
  if (actionSheet_) actionSheet_->setDelegate({});
}

void ProfileLarge::viewDidLoad() {
  installCloseButton();
  // Drops answers from an earlier load of the view; doIfollow asks again.
  relationship_ = ProfileRelationship();
  if (!thisUser_) {
    if (hiddenView) hiddenView->setHidden(true);
  } else {
    if (hiddenView) hiddenView->setHidden(false);
    doIfollow();
  }
  applyTheme({following, followchecking, doBlock, doSpam, followingNumber, followerNumer, tweetNumber, favNumber,
              mentionsSymbol},
             {userlists, listsFollowingUser, listUserFollows, listMemberships, blockUser, reportUserSpam});
  if (doIF) doIF->setImage(BundleImages::named(isDarkTheme() ? "widebar2.png" : "widebarLight2.png"), Control::Normal);
}

void ProfileLarge::viewDidUnload() {
  ProfileScreen::viewDidUnload();
  actionB.reset();
  // The loops go over addresses so that reset clears the members themselves, not copies.
  for (auto* spinner : {&checkingFriendship, &blocking, &reportingSpam}) spinner->reset();
  for (auto* label : {&following, &followchecking, &doBlock, &doSpam}) label->reset();
  for (auto* button : {&listMemberships, &blockUser, &reportUserSpam, &doIF}) button->reset();
}

void ProfileLarge::setProfileWithUser() {
  ProfileScreen::setProfileWithUser();
  // The shared part has run by now; the captions below need both a user and a loaded view.
  if (!thisUser_ || !isViewLoaded()) return;
  const std::string& username = thisUser_->username().text();
  navigationItem()->setBackBarButtonItem(BarButtonItem::withTitle(username, BarButtonItem::Style::Plain));
  if (doBlock) doBlock->setText("Block @" + username);
  if (doSpam) doSpam->setText("Report @" + username + " as spam");
}

void ProfileLarge::willAnimateRotationToInterfaceOrientation(int, double) {
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
}

void ProfileLarge::sendActions() {
  // An open sheet is taken down before its pointer is replaced, so two are not left showing.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
  actionSheet_ = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(sharedAs<ProfileLarge>()),
                                               "Cancel", "", std::vector<std::string>{"Public Reply", "Direct Message"});
  actionSheet_->showFromBarButtonItem(actionB, true);
}

void ProfileLarge::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  int first = sheet.firstOtherButtonIndex();
  // The two titles have neighbouring indexes: if the first is 1, button 1 passes false for a
  // public reply and button 2 passes true for a direct message.
  if (first >= 0 && (buttonIndex == first || buttonIndex == first + 1)) openReplyComposer(buttonIndex == first + 1);
}

void ProfileLarge::showMemberships() {
  ProfileAppServices* services = ProfileAppServices::getDelegate();
  // Without a user or an installed shell the tap does nothing.
  if (thisUser_ && services) pushScreen(services->makeListMemberships(thisUser_->username().text()));
}

}  // namespace veltrin
