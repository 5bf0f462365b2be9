// The interface file of ProfileLarge: a 540×620 form sheet with the avatar and names on top, the counts
// strip, the follow panel and the list, block and spam buttons below, and the reply toolbar at the foot.
#include "Classes/views/MyUILabel.h"
#include "ProfileLarge.h"
#include "platform/graphics/Font.h"
#include "platform/ui/InterfaceFile.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Font;

namespace {

using Action = void (ProfileLarge::*)();

InterfaceFile::Objects buildInterface(Responder* owner) {
  auto* screen = dynamic_cast<ProfileLarge*>(owner);
  if (!screen) return {};
  auto self = screen->sharedAs<ProfileLarge>();
  auto view = std::make_shared<View>(Rect(0, 0, 540, 620));
  auto content = std::make_shared<View>(Rect(0, 0, 540, 576));
  content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  view->addSubview(content);

  auto label = [&](Rect frame, double size, bool bold = false) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
    l->setBackgroundColor({});
    content->addSubview(l);
    return l;
  };
  auto button = [&](Rect frame, Action action) {
    auto b = std::make_shared<Button>(frame);
    if (self) b->addTarget(self, action, Control::TouchUpInside);
    content->addSubview(b);
    return b;
  };
  auto spinner = [&](Rect frame) {
    auto s = std::make_shared<ActivityIndicator>(frame);
    s->setHidesWhenStopped(true);
    content->addSubview(s);
    return s;
  };

  screen->avatarButton = button(Rect(20, 20, 72, 72), &ProfileLarge::getProfileImage);
  screen->profileImage = std::make_shared<AsyncImageView>(Rect(20, 20, 72, 72));
  screen->profileImage->setUserInteractionEnabled(false);
  content->addSubview(screen->profileImage);
  screen->innerImage = std::make_shared<ImageView>(Rect(20, 20, 72, 72));
  content->addSubview(screen->innerImage);
  screen->name = label(Rect(106, 20, 360, 26), 20, true);
  screen->screenname = label(Rect(106, 48, 360, 20), 15);
  screen->verifieduser = std::make_shared<ImageView>(Rect(472, 22, 24, 24));
  content->addSubview(screen->verifieduser);
  screen->website = button(Rect(106, 70, 360, 20), &ProfileLarge::showWebsite);
  screen->userlocation = button(Rect(106, 92, 20, 20), &ProfileLarge::showLocation);
  screen->locationName = button(Rect(128, 92, 338, 20), &ProfileLarge::showLocation);
  auto bio = std::make_shared<MyUILabel>(Rect(20, 116, 500, 60));
  bio->setNumberOfLines(4);
  bio->setFont(Font::systemFont(14));
  content->addSubview(bio);
  screen->bio = bio;

  screen->statImage = std::make_shared<ImageView>(Rect(30, 184, 480, 88));
  content->addSubview(screen->statImage);
  screen->followingnumberbutton = button(Rect(30, 184, 96, 88), &ProfileLarge::showFollowing);
  screen->followers = button(Rect(126, 184, 96, 88), &ProfileLarge::showFollowers);
  screen->tweets = button(Rect(222, 184, 96, 88), &ProfileLarge::showTweets);
  screen->favorites = button(Rect(318, 184, 96, 88), &ProfileLarge::showFaves);
  screen->mentions = button(Rect(414, 184, 96, 88), &ProfileLarge::showMentions);
  screen->followingNumber = label(Rect(30, 200, 96, 24), 18, true);
  screen->followerNumer = label(Rect(126, 200, 96, 24), 18, true);
  screen->tweetNumber = label(Rect(222, 200, 96, 24), 18, true);
  screen->favNumber = label(Rect(318, 200, 96, 24), 18, true);
  screen->mentionsSymbol = label(Rect(414, 200, 96, 24), 18, true);

  screen->doIF = button(Rect(30, 282, 480, 44), &ProfileLarge::toggleFollow);
  screen->following = label(Rect(44, 284, 300, 20), 15, true);
  screen->followchecking = label(Rect(44, 304, 300, 18), 12);
  screen->checkingFriendship = spinner(Rect(470, 294, 20, 20));

  screen->userlists = button(Rect(30, 334, 480, 44), &ProfileLarge::showUserLists);
  screen->l1 = label(Rect(44, 346, 440, 20), 15);
  screen->listsFollowingUser = button(Rect(30, 380, 480, 44), &ProfileLarge::showListsFollowingUser);
  screen->l2 = label(Rect(44, 392, 440, 20), 15);
  screen->listUserFollows = button(Rect(30, 426, 480, 44), &ProfileLarge::showListsUserFollows);
  screen->l3 = label(Rect(44, 438, 440, 20), 15);
  screen->listMemberships = button(Rect(30, 472, 480, 44), &ProfileLarge::showMemberships);
  screen->listMemberships->setTitle("Lists Memberships", Control::Normal);
  screen->blockUser = button(Rect(30, 522, 236, 44), &ProfileLarge::toggleBlock);
  screen->doBlock = label(Rect(44, 534, 180, 20), 15);
  screen->blocking = spinner(Rect(236, 534, 20, 20));
  screen->reportUserSpam = button(Rect(274, 522, 236, 44), &ProfileLarge::doReportSpam);
  screen->doSpam = label(Rect(288, 534, 180, 20), 15);
  screen->reportingSpam = spinner(Rect(480, 534, 20, 20));

  screen->loadingUser = spinner(Rect(260, 290, 20, 20));
  view->addSubview(screen->loadingUser);

  screen->toolB = std::make_shared<Toolbar>(Rect(0, 576, 540, 44));
  screen->toolB->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  screen->actionB = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Reply);
  if (self) {
    std::weak_ptr<ProfileLarge> weak = self;
    screen->actionB->setAction(std::weak_ptr<void>(self), [weak](BarButtonItem&) {
      if (auto s = weak.lock()) s->sendActions();
    });
  }
  screen->toolB->setItems({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), screen->actionB});
  view->addSubview(screen->toolB);

  screen->hiddenView = content;
  screen->setView(view);
  return {};
}

}  // namespace

void ProfileLarge::registerInterfaceFile() {
  static const InterfaceFile::Registration registration(kInterfaceFile, buildInterface);
}

}  // namespace veltrin
