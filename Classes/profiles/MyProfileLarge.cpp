/*
 * Builds the own profile's screen in code and connects its buttons to the screens they open. The
 * constructor registers buildInterface under the interface name; the builder fills the outlets of
 * the screen it is given, and viewDidLoad then themes those outlets and asks for fresh data. The
 * three retweet buttons share showRetweetList, which keeps each list it makes.
 */
#include "MyProfileLarge.h"

#include "MyRetweetsViewController.h"
#include "ProfileAppServices.h"
#include "ProfileScreenLayout.h"
#include "ShowEditProfileViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"

namespace veltrin {

using namespace platform::ui;

namespace {

// The shared profile content, then the three list buttons, the three retweet lists and list creation,
// each carrying its caption over the bar image (an image fills the button and leaves no room for a title);
// the toolbar holds the edit item.
InterfaceFile::Objects buildInterface(Responder* owner) {
  auto* screen = dynamic_cast<MyProfileLarge*>(owner);
  // An owner of another type gets no objects and nothing is laid out.
  if (!screen) return {};
  ProfileScreenLayout layout(*screen);
  // button points at the outlet itself, so the loop can store the new button in the screen. A null
  // caption means the text is filled in later through a label outlet.
  struct Row {
    std::shared_ptr<Button>* button;
    void (MyProfileLarge::*action)();
    const char* caption;
  };
  // The order here is the order on screen. Exactly three rows may have a null caption, since each
  // takes the next of l1, l2 and l3; a fourth would read past that array.
  const Row rows[] = {
      {&screen->userlists, &MyProfileLarge::showUserLists, nullptr},
      {&screen->listsFollowingUser, &MyProfileLarge::showListsFollowingUser, nullptr},
      {&screen->listUserFollows, &MyProfileLarge::showListsUserFollows, nullptr},
      {&screen->ret1, &MyProfileLarge::showRetweetsByMe, "Retweets by Me"},
      {&screen->ret2, &MyProfileLarge::showMyRetweetsRetweeted, "My Tweets, Retweeted"},
      {&screen->ret3, &MyProfileLarge::showOtherRetweets, "Retweets by Others"},
      {&screen->nList, &MyProfileLarge::createList, "Create a List"},
  };
  double y = ProfileScreenLayout::kButtonsTop;
  std::shared_ptr<Label>* captions[] = {&screen->l1, &screen->l2, &screen->l3};
  int index = 0;
  for (const Row& row : rows) {
    *row.button = layout.button(Rect(30, y, 480, 40), row.action);
    // The caption is 20 high and starts 10 below the top of a 40 high button, which centres it.
    const Rect captionFrame(44, y + 10, 440, 20);
    if (row.caption) {
      layout.caption(captionFrame, row.caption, 15, false, *row.button);
      (*row.button)->setAccessibilityLabel(row.caption);
    } else {
      *captions[index++] = layout.caption(captionFrame, "", 15, false, *row.button);
    }
    y += 40;
  }
  auto edit = BarButtonItem::withTitle("Edit Profile", BarButtonItem::Style::Bordered);
  // The closure holds the screen weakly, because a strong pointer in the screen's own toolbar item
  // would keep the screen alive.
  if (auto self = screen->sharedAs<MyProfileLarge>()) {
    std::weak_ptr<MyProfileLarge> weak = self;
    edit->setAction(std::weak_ptr<void>(self), [weak](BarButtonItem&) {
      if (auto s = weak.lock()) s->editProfile();
    });
  }
  layout.finish({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), edit});
  return {};
}

}  // namespace

void MyProfileLarge::registerInterfaceFile() {
  static const InterfaceFile::Registration registration(kInterfaceFile, buildInterface);
}

MyProfileLarge::MyProfileLarge() : ProfileScreen(kInterfaceFile) { registerInterfaceFile(); }

std::shared_ptr<MyProfileLarge> MyProfileLarge::createWithUserObject(std::shared_ptr<UserAccount> account) {
  return makeShowing<MyProfileLarge>(std::move(account));
}

std::shared_ptr<MyProfileLarge> MyProfileLarge::createWithUserName(const std::string& screenName) {
  return makeNamed<MyProfileLarge>(screenName);
}

void MyProfileLarge::viewDidLoad() {
  installCloseButton();
  // The content stays hidden while there is no user record to show.
  if (hiddenView) hiddenView->setHidden(!thisUser_);
  applyTheme({followingNumber, followerNumer, tweetNumber, favNumber, mentionsSymbol},
             {userlists, listsFollowingUser, listUserFollows, ret1, ret2, ret3, nList});
  fetchUserInfo();
}

void MyProfileLarge::viewDidUnload() {
  ProfileScreen::viewDidUnload();
  // The loop goes over addresses, so the members are reset and not copies of them. The lists in
  // retweetLists_ survive the unload.
  for (auto* button : {&ret1, &ret2, &ret3, &nList, &editButton}) button->reset();
}

void MyProfileLarge::editProfile() {
  pushScreen(ShowEditProfileViewController::create(thisUser_));
}

void MyProfileLarge::showRetweetList(int which) {
  // The range check protects the three-element array.
  if (which < RetweetsByMe || which > RetweetsByOthers) return;
  if (!retweetLists_[which]) retweetLists_[which] = makeRetweetList(which);
  pushScreen(retweetLists_[which]);
}

void MyProfileLarge::createList() {
  if (ProfileAppServices* services = ProfileAppServices::getDelegate()) pushScreen(services->makeCreateList());
}

}  // namespace veltrin
