// The interface file of ProfileLarge: the shared profile content, then the follow panel, the four list
// buttons, block and spam, and the reply item in the toolbar.
#include "ProfileLarge.h"
#include "ProfileScreenLayout.h"
#include "platform/ui/InterfaceFile.h"

namespace veltrin {

using namespace platform::ui;

namespace {

InterfaceFile::Objects buildInterface(Responder* owner) {
  auto* screen = dynamic_cast<ProfileLarge*>(owner);
  if (!screen) return {};
  ProfileScreenLayout layout(*screen);
  // Every wide button carries its caption (and its spinner) over its bar picture, one under the other.
  screen->doIF = layout.button(Rect(30, 282, 480, 44), &ProfileLarge::toggleFollow);
  screen->following = layout.label(Rect(44, 284, 300, 20), 15, true, screen->doIF);
  screen->followchecking = layout.label(Rect(44, 304, 300, 18), 12, false, screen->doIF);
  screen->checkingFriendship = layout.spinner(Rect(470, 294, 20, 20), screen->doIF);

  screen->userlists = layout.button(Rect(30, 334, 480, 44), &ProfileLarge::showUserLists);
  screen->l1 = layout.caption(Rect(44, 346, 440, 20), "", 15, false, screen->userlists);
  screen->listsFollowingUser = layout.button(Rect(30, 380, 480, 44), &ProfileLarge::showListsFollowingUser);
  screen->l2 = layout.caption(Rect(44, 392, 440, 20), "", 15, false, screen->listsFollowingUser);
  screen->listUserFollows = layout.button(Rect(30, 426, 480, 44), &ProfileLarge::showListsUserFollows);
  screen->l3 = layout.caption(Rect(44, 438, 440, 20), "", 15, false, screen->listUserFollows);
  screen->listMemberships = layout.button(Rect(30, 472, 480, 44), &ProfileLarge::showMemberships);
  layout.caption(Rect(44, 484, 440, 20), "Lists Memberships", 15, false, screen->listMemberships);
  screen->listMemberships->setAccessibilityLabel("Lists Memberships");
  screen->blockUser = layout.button(Rect(30, 522, 480, 44), &ProfileLarge::toggleBlock);
  screen->doBlock = layout.label(Rect(44, 534, 400, 20), 15, false, screen->blockUser);
  screen->blocking = layout.spinner(Rect(470, 534, 20, 20), screen->blockUser);
  screen->reportUserSpam = layout.button(Rect(30, 568, 480, 44), &ProfileLarge::doReportSpam);
  screen->doSpam = layout.label(Rect(44, 580, 400, 20), 15, false, screen->reportUserSpam);
  screen->reportingSpam = layout.spinner(Rect(470, 580, 20, 20), screen->reportUserSpam);
  // The captions over these change with the user; the buttons keep a fixed name.
  screen->doIF->setAccessibilityLabel("Follow");
  screen->blockUser->setAccessibilityLabel("Block");
  screen->reportUserSpam->setAccessibilityLabel("Report as spam");

  screen->actionB = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Reply);
  if (auto self = screen->sharedAs<ProfileLarge>()) {
    std::weak_ptr<ProfileLarge> weak = self;
    screen->actionB->setAction(std::weak_ptr<void>(self), [weak](BarButtonItem&) {
      if (auto s = weak.lock()) s->sendActions();
    });
  }
  layout.finish({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), screen->actionB});
  return {};
}

}  // namespace

void ProfileLarge::registerInterfaceFile() {
  static const InterfaceFile::Registration registration(kInterfaceFile, buildInterface);
}

}  // namespace veltrin
